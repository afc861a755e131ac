#pragma once

#include "workspace/tree/BulkAllocator.h"
#include "workspace/tree/TreeTarget.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The items of one workspace tree as a view shows them: a flat table of
// item slots, each with its record, label, picture, the slots of its
// children in order and its parent's slot. Slot 0 is the invisible root
// (the top level). A freed slot is reused, but its item is known by the
// handle (slot, generation), and a generation is never given twice in the
// process, so a handle kept after its item went names nothing, in this
// tree or any other, whatever the slot holds now.
//
// Rows are kept lazily: each item remembers its row, and an item whose
// parent's children changed before it finds its row again (with every
// sibling after the change) only when asked, so removing items back to
// front or merging a batch costs no renumbering per item. A batch goes in
// as one insertion at the end and then, if it interleaves with the
// children, one reordering of the parent's rows, so views and their
// selection follow each item.
//
// Whether an item is busy (its folder is being listed) is a field: the
// item's text shows the model's busy suffix meanwhile, its label never
// holds it. User-interface thread.
class CWorkspaceTreeModel final : public QAbstractItemModel {
    Q_OBJECT

public:
    using IconOf = std::function<QIcon(const CTreeItemRecord&)>;

    explicit CWorkspaceTreeModel(QObject* parent = nullptr);
    ~CWorkspaceTreeModel() override;

    // ---- QAbstractItemModel ----
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // Also true for an item with a children button and no children yet.
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The handle of an index of this model (none for the top level), and
    // the index of a handle (invalid when it names nothing here).
    TreeItemHandle HandleOf(const QModelIndex& index) const noexcept;
    QModelIndex IndexOf(TreeItemHandle item) const;
    bool Names(TreeItemHandle item) const noexcept { return Live(item) != nullptr; }

    // A new item among the parent's children (none: the top level): first,
    // last, or after `after` when that is one of them, else last. None when
    // the parent names nothing.
    TreeItemHandle Insert(TreeItemHandle parent, TreeItemHandle after, const QString& label,
        const QIcon& icon, std::shared_ptr<CTreeItemRecord> record);
    // Puts records among the parent's children: `places[i]` is how many of
    // the children as they stand go before records[i] (clamped to the
    // children and to the place before). The records' labels are shown. The
    // items, in record order; none each when the parent names nothing.
    std::vector<TreeItemHandle> Merge(TreeItemHandle parent,
        const std::vector<std::shared_ptr<CTreeItemRecord>>& records, const std::vector<int>& places,
        const IconOf& iconOf);
    // Removes the item and everything below it.
    void Remove(TreeItemHandle item);

    std::vector<TreeItemHandle> Children(TreeItemHandle parent) const;
    std::shared_ptr<CTreeItemRecord> Record(TreeItemHandle item) const;
    QString Label(TreeItemHandle item) const;
    void SetLabel(TreeItemHandle item, const QString& label);
    void SetIcon(TreeItemHandle item, const QIcon& icon);
    void SetHasChildrenButton(TreeItemHandle item, bool shown);
    void SetBusy(TreeItemHandle item, bool busy);
    bool IsBusy(TreeItemHandle item) const noexcept;
    void SetBold(TreeItemHandle item, bool bold);
    // What a busy item's text carries after its label.
    void SetBusySuffix(const QString& suffix) { m_busySuffix = suffix; }

    // Whether the table holds together: parents and children agree, rows
    // thought valid are, free slots are free and listed once.
    bool Check() const;

private:
    using Slot = std::uint32_t;
    struct Node {
        std::shared_ptr<CTreeItemRecord> record;
        QString label;
        QIcon icon;
        std::vector<Slot> children;
        std::uint64_t generation = 0; // 0: a free slot (and the root)
        Slot parent = 0;
        // The item's row among its parent's children when it was last
        // known; the parent's rows below `firstStaleRow` are all current.
        mutable int row = 0;
        mutable int firstStaleRow = 0;
        bool hasChildrenButton = false;
        bool busy = false;
        bool bold = false;
    };
    static_assert(sizeof(Node) <= 96, "an item slot grows only by decision");

    const Node* Live(TreeItemHandle item) const noexcept;
    Node* Live(TreeItemHandle item) noexcept;
    // The slot a parent handle stands for (0 for none), or nothing.
    std::optional<Slot> ParentSlot(TreeItemHandle parent) const noexcept;
    TreeItemHandle HandleOfSlot(Slot slot) const noexcept { return { slot, m_nodes[slot].generation }; }
    QModelIndex IndexOfSlot(Slot slot) const;
    int RowOf(Slot slot) const;
    Slot NewNode(Slot parent, QString label, QIcon icon, std::shared_ptr<CTreeItemRecord> record);
    void FreeSubtree(Slot slot);
    void ItemChanged(Slot slot);
    // Reorders the parent's children into `order` for the views, moving the
    // persistent indexes below it with their items.
    void Reorder(Slot parent, std::vector<Slot> order);

    // Slot 0: the root. In large pages once it is large: a class view of
    // 10^5 items touched fresh small pages for most of its inserts.
    BulkVector<Node> m_nodes;
    std::vector<Slot> m_freeSlots;
    QString m_busySuffix;
};
