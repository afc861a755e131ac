#include "editor/LineUndo.h"

#include "documents/SourceDoc.h"
#include "editor/IndentRules.h"
#include "editor/UndoText.h"
#include "text/TabConversion.h"
#include "text/TextLine.h"

using namespace Qt::StringLiterals;

namespace {

int LeadingLength(const CSourceDoc& document, int line)
{
    const CTextLine* text = document.TextModel().GetLine(line);
    return text ? LeadingWhiteSpaceLength(*text) : 0;
}

} // namespace

void MoveCaretWithIndent(CSourceDoc& document, int line, int oldLength, int newLength)
{
    const std::optional<CTextRange> selection = document.TextModel().EditSelection();
    if (!selection || document.TextModel().LineIndex().LineToRow(line) < 0 || oldLength == newLength)
        return;
    auto moved = [&](CTextPos pos) {
        if (pos.m_line != line)
            return pos;
        pos.m_char = pos.m_char >= oldLength ? pos.m_char - oldLength + newLength : newLength;
        return pos;
    };
    const CTextRange now { moved(selection->start), moved(selection->end) };
    if (now != *selection)
        document.TextModel().HintSelection(
            now.start, selection->IsEmpty() ? now.start : now.end, CaretHint::InPlace);
}

std::optional<QString> SetIndentLevelMovingCaret(CSourceDoc& document, int line, int level)
{
    const int oldLength = LeadingLength(document, line);
    std::optional<QString> old = document.TextModel().SetLineIndentLevel(line, level);
    if (old)
        MoveCaretWithIndent(document, line, oldLength, LeadingLength(document, line));
    return old;
}

void RestoreIndentMovingCaret(CSourceDoc& document, int line, const QString& indent)
{
    if (!document.TextModel().GetLine(line))
        return;
    const int oldLength = LeadingLength(document, line);
    document.TextModel().SetLineIndentText(line, indent);
    MoveCaretWithIndent(document, line, oldLength, LeadingLength(document, line));
}

// ---- CInsertTabsUndo ----

CInsertTabsUndo::CInsertTabsUndo(CTextPos position)
    : m_position(position)
{
}

std::unique_ptr<CUndoRecord> CInsertTabsUndo::CreateRepeat(CSourceDoc&)
{
    return std::make_unique<CInsertTabsUndo>(m_position);
}

bool CInsertTabsUndo::Do(CSourceDoc& document)
{
    m_inserted = document.TextModel().InsertTab(m_position, Repaint::Yes);
    document.TextModel().HintCaret(CTextPos(m_position.m_line, m_position.m_char + m_inserted));
    return m_inserted > 0;
}

void CInsertTabsUndo::Undo(CSourceDoc& document)
{
    document.TextModel().DeleteRange(
        m_position, CTextPos(m_position.m_line, m_position.m_char + m_inserted), Repaint::Yes);
    document.TextModel().HintCaret(m_position);
}

void CInsertTabsUndo::Redo(CSourceDoc& document)
{
    m_inserted = document.TextModel().InsertTab(m_position, Repaint::Yes);
    document.TextModel().HintCaret(CTextPos(m_position.m_line, m_position.m_char + m_inserted));
}

// ---- CNewLineUndo ----

CNewLineUndo::CNewLineUndo(CTextPos position, Form form)
    : m_position(position)
    , m_form(form)
{
}

void CNewLineUndo::Split(CSourceDoc& document)
{
    const CTextLine* line = document.TextModel().GetLine(m_position.m_line);
    if (!line)
        return;
    const QString tail = line->Mid(m_position.m_char);
    document.TextModel().InsertEmptyLine(m_position.m_line + 1, nullptr, Repaint::Yes);
    if (tail.isEmpty())
        return;
    document.TextModel().DeleteRange(
        m_position, CTextPos(m_position.m_line, m_position.m_char + int(tail.size())), Repaint::Yes);
    document.TextModel().InsertText(
        tail, CTextPos(m_position.m_line + 1, 0), nullptr, nullptr, Repaint::Yes, InsertedTabs::Keep);
}

void CNewLineUndo::CaretToIndent(CSourceDoc& document, int lineNumber)
{
    document.TextModel().HintCaret(CTextPos(lineNumber, LeadingLength(document, lineNumber)));
}

int CNewLineUndo::NewLine() const noexcept
{
    return m_form == Form::Above ? m_position.m_line : m_position.m_line + 1;
}

bool CNewLineUndo::Do(CSourceDoc& document)
{
    if (!document.TextModel().GetLine(m_position.m_line))
        return false;
    const int line = m_position.m_line;
    switch (m_form) {
    case Form::Split:
        Split(document);
        CaretToIndent(document, line + 1);
        break;
    case Form::Above:
        document.TextModel().InsertEmptyLine(line, nullptr, Repaint::Yes);
        document.TextModel().HintCaret(CTextPos(line + 1, m_position.m_char));
        break;
    case Form::Folded:
        Split(document);
        document.TextModel().HintCaret(CTextPos(line + 1, 0));
        break;
    }
    return true;
}

void CNewLineUndo::Undo(CSourceDoc& document)
{
    const int joined = NewLine();
    const CTextLine* line = document.TextModel().GetLine(joined);
    if (!line)
        return;
    const QString text = line->Text();
    document.TextModel().DeleteLines(joined, joined, Repaint::Yes);
    document.TextModel().InsertText(text, m_position, nullptr, nullptr, Repaint::Yes, InsertedTabs::Keep);
    document.TextModel().HintCaret(m_position);
}

void CNewLineUndo::Redo(CSourceDoc& document)
{
    if (m_form == Form::Above) {
        document.TextModel().InsertEmptyLine(m_position.m_line, nullptr, Repaint::Yes);
        document.TextModel().HintCaret(CTextPos(m_position.m_line + 1, m_position.m_char));
        return;
    }
    Split(document);
    CaretToIndent(document, m_position.m_line + 1);
}

// ---- CTabLinesUndo ----

CTabLinesUndo::CTabLinesUndo(Direction direction, CTextPos start, CTextPos end)
    : m_direction(direction)
    , m_start(start)
    , m_end(end)
{
}

std::unique_ptr<CUndoRecord> CTabLinesUndo::CreateRepeat(CSourceDoc&)
{
    if (m_direction == Direction::Right)
        return std::make_unique<CTabLinesRightUndo>(m_start, m_end);
    return std::make_unique<CTabLinesLeftUndo>(m_start, m_end);
}

namespace {

int LastShiftedLine(CTextPos start, CTextPos end)
{
    return end.m_char == 0 && end.m_line > start.m_line ? end.m_line - 1 : end.m_line;
}

} // namespace

void CTabLinesUndo::Apply(CSourceDoc& document)
{
    const int last = LastShiftedLine(m_start, m_end);
    const CTabSettings tabs = document.TextModel().EditTabSettings();
    m_removed.clear();
    m_inserted.clear();
    for (int number = m_start.m_line; number <= last; ++number) {
        const CTextLine* line = document.TextModel().GetLine(number);
        if (!line)
            break;
        if (m_direction == Direction::Right) {
            const QString step = IndentStepText(tabs.indentWidth, tabs.indentWithSpaces);
            const CTextPos end = document.TextModel().InsertInLine(CTextPos(number, 0), step, Repaint::Yes);
            if (m_inserted.isEmpty())
                m_inserted = document.TextModel().GetText(CTextPos(number, 0), end);
            continue;
        }
        const int count = UnindentStepLength(line->Mid(0, tabs.indentWidth), tabs.indentWidth);
        m_removed << line->Mid(0, count);
        if (count > 0)
            document.TextModel().DeleteRange(CTextPos(number, 0), CTextPos(number, count), Repaint::Yes);
    }
}

void CTabLinesUndo::SelectLines(CSourceDoc& document) const
{
    const CTextLine* endLine = document.TextModel().GetLine(m_end.m_line);
    if (!endLine)
        return;
    document.TextModel().HintSelection(
        CTextPos(m_start.m_line, 0), CTextPos(m_end.m_line, m_end.m_char == 0 ? 0 : endLine->Length()));
}

QString CTabLinesUndo::MenuWord() const
{
    return m_direction == Direction::Right ? u"Tab Lines Right"_s : u"Tab Lines Left"_s;
}

bool CTabLinesUndo::Do(CSourceDoc& document)
{
    Apply(document);
    SelectLines(document);
    return true;
}

void CTabLinesUndo::Undo(CSourceDoc& document)
{
    const int last = LastShiftedLine(m_start, m_end);
    for (int number = m_start.m_line; number <= last; ++number) {
        if (m_direction == Direction::Right) {
            document.TextModel().DeleteRange(
                CTextPos(number, 0), CTextPos(number, int(m_inserted.size())), Repaint::Yes);
        } else {
            const int index = number - m_start.m_line;
            if (index < m_removed.size())
                document.TextModel().InsertText(m_removed[index], CTextPos(number, 0), nullptr, nullptr,
                    Repaint::Yes, InsertedTabs::Keep);
        }
    }
    document.TextModel().HintSelection(m_start, m_end);
}

void CTabLinesUndo::Redo(CSourceDoc& document)
{
    Do(document);
}

// ---- CIndentLineUndo ----

CIndentLineUndo::CIndentLineUndo(int line, int newLevel)
    : m_line(line)
    , m_newLevel(newLevel)
{
}

std::unique_ptr<CUndoRecord> CIndentLineUndo::CreateRepeat(CSourceDoc&)
{
    return std::make_unique<CIndentLineUndo>(m_line, m_newLevel);
}

bool CIndentLineUndo::Apply(CSourceDoc& document)
{
    if (!document.TextModel().GetLine(m_line) || m_newLevel < 0)
        return false;
    bool exact = true;
    m_oldLevel = document.TextModel().IndentLevelOf(m_line, &exact);
    if (m_oldLevel == m_newLevel && exact)
        return false;
    const std::optional<QString> old = SetIndentLevelMovingCaret(document, m_line, m_newLevel);
    if (!old)
        return false;
    m_oldIndent = *old;
    return true;
}

bool CIndentLineUndo::Do(CSourceDoc& document)
{
    return Apply(document);
}

void CIndentLineUndo::Undo(CSourceDoc& document)
{
    RestoreIndentMovingCaret(document, m_line, m_oldIndent);
}

void CIndentLineUndo::Redo(CSourceDoc& document)
{
    Apply(document);
}
