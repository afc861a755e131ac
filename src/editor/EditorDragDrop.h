#pragma once

#include "editor/RowPos.h"

#include <QRect>
#include <Qt>
#include <optional>

class CSourceEdit;
struct CMouseTrack;
class QDragMoveEvent;
class QDropEvent;

// Dragging text out of a view and dropping text into it. A drag of the
// selection offers a copy and a move; the drop target shows a caret where
// the text would go, refuses a drop onto the dragged selection itself and
// inserts as one undo step. A move within one view becomes one "Move" step
// made by the drag source once the drag loop ends; a move to another window
// deletes the selection here. What it follows between events is the view's
// CMouseTrack. Made for one event over a view; UI thread only.
class CEditorDragDrop {
public:
    explicit CEditorDragDrop(CSourceEdit& view) noexcept;

    // Drags the selection, pressed at `pressed`, out through the drag loop.
    void Start(CRowPos pressed);
    // A drag of the selection begins and ends as the drag loop answers: a
    // move onto this view moves the text as one step, a move elsewhere
    // deletes it, a copy changes nothing here.
    void Begin(CRowPos pressed);
    void Finish(Qt::DropAction action);

    // The drop target's events.
    void DragMove(QDragMoveEvent& event);
    void DragLeave();
    void Drop(QDropEvent& event);
    // Where the drop caret is drawn; empty while there is none.
    QRect DropCaretRect() const;

private:
    Qt::DropAction DropActionFor(const QDropEvent& event) const;
    bool IsInsideOwnDrag(CRowPos pos) const;
    void SetDropCaret(std::optional<CRowPos> pos);

    CSourceEdit& m_view;
    CMouseTrack& m_mouse;
};
