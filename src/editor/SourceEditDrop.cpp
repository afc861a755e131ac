#include "editor/EditClipboard.h"
#include "editor/EditorClipboardCommands.h"
#include "editor/SourceEdit.h"
#include "editor/TypingUndo.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <algorithm>

using namespace Qt::StringLiterals;

// Dragging text out of the view and dropping text into it. A drag of the
// selection offers a copy and a move; the drop target shows a caret where
// the text would go, refuses a drop onto the dragged selection itself and
// inserts as one undo step. A move within one view becomes one "Move" step
// made by the drag source once the drag loop ends; a move to another window
// deletes the selection here. UI thread only.

// ---- drag source ----

void CSourceEdit::StartDrag(CRowPos pressed)
{
    BeginDrag(pressed);
    auto* data = new QMimeData;
    QString text = SelectedText();
    CrLfToLf(text);
    data->setText(text);
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // A document that may not change gives its text away as a copy only.
    const Qt::DropActions actions
        = IsEditingDisabledForUpdate() ? Qt::CopyAction : Qt::CopyAction | Qt::MoveAction;
    FinishDrag(drag->exec(actions, Qt::MoveAction));
}

void CSourceEdit::BeginDrag(CRowPos pressed)
{
    m_mouse.selecting = false;
    m_mouse.dragging = true;
    m_mouse.dropOnSelf = false;
    m_mouse.dragFrom = CTextPos(RowToLine(pressed.m_row), pressed.m_char);
}

void CSourceEdit::FinishDrag(Qt::DropAction action)
{
    const bool onSelf = m_mouse.dropOnSelf;
    m_mouse.dragging = false;
    m_mouse.dropOnSelf = false;
    if (action != Qt::MoveAction || !HasSelection())
        return;
    const CTextPos start = GetSelStartLinePos(), end = GetSelEndLinePos();
    if (onSelf) {
        CEditorClipboardCommands(*this).MoveText(start, end, m_mouse.dragFrom);
        NotifyCaretMoved(true);
        return;
    }
    if (RefuseEdit())
        return;
    CommitSelectionUndo();
    PushAndDo(std::make_unique<CDeleteUndo>(start, end));
    NotifyCaretMoved(true);
}

// ---- drop target ----

Qt::DropAction CSourceEdit::DropActionFor(const QDropEvent& event) const
{
    const QMimeData* data = event.mimeData();
    if (IsEditingDisabledForUpdate() || !data || !data->hasText())
        return Qt::IgnoreAction;
    // Files dragged from a file manager go on to the main window, which opens them.
    const QList<QUrl> urls = data->urls();
    if (std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); }))
        return Qt::IgnoreAction;
    const bool copy
        = (event.modifiers() & Qt::ControlModifier) || !(event.possibleActions() & Qt::MoveAction);
    return copy ? Qt::CopyAction : Qt::MoveAction;
}

bool CSourceEdit::IsInsideOwnDrag(CRowPos pos) const
{
    const CRowPos start = std::min(m_selStart, m_selEnd), end = std::max(m_selStart, m_selEnd);
    return m_mouse.dragging && start <= pos && pos < end;
}

QRect CSourceEdit::DropCaretRect() const
{
    return m_mouse.dropCaret ? QRect(RowCharToPoint(*m_mouse.dropCaret), QSize(2, LineHeight())) : QRect();
}

void CSourceEdit::SetDropCaret(std::optional<CRowPos> pos)
{
    if (pos == m_mouse.dropCaret)
        return;
    viewport()->update(DropCaretRect());
    m_mouse.dropCaret = pos;
    viewport()->update(DropCaretRect());
}

void CSourceEdit::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
}

void CSourceEdit::dragMoveEvent(QDragMoveEvent* event)
{
    const Qt::DropAction action = DropActionFor(*event);
    if (action == Qt::IgnoreAction) {
        SetDropCaret(std::nullopt);
        event->ignore();
        return;
    }
    const QPoint point = event->position().toPoint();
    // Near the top or bottom edge the view scrolls, so that a drop can reach
    // text that is not shown yet.
    if (point.y() < m_textRect.top() + LineHeight() / 2)
        ScrollBy(-1, 0, true);
    else if (point.y() > m_textRect.bottom() - LineHeight() / 2)
        ScrollBy(1, 0, true);
    const CRowPos pos = PointToRowChar(point);
    const bool drawn = m_textRect.contains(point) && !IsInsideOwnDrag(pos);
    SetDropCaret(drawn ? std::optional<CRowPos>(pos) : std::nullopt);
    event->setDropAction(action);
    event->accept();
}

void CSourceEdit::dragLeaveEvent(QDragLeaveEvent* event)
{
    SetDropCaret(std::nullopt);
    event->accept();
}

void CSourceEdit::dropEvent(QDropEvent* event)
{
    CommitSelectionUndo();
    SetDropCaret(std::nullopt);
    const Qt::DropAction action = DropActionFor(*event);
    const CRowPos pos = PointToRowChar(event->position().toPoint());
    if (action == Qt::IgnoreAction || IsInsideOwnDrag(pos)) {
        event->ignore();
        return;
    }
    const CTextPos at(RowToLine(pos.m_row), pos.m_char);
    event->setDropAction(action);
    event->accept();
    if (m_mouse.dragging && action == Qt::MoveAction) {
        // The drag source moves the text once its drag loop has ended.
        m_mouse.dropOnSelf = true;
        m_mouse.dragFrom = at;
        return;
    }
    QString text = event->mimeData()->text();
    CrLfToLf(text);
    auto record = std::make_unique<CReplaceUndo>(0, at, at, text);
    CReplaceUndo* inserted = record.get();
    if (PushAndDo(std::move(record)))
        SetSelectionLines(at, inserted->InsertedEnd());
    setFocus(Qt::MouseFocusReason);
    // The status bar shows where the dropped text now starts.
    NotifyCaretMoved(true);
}
