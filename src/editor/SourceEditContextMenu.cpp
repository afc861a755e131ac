/*
 * Opens the context menu at the mouse position, or without a position when it was requested from
 * the keyboard.
 */
#include "editor/EditorMouseScripts.h"
#include "editor/SourceEdit.h"

#include <QContextMenuEvent>

void CSourceEdit::contextMenuEvent(QContextMenuEvent* event)
{
    if (event->reason() == QContextMenuEvent::Keyboard)
        CEditorMouseScripts(*this).OpenContextMenu(std::nullopt);
    else
        CEditorMouseScripts(*this).OpenContextMenu(event->globalPos());
    event->accept();
}
