#include "editor/ClipboardUndo.h"

#include "editor/EditClipboard.h"
#include "editor/SourceEdit.h"
#include "platform/TextCodec.h"
#include "text/TabConversion.h"
#include "text/TextLine.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

void Clear(CSourceEdit& editor)
{
    if (editor.HasSelection())
        editor.ClearSelection();
}

void SelectOrPlace(CSourceEdit& editor, CTextPos start, CTextPos end)
{
    if (start == end)
        editor.SetCaretLine(start.m_line, start.m_char, true);
    else
        editor.SetSelectionLines(start, end);
}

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

std::unique_ptr<CUndoRecord> CPasteUndo::CreateRepeat(CSourceEdit& editor)
{
    auto repeat = std::make_unique<CPasteUndo>(editor.GetSelStartLinePos(), editor.GetSelEndLinePos());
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

bool CPasteUndo::Reapply(CSourceEdit& editor)
{
    CCaretHidden hidden(editor);
    Clear(editor);
    if (m_start != m_end)
        m_removed.Take(editor, m_start, m_end, Repaint::Yes);
    m_insertedEnd = m_pasted.Insert(editor, m_start, Repaint::Yes);
    m_applied = true;
    editor.PlaceCaretAfter(m_insertedEnd);
    return true;
}

bool CPasteUndo::Do(CSourceEdit& editor)
{
    if (!m_known) {
        std::optional<CUndoText> text = ReadClipboard();
        if (!text)
            return false;
        m_pasted = std::move(*text);
        m_known = true;
    }
    return Reapply(editor);
}

void CPasteUndo::Undo(CSourceEdit& editor)
{
    if (!m_applied)
        return;
    CCaretHidden hidden(editor);
    Clear(editor);
    editor.DeleteRange(m_start, m_insertedEnd, Repaint::Yes);
    m_removed.PutBack(editor, m_start, Repaint::Yes);
    SelectOrPlace(editor, m_start, m_end);
}

void CPasteUndo::Redo(CSourceEdit& editor)
{
    if (m_applied)
        Reapply(editor);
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

bool CCutUndo::Do(CSourceEdit& editor)
{
    m_cut.Read(editor, m_start, m_end);
    if (!WriteClipboardText(m_cut.text, m_cut.shape.get()))
        return false;
    CCaretHidden hidden(editor);
    Clear(editor);
    m_cut.folds = editor.DeleteRange(m_start, m_end, Repaint::Yes);
    editor.SetCaretLine(m_start.m_line, m_start.m_char, true);
    m_applied = true;
    return true;
}

void CCutUndo::Undo(CSourceEdit& editor)
{
    if (!m_applied)
        return;
    CCaretHidden hidden(editor);
    Clear(editor);
    m_cut.PutBack(editor, m_start, Repaint::Yes);
    SelectOrPlace(editor, m_start, m_end);
}

void CCutUndo::Redo(CSourceEdit& editor)
{
    if (!m_applied)
        return;
    CCaretHidden hidden(editor);
    Clear(editor);
    m_cut.folds = editor.DeleteRange(m_start, m_end, Repaint::Yes);
    editor.SetCaretLine(m_start.m_line, m_start.m_char, true);
}

// ---- CMoveUndo ----

CMoveUndo::CMoveUndo(CTextPos sourceStart, CTextPos sourceEnd, CTextPos destination)
    : m_sourceStart(sourceStart)
    , m_sourceEnd(sourceEnd)
    , m_destination(destination)
    , m_insertedEnd(destination)
{
}

std::unique_ptr<CUndoRecord> CMoveUndo::CreateRepeat(CSourceEdit&)
{
    return std::make_unique<CMoveUndo>(m_sourceStart, m_sourceEnd, m_destination);
}

bool CMoveUndo::Do(CSourceEdit& editor)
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
    CCaretHidden hidden(editor);
    Clear(editor);
    m_moved.Take(editor, m_sourceStart, m_sourceEnd, Repaint::No);
    QString text = m_moved.text;
    const bool wholeLines = m_sourceEnd.m_char == 0 && m_destination.m_char == 0;
    if (!wholeLines)
        text.remove(u'\r').remove(u'\n');
    std::unique_ptr<CLineFoldStream> shape;
    if (wholeLines && m_moved.shape) {
        shape = std::make_unique<CLineFoldStream>();
        shape->CopyFrom(*m_moved.shape);
    }
    m_insertedEnd = editor.InsertRemovedText(text, m_destination, shape.get(), nullptr, Repaint::No);
    const int first = std::min(m_sourceStart.m_line, m_destination.m_line);
    const int last = std::max(m_sourceStart.m_line, m_insertedEnd.m_line);
    editor.WidenScanRangeAndRepaint(first, last);
    editor.SetSelectionLines(m_destination, m_insertedEnd);
    m_applied = true;
    return true;
}

void CMoveUndo::Undo(CSourceEdit& editor)
{
    if (!m_applied)
        return;
    CCaretHidden hidden(editor);
    Clear(editor);
    editor.DeleteRange(m_destination, m_insertedEnd, Repaint::Yes);
    m_moved.PutBack(editor, m_sourceStart, Repaint::Yes);
    editor.SetSelectionLines(m_sourceStart, m_sourceEnd);
}

void CMoveUndo::Redo(CSourceEdit& editor)
{
    if (m_applied)
        Do(editor);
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

bool CInsertFileUndo::CanRepeat(CSourceEdit& editor)
{
    return !editor.HasSelection();
}

std::unique_ptr<CUndoRecord> CInsertFileUndo::CreateRepeat(CSourceEdit& editor)
{
    const CTextPos at = editor.GetSelStartLinePos();
    return std::make_unique<CInsertFileUndo>(at, m_path, editor.IndentLevelOf(at.m_line));
}

bool CInsertFileUndo::Do(CSourceEdit& editor)
{
    const CTextLine* line = editor.GetLine(m_position.m_line);
    if (!line)
        return false;
    const std::optional<QString> text = ReadIndented(m_path, m_indentLevel, m_position, line->Text());
    if (!text)
        return false;
    m_text = *text;
    CCaretHidden hidden(editor);
    m_insertedEnd = editor.InsertText(m_text, m_position, nullptr, nullptr, Repaint::Yes);
    editor.PlaceCaretAfter(m_insertedEnd);
    return true;
}

void CInsertFileUndo::Undo(CSourceEdit& editor)
{
    CCaretHidden hidden(editor);
    Clear(editor);
    editor.DeleteRange(m_position, m_insertedEnd, Repaint::Yes);
    editor.SetCaretLine(m_position.m_line, m_position.m_char, true);
}

void CInsertFileUndo::Redo(CSourceEdit& editor)
{
    // The text read the first time: the file may have changed since.
    CCaretHidden hidden(editor);
    Clear(editor);
    m_insertedEnd = editor.InsertText(m_text, m_position, nullptr, nullptr, Repaint::Yes);
    editor.PlaceCaretAfter(m_insertedEnd);
}
