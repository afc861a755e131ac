/*
 * Turns key presses in a source editor into caret moves, selection changes and deletions.
 * HandleEditKey picks a handler by the modifiers; a handler returns true when it takes the key,
 * even if nothing moves, and AfterEditKey then records the key for a macro and reports the caret.
 * RunKeyBinding feeds bound keys into the same path, while HandleEditChord only maps menu
 * shortcuts to command ids. What lasts from key to key, such as the wanted column, lives in the
 * view's key state and not in this object. Moves count in visible rows, deletions in document
 * lines.
 */
#include "editor/EditorKeys.h"

#include "base/HelperPreferences.h"
#include "base/MainFrameRequests.h"
#include "documents/UndoHistory.h"
#include "editor/EditScope.h"
#include "editor/EditorCommandIds.h"
#include "editor/EditorMouse.h"
#include "editor/EditorNotices.h"
#include "editor/EditorSettings.h"
#include "editor/EditorTyping.h"
#include "editor/MacroRecording.h"
#include "editor/SourceEdit.h"
#include "editor/TextMetrics.h"
#include "editor/TypingUndo.h"
#include "editor/WordRules.h"
#include "platform/VirtualKeys.h"
#include "scripthost/EventScripts.h"
#include "text/TabConversion.h"
#include "text/TextLine.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>

using namespace Qt::StringLiterals;

// Up, Down, Page Up and Page Down keep the display column the caret came
// from across short lines; every other key forgets it.

CEditorKeys::CEditorKeys(CSourceEdit& view) noexcept
    : m_view(view)
    , m_state(view.KeyState())
{
}

// The beep stands in for a notice that nothing processed; the status text is shown in both cases.
void CEditorKeys::ShowKeyNotice(const QString& notice, const QString& message)
{
    if (!ProcessApplicationNotice(notice, QString()))
        QApplication::beep();
    MainFrameRequests().SetStatusText(message);
}

bool CEditorKeys::HandleEditChord(int key, Qt::KeyboardModifiers modifiers)
{
    // The Edit menu's keys, for views without a main window to take them first.
    const Qt::KeyboardModifiers mods
        = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    int command = 0;
    // The modifiers are compared as a whole, so Ctrl+Alt+Z is not taken for Ctrl+Z. Other flags,
    // such as the keypad's, were masked out above and make no difference.
    if (mods == Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_Z:
            command = 57643;
            break;
        case Qt::Key_Y:
            command = 57644;
            break;
        case Qt::Key_R:
            command = 57640;
            break;
        case Qt::Key_X:
            command = 57635;
            break;
        case Qt::Key_C:
        case Qt::Key_Insert:
            command = 57634;
            break;
        case Qt::Key_V:
            command = 57637;
            break;
        case Qt::Key_A:
            command = 57642;
            break;
        default:
            break;
        }
    } else if (mods == (Qt::ShiftModifier | Qt::ControlModifier) && key == Qt::Key_V) {
        command = editorcmd::PasteIndent;
    } else if (mods == Qt::ShiftModifier) {
        // Shift+Delete and Shift+Insert send the same ids as Ctrl+X and Ctrl+V.
        if (key == Qt::Key_Delete)
            command = 57635;
        else if (key == Qt::Key_Insert)
            command = 57637;
    } else if (mods == Qt::AltModifier && key == Qt::Key_Backspace) {
        command = 57643;
    }
    // 0 means that no chord matched; the key also counts as unhandled when the view does not take
    // the command.
    return command != 0 && m_view.OnCommand(command);
}

bool CEditorKeys::HandleEditKey(int key, bool shift, bool ctrl)
{
    // The menu keys leave before any key state is touched, so the wanted column and the pending
    // selection record survive them.
    if (key == Qt::Key_Menu || (key == Qt::Key_F10 && shift && !ctrl)) {
        OpenContextMenuAtCaret();
        return false;
    }
    // The record holds the selection as it was before this key. One that is still pending is kept,
    // so a run of moves remembers where its first key started.
    if (EditorSettings().includeSelectionsInUndo && !m_state.pendingSelect)
        m_state.pendingSelect
            = std::make_unique<CSelectUndo>(m_view.GetSelStartLinePos(), m_view.GetSelEndLinePos());
    if (key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_PageUp && key != Qt::Key_PageDown)
        m_state.wantedColumn = -1;
    CTypingState& typing = m_view.TypingState();
    bool handled;
    // Ctrl is tested first, so that Ctrl+Shift reaches its own handler. With a modifier the
    // completion count is dropped at once; a plain key drops it only when it is handled, so one
    // left to others does not disturb a running completion.
    if (ctrl) {
        typing.completionCount = 0;
        handled = shift ? HandleCtrlShiftKey(key) : HandleCtrlKey(key);
    } else if (shift) {
        typing.completionCount = 0;
        handled = HandleShiftKey(key);
    } else {
        handled = HandlePlainKey(key);
    }
    if (handled) {
        // Escape goes on to the word completion, whose cycle it continues.
        if (key != Qt::Key_Escape)
            typing.completionCount = 0;
        AfterEditKey(key, shift, ctrl);
    }
    return handled;
}

void CEditorKeys::AfterEditKey(int key, bool shift, bool ctrl)
{
    // Only keys that these handlers act on without typing text are recorded, and only while a
    // recorder is active.
    if (ActiveMacroRecorder()) {
        // Page Up to the Down arrow: the keys that move.
        const bool moving = key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_End
            || key == Qt::Key_Home || key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right
            || key == Qt::Key_Down;
        bool recorded;
        // Shift is tested before Ctrl, so Ctrl+Shift follows the rule for Shift. Ctrl with Page Up
        // or Page Down is left out because HandleCtrlKey does nothing for it.
        if (shift)
            recorded = moving;
        else if (ctrl)
            recorded = (moving && key != Qt::Key_PageUp && key != Qt::Key_PageDown)
                || key == Qt::Key_Backspace || key == Qt::Key_Delete;
        else
            recorded = moving || key == Qt::Key_Insert || key == Qt::Key_Delete;
        if (recorded) {
            const int virtualKey = platform::VirtualKeyFromQtKey(key);
            // Delete has the virtual key 0x2E, so Ctrl+Delete is written as
            // KeyPress(0x2e,false,true), with the key's name in the remark behind it.
            AppendMacroLine(u"\tKeyPress(0x%1,%2,%3); // %4\n"_s.arg(QString::number(virtualKey, 16),
                shift ? u"true"_s : u"false"_s, ctrl ? u"true"_s : u"false"_s,
                platform::VirtualKeyName(virtualKey)));
        }
    }
    m_view.NotifyCaretMoved(true);
}

// Opens the menu at the middle of the selection, half a line lower: ends at (100,40) and (200,80)
// with a line height of 16 give (150,68).
void CEditorKeys::OpenContextMenuAtCaret()
{
    const QPoint from = m_view.RowCharToPoint(m_view.SelStart());
    const QPoint to = m_view.RowCharToPoint(m_view.SelEnd());
    const QRect textRect = m_view.Geometry().textRect;
    QPoint point((from.x() + to.x()) / 2, (from.y() + to.y()) / 2 + m_view.Geometry().lineHeight / 2);
    // A selection scrolled out of view would put the menu off the text, so a fixed spot is used:
    // in a text area of 800 by 600 at the origin, (200,100).
    if (!textRect.contains(point))
        point = QPoint(textRect.left() + textRect.width() / 4, textRect.top() + textRect.height() / 6);
    QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, point, m_view.viewport()->mapToGlobal(point));
    QCoreApplication::sendEvent(m_view.viewport(), &menuEvent);
}

// A negative value means that no column is kept, so it is taken from the caret and stays for the
// following vertical moves. It counts display columns, not characters: behind one leading tab of
// width 4 the character index is 1 and the column 4.
int CEditorKeys::WantedColumn()
{
    if (m_state.wantedColumn < 0) {
        const CRowPos caret = m_view.SelStart();
        m_state.wantedColumn = CharToColumn(m_view.RowText(caret.m_row), caret.m_char, m_view.TabWidth());
    }
    return m_state.wantedColumn;
}

// The way back from a display column to a character of the given row. The result is moved to the
// start of its cell, so that the caret does not land inside one.
int CEditorKeys::CharNearColumn(int row, int column) const
{
    const CLineText text = m_view.RowText(row);
    return CTextMetrics::CellStart(text, ::ColumnToChar(text, column, m_view.TabWidth()));
}

int CEditorKeys::FirstNonBlank(int row) const
{
    const CTextLine* line = m_view.GetVisibleLine(row);
    return line ? LeadingWhiteSpaceLength(*line) : 0;
}

// The end of the selection that follows the keys; the other end stays where the selection began.
// The Shift handlers start from here.
CRowPos CEditorKeys::MovingEnd() const
{
    return m_view.Selection().endIsMoving ? m_view.SelEnd() : m_view.SelStart();
}

void CEditorKeys::CollapseSelection()
{
    if (m_view.HasSelection())
        m_view.ClearSelection();
}

bool CEditorKeys::HandlePlainKey(int key)
{
    // Both ends are read before the switch, because the cases below collapse the selection and
    // still need to know where it was.
    const CRowPos start = m_view.SelStart();
    const CRowPos end = m_view.SelEnd();
    const int lastRow = m_view.LastRow();
    switch (key) {
    case Qt::Key_Escape:
        return true;
    case Qt::Key_Delete:
        return HandleDeleteKey();
    case Qt::Key_Insert:
        return HandleInsertKey();
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // WantedColumn may have to read the caret from the selection, so it is asked before the
        // selection collapses.
        const int column = WantedColumn();
        CollapseSelection();
        const int rows = key == Qt::Key_PageUp ? -m_view.Geometry().pageRows : m_view.Geometry().pageRows;
        m_view.ScrollBy(rows, 0);
        // A page that would pass either end of the text stops at character 0 of the first or last
        // row: from row 80 with 40 rows a page and last row 100, Page Down aims at 120 and lands
        // on row 100. The kept column is not lost by that, and the next vertical move uses it
        // again.
        const int row = start.m_row + rows;
        if (row < 0)
            m_view.SetCaret(0, 0, CaretScroll::Keep);
        else if (row > lastRow)
            m_view.SetCaret(lastRow, 0, CaretScroll::Keep);
        else
            m_view.SetCaret(row, CharNearColumn(row, column), CaretScroll::Keep);
        return true;
    }
    case Qt::Key_End: {
        CollapseSelection();
        // A selection that ends at the start of a later row (a whole line,
        // as Go to Line selects it) ends on the row before: End stays there.
        const int row = end.m_char == 0 && end.m_row > start.m_row ? end.m_row - 1 : end.m_row;
        const CTextLine* line = m_view.GetVisibleLine(row);
        m_view.SetCaret(row, line ? line->Length() : 0, CaretScroll::IntoView);
        return true;
    }
    case Qt::Key_Home: {
        CollapseSelection();
        // With auto indent on, Home stops at the text first and then at the margin: with 4 blanks,
        // character 10 goes to 4, and 4 goes to 0. From inside the blanks it goes straight to 0.
        const int firstNonBlank = FirstNonBlank(start.m_row);
        m_view.SetCaret(start.m_row,
            m_view.AutoIndentOption() != 0 && start.m_char > firstNonBlank ? firstNonBlank : 0,
            CaretScroll::IntoView);
        return true;
    }
    case Qt::Key_Left:
        // With a selection, Left only drops it and lands on its start, as Right does on its end;
        // neither steps a character further.
        if (m_view.HasSelection()) {
            CollapseSelection();
            m_view.SetCaret(start.m_row, start.m_char, CaretScroll::IntoView);
        } else if (start.m_char > 0) {
            m_view.SetCaret(start.m_row,
                CTextMetrics::CellStart(m_view.RowText(start.m_row), start.m_char - 1),
                CaretScroll::IntoView);
        } else if (start.m_row > 0) {
            const CTextLine* previous = m_view.GetVisibleLine(start.m_row - 1);
            m_view.SetCaret(start.m_row - 1, previous ? previous->Length() : 0, CaretScroll::IntoView);
        }
        return true;
    case Qt::Key_Right:
        if (m_view.HasSelection()) {
            CollapseSelection();
            m_view.SetCaret(end.m_row, end.m_char, CaretScroll::IntoView);
        } else if (const CTextLine* line = m_view.GetVisibleLine(start.m_row)) {
            if (start.m_char < line->Length())
                m_view.SetCaret(start.m_row,
                    start.m_char + CTextMetrics::CellLength(CLineText(line), start.m_char),
                    CaretScroll::IntoView);
            else if (start.m_row < lastRow)
                m_view.SetCaret(start.m_row + 1, 0, CaretScroll::IntoView);
        }
        return true;
    // Up counts from the start of the selection and Down from its end, so with rows 5 to 8
    // selected they go to rows 4 and 9.
    case Qt::Key_Up: {
        const int column = WantedColumn();
        CollapseSelection();
        if (start.m_row > 0)
            m_view.SetCaret(start.m_row - 1, CharNearColumn(start.m_row - 1, column), CaretScroll::IntoView);
        return true;
    }
    case Qt::Key_Down: {
        const int column = WantedColumn();
        CollapseSelection();
        if (end.m_row < lastRow)
            m_view.SetCaret(end.m_row + 1, CharNearColumn(end.m_row + 1, column), CaretScroll::IntoView);
        return true;
    }
    default:
        return false;
    }
}

bool CEditorKeys::HandleShiftKey(int key)
{
    const CRowPos moving = MovingEnd();
    const int lastRow = m_view.LastRow();
    const CTextLine* line = m_view.GetVisibleLine(moving.m_row);
    const int length = line ? line->Length() : 0;
    // Keeps the character index on another row, cut to that row's length and moved to the start of
    // its cell. A row without a line gives length 0.
    auto charIn = [this](int row, int character) {
        const CTextLine* target = m_view.GetVisibleLine(row);
        return CTextMetrics::CellStart(CLineText(target), std::min(character, target ? target->Length() : 0));
    };
    switch (key) {
    case Qt::Key_PageUp: {
        const int row = std::max(0, moving.m_row - m_view.Geometry().pageRows);
        m_view.MoveSelectionEnd(CRowPos(row, charIn(row, moving.m_char)));
        return true;
    }
    case Qt::Key_PageDown: {
        // The inner max keeps the row at 0 or more when there are no rows and the last row is
        // negative.
        const int row = std::min(std::max(0, lastRow), moving.m_row + m_view.Geometry().pageRows);
        m_view.MoveSelectionEnd(CRowPos(row, charIn(row, moving.m_char)));
        return true;
    }
    case Qt::Key_End:
        m_view.MoveSelectionEnd(CRowPos(moving.m_row, length));
        return true;
    case Qt::Key_Home: {
        // Works like plain Home, but moves only the free end of the selection; when that is at
        // character 0 already, nothing is moved.
        const int firstNonBlank = FirstNonBlank(moving.m_row);
        if (m_view.AutoIndentOption() != 0 && moving.m_char > firstNonBlank)
            m_view.MoveSelectionEnd(CRowPos(moving.m_row, firstNonBlank));
        else if (moving.m_char != 0)
            m_view.MoveSelectionEnd(CRowPos(moving.m_row, 0));
        return true;
    }
    case Qt::Key_Left:
        if (moving.m_char > 0)
            m_view.MoveSelectionEnd(
                CRowPos(moving.m_row, CTextMetrics::CellStart(CLineText(line), moving.m_char - 1)));
        else if (moving.m_row > 0)
            m_view.MoveSelectionEnd(
                CRowPos(moving.m_row - 1, m_view.GetVisibleLine(moving.m_row - 1)->Length()));
        return true;
    case Qt::Key_Right:
        if (moving.m_char < length)
            m_view.MoveSelectionEnd(CRowPos(
                moving.m_row, moving.m_char + CTextMetrics::CellLength(CLineText(line), moving.m_char)));
        else if (moving.m_row < lastRow)
            m_view.MoveSelectionEnd(CRowPos(moving.m_row + 1, 0));
        return true;
    case Qt::Key_Up:
        if (moving.m_row > 0)
            m_view.MoveSelectionEnd(CRowPos(moving.m_row - 1, charIn(moving.m_row - 1, moving.m_char)));
        return true;
    case Qt::Key_Down:
        if (moving.m_row < lastRow)
            m_view.MoveSelectionEnd(CRowPos(moving.m_row + 1, charIn(moving.m_row + 1, moving.m_char)));
        return true;
    default:
        return false;
    }
}

bool CEditorKeys::HandleCtrlKey(int key)
{
    const int lastRow = m_view.LastRow();
    switch (key) {
    case Qt::Key_Backspace:
        return DeleteToWordBoundary(false);
    case Qt::Key_Delete:
        return DeleteToWordBoundary(true);
    // These keys are taken without any effect, which keeps the caller from treating them as
    // unhandled.
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    case Qt::Key_End: {
        CollapseSelection();
        if (lastRow < 0)
            return true;
        const CTextLine* last = m_view.GetVisibleLine(lastRow);
        // The last row at the bottom of the page, the end of the last line in view.
        const int columns = m_view.Geometry().textRect.width() / std::max(1, m_view.Geometry().charWidth) - 1;
        // ScrollBy takes distances, so the current first row and column are subtracted. With last
        // row 199, 50 rows a page and first row 100 that is 199 - 49 - 100 = 50 rows down. A text
        // 800 wide with characters 8 wide leaves 99 columns, so a line ending at column 120 needs
        // 21 columns to the right when the first column is 0.
        m_view.ScrollBy(lastRow - (m_view.Geometry().pageRows - 1) - m_view.Geometry().firstRow,
            CharToColumn(CLineText(last), last->Length(), m_view.TabWidth()) - columns
                - m_view.Geometry().firstColumn);
        m_view.SetCaret(lastRow, last->Length(), CaretScroll::IntoView);
        return true;
    }
    case Qt::Key_Home:
        CollapseSelection();
        m_view.ScrollTo(0, 0);
        m_view.SetCaret(0, 0, CaretScroll::IntoView);
        return true;
    case Qt::Key_Left: {
        CollapseSelection();
        const CRowPos to = PrevWordPos(m_view, m_view.SelStart());
        m_view.SetCaret(to.m_row, to.m_char, CaretScroll::IntoView);
        return true;
    }
    case Qt::Key_Right: {
        CollapseSelection();
        const CRowPos to = NextWordPos(m_view, m_view.SelStart(), WordEdge::Start);
        m_view.SetCaret(to.m_row, to.m_char, CaretScroll::IntoView);
        return true;
    }
    // Scrolls the view by one row and sets no new caret position, although a selection is dropped
    // first.
    case Qt::Key_Up:
    case Qt::Key_Down:
        CollapseSelection();
        m_view.ScrollBy(key == Qt::Key_Up ? -1 : 1, 0);
        return true;
    default:
        return false;
    }
}

bool CEditorKeys::HandleCtrlShiftKey(int key)
{
    const CRowPos moving = MovingEnd();
    const int lastRow = m_view.LastRow();
    switch (key) {
    case Qt::Key_End:
        if (lastRow >= 0)
            m_view.MoveSelectionEnd(CRowPos(lastRow, m_view.GetVisibleLine(lastRow)->Length()));
        return true;
    case Qt::Key_Home:
        m_view.MoveSelectionEnd(CRowPos(0, 0));
        return true;
    case Qt::Key_Left:
        m_view.MoveSelectionEnd(PrevWordPos(m_view, moving));
        return true;
    case Qt::Key_Right:
        m_view.MoveSelectionEnd(NextWordPos(m_view, moving, WordEdge::Start));
        return true;
    // Taken without extending the selection; only Home, End, Left and Right do that with
    // Ctrl+Shift.
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

// ---- keys that change the text ----

bool CEditorKeys::HandleDeleteKey()
{
    // A refused key still counts as handled, so nothing else acts on it.
    if (m_view.RefuseKey())
        return true;
    if (m_view.HasSelection()) {
        m_view.CommitSelectionUndo();
        PushAndDo(m_view,
            std::make_unique<CReplaceSelectionUndo>(m_view.GetSelStartLinePos(), m_view.GetSelEndLinePos()));
        return true;
    }
    HistoryOf(m_view).ForgetTypingChain();
    const CTextPos caret = m_view.GetSelStartLinePos();
    const CTextLine* line = m_view.GetLine(caret.m_line);
    if (!line)
        return true;
    if (caret.m_char >= line->Length()) {
        // Under a collapsed parent the next line is a hidden child, so joining it would change
        // text the user does not see; nothing is deleted then.
        const bool foldedParent = line->HasChildren() && !line->IsExpanded();
        if (!foldedParent && m_view.SelStart().m_row < m_view.LastRow() && m_view.GetLine(caret.m_line + 1))
            PushAndDo(m_view,
                std::make_unique<CDeleteUndo>(
                    CTextPos(caret.m_line, line->Length()), CTextPos(caret.m_line + 1, 0)));
    } else {
        // Deletes the whole cell at the caret, which may be several characters long; the max below
        // keeps the range from being empty.
        const int length = CTextMetrics::CellLength(CLineText(line), caret.m_char);
        PushAndDo(m_view,
            std::make_unique<CDeleteUndo>(caret, CTextPos(caret.m_line, caret.m_char + std::max(1, length))));
    }
    m_view.EnsurePosVisible(m_view.SelStart());
    return true;
}

// A view that cannot be edited is reported first, then the preference decides, which counts as on
// when it is not set. The mode is kept for the typing class as a whole and not for this view.
bool CEditorKeys::HandleInsertKey()
{
    if (m_view.IsEditingDisabledForEdit()) {
        ShowKeyNotice(u"ModifyingReadOnlyFile"_s, CEditRefusal::Text());
    } else if (GetNamedPreference(u"Enable over write mode using the insert key"_s, true)) {
        CEditorTyping::SetOverwriteMode(!CEditorTyping::IsOverwriteMode());
    } else {
        ShowKeyNotice(
            u"InsertKeyDisabled"_s, u"Insert key is disabled. Use the preferences dialog to enable it."_s);
    }
    return true;
}

// With a selection the key is taken but nothing is deleted.
bool CEditorKeys::DeleteToWordBoundary(bool forward)
{
    if (m_view.RefuseKey() || m_view.HasSelection())
        return true;
    HistoryOf(m_view).ForgetTypingChain();
    const CRowPos caret = m_view.SelStart();
    // Forward deletion uses the end edge of a word, while the move with Ctrl+Right uses the start
    // edge, so the two may stop at different places.
    const CRowPos boundary = forward ? NextWordPos(m_view, caret, WordEdge::End) : PrevWordPos(m_view, caret);
    // Without a boundary beyond the caret, as at the very end or start of the text, there is
    // nothing to delete and no record is pushed.
    if (forward ? !(caret < boundary) : !(boundary < caret))
        return true;
    const CRowPos from = forward ? caret : boundary;
    const CRowPos to = forward ? boundary : caret;
    // The word search answers in visible rows, while the undo record wants document lines; the two
    // numbers differ once lines above are folded away.
    PushAndDo(m_view,
        std::make_unique<CDeleteUndo>(CTextPos(m_view.RowToLine(from.m_row), from.m_char),
            CTextPos(m_view.RowToLine(to.m_row), to.m_char)));
    return true;
}

bool CEditorKeys::RunKeyBinding(int virtualKey, bool shift, bool ctrl)
{
    const std::optional<QKeyCombination> key = platform::QtKeyFromVirtualKey(virtualKey, 0);
    if (!key)
        return false;
    // A key that ends auto-scrolling is used up by that and does not move the caret as well.
    if (CEditorMouse(m_view).EndAutoScroll())
        return true;
    return HandleEditKey(key->key(), shift, ctrl);
}
