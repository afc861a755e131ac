/*
 * Carries out and takes back the edits of the line keys through the text model. Beyond its
 * position or line numbers, a record keeps what its last run changed where Undo needs it: a
 * length, the removed white space or the old indent. Do and Redo refresh that state, so Undo must
 * follow one of them, with the lines numbered as they were then. Where the caret or selection
 * should land is given to the model as a hint after the text has changed.
 */
#include "editor/LineUndo.h"

#include "documents/TextModel.h"
#include "editor/IndentRules.h"
#include "editor/UndoText.h"
#include "text/TabConversion.h"
#include "text/TextLine.h"

using namespace Qt::StringLiterals;

namespace {

int LeadingLength(const CTextModel& model, int line)
{
    const CTextLine* text = model.GetLine(line);
    return text ? LeadingWhiteSpaceLength(*text) : 0;
}

} // namespace

// Maps the two ends of the selection separately, so an end on another line stays put. Nothing is
// hinted when there is no selection, the line maps to no row or the length is unchanged.
void MoveCaretWithIndent(CTextModel& model, int line, int oldLength, int newLength)
{
    const std::optional<CTextRange> selection = model.EditSelection();
    if (!selection || model.LineIndex().LineToRow(line) < 0 || oldLength == newLength)
        return;
    auto moved = [&](CTextPos pos) {
        if (pos.m_line != line)
            return pos;
        // With oldLength 4 and newLength 8, column 6 becomes 10, while column 2 goes to 8.
        pos.m_char = pos.m_char >= oldLength ? pos.m_char - oldLength + newLength : newLength;
        return pos;
    };
    const CTextRange now { moved(selection->start), moved(selection->end) };
    if (now != *selection)
        model.HintSelection(now.start, selection->IsEmpty() ? now.start : now.end, CaretHint::InPlace);
}

std::optional<QString> SetIndentLevelMovingCaret(CTextModel& model, int line, int level)
{
    // Measured before the edit, because the line no longer shows its old length afterwards.
    const int oldLength = LeadingLength(model, line);
    std::optional<QString> old = model.SetLineIndentLevel(line, level);
    if (old)
        MoveCaretWithIndent(model, line, oldLength, LeadingLength(model, line));
    return old;
}

void RestoreIndentMovingCaret(CTextModel& model, int line, const QString& indent)
{
    if (!model.GetLine(line))
        return;
    const int oldLength = LeadingLength(model, line);
    model.SetLineIndentText(line, indent);
    MoveCaretWithIndent(model, line, oldLength, LeadingLength(model, line));
}

// ---- CInsertTabsUndo ----

CInsertTabsUndo::CInsertTabsUndo(CTextPos position)
    : m_position(position)
{
}

std::unique_ptr<CUndoRecord> CInsertTabsUndo::CreateRepeat(CTextModel&)
{
    return std::make_unique<CInsertTabsUndo>(m_position);
}

bool CInsertTabsUndo::Do(CTextModel& model)
{
    // The model answers how many characters went in; the caret and Undo both rely on that count.
    m_inserted = model.InsertTab(m_position, Repaint::Yes);
    model.HintCaret(CTextPos(m_position.m_line, m_position.m_char + m_inserted));
    return m_inserted > 0;
}

void CInsertTabsUndo::Undo(CTextModel& model)
{
    model.DeleteRange(m_position, CTextPos(m_position.m_line, m_position.m_char + m_inserted), Repaint::Yes);
    model.HintCaret(m_position);
}

void CInsertTabsUndo::Redo(CTextModel& model)
{
    // Counted afresh, since the next Undo deletes by this number.
    m_inserted = model.InsertTab(m_position, Repaint::Yes);
    model.HintCaret(CTextPos(m_position.m_line, m_position.m_char + m_inserted));
}

// ---- CNewLineUndo ----

CNewLineUndo::CNewLineUndo(CTextPos position, Form form)
    : m_position(position)
    , m_form(form)
{
}

// Moves the text behind the position to a new line below. For "abcd" split at 2, "cd" is copied,
// an empty line is inserted, columns 2 to 4 are deleted and "cd" goes in at column 0 of the new
// line. At the line's end the empty line is enough.
void CNewLineUndo::Split(CTextModel& model)
{
    const CTextLine* line = model.GetLine(m_position.m_line);
    if (!line)
        return;
    const QString tail = line->Mid(m_position.m_char);
    model.InsertEmptyLine(m_position.m_line + 1, nullptr, Repaint::Yes);
    if (tail.isEmpty())
        return;
    model.DeleteRange(
        m_position, CTextPos(m_position.m_line, m_position.m_char + int(tail.size())), Repaint::Yes);
    model.InsertText(
        tail, CTextPos(m_position.m_line + 1, 0), nullptr, nullptr, Repaint::Yes, InsertedTabs::Keep);
}

void CNewLineUndo::CaretToIndent(CTextModel& model, int lineNumber)
{
    model.HintCaret(CTextPos(lineNumber, LeadingLength(model, lineNumber)));
}

// In the Above form the empty line takes the number of the position's line and pushes that line
// down; in the other forms the new line follows it.
int CNewLineUndo::NewLine() const noexcept
{
    return m_form == Form::Above ? m_position.m_line : m_position.m_line + 1;
}

bool CNewLineUndo::Do(CTextModel& model)
{
    if (!model.GetLine(m_position.m_line))
        return false;
    const int line = m_position.m_line;
    switch (m_form) {
    case Form::Split:
        Split(model);
        CaretToIndent(model, line + 1);
        break;
    case Form::Above:
        model.InsertEmptyLine(line, nullptr, Repaint::Yes);
        // The caret stays with its text, which is now one line further down at the same column.
        model.HintCaret(CTextPos(line + 1, m_position.m_char));
        break;
    case Form::Folded:
        Split(model);
        model.HintCaret(CTextPos(line + 1, 0));
        break;
    }
    return true;
}

// Joins the lines again: the new line's text is copied before the line is deleted, then inserted
// at the position. After Above that text is empty, so the deletion alone restores the document.
void CNewLineUndo::Undo(CTextModel& model)
{
    const int joined = NewLine();
    const CTextLine* line = model.GetLine(joined);
    if (!line)
        return;
    const QString text = line->Text();
    model.DeleteLines(joined, joined, Repaint::Yes);
    model.InsertText(text, m_position, nullptr, nullptr, Repaint::Yes, InsertedTabs::Keep);
    model.HintCaret(m_position);
}

void CNewLineUndo::Redo(CTextModel& model)
{
    if (m_form == Form::Above) {
        model.InsertEmptyLine(m_position.m_line, nullptr, Repaint::Yes);
        model.HintCaret(CTextPos(m_position.m_line + 1, m_position.m_char));
        return;
    }
    Split(model);
    CaretToIndent(model, m_position.m_line + 1);
}

// ---- CTabLinesUndo ----

CTabLinesUndo::CTabLinesUndo(Direction direction, CTextPos start, CTextPos end)
    : m_direction(direction)
    , m_start(start)
    , m_end(end)
{
}

std::unique_ptr<CUndoRecord> CTabLinesUndo::CreateRepeat(CTextModel&)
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

// Shifts the lines one by one with the tab settings in force now, first dropping what an earlier
// run recorded. It stops at the first line the model does not have.
void CTabLinesUndo::Apply(CTextModel& model)
{
    const int last = LastShiftedLine(m_start, m_end);
    const CTabSettings tabs = model.EditTabSettings();
    m_removed.clear();
    m_inserted.clear();
    for (int number = m_start.m_line; number <= last; ++number) {
        const CTextLine* line = model.GetLine(number);
        if (!line)
            break;
        if (m_direction == Direction::Right) {
            const QString step = IndentStepText(tabs.indentWidth, tabs.indentWithSpaces);
            const CTextPos end = model.InsertInLine(CTextPos(number, 0), step, Repaint::Yes);
            // Read back from the model rather than taken from step, so that Undo deletes the
            // length that really went in. The first line's text stands for the others.
            if (m_inserted.isEmpty())
                m_inserted = model.GetText(CTextPos(number, 0), end);
            continue;
        }
        const int count = UnindentStepLength(line->Mid(0, tabs.indentWidth), tabs.indentWidth);
        // Added even when count is 0, so that entry i belongs to line m_start.m_line + i; copied
        // before the deletion takes it away.
        m_removed << line->Mid(0, count);
        if (count > 0)
            model.DeleteRange(CTextPos(number, 0), CTextPos(number, count), Repaint::Yes);
    }
}

void CTabLinesUndo::SelectLines(CTextModel& model) const
{
    const CTextLine* endLine = model.GetLine(m_end.m_line);
    if (!endLine)
        return;
    model.HintSelection(
        CTextPos(m_start.m_line, 0), CTextPos(m_end.m_line, m_end.m_char == 0 ? 0 : endLine->Length()));
}

QString CTabLinesUndo::MenuWord() const
{
    return m_direction == Direction::Right ? u"Tab Lines Right"_s : u"Tab Lines Left"_s;
}

bool CTabLinesUndo::Do(CTextModel& model)
{
    Apply(model);
    SelectLines(model);
    return true;
}

void CTabLinesUndo::Undo(CTextModel& model)
{
    const int last = LastShiftedLine(m_start, m_end);
    for (int number = m_start.m_line; number <= last; ++number) {
        if (m_direction == Direction::Right) {
            model.DeleteRange(CTextPos(number, 0), CTextPos(number, int(m_inserted.size())), Repaint::Yes);
        } else {
            const int index = number - m_start.m_line;
            // The list is shorter than the range when Apply stopped early.
            if (index < m_removed.size())
                model.InsertText(m_removed[index], CTextPos(number, 0), nullptr, nullptr, Repaint::Yes,
                    InsertedTabs::Keep);
        }
    }
    model.HintSelection(m_start, m_end);
}

void CTabLinesUndo::Redo(CTextModel& model)
{
    Do(model);
}

// ---- CIndentLineUndo ----

CIndentLineUndo::CIndentLineUndo(int line, int newLevel)
    : m_line(line)
    , m_newLevel(newLevel)
{
}

std::unique_ptr<CUndoRecord> CIndentLineUndo::CreateRepeat(CTextModel&)
{
    return std::make_unique<CIndentLineUndo>(m_line, m_newLevel);
}

// Answers false when nothing was changed. A line already at the level is still rewritten if its
// white space is not exact.
bool CIndentLineUndo::Apply(CTextModel& model)
{
    if (!model.GetLine(m_line) || m_newLevel < 0)
        return false;
    bool exact = true;
    m_oldLevel = model.IndentLevelOf(m_line, &exact);
    if (m_oldLevel == m_newLevel && exact)
        return false;
    const std::optional<QString> old = SetIndentLevelMovingCaret(model, m_line, m_newLevel);
    if (!old)
        return false;
    m_oldIndent = *old;
    return true;
}

bool CIndentLineUndo::Do(CTextModel& model)
{
    return Apply(model);
}

void CIndentLineUndo::Undo(CTextModel& model)
{
    // Puts back the saved characters, not a level, which could not tell one mix of tabs and spaces
    // from another.
    RestoreIndentMovingCaret(model, m_line, m_oldIndent);
}

void CIndentLineUndo::Redo(CTextModel& model)
{
    Apply(model);
}
