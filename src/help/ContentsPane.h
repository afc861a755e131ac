#pragma once

#include "workspace/tree/WorkspaceTab.h"

#include <QWidget>

class CHelpIndex;
class QTreeWidget;
class QTreeWidgetItem;

// The Contents pane of the info tab: the table of contents of every loaded
// index file, one top item per index in title order, each book filled when
// first opened. Double-clicking (or Enter, or Alt+click on) a page shows its
// target through the target-list script. Scripts reach its items by path
// ("<index title>/<book>/<page>", case aside) through the workspace panel.
class CInfoTabContentsPane final : public QWidget, public IWorkspaceTab {
    Q_OBJECT

public:
    explicit CInfoTabContentsPane(QWidget* parent = nullptr);

    // The index has loaded: one top item per index file.
    void FillContents(const CHelpIndex& index);
    // Opens the item when it is a page; false when it named no target.
    bool OpenItem(QTreeWidgetItem* item);
    QTreeWidget& Tree() const noexcept { return *m_tree; }

    // Item requests by path, books on the way filled as they are walked:
    // select shows and selects the item, open shows it, close collapses it;
    // 0 when a part of the path names no item.
    QWidget* Widget() override { return this; }
    int SelectItemByPath(const QString& path) override;
    int OpenItemByPath(const QString& path) override;
    int CloseItemByPath(const QString& path) override;

private:
    void ExpandItem(QTreeWidgetItem* item);
    QTreeWidgetItem* ItemByPath(const QString& path);

    const CHelpIndex* m_index = nullptr;
    QTreeWidget* m_tree;
};
