#pragma once

#include "workspace/panel/ProjectView.h"

// The Open Windows tab: one root, "Open Windows", over the documents that
// have a visible window, each named by its file name (and its folder when two
// share a name). The list follows windows as they open and close; a
// double-click brings the document's window forward. Project packages never
// show here. User-interface thread.
class COpenWindowsView : public CProjectView {
    Q_OBJECT

public:
    explicit COpenWindowsView(QWidget* parent = nullptr);

    // Makes the root and its builder (once).
    void LoadOpenWindows();

protected:
    void ShowPlaceholder() override;
    void OpenItem(QTreeWidgetItem* item) override;
};

// Wakes every Open Windows tab: a document window opened or closed.
void NotifyOpenWindowsChanged();
