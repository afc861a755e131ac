#include "base/HelperPreferences.h"
#include "base/MainFrameRequests.h"
#include "documents/UndoHistory.h"
#include "editor/EditorCommandIds.h"
#include "editor/EditorSettings.h"
#include "editor/EditorTyping.h"
#include "editor/MacroRecording.h"
#include "editor/SourceEdit.h"
#include "editor/TypedChars.h"
#include "editor/TypingUndo.h"
#include "editor/ViewUndo.h"
#include "platform/TextCodec.h"
#include "platform/VirtualKeys.h"
#include "scripthost/EventScripts.h"
#include "text/TabConversion.h"
#include "text/TextLine.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <algorithm>
#include <span>

using namespace Qt::StringLiterals;

// The keys: the tables of plain, Shift, Ctrl and Ctrl+Shift keys that move
// the caret and the selection or delete (Delete, Ctrl+Backspace, Ctrl+Delete),
// then the characters they type (SourceEditTyping.cpp), Ctrl chords for the
// smart keys, and characters entered with Alt and the numeric keypad. Up,
// Down, Page Up and Page Down keep the display column the caret came from
// across short lines; every other key forgets it.

void CSourceEdit::keyPressEvent(QKeyEvent* event)
{
    if (EndAutoScroll() || HandleKeypadEntry(event)) {
        event->accept();
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    const int key = event->key();
    if (HandleEditChord(key, modifiers) || (!alt && HandleEditKey(key, shift, ctrl))) {
        // Escape is also a typed character (word completion).
        if (key == Qt::Key_Escape && !ctrl)
            CEditorTyping(*this).OnChar(TypedChar::Text(TypedChar::Escape));
        event->accept();
        return;
    }
    if (ctrl && !alt && !event->isAutoRepeat()
        && ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))) {
        if (m_typing->ctrlChord.isEmpty())
            m_typing->ctrlChord = TypedChar::Text(TypedChar::CtrlMark);
        m_typing->ctrlChord += QChar(key);
    }
    if (ctrl || alt) {
        CEditorsView::keyPressEvent(event);
        return;
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        CEditorTyping(*this).OnChar(TypedChar::Text(TypedChar::Return));
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        CEditorTyping(*this).OnChar(TypedChar::Text(TypedChar::Tab));
        break;
    case Qt::Key_Backspace:
        CEditorTyping(*this).OnChar(TypedChar::Text(TypedChar::Backspace));
        break;
    default: {
        const QString text = event->text();
        if (text.isEmpty()) {
            CEditorsView::keyPressEvent(event);
            return;
        }
        // One call per character; a surrogate pair is one character.
        for (qsizetype i = 0; i < text.size();) {
            const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            CEditorTyping(*this).OnChar(QStringView(text).mid(i, length));
            i += length;
        }
        break;
    }
    }
    event->accept();
}

void CSourceEdit::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Alt && m_keypad.active) {
        FinishKeypadEntry();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Control && !event->isAutoRepeat())
        CEditorTyping(*this).OfferCtrlChord();
    CEditorsView::keyReleaseEvent(event);
}

void CSourceEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // Composed text is typed text: smart keys, typing records, overwrite.
    const QString text = event->commitString();
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        CEditorTyping(*this).OnChar(QStringView(text).mid(i, length));
        i += length;
    }
    event->accept();
}

QVariant CSourceEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImCursorRectangle:
        return QRect(RowCharToPoint(m_selStart), QSize(2, m_lineHeight));
    case Qt::ImFont:
        return m_metrics->Font();
    case Qt::ImCursorPosition:
        return m_selStart.m_char;
    case Qt::ImSurroundingText: {
        const CTextLine* line = GetVisibleLine(m_selStart.m_row);
        return line ? line->Text() : QString();
    }
    case Qt::ImEnabled:
        return !IsEditingDisabledForUpdate();
    default:
        return CEditorsView::inputMethodQuery(query);
    }
}

void CSourceEdit::ShowKeyNotice(const QString& notice, const QString& message)
{
    if (!ProcessApplicationNotice(notice, QString()))
        QApplication::beep();
    MainFrameRequests().SetStatusText(message);
}

bool CSourceEdit::HandleEditChord(int key, Qt::KeyboardModifiers modifiers)
{
    // The Edit menu's keys, for views without a main window to take them first.
    const Qt::KeyboardModifiers mods
        = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    int command = 0;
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
        if (key == Qt::Key_Delete)
            command = 57635;
        else if (key == Qt::Key_Insert)
            command = 57637;
    } else if (mods == Qt::AltModifier && key == Qt::Key_Backspace) {
        command = 57643;
    }
    return command != 0 && OnCommand(command);
}

bool CSourceEdit::focusNextPrevChild(bool)
{
    // Tab belongs to the text, not to focus traversal.
    return false;
}

bool CSourceEdit::HandleEditKey(int key, bool shift, bool ctrl)
{
    if (key == Qt::Key_Menu || (key == Qt::Key_F10 && shift && !ctrl)) {
        OpenContextMenuAtCaret();
        return false;
    }
    if (EditorSettings().includeSelectionsInUndo && !m_pendingSelect)
        m_pendingSelect = std::make_unique<CSelectUndo>(GetSelStartLinePos(), GetSelEndLinePos());
    if (key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_PageUp && key != Qt::Key_PageDown)
        m_wantedColumn = -1;
    bool handled;
    if (ctrl) {
        m_typing->completionCount = 0;
        handled = shift ? HandleCtrlShiftKey(key) : HandleCtrlKey(key);
    } else if (shift) {
        m_typing->completionCount = 0;
        handled = HandleShiftKey(key);
    } else {
        handled = HandlePlainKey(key);
    }
    if (handled) {
        // Escape goes on to the word completion, whose cycle it continues.
        if (key != Qt::Key_Escape)
            m_typing->completionCount = 0;
        AfterEditKey(key, shift, ctrl);
    }
    return handled;
}

void CSourceEdit::AfterEditKey(int key, bool shift, bool ctrl)
{
    if (ActiveMacroRecorder()) {
        // Page Up to the Down arrow: the keys that move.
        const bool moving = key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_End
            || key == Qt::Key_Home || key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right
            || key == Qt::Key_Down;
        bool recorded;
        if (shift)
            recorded = moving;
        else if (ctrl)
            recorded = (moving && key != Qt::Key_PageUp && key != Qt::Key_PageDown)
                || key == Qt::Key_Backspace || key == Qt::Key_Delete;
        else
            recorded = moving || key == Qt::Key_Insert || key == Qt::Key_Delete;
        if (recorded) {
            const int virtualKey = platform::VirtualKeyFromQtKey(key);
            AppendMacroLine(u"\tKeyPress(0x%1,%2,%3); // %4\n"_s.arg(QString::number(virtualKey, 16),
                shift ? u"true"_s : u"false"_s, ctrl ? u"true"_s : u"false"_s,
                platform::VirtualKeyName(virtualKey)));
        }
    }
    NotifyCaretMoved(true);
}

void CSourceEdit::OpenContextMenuAtCaret()
{
    const QPoint from = RowCharToPoint(m_selStart);
    const QPoint to = RowCharToPoint(m_selEnd);
    QPoint point((from.x() + to.x()) / 2, (from.y() + to.y()) / 2 + m_lineHeight / 2);
    if (!m_textRect.contains(point))
        point
            = QPoint(m_textRect.left() + m_textRect.width() / 4, m_textRect.top() + m_textRect.height() / 6);
    QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, point, viewport()->mapToGlobal(point));
    QCoreApplication::sendEvent(viewport(), &menuEvent);
}

int CSourceEdit::WantedColumn()
{
    if (m_wantedColumn < 0)
        m_wantedColumn = CharToColumn(GetVisibleLine(m_selStart.m_row), m_selStart.m_char);
    return m_wantedColumn;
}

int CSourceEdit::CharNearColumn(int row, int column) const
{
    const CLineText text = RowText(row);
    return CTextMetrics::CellStart(text, ::ColumnToChar(text, column, m_tabs.tabWidth));
}

int CSourceEdit::FirstNonBlank(int row) const
{
    const CTextLine* line = GetVisibleLine(row);
    return line ? LeadingWhiteSpaceLength(*line) : 0;
}

bool CSourceEdit::HandlePlainKey(int key)
{
    const CRowPos start = m_selStart;
    const CRowPos end = m_selEnd;
    const int lastRow = LastRow();
    auto collapse = [this] {
        if (HasSelection())
            ClearSelection();
    };
    switch (key) {
    case Qt::Key_Escape:
        return true;
    case Qt::Key_Delete:
        return HandleDeleteKey();
    case Qt::Key_Insert:
        return HandleInsertKey();
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const int column = WantedColumn();
        collapse();
        const int rows = key == Qt::Key_PageUp ? -m_pageRows : m_pageRows;
        ScrollBy(rows, 0, true);
        const int row = start.m_row + rows;
        if (row < 0)
            SetCaret(0, 0, CaretScroll::Keep);
        else if (row > lastRow)
            SetCaret(lastRow, 0, CaretScroll::Keep);
        else
            SetCaret(row, CharNearColumn(row, column), CaretScroll::Keep);
        return true;
    }
    case Qt::Key_End: {
        collapse();
        const CTextLine* line = GetVisibleLine(end.m_row);
        SetCaret(end.m_row, line ? line->Length() : 0, CaretScroll::IntoView);
        return true;
    }
    case Qt::Key_Home: {
        collapse();
        const int firstNonBlank = FirstNonBlank(start.m_row);
        SetCaret(start.m_row,
            m_tabs.autoIndentOption != 0 && start.m_char > firstNonBlank ? firstNonBlank : 0,
            CaretScroll::IntoView);
        return true;
    }
    case Qt::Key_Left:
        if (HasSelection()) {
            collapse();
            SetCaret(start.m_row, start.m_char, CaretScroll::IntoView);
        } else if (start.m_char > 0) {
            SetCaret(start.m_row, CTextMetrics::CellStart(RowText(start.m_row), start.m_char - 1),
                CaretScroll::IntoView);
        } else if (start.m_row > 0) {
            const CTextLine* previous = GetVisibleLine(start.m_row - 1);
            SetCaret(start.m_row - 1, previous ? previous->Length() : 0, CaretScroll::IntoView);
        }
        return true;
    case Qt::Key_Right:
        if (HasSelection()) {
            collapse();
            SetCaret(end.m_row, end.m_char, CaretScroll::IntoView);
        } else if (const CTextLine* line = GetVisibleLine(start.m_row)) {
            if (start.m_char < line->Length())
                SetCaret(start.m_row, start.m_char + CTextMetrics::CellLength(CLineText(line), start.m_char),
                    CaretScroll::IntoView);
            else if (start.m_row < lastRow)
                SetCaret(start.m_row + 1, 0, CaretScroll::IntoView);
        }
        return true;
    case Qt::Key_Up: {
        const int column = WantedColumn();
        collapse();
        if (start.m_row > 0)
            SetCaret(start.m_row - 1, CharNearColumn(start.m_row - 1, column), CaretScroll::IntoView);
        return true;
    }
    case Qt::Key_Down: {
        const int column = WantedColumn();
        collapse();
        if (end.m_row < lastRow)
            SetCaret(end.m_row + 1, CharNearColumn(end.m_row + 1, column), CaretScroll::IntoView);
        return true;
    }
    default:
        return false;
    }
}

void CSourceEdit::MoveMovingEnd(CRowPos pos)
{
    MoveSelectionEnd(pos);
}

bool CSourceEdit::HandleShiftKey(int key)
{
    const CRowPos moving = m_endIsMoving ? m_selEnd : m_selStart;
    const int lastRow = LastRow();
    const CTextLine* line = GetVisibleLine(moving.m_row);
    const int length = line ? line->Length() : 0;
    auto charIn = [this](int row, int character) {
        const CTextLine* target = GetVisibleLine(row);
        return CTextMetrics::CellStart(CLineText(target), std::min(character, target ? target->Length() : 0));
    };
    switch (key) {
    case Qt::Key_PageUp: {
        const int row = std::max(0, moving.m_row - m_pageRows);
        MoveMovingEnd(CRowPos(row, charIn(row, moving.m_char)));
        return true;
    }
    case Qt::Key_PageDown: {
        const int row = std::min(std::max(0, lastRow), moving.m_row + m_pageRows);
        MoveMovingEnd(CRowPos(row, charIn(row, moving.m_char)));
        return true;
    }
    case Qt::Key_End:
        MoveMovingEnd(CRowPos(moving.m_row, length));
        return true;
    case Qt::Key_Home: {
        const int firstNonBlank = FirstNonBlank(moving.m_row);
        if (m_tabs.autoIndentOption != 0 && moving.m_char > firstNonBlank)
            MoveMovingEnd(CRowPos(moving.m_row, firstNonBlank));
        else if (moving.m_char != 0)
            MoveMovingEnd(CRowPos(moving.m_row, 0));
        return true;
    }
    case Qt::Key_Left:
        if (moving.m_char > 0)
            MoveMovingEnd(CRowPos(moving.m_row, CTextMetrics::CellStart(CLineText(line), moving.m_char - 1)));
        else if (moving.m_row > 0)
            MoveMovingEnd(CRowPos(moving.m_row - 1, GetVisibleLine(moving.m_row - 1)->Length()));
        return true;
    case Qt::Key_Right:
        if (moving.m_char < length)
            MoveMovingEnd(CRowPos(
                moving.m_row, moving.m_char + CTextMetrics::CellLength(CLineText(line), moving.m_char)));
        else if (moving.m_row < lastRow)
            MoveMovingEnd(CRowPos(moving.m_row + 1, 0));
        return true;
    case Qt::Key_Up:
        if (moving.m_row > 0)
            MoveMovingEnd(CRowPos(moving.m_row - 1, charIn(moving.m_row - 1, moving.m_char)));
        return true;
    case Qt::Key_Down:
        if (moving.m_row < lastRow)
            MoveMovingEnd(CRowPos(moving.m_row + 1, charIn(moving.m_row + 1, moving.m_char)));
        return true;
    default:
        return false;
    }
}

bool CSourceEdit::HandleCtrlKey(int key)
{
    const int lastRow = LastRow();
    auto collapse = [this] {
        if (HasSelection())
            ClearSelection();
    };
    switch (key) {
    case Qt::Key_Backspace:
        return DeleteToWordBoundary(false);
    case Qt::Key_Delete:
        return DeleteToWordBoundary(true);
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    case Qt::Key_End: {
        collapse();
        if (lastRow < 0)
            return true;
        const CTextLine* last = GetVisibleLine(lastRow);
        // The last row at the bottom of the page, the end of the last line in view.
        const int columns = m_textRect.width() / std::max(1, m_charWidth) - 1;
        ScrollBy(lastRow - (m_pageRows - 1) - m_firstRow,
            CharToColumn(last, last->Length()) - columns - m_firstColumn, true);
        SetCaret(lastRow, last->Length(), CaretScroll::IntoView);
        return true;
    }
    case Qt::Key_Home:
        collapse();
        ScrollTo(0, 0);
        SetCaret(0, 0, CaretScroll::IntoView);
        return true;
    case Qt::Key_Left: {
        collapse();
        const CRowPos to = PrevWordPos(m_selStart);
        SetCaret(to.m_row, to.m_char, CaretScroll::IntoView);
        return true;
    }
    case Qt::Key_Right: {
        collapse();
        const CRowPos to = NextWordPos(m_selStart, true);
        SetCaret(to.m_row, to.m_char, CaretScroll::IntoView);
        return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
        collapse();
        ScrollBy(key == Qt::Key_Up ? -1 : 1, 0, true);
        return true;
    default:
        return false;
    }
}

bool CSourceEdit::HandleCtrlShiftKey(int key)
{
    const CRowPos moving = m_endIsMoving ? m_selEnd : m_selStart;
    const int lastRow = LastRow();
    switch (key) {
    case Qt::Key_End:
        if (lastRow >= 0)
            MoveMovingEnd(CRowPos(lastRow, GetVisibleLine(lastRow)->Length()));
        return true;
    case Qt::Key_Home:
        MoveMovingEnd(CRowPos(0, 0));
        return true;
    case Qt::Key_Left:
        MoveMovingEnd(PrevWordPos(moving));
        return true;
    case Qt::Key_Right:
        MoveMovingEnd(NextWordPos(moving, true));
        return true;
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

bool CSourceEdit::HandleDeleteKey()
{
    if (RefuseKey())
        return true;
    if (HasSelection()) {
        CommitSelectionUndo();
        PushAndDo(std::make_unique<CReplaceSelectionUndo>(GetSelStartLinePos(), GetSelEndLinePos()));
        return true;
    }
    History().ForgetTypingChain();
    const CTextPos caret = GetSelStartLinePos();
    const CTextLine* line = GetLine(caret.m_line);
    if (!line)
        return true;
    if (caret.m_char >= line->Length()) {
        const bool foldedParent = line->HasChildren() && !line->IsExpanded();
        if (!foldedParent && m_selStart.m_row < LastRow() && GetLine(caret.m_line + 1))
            PushAndDo(std::make_unique<CDeleteUndo>(
                CTextPos(caret.m_line, line->Length()), CTextPos(caret.m_line + 1, 0)));
    } else {
        const int length = CTextMetrics::CellLength(CLineText(line), caret.m_char);
        PushAndDo(
            std::make_unique<CDeleteUndo>(caret, CTextPos(caret.m_line, caret.m_char + std::max(1, length))));
    }
    EnsurePosVisible(m_selStart);
    return true;
}

bool CSourceEdit::HandleInsertKey()
{
    if (IsEditingDisabledForEdit()) {
        ShowKeyNotice(u"ModifyingReadOnlyFile"_s, EditingDisabledText());
    } else if (GetNamedPreference(u"Enable over write mode using the insert key"_s, true)) {
        CEditorTyping::SetOverwriteMode(!CEditorTyping::IsOverwriteMode());
    } else {
        ShowKeyNotice(
            u"InsertKeyDisabled"_s, u"Insert key is disabled. Use the preferences dialog to enable it."_s);
    }
    return true;
}

bool CSourceEdit::DeleteToWordBoundary(bool forward)
{
    if (RefuseKey() || HasSelection())
        return true;
    History().ForgetTypingChain();
    const CRowPos caret = m_selStart;
    const CRowPos boundary = forward ? NextWordPos(caret, false) : PrevWordPos(caret);
    if (forward ? !(caret < boundary) : !(boundary < caret))
        return true;
    const CRowPos from = forward ? caret : boundary;
    const CRowPos to = forward ? boundary : caret;
    PushAndDo(std::make_unique<CDeleteUndo>(
        CTextPos(RowToLine(from.m_row), from.m_char), CTextPos(RowToLine(to.m_row), to.m_char)));
    return true;
}

// ---- characters entered with Alt and the numeric keypad ----

namespace {

// The keypad digits as virtual keys: with Num Lock off, then on; the
// hexadecimal alphabet adds the operators, Enter and Delete or Decimal.
constexpr int DecimalAlphabet[] = { 0x2D, 0x23, 0x28, 0x22, 0x25, 0x0C, 0x27, 0x24, 0x26, 0x21, 0x60, 0x61,
    0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69 };
constexpr int HexAlphabet[]
    = { 0x2D, 0x23, 0x28, 0x22, 0x25, 0x0C, 0x27, 0x24, 0x26, 0x21, 0x6F, 0x6A, 0x6D, 0x6B, 0x0D, 0x2E, 0x60,
          0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6F, 0x6A, 0x6D, 0x6B, 0x0D, 0x6E };

int IndexIn(std::span<const int> alphabet, int virtualKey)
{
    const auto found = std::find(alphabet.begin(), alphabet.end(), virtualKey);
    return found == alphabet.end() ? -1 : int(found - alphabet.begin());
}

} // namespace

bool CSourceEdit::HandleKeypadEntry(QKeyEvent* event)
{
    if (!(event->modifiers() & Qt::AltModifier) || event->key() == Qt::Key_Alt
        || !GetNamedPreference(KeypadEntryPreference(), false))
        return false;
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    const int virtualKey = platform::VirtualKeyFromQtKey(event->key(), keypad);
    if (!keypad || IndexIn(HexAlphabet, virtualKey) < 0 || m_keypad.count >= 10)
        return false;
    if (!m_keypad.active) {
        m_keypad = CKeypadEntry();
        m_keypad.active = true;
        if (virtualKey == 0x60 || virtualKey == 0x2D) {
            m_keypad.base = 10;
            return true;
        }
        if (virtualKey == 0x2E || virtualKey == 0x6E) {
            m_keypad.base = 16;
            return true;
        }
        m_keypad.base = 10;
    }
    const std::span<const int> alphabet
        = m_keypad.base == 16 ? std::span<const int>(HexAlphabet) : std::span<const int>(DecimalAlphabet);
    const int index = IndexIn(alphabet, virtualKey);
    if (index < 0) {
        m_keypad.active = false;
        return false;
    }
    m_keypad.digits[std::size_t(m_keypad.count++)] = index % m_keypad.base;
    return true;
}

void CSourceEdit::FinishKeypadEntry()
{
    const CKeypadEntry entry = std::exchange(m_keypad, CKeypadEntry());
    if (entry.count == 0)
        return;
    unsigned value = 0;
    for (int i = 0; i < entry.count; ++i)
        value = value * unsigned(entry.base) + unsigned(entry.digits[std::size_t(i)]);
    // The character of the low eight bits, as Windows-1252 reads them.
    const char byte = char(value & 0xFF);
    CEditorTyping(*this).OnChar(platform::TextCodec::DecodeWindows1252(QByteArrayView(&byte, 1)));
}

bool CSourceEdit::RunKeyBinding(int virtualKey, bool shift, bool ctrl)
{
    const std::optional<QKeyCombination> key = platform::QtKeyFromVirtualKey(virtualKey, 0);
    if (!key)
        return false;
    if (EndAutoScroll())
        return true;
    return HandleEditKey(key->key(), shift, ctrl);
}

QString CSourceEdit::KeypadEntryPreference()
{
    return u"Enter UNICODE text using the number pad"_s;
}
