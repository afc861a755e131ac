#include "editor/LineUndo.h"

#include "editor/IndentRules.h"
#include "editor/SourceEdit.h"
#include "editor/UndoText.h"
#include "text/TabConversion.h"
#include "text/TextLine.h"

using namespace Qt::StringLiterals;

namespace {

void Clear(CSourceEdit& editor)
{
    if (editor.HasSelection())
        editor.ClearSelection();
}

int LeadingLength(const CSourceEdit& editor, int line)
{
    const CTextLine* text = editor.GetLine(line);
    return text ? LeadingWhiteSpaceLength(*text) : 0;
}

} // namespace

void MoveCaretWithIndent(CSourceEdit& editor, int line, int oldLength, int newLength)
{
    const int row = editor.LineToRow(line);
    if (row < 0 || oldLength == newLength)
        return;
    auto moved = [&](CRowPos pos) {
        if (pos.m_row != row)
            return pos;
        pos.m_char = pos.m_char >= oldLength ? pos.m_char - oldLength + newLength : newLength;
        return pos;
    };
    if (!editor.HasSelection()) {
        const CRowPos caret = moved(editor.SelStart());
        if (caret != editor.SelStart())
            editor.SetCaret(caret.m_row, caret.m_char, false);
        return;
    }
    const CRowPos start = moved(editor.SelStart());
    const CRowPos end = moved(editor.SelEnd());
    if (start != editor.SelStart() || end != editor.SelEnd())
        editor.SetSelectionRows(start, end);
}

std::optional<QString> SetIndentLevelMovingCaret(CSourceEdit& editor, int line, int level)
{
    const int oldLength = LeadingLength(editor, line);
    std::optional<QString> old = editor.SetLineIndentLevel(line, level);
    if (old)
        MoveCaretWithIndent(editor, line, oldLength, LeadingLength(editor, line));
    return old;
}

void RestoreIndentMovingCaret(CSourceEdit& editor, int line, const QString& indent)
{
    if (!editor.GetLine(line))
        return;
    CCaretHidden hidden(editor);
    const int oldLength = LeadingLength(editor, line);
    editor.SetLineIndentText(line, indent);
    MoveCaretWithIndent(editor, line, oldLength, LeadingLength(editor, line));
}

// ---- CInsertTabsUndo ----

CInsertTabsUndo::CInsertTabsUndo(CTextPos position)
    : m_position(position)
{
}

std::unique_ptr<CUndoRecord> CInsertTabsUndo::CreateRepeat(CSourceEdit&)
{
    return std::make_unique<CInsertTabsUndo>(m_position);
}

bool CInsertTabsUndo::Do(CSourceEdit& editor)
{
    CCaretHidden hidden(editor);
    m_inserted = editor.InsertTab(m_position, Repaint::Yes);
    editor.SetCaretLine(m_position.m_line, m_position.m_char + m_inserted, true);
    return m_inserted > 0;
}

void CInsertTabsUndo::Undo(CSourceEdit& editor)
{
    CCaretHidden hidden(editor);
    Clear(editor);
    editor.DeleteRange(m_position, CTextPos(m_position.m_line, m_position.m_char + m_inserted), Repaint::Yes);
    editor.SetCaretLine(m_position.m_line, m_position.m_char, true);
}

void CInsertTabsUndo::Redo(CSourceEdit& editor)
{
    CCaretHidden hidden(editor);
    Clear(editor);
    m_inserted = editor.InsertTab(m_position, Repaint::Yes);
    editor.SetCaretLine(m_position.m_line, m_position.m_char + m_inserted, true);
}

// ---- CNewLineUndo ----

CNewLineUndo::CNewLineUndo(CTextPos position, Form form)
    : m_position(position)
    , m_form(form)
{
}

void CNewLineUndo::Split(CSourceEdit& editor)
{
    const CTextLine* line = editor.GetLine(m_position.m_line);
    if (!line)
        return;
    const QString tail = line->Mid(m_position.m_char);
    editor.InsertEmptyLine(m_position.m_line + 1, nullptr, Repaint::Yes);
    if (tail.isEmpty())
        return;
    editor.DeleteRange(
        m_position, CTextPos(m_position.m_line, m_position.m_char + int(tail.size())), Repaint::Yes);
    editor.InsertRemovedText(tail, CTextPos(m_position.m_line + 1, 0), nullptr, nullptr, Repaint::Yes);
}

void CNewLineUndo::CaretToIndent(CSourceEdit& editor, int lineNumber)
{
    editor.SetCaretLine(lineNumber, LeadingLength(editor, lineNumber), true);
}

void CNewLineUndo::AutoIndent(CSourceEdit& editor, int lineNumber)
{
    const int mode = editor.AutoIndentOption();
    if (mode <= 0 || lineNumber < 1) {
        editor.InvalidateRowsOfLines(lineNumber, lineNumber);
        return;
    }
    if (mode == 1) {
        bool modelExact = true;
        const int modelLevel = editor.IndentLevelOf(lineNumber - 1, &modelExact);
        const int level = editor.IndentLevelOf(lineNumber);
        if (modelLevel < 0 || (level == modelLevel && modelExact))
            return;
        // The indent is a step of its own above the new line's.
        auto record = std::make_unique<CIndentLineUndo>(lineNumber, modelLevel);
        if (record->Do(editor)) {
            editor.PushUndo(std::move(record));
            editor.InvalidateRowsOfLines(lineNumber, lineNumber);
        }
        return;
    }
    editor.SmartIndent(lineNumber, 0, QChar(10), false);
}

bool CNewLineUndo::Do(CSourceEdit& editor)
{
    if (!editor.GetLine(m_position.m_line))
        return false;
    CCaretHidden hidden(editor);
    Clear(editor);
    const int line = m_position.m_line;
    switch (m_form) {
    case Form::Split:
        Split(editor);
        CaretToIndent(editor, line + 1);
        AutoIndent(editor, line + 1);
        break;
    case Form::Above:
        editor.InsertEmptyLine(line, nullptr, Repaint::Yes);
        editor.SetCaretLine(line + 1, m_position.m_char, true);
        AutoIndent(editor, line);
        break;
    case Form::Folded:
        Split(editor);
        editor.SetCaretLine(line + 1, 0, true);
        AutoIndent(editor, line + 1);
        CaretToIndent(editor, line + 1);
        break;
    }
    return true;
}

void CNewLineUndo::Undo(CSourceEdit& editor)
{
    CCaretHidden hidden(editor);
    Clear(editor);
    const int joined = m_form == Form::Above ? m_position.m_line : m_position.m_line + 1;
    const CTextLine* line = editor.GetLine(joined);
    if (!line)
        return;
    const QString text = line->Text();
    editor.DeleteLines(joined, joined, Repaint::Yes);
    editor.InsertRemovedText(text, m_position, nullptr, nullptr, Repaint::Yes);
    editor.SetCaretLine(m_position.m_line, m_position.m_char, true);
}

void CNewLineUndo::Redo(CSourceEdit& editor)
{
    CCaretHidden hidden(editor);
    Clear(editor);
    if (m_form == Form::Above) {
        editor.InsertEmptyLine(m_position.m_line, nullptr, Repaint::Yes);
        editor.SetCaretLine(m_position.m_line + 1, m_position.m_char, true);
        return;
    }
    Split(editor);
    CaretToIndent(editor, m_position.m_line + 1);
}

// ---- CTabLinesUndo ----

CTabLinesUndo::CTabLinesUndo(Direction direction, CTextPos start, CTextPos end)
    : m_direction(direction)
    , m_start(start)
    , m_end(end)
{
}

std::unique_ptr<CUndoRecord> CTabLinesUndo::CreateRepeat(CSourceEdit&)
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

void CTabLinesUndo::Apply(CSourceEdit& editor)
{
    const int last = LastShiftedLine(m_start, m_end);
    m_removed.clear();
    m_inserted.clear();
    for (int number = m_start.m_line; number <= last; ++number) {
        const CTextLine* line = editor.GetLine(number);
        if (!line)
            break;
        if (m_direction == Direction::Right) {
            const QString step = IndentStepText(editor.IndentWidth(), editor.IndentWithSpaces());
            const CTextPos end = editor.InsertInLine(CTextPos(number, 0), step, Repaint::Yes);
            if (m_inserted.isEmpty())
                m_inserted = editor.GetLineRangeText(CTextPos(number, 0), end);
            continue;
        }
        const int count = UnindentStepLength(line->Mid(0, editor.IndentWidth()), editor.IndentWidth());
        m_removed << line->Mid(0, count);
        if (count > 0)
            editor.DeleteRange(CTextPos(number, 0), CTextPos(number, count), Repaint::Yes);
    }
}

void CTabLinesUndo::SelectLines(CSourceEdit& editor) const
{
    const CTextLine* endLine = editor.GetLine(m_end.m_line);
    if (!endLine)
        return;
    editor.SetSelectionLines(
        CTextPos(m_start.m_line, 0), CTextPos(m_end.m_line, m_end.m_char == 0 ? 0 : endLine->Length()));
}

QString CTabLinesUndo::MenuWord() const
{
    return m_direction == Direction::Right ? u"Tab Lines Right"_s : u"Tab Lines Left"_s;
}

bool CTabLinesUndo::Do(CSourceEdit& editor)
{
    editor.HideSelectionHighlight();
    Apply(editor);
    editor.ShowSelectionHighlight();
    SelectLines(editor);
    return true;
}

void CTabLinesUndo::Undo(CSourceEdit& editor)
{
    editor.HideSelectionHighlight();
    const int last = LastShiftedLine(m_start, m_end);
    for (int number = m_start.m_line; number <= last; ++number) {
        if (m_direction == Direction::Right) {
            editor.DeleteRange(CTextPos(number, 0), CTextPos(number, int(m_inserted.size())), Repaint::Yes);
        } else {
            const int index = number - m_start.m_line;
            if (index < m_removed.size())
                editor.InsertRemovedText(
                    m_removed[index], CTextPos(number, 0), nullptr, nullptr, Repaint::Yes);
        }
    }
    editor.ShowSelectionHighlight();
    editor.SetSelectionLines(m_start, m_end);
}

void CTabLinesUndo::Redo(CSourceEdit& editor)
{
    Do(editor);
}

// ---- CIndentLineUndo ----

CIndentLineUndo::CIndentLineUndo(int line, int newLevel)
    : m_line(line)
    , m_newLevel(newLevel)
{
}

std::unique_ptr<CUndoRecord> CIndentLineUndo::CreateRepeat(CSourceEdit&)
{
    return std::make_unique<CIndentLineUndo>(m_line, m_newLevel);
}

bool CIndentLineUndo::Apply(CSourceEdit& editor)
{
    if (!editor.GetLine(m_line) || m_newLevel < 0)
        return false;
    bool exact = true;
    m_oldLevel = editor.IndentLevelOf(m_line, &exact);
    if (m_oldLevel == m_newLevel && exact)
        return false;
    const std::optional<QString> old = SetIndentLevelMovingCaret(editor, m_line, m_newLevel);
    if (!old)
        return false;
    m_oldIndent = *old;
    return true;
}

bool CIndentLineUndo::Do(CSourceEdit& editor)
{
    CCaretHidden hidden(editor);
    return Apply(editor);
}

void CIndentLineUndo::Undo(CSourceEdit& editor)
{
    RestoreIndentMovingCaret(editor, m_line, m_oldIndent);
}

void CIndentLineUndo::Redo(CSourceEdit& editor)
{
    CCaretHidden hidden(editor);
    Apply(editor);
}
