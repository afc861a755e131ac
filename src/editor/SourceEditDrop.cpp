/*
 * Forwards each Qt drag event to a CEditorDragDrop built for that one call, so no such object
 * outlives its event; entering is handled as a first move.
 */
#include "editor/EditorDragDrop.h"
#include "editor/SourceEdit.h"

#include <QDragEnterEvent>
#include <QDropEvent>

// The view as a drop target: CEditorDragDrop does the work.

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
