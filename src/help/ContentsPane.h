#pragma once

#include <QWidget>

class CHelpIndex;
class QTreeWidget;
class QTreeWidgetItem;

// The Contents pane of the info tab: the table of contents of every loaded
// index file, one top item per index in title order, each book filled when
// first opened. Double-clicking (or Enter, or Alt+click on) a page shows its
// target through the target-list script.
class CInfoTabContentsPane final : public QWidget {
    Q_OBJECT

public:
    explicit CInfoTabContentsPane(QWidget* parent = nullptr);

    // The index has loaded: one top item per index file.
    void FillContents(const CHelpIndex& index);
    // Opens the item when it is a page; false when it named no target.
    bool OpenItem(QTreeWidgetItem* item);
    QTreeWidget& Tree() const noexcept { return *m_tree; }

private:
    void ExpandItem(QTreeWidgetItem* item);

    const CHelpIndex* m_index = nullptr;
    QTreeWidget* m_tree;
};
