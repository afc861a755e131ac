#pragma once

#include "workspace/panel/ClassTreeView.h"

// The Open Windows tab: one root, "Open Windows", over the documents that
// have a visible window, each named by its file name (and its folder when two
// share a name) and showing the outline of its classes as the Class tab
// does. The list follows windows as they open and close; a double-click
// opens the document, or a declaration at its line. Project packages never
// show here. User-interface thread.
class COpenWindowsView : public CClassTreeView {
    Q_OBJECT

public:
    explicit COpenWindowsView(QWidget* parent = nullptr);

    // Makes the root and its builder (once).
    void LoadOpenWindows();

protected:
    void AddPackageRoot(CXPackage&) override { }
};

// Wakes every Open Windows tab: a document window opened or closed.
void NotifyOpenWindowsChanged();
