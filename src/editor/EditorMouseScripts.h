#pragma once

#include <QPoint>
#include <optional>

class CSourceEdit;
class QMenu;

// What the mouse (and the menu key) make a view run beyond moving its caret:
// the context menu, after a keyword's context script and the kind's
// context-menu scripts have had their turn, and the kind's event scripts for
// a double click, the end of a selection and the mouse moving over the text.
// Made for one event over a view; UI thread only.
class CEditorMouseScripts {
public:
    explicit CEditorMouseScripts(CSourceEdit& view) noexcept
        : m_view(view)
    {
    }

    // A keyboard request has no point: the menu opens at the selection end.
    void OpenContextMenu(std::optional<QPoint> screenPoint);
    void RunDoubleClickScript();
    void RunSelectionChangeScript();
    // The script the view was given for the hovered position, if any.
    void RunMouseMoveScript();
    // The kind's (else every file's) mouse-down script with the position
    // under the point; true when it took the click.
    bool RunMouseDownScript(QPoint point);

private:
    void ShowContextMenu(QMenu& menu, QPoint screen);
    // The kind's event script of that name with the view's editor object.
    void RunEventScript(const QString& name);

    CSourceEdit& m_view;
};
