#pragma once

#include "platform/automation/DispatchRef.h"

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class CDialogResizer;
class CXPropertyTree;
class CXPropertyTreeItem;
class QTreeWidget;
class QTreeWidgetItem;

// "Properties": a property tree, whole or from one item down, shown as a
// tree of options: check boxes, radio buttons (one checked among the radio
// buttons of a parent) and plain rows for labels and radio groups, each with
// its info as its tool tip. Items open as the user left them in this view:
// each view (the whole tree, or the tree from an item n levels down) keeps
// its own bit of every item's expansion bits, which OK stores. OK also tells
// the callback each check box's and radio button's label and state; the
// items' own checked states stay as they were. The placement is kept under
// "Dialog:PropertyTree" and the caption. User-interface thread.
class CPropertyTreeDialog final : public QDialog {
public:
    // The callback, told (label, checked) on OK for each check box and radio button.
    using Report = std::function<void(const QString& label, bool checked)>;

    // A start keypath that is not in the tree shows an empty tree (the
    // caller checks its parents first).
    CPropertyTreeDialog(QWidget* owner, const QString& caption, const QString& text, CXPropertyTree& tree,
        const QString& startKeypath, Report report);
    ~CPropertyTreeDialog() override;

    std::uint32_t LevelBit() const noexcept { return m_levelBit; }
    QTreeWidget* Tree() const noexcept { return m_view; }

    void accept() override;

private:
    // The chain of items from the first one, each with its subtree.
    void Build(QTreeWidgetItem* parent, const QString& firstKeypath);
    // One item with its subtree; false for an item shown already (a chain that loops).
    bool BuildItem(QTreeWidgetItem* parent, const platform::DispatchRef<CXPropertyTreeItem>& item);
    void RadioChanged(QTreeWidgetItem* changed);

    struct Shown {
        platform::DispatchRef<CXPropertyTreeItem> item;
        QTreeWidgetItem* row;
    };

    QString m_caption;
    CXPropertyTree& m_tree;
    Report m_report;
    std::uint32_t m_levelBit = 1;
    QTreeWidget* m_view;
    CDialogResizer* m_resizer;
    std::vector<Shown> m_shown; // in build order
};
