#include "editor/EditorDragDrop.h"
#include "editor/EditorMouse.h"
#include "editor/EditorMouseScripts.h"
#include "editor/SourceEdit.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <QTimerEvent>

// The view's pointer events, each handed to the class that does the work:
// the mouse to CEditorMouse, dragging to CEditorDragDrop, the context menu
// to CEditorMouseScripts.

void CSourceEdit::mousePressEvent(QMouseEvent* event)
{
    if (!CEditorMouse(*this).Press(*event))
        CEditorsView::mousePressEvent(event);
}

void CSourceEdit::mouseMoveEvent(QMouseEvent* event)
{
    CEditorMouse(*this).Move(*event);
}

void CSourceEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (!CEditorMouse(*this).Release(*event))
        CEditorsView::mouseReleaseEvent(event);
}

void CSourceEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!CEditorMouse(*this).DoubleClick(*event))
        CEditorsView::mouseDoubleClickEvent(event);
}

void CSourceEdit::leaveEvent(QEvent* event)
{
    CEditorMouse(*this).Leave();
    CEditorsView::leaveEvent(event);
}

void CSourceEdit::timerEvent(QTimerEvent* event)
{
    if (!CEditorMouse(*this).TimerFired(event->timerId()))
        CEditorsView::timerEvent(event);
}

void CSourceEdit::contextMenuEvent(QContextMenuEvent* event)
{
    if (event->reason() == QContextMenuEvent::Keyboard)
        CEditorMouseScripts(*this).OpenContextMenu(std::nullopt);
    else
        CEditorMouseScripts(*this).OpenContextMenu(event->globalPos());
    event->accept();
}

void CSourceEdit::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
}

void CSourceEdit::dragMoveEvent(QDragMoveEvent* event)
{
    CEditorDragDrop(*this).DragMove(*event);
}

void CSourceEdit::dragLeaveEvent(QDragLeaveEvent* event)
{
    CEditorDragDrop(*this).DragLeave();
    event->accept();
}

void CSourceEdit::dropEvent(QDropEvent* event)
{
    CEditorDragDrop(*this).Drop(*event);
}
