#include "editor/ClipboardUndo.h"

#include "documents/SourceDoc.h"
#include "editor/EditClipboard.h"
#include "platform/TextCodec.h"
#include "text/TabConversion.h"
#include "text/TextLine.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// Tabs in front of inserted file lines: the level of the line, within reason.
constexpr int MaxFileIndentTabs = 256;

} // namespace

// ---- CPasteUndo ----

CPasteUndo::CPasteUndo(CTextPos start, CTextPos end)
    : m_start(start)
    , m_end(end)
    , m_insertedEnd(start)
{
}

void CPasteUndo::SetPastedText(const CUndoText& pasted)
{
    m_pasted.CopyFrom(pasted);
    m_known = true;
}

std::unique_ptr<CUndoRecord> CPasteUndo::CreateRepeat(CSourceDoc& document)
{
    auto repeat
        = std::make_unique<CPasteUndo>(EditSelectionOf(document).start, EditSelectionOf(document).end);
    repeat->SetPastedText(m_pasted);
    return repeat;
}

std::optional<CUndoText> CPasteUndo::ReadClipboard()
{
    std::optional<CClipboardText> clipboard = ReadClipboardText();
    if (!clipboard)
        return std::nullopt;
    CUndoText text;
    text.text = std::move(clipboard->text);
    text.shape = std::move(clipboard->shape);
    return text;
}

bool CPasteUndo::Reapply(CSourceDoc& document)
{
    if (m_start != m_end)
        m_removed.Take(document, m_start, m_end, Repaint::Yes);
    m_insertedEnd = m_pasted.Insert(document, m_start, Repaint::Yes);
    m_applied = true;
    document.TextModel().HintCaret(m_insertedEnd, CaretHint::NearestShown);
    return true;
}

bool CPasteUndo::Do(CSourceDoc& document)
{
    if (!m_known) {
        std::optional<CUndoText> text = ReadClipboard();
        if (!text)
            return false;
        m_pasted = std::move(*text);
        m_known = true;
    }
    return Reapply(document);
}

void CPasteUndo::Undo(CSourceDoc& document)
{
    if (!m_applied)
        return;
    document.TextModel().DeleteRange(m_start, m_insertedEnd, Repaint::Yes);
    m_removed.PutBack(document, m_start, Repaint::Yes);
    document.TextModel().HintSelection(m_start, m_end);
}

void CPasteUndo::Redo(CSourceDoc& document)
{
    if (m_applied)
        Reapply(document);
}

// ---- CHtmlPasteUndo ----

CHtmlPasteUndo::CHtmlPasteUndo(CTextPos start, CTextPos end, bool fragmentOnly)
    : CPasteUndo(start, end)
    , m_fragmentOnly(fragmentOnly)
{
}

std::optional<CUndoText> CHtmlPasteUndo::ReadClipboard()
{
    std::optional<QString> html = ReadClipboardHtml(m_fragmentOnly);
    if (!html)
        return std::nullopt;
    CUndoText text;
    text.text = std::move(*html);
    return text;
}

// ---- CCutUndo ----

CCutUndo::CCutUndo(CTextPos start, CTextPos end)
    : m_start(start)
    , m_end(end)
{
}

bool CCutUndo::Do(CSourceDoc& document)
{
    m_cut.Read(document, m_start, m_end);
    if (!WriteClipboardText(m_cut.text, m_cut.shape.get()))
        return false;
    m_cut.folds = document.TextModel().DeleteRange(m_start, m_end, Repaint::Yes);
    document.TextModel().HintCaret(m_start);
    m_applied = true;
    return true;
}

void CCutUndo::Undo(CSourceDoc& document)
{
    if (!m_applied)
        return;
    m_cut.PutBack(document, m_start, Repaint::Yes);
    document.TextModel().HintSelection(m_start, m_end);
}

void CCutUndo::Redo(CSourceDoc& document)
{
    if (!m_applied)
        return;
    m_cut.folds = document.TextModel().DeleteRange(m_start, m_end, Repaint::Yes);
    document.TextModel().HintCaret(m_start);
}

// ---- CMoveUndo ----

CMoveUndo::CMoveUndo(CTextPos sourceStart, CTextPos sourceEnd, CTextPos destination)
    : m_sourceStart(sourceStart)
    , m_sourceEnd(sourceEnd)
    , m_destination(destination)
    , m_insertedEnd(destination)
{
}

std::unique_ptr<CUndoRecord> CMoveUndo::CreateRepeat(CSourceDoc&)
{
    return std::make_unique<CMoveUndo>(m_sourceStart, m_sourceEnd, m_destination);
}

bool CMoveUndo::Do(CSourceDoc& document)
{
    if (!(m_sourceStart < m_sourceEnd))
        return false;
    if (!m_adjusted) {
        if (m_destination > m_sourceStart && m_destination < m_sourceEnd)
            return false; // inside the moved text: nowhere to go
        if (m_destination >= m_sourceEnd)
            m_destination = AdjustPosForRemoval(m_sourceStart, m_sourceEnd, m_destination);
        m_adjusted = true;
    }
    m_moved.Take(document, m_sourceStart, m_sourceEnd, Repaint::No);
    QString text = m_moved.text;
    const bool wholeLines = m_sourceEnd.m_char == 0 && m_destination.m_char == 0;
    if (!wholeLines)
        text.remove(u'\r').remove(u'\n');
    std::unique_ptr<CLineFoldStream> shape;
    if (wholeLines && m_moved.shape) {
        shape = std::make_unique<CLineFoldStream>();
        shape->CopyFrom(*m_moved.shape);
    }
    m_insertedEnd = document.TextModel().InsertText(
        text, m_destination, shape.get(), nullptr, Repaint::No, InsertedTabs::Keep);
    const int first = std::min(m_sourceStart.m_line, m_destination.m_line);
    const int last = std::max(m_sourceStart.m_line, m_insertedEnd.m_line);
    document.TextModel().RecolorLines(first, last);
    document.TextModel().HintSelection(m_destination, m_insertedEnd);
    m_applied = true;
    return true;
}

void CMoveUndo::Undo(CSourceDoc& document)
{
    if (!m_applied)
        return;
    document.TextModel().DeleteRange(m_destination, m_insertedEnd, Repaint::Yes);
    m_moved.PutBack(document, m_sourceStart, Repaint::Yes);
    document.TextModel().HintSelection(m_sourceStart, m_sourceEnd);
}

void CMoveUndo::Redo(CSourceDoc& document)
{
    if (m_applied)
        Do(document);
}

// ---- CInsertFileUndo ----

CInsertFileUndo::CInsertFileUndo(CTextPos position, QString path, int indentLevel)
    : m_position(position)
    , m_insertedEnd(position)
    , m_path(std::move(path))
    , m_indentLevel(std::clamp(indentLevel, 0, MaxFileIndentTabs))
{
}

std::optional<QString> CInsertFileUndo::ReadIndented(
    const QString& path, int level, CTextPos position, QStringView lineText)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QString text = platform::TextCodec::Decode(file.readAll()).text;
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    const QString tabs(std::clamp(level, 0, MaxFileIndentTabs), u'\t');
    QStringList lines = text.split(u'\n');
    if (lines.size() > 1 && lines.back().isEmpty())
        lines.removeLast();
    QString result;
    const bool blankLine = LeadingWhiteSpaceLength(lineText) == lineText.size();
    if (position.m_char > 0 && !blankLine)
        result += u'\n';
    const bool endsWithBreak = text.endsWith(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i == 0 && position.m_char > 0 && blankLine)
            result += QString(std::max(level - position.m_char, 0), u'\t');
        else
            result += tabs;
        result += lines[i];
        if (i + 1 < lines.size() || endsWithBreak)
            result += u'\n';
    }
    return result;
}

bool CInsertFileUndo::CanRepeat(CSourceDoc& document)
{
    return EditSelectionOf(document).IsEmpty();
}

std::unique_ptr<CUndoRecord> CInsertFileUndo::CreateRepeat(CSourceDoc& document)
{
    const CTextPos at = EditSelectionOf(document).start;
    return std::make_unique<CInsertFileUndo>(at, m_path, document.TextModel().IndentLevelOf(at.m_line));
}

bool CInsertFileUndo::Do(CSourceDoc& document)
{
    const CTextLine* line = document.TextModel().GetLine(m_position.m_line);
    if (!line)
        return false;
    const std::optional<QString> text = ReadIndented(m_path, m_indentLevel, m_position, line->Text());
    if (!text)
        return false;
    m_text = *text;
    m_insertedEnd = document.TextModel().InsertText(m_text, m_position, nullptr, nullptr, Repaint::Yes);
    document.TextModel().HintCaret(m_insertedEnd, CaretHint::NearestShown);
    return true;
}

void CInsertFileUndo::Undo(CSourceDoc& document)
{
    document.TextModel().DeleteRange(m_position, m_insertedEnd, Repaint::Yes);
    document.TextModel().HintCaret(m_position);
}

void CInsertFileUndo::Redo(CSourceDoc& document)
{
    // The text read the first time: the file may have changed since.
    m_insertedEnd = document.TextModel().InsertText(m_text, m_position, nullptr, nullptr, Repaint::Yes);
    document.TextModel().HintCaret(m_insertedEnd, CaretHint::NearestShown);
}
