#pragma once

#include "workspace/panel/PackageRootsView.h"

// The class-style tabs: Class (one root per package of the open project,
// its folders shown as packages), Library and Projects (a named folder each)
// and the class tabs scripts add. Under the folders each source file shows
// its outline: classes, member groups and members, filled lazily by a
// builder per root. A double-click on a declaration opens its file at its
// line (with Ctrl held, the request says so). The context menu is the tab's
// context-menu script's, given the file and line of the item. User-interface
// thread.
class CClassTreeView : public CPackageRootsView {
    Q_OBJECT

public:
    using CPackageRootsView::CPackageRootsView;

    // The text shown while the tree is empty; the default names the class view.
    void SetEmptyText(const QString& text) { m_emptyText = text; }
    // The file the context menu of an item is about, and its line (0-based,
    // -1 for none): a member's is its class's, under a member group the
    // class's above it. Empty when the item stands for no file.
    static QString ContextMenuTarget(const QModelIndex& index, int& line);

protected:
    void AddSourceRoot(const CRootRequest& request) override;
    void ShowPlaceholder() override;
    void OpenItem(const QModelIndex& index) override;
    QIcon ItemIcon(const CTreeItemRecord& record) const override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QString m_emptyText;
    bool m_folderMode = false; // a named folder's tab: its folders are folders, not packages
};
