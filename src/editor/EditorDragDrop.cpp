/*
 * Moves text out of and into a source view by drag and drop, as undoable edits. Start marks the
 * drag in the shared mouse state, runs the blocking drag loop and passes its result to Finish.
 * While that loop runs, DragMove and Drop can arrive at the same view, and Drop leaves a note in
 * the mouse state instead of editing. Finish then makes the move or deletes the dragged text, so
 * the selection has to survive until the loop ends.
 */
#include "editor/EditorDragDrop.h"

#include "editor/EditClipboard.h"
#include "editor/EditScope.h"
#include "editor/EditorClipboardCommands.h"
#include "editor/MouseTrack.h"
#include "editor/SourceEdit.h"
#include "editor/TypingUndo.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <algorithm>

CEditorDragDrop::CEditorDragDrop(CSourceEdit& view) noexcept
    : m_view(view)
    , m_mouse(view.MouseTrack())
{
}

// ---- drag source ----

void CEditorDragDrop::Start(CRowPos pressed)
{
    // The state must be set before exec, since drop events for this view are handled inside the
    // loop and test `dragging`.
    Begin(pressed);
    auto* data = new QMimeData;
    QString text = m_view.SelectedText();
    CrLfToLf(text);
    data->setText(text);
    auto* drag = new QDrag(&m_view);
    drag->setMimeData(data);
    // A document that may not change gives its text away as a copy only.
    const Qt::DropActions actions
        = m_view.IsEditingDisabledForUpdate() ? Qt::CopyAction : Qt::CopyAction | Qt::MoveAction;
    Finish(drag->exec(actions, Qt::MoveAction));
}

void CEditorDragDrop::Begin(CRowPos pressed)
{
    m_mouse.selecting = false;
    m_mouse.dragging = true;
    m_mouse.dropOnSelf = false;
    // Holds the press position at first. A move dropped on this view overwrites it with the drop
    // position, which Finish then uses as the target.
    m_mouse.dragFrom = CTextPos(m_view.RowToLine(pressed.m_row), pressed.m_char);
}

void CEditorDragDrop::Finish(Qt::DropAction action)
{
    // The flag is copied and both flags are reset before the first return, so a cancelled drag or
    // a copy leaves no drag state behind.
    const bool onSelf = m_mouse.dropOnSelf;
    m_mouse.dragging = false;
    m_mouse.dropOnSelf = false;
    if (action != Qt::MoveAction || !m_view.HasSelection())
        return;
    const CTextPos start = m_view.GetSelStartLinePos(), end = m_view.GetSelEndLinePos();
    if (onSelf) {
        CEditorClipboardCommands(m_view).MoveText(start, end, m_mouse.dragFrom);
        m_view.NotifyCaretMoved(true);
        return;
    }
    if (m_view.RefuseEdit())
        return;
    m_view.CommitSelectionUndo();
    PushAndDo(m_view, std::make_unique<CDeleteUndo>(start, end));
    m_view.NotifyCaretMoved(true);
}

// ---- drop target ----

Qt::DropAction CEditorDragDrop::DropActionFor(const QDropEvent& event) const
{
    const QMimeData* data = event.mimeData();
    if (m_view.IsEditingDisabledForUpdate() || !data || !data->hasText())
        return Qt::IgnoreAction;
    // Files dragged from a file manager go on to the main window, which opens them.
    const QList<QUrl> urls = data->urls();
    if (std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); }))
        return Qt::IgnoreAction;
    // Ctrl asks for a copy, and a source that offers no move gets a copy even without Ctrl.
    const bool copy
        = (event.modifiers() & Qt::ControlModifier) || !(event.possibleActions() & Qt::MoveAction);
    return copy ? Qt::CopyAction : Qt::MoveAction;
}

bool CEditorDragDrop::IsInsideOwnDrag(CRowPos pos) const
{
    // The end is exclusive: with characters 3 to 7 of a row selected, positions 3 to 6 are inside
    // and a drop at 7 is allowed.
    const CRowPos start = std::min(m_view.SelStart(), m_view.SelEnd());
    const CRowPos end = std::max(m_view.SelStart(), m_view.SelEnd());
    return m_mouse.dragging && start <= pos && pos < end;
}

QRect CEditorDragDrop::DropCaretRect() const
{
    return m_mouse.dropCaret
        ? QRect(m_view.RowCharToPoint(*m_mouse.dropCaret), QSize(2, m_view.Geometry().lineHeight))
        : QRect();
}

void CEditorDragDrop::SetDropCaret(std::optional<CRowPos> pos)
{
    if (pos == m_mouse.dropCaret)
        return;
    // The old rectangle is repainted before the position changes and the new one after it, since
    // DropCaretRect reads the stored position.
    m_view.viewport()->update(DropCaretRect());
    m_mouse.dropCaret = pos;
    m_view.viewport()->update(DropCaretRect());
}

void CEditorDragDrop::DragMove(QDragMoveEvent& event)
{
    const Qt::DropAction action = DropActionFor(event);
    if (action == Qt::IgnoreAction) {
        SetDropCaret(std::nullopt);
        event.ignore();
        return;
    }
    const QPoint point = event.position().toPoint();
    // The scroll zone is half a line high; with a line height of 20 it is the 10 pixels at each
    // edge.
    const QRect textRect = m_view.Geometry().textRect;
    // Near the top or bottom edge the view scrolls, so that a drop can reach
    // text that is not shown yet.
    if (point.y() < textRect.top() + m_view.Geometry().lineHeight / 2)
        m_view.ScrollBy(-1, 0);
    else if (point.y() > textRect.bottom() - m_view.Geometry().lineHeight / 2)
        m_view.ScrollBy(1, 0);
    // Taken after the scrolling, so the position belongs to the text now under the pointer.
    const CRowPos pos = m_view.PointToRowChar(point);
    // Over the dragged selection the caret is hidden but the event is still accepted; Drop does
    // the refusing.
    const bool drawn = textRect.contains(point) && !IsInsideOwnDrag(pos);
    SetDropCaret(drawn ? std::optional<CRowPos>(pos) : std::nullopt);
    event.setDropAction(action);
    event.accept();
}

void CEditorDragDrop::DragLeave()
{
    SetDropCaret(std::nullopt);
}

void CEditorDragDrop::Drop(QDropEvent& event)
{
    m_view.CommitSelectionUndo();
    SetDropCaret(std::nullopt);
    const Qt::DropAction action = DropActionFor(event);
    const CRowPos pos = m_view.PointToRowChar(event.position().toPoint());
    if (action == Qt::IgnoreAction || IsInsideOwnDrag(pos)) {
        event.ignore();
        return;
    }
    const CTextPos at(m_view.RowToLine(pos.m_row), pos.m_char);
    event.setDropAction(action);
    event.accept();
    // Editing here would change the text while the source still needs its selection. A copy onto
    // the same view goes on below and is inserted at once.
    if (m_mouse.dragging && action == Qt::MoveAction) {
        // The drag source moves the text once its drag loop has ended.
        m_mouse.dropOnSelf = true;
        m_mouse.dragFrom = at;
        return;
    }
    QString text = event.mimeData()->text();
    CrLfToLf(text);
    // The replaced range is empty, from `at` to `at`, which makes the replacement a plain
    // insertion.
    auto record = std::make_unique<CReplaceUndo>(0, at, at, text);
    // The record is moved into PushAndDo, so this pointer is kept to ask for the end of the
    // inserted text, and it is used only when the edit succeeded.
    CReplaceUndo* inserted = record.get();
    if (PushAndDo(m_view, std::move(record)))
        m_view.SetSelectionLines(at, inserted->InsertedEnd());
    m_view.setFocus(Qt::MouseFocusReason);
    // The status bar shows where the dropped text now starts.
    m_view.NotifyCaretMoved(true);
}
