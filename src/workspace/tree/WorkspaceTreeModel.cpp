/*
 * Holds a workspace tree as a Qt item model: a table of nodes addressed by slot number, with slot
 * 0 as the hidden root. Callers name items by handles, which Live checks against the slot's
 * generation, while Qt's indexes carry the slot as internal id. Insert and Merge take slots
 * through NewNode, and Remove gives them back through FreeSubtree. Rows are cached in the nodes
 * and counted again by RowOf when needed, so even reading calls write to the table and belong on
 * the same thread as the edits.
 */
#include "workspace/tree/WorkspaceTreeModel.h"

#include <QFont>
#include <algorithm>
#include <atomic>

namespace {

// Shared by every model, so that a handle of one tree never names an item of another.
std::atomic<std::uint64_t> g_nextGeneration { 1 };

} // namespace

CWorkspaceTreeModel::CWorkspaceTreeModel(QObject* parent)
    : QAbstractItemModel(parent)
    , m_nodes(1)
{
}

CWorkspaceTreeModel::~CWorkspaceTreeModel() = default;

// ---- handles ----

const CWorkspaceTreeModel::Node* CWorkspaceTreeModel::Live(TreeItemHandle item) const noexcept
{
    // Slot 0 is the root, and InsertFirst and InsertLast have index 0 too, so none of them names
    // an item. A free slot has generation 0, which a handle with generation 0 would otherwise
    // match.
    if (item.index == 0 || item.index >= m_nodes.size() || item.generation == 0)
        return nullptr;
    const Node& node = m_nodes[item.index];
    // A slot used again after a removal has a newer generation, so an old handle with generation
    // 12 finds nothing once the slot holds 40.
    return node.generation == item.generation ? &node : nullptr;
}

CWorkspaceTreeModel::Node* CWorkspaceTreeModel::Live(TreeItemHandle item) noexcept
{
    return const_cast<Node*>(std::as_const(*this).Live(item));
}

// Keeps two cases apart: the null handle means the top level and gives slot 0, while a handle
// whose item is gone gives nothing, so its children don't land at the top level.
std::optional<CWorkspaceTreeModel::Slot> CWorkspaceTreeModel::ParentSlot(TreeItemHandle parent) const noexcept
{
    if (parent == NoTreeItem)
        return Slot(0);
    if (!Live(parent))
        return std::nullopt;
    return parent.index;
}

TreeItemHandle CWorkspaceTreeModel::HandleOf(const QModelIndex& index) const noexcept
{
    if (!index.isValid() || index.model() != this)
        return NoTreeItem;
    return HandleOfSlot(Slot(index.internalId()));
}

QModelIndex CWorkspaceTreeModel::IndexOf(TreeItemHandle item) const
{
    return Live(item) ? IndexOfSlot(item.index) : QModelIndex();
}

QModelIndex CWorkspaceTreeModel::IndexOfSlot(Slot slot) const
{
    return slot == 0 ? QModelIndex() : createIndex(RowOf(slot), 0, quintptr(slot));
}

// A row is trusted when the parent's children hold the item there; else
// the rows from the first that may have moved on are counted again.
int CWorkspaceTreeModel::RowOf(Slot slot) const
{
    const Node& node = m_nodes[slot];
    const Node& parent = m_nodes[node.parent];
    if (std::size_t(node.row) < parent.children.size() && parent.children[std::size_t(node.row)] == slot)
        return node.row;
    // Rows before firstStaleRow are right, so the item must be at or after it. For example,
    // removing row 2 of 5 sets firstStaleRow to 2; the item cached at row 4 is now past the end,
    // rows 2 and 3 are counted again, and the answer is 3.
    for (std::size_t row = std::size_t(parent.firstStaleRow); row < parent.children.size(); ++row)
        m_nodes[parent.children[row]].row = int(row);
    parent.firstStaleRow = int(parent.children.size());
    Q_ASSERT(parent.children[std::size_t(node.row)] == slot);
    return node.row;
}

// ---- QAbstractItemModel ----

QModelIndex CWorkspaceTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    const Slot parentSlot = parent.isValid() ? Slot(parent.internalId()) : 0;
    const std::vector<Slot>& children = m_nodes[parentSlot].children;
    if (column != 0 || row < 0 || std::size_t(row) >= children.size())
        return {};
    const Slot slot = children[std::size_t(row)];
    m_nodes[slot].row = row; // known now, and cheaper to find next time
    return createIndex(row, 0, quintptr(slot));
}

QModelIndex CWorkspaceTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    return IndexOfSlot(m_nodes[Slot(child.internalId())].parent);
}

int CWorkspaceTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    const Slot slot = parent.isValid() ? Slot(parent.internalId()) : 0;
    return int(m_nodes[slot].children.size());
}

int CWorkspaceTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool CWorkspaceTreeModel::hasChildren(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return false;
    const Node& node = m_nodes[parent.isValid() ? Slot(parent.internalId()) : 0];
    // The button alone is enough, so a lazy folder can be expanded before any child has been
    // inserted.
    return node.hasChildrenButton || !node.children.empty();
}

QVariant CWorkspaceTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const Node& node = m_nodes[Slot(index.internalId())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return node.busy ? node.label + m_busySuffix : node.label;
    case Qt::DecorationRole:
        return node.icon;
    case Qt::FontRole:
        if (node.bold) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags CWorkspaceTreeModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// ---- edits ----

CWorkspaceTreeModel::Slot CWorkspaceTreeModel::NewNode(
    Slot parent, QString label, QIcon icon, std::shared_ptr<CTreeItemRecord> record)
{
    // The caller must still put the slot among the parent's children. Growing the table can move
    // every node, so a Node pointer or reference taken before this call must not be used after it.
    Slot slot = 0;
    if (!m_freeSlots.empty()) {
        slot = m_freeSlots.back();
        m_freeSlots.pop_back();
    } else {
        slot = Slot(m_nodes.size());
        m_nodes.emplace_back();
    }
    Node& node = m_nodes[slot];
    node.record = std::move(record);
    node.label = std::move(label);
    node.icon = std::move(icon);
    node.generation = g_nextGeneration.fetch_add(1, std::memory_order_relaxed);
    node.parent = parent;
    return slot;
}

TreeItemHandle CWorkspaceTreeModel::Insert(TreeItemHandle parent, TreeItemHandle after, const QString& label,
    const QIcon& icon, std::shared_ptr<CTreeItemRecord> record)
{
    const std::optional<Slot> parentSlot = ParentSlot(parent);
    if (!parentSlot)
        return NoTreeItem;
    const int count = int(m_nodes[*parentSlot].children.size());
    // The end is the default: InsertLast, a sibling that is gone and a sibling below another
    // parent all lead there.
    int row = count;
    if (after == InsertFirst)
        row = 0;
    else if (const Node* afterNode = Live(after); afterNode && afterNode->parent == *parentSlot)
        row = RowOf(after.index) + 1;
    beginInsertRows(IndexOfSlot(*parentSlot), row, row);
    const Slot slot = NewNode(*parentSlot, label, icon, std::move(record));
    Node& parentNode = m_nodes[*parentSlot];
    parentNode.children.insert(parentNode.children.begin() + row, slot);
    // The siblings after the new item moved by one, but their cached rows are left for RowOf to
    // correct, so an insertion doesn't renumber them.
    parentNode.firstStaleRow = std::min(parentNode.firstStaleRow, row);
    m_nodes[slot].row = row;
    endInsertRows();
    return HandleOfSlot(slot);
}

std::vector<TreeItemHandle> CWorkspaceTreeModel::Merge(TreeItemHandle parent,
    const std::vector<std::shared_ptr<CTreeItemRecord>>& records, const std::vector<int>& places,
    const IconOf& iconOf)
{
    const std::optional<Slot> parentSlot = ParentSlot(parent);
    // An empty batch must not reach beginInsertRows, whose last row would then come before its
    // first. A dead parent gives a null handle per record, so the result still matches the input
    // in length.
    if (!parentSlot || records.empty())
        return std::vector<TreeItemHandle>(records.size(), NoTreeItem);
    const int count = int(m_nodes[*parentSlot].children.size());
    const int added = int(records.size());
    // Room for the batch at once: growing the table item by item moved
    // every item several times over.
    const std::size_t needed = m_nodes.size() + records.size() - std::min(records.size(), m_freeSlots.size());
    // At least doubling keeps a run of small batches cheap: with 100 slots all in use and 1 new
    // record, needed is 101 but 200 are reserved, so the next batches find room.
    if (needed > m_nodes.capacity())
        m_nodes.reserve(std::max(needed, 2 * m_nodes.capacity()));
    // The whole batch goes in at the end first: one insertion for the views.
    beginInsertRows(IndexOfSlot(*parentSlot), count, count + added - 1);
    std::vector<TreeItemHandle> items;
    items.reserve(records.size());
    std::vector<Slot> fresh;
    fresh.reserve(records.size());
    for (const std::shared_ptr<CTreeItemRecord>& record : records) {
        const Slot slot = NewNode(*parentSlot, record->label, iconOf ? iconOf(*record) : QIcon(), record);
        fresh.push_back(slot);
        items.push_back(HandleOfSlot(slot));
    }
    // firstStaleRow needs no change: it is at most count, so the added rows already lie in the
    // part that RowOf counts again.
    std::vector<Slot>& children = m_nodes[*parentSlot].children;
    children.insert(children.end(), fresh.begin(), fresh.end());
    endInsertRows();
    // Then, unless every record goes last, one reordering to their places.
    if (!places.empty() && places.front() >= count)
        return items;
    // For example, with children A C E and records B D at places 1 and 2, the loop copies A, adds
    // B, copies C and adds D; the rest, E, follows, which gives A B C D E.
    std::vector<Slot> order;
    order.reserve(std::size_t(count + added));
    const std::vector<Slot>& current = m_nodes[*parentSlot].children;
    int next = 0;
    int previous = 0;
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        // The clamp stops a place from going back before the previous one or past the old
        // children. A missing place repeats the previous one, or is 0 for the first record.
        const int place = i < places.size() ? std::clamp(places[i], previous, count) : previous;
        previous = place;
        while (next < place)
            order.push_back(current[std::size_t(next++)]);
        order.push_back(fresh[i]);
    }
    order.insert(order.end(), current.begin() + next, current.begin() + count);
    Reorder(*parentSlot, std::move(order));
    return items;
}

// The order must hold exactly the parent's present children, each once: items only change rows
// here, and their slots and handles stay the same.
void CWorkspaceTreeModel::Reorder(Slot parent, std::vector<Slot> order)
{
    const QList<QPersistentModelIndex> parents { QPersistentModelIndex(IndexOfSlot(parent)) };
    // Sent before the children change, because views may make persistent indexes in answer to it;
    // the list of those is read only afterwards, so it includes them.
    emit layoutAboutToBeChanged(parents, QAbstractItemModel::VerticalSortHint);
    Node& parentNode = m_nodes[parent];
    parentNode.children = std::move(order);
    for (std::size_t row = 0; row < parentNode.children.size(); ++row)
        m_nodes[parentNode.children[row]].row = int(row);
    parentNode.firstStaleRow = int(parentNode.children.size());
    // Persistent indexes (the current item, the selection, the expanded
    // items) keep naming their items at their new rows.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        const auto slot = Slot(index.internalId());
        // Only direct children of this parent change rows. Deeper items keep their rows below
        // their own parents, so their indexes stay as they are.
        after.push_back(m_nodes[slot].parent == parent
                ? createIndex(m_nodes[slot].row, index.column(), index.internalId())
                : index);
    }
    changePersistentIndexList(before, after);
    emit layoutChanged(parents, QAbstractItemModel::VerticalSortHint);
}

void CWorkspaceTreeModel::Remove(TreeItemHandle item)
{
    const Node* node = Live(item);
    if (!node)
        return;
    const Slot parent = node->parent;
    const int row = RowOf(item.index);
    // Views must hear of the removal while the item can still be read, so the nodes are freed
    // after this call, and the parent's list loses the row before endRemoveRows.
    beginRemoveRows(IndexOfSlot(parent), row, row);
    FreeSubtree(item.index);
    Node& parentNode = m_nodes[parent];
    parentNode.children.erase(parentNode.children.begin() + row);
    parentNode.firstStaleRow = std::min(parentNode.firstStaleRow, row);
    endRemoveRows();
}

// Uses its own list instead of recursion, so the depth of the tree doesn't use up the stack.
// Taking the top item out of its parent's children is left to Remove.
void CWorkspaceTreeModel::FreeSubtree(Slot slot)
{
    std::vector<Slot> pending { slot };
    while (!pending.empty()) {
        const Slot next = pending.back();
        pending.pop_back();
        Node& node = m_nodes[next];
        pending.insert(pending.end(), node.children.begin(), node.children.end());
        // The children were copied to pending first, since this clears them. It also lets go of
        // the record and sets the generation to 0, so handles of the item stop working at once.
        node = Node();
        m_freeSlots.push_back(next);
    }
}

// ---- reading and changing items ----

std::vector<TreeItemHandle> CWorkspaceTreeModel::Children(TreeItemHandle parent) const
{
    std::vector<TreeItemHandle> children;
    if (const std::optional<Slot> parentSlot = ParentSlot(parent)) {
        children.reserve(m_nodes[*parentSlot].children.size());
        for (const Slot child : m_nodes[*parentSlot].children)
            children.push_back(HandleOfSlot(child));
    }
    return children;
}

std::shared_ptr<CTreeItemRecord> CWorkspaceTreeModel::Record(TreeItemHandle item) const
{
    const Node* node = Live(item);
    return node ? node->record : nullptr;
}

QString CWorkspaceTreeModel::Label(TreeItemHandle item) const
{
    const Node* node = Live(item);
    return node ? node->label : QString();
}

// Tells the views an item shows something else (its text, picture, font or button).
void CWorkspaceTreeModel::ItemChanged(Slot slot)
{
    const QModelIndex index = IndexOfSlot(slot);
    emit dataChanged(index, index);
}

void CWorkspaceTreeModel::SetLabel(TreeItemHandle item, const QString& label)
{
    if (Node* node = Live(item)) {
        node->label = label;
        ItemChanged(item.index);
    }
}

void CWorkspaceTreeModel::SetIcon(TreeItemHandle item, const QIcon& icon)
{
    if (Node* node = Live(item)) {
        node->icon = icon;
        ItemChanged(item.index);
    }
}

void CWorkspaceTreeModel::SetHasChildrenButton(TreeItemHandle item, bool shown)
{
    if (Node* node = Live(item); node && node->hasChildrenButton != shown) {
        node->hasChildrenButton = shown;
        ItemChanged(item.index);
    }
}

void CWorkspaceTreeModel::SetBusy(TreeItemHandle item, bool busy)
{
    if (Node* node = Live(item); node && node->busy != busy) {
        node->busy = busy;
        ItemChanged(item.index);
    }
}

bool CWorkspaceTreeModel::IsBusy(TreeItemHandle item) const noexcept
{
    const Node* node = Live(item);
    return node && node->busy;
}

void CWorkspaceTreeModel::SetBold(TreeItemHandle item, bool bold)
{
    if (Node* node = Live(item); node && node->bold != bold) {
        node->bold = bold;
        ItemChanged(item.index);
    }
}

// ---- the invariants ----

bool CWorkspaceTreeModel::Check() const
{
    if (m_nodes.empty() || m_nodes[0].generation != 0 || m_nodes[0].record)
        return false;
    std::vector<int> seen(m_nodes.size(), 0); // as a child, or as a free slot
    for (Slot slot = 0; slot < m_nodes.size(); ++slot) {
        const Node& node = m_nodes[slot];
        if (slot != 0 && node.generation == 0)
            continue;
        if (node.firstStaleRow < 0 || std::size_t(node.firstStaleRow) > node.children.size())
            return false;
        for (std::size_t row = 0; row < node.children.size(); ++row) {
            const Slot child = node.children[row];
            // The count is raised last, once child is known to be in range; a second sighting
            // means that two places claim the same item.
            if (child == 0 || child >= m_nodes.size() || m_nodes[child].generation == 0
                || m_nodes[child].parent != slot || ++seen[child] != 1)
                return false;
            // Rows from firstStaleRow on may be out of date, since RowOf counts them again; those
            // before it must be exact.
            if (int(row) < node.firstStaleRow && m_nodes[child].row != int(row))
                return false;
        }
    }
    // A free slot that is also somebody's child reaches a count of 2 and fails here. With 5 slots,
    // 3 items and 1 free slot, the final count must be 4; a slot that is neither makes it fall
    // short.
    for (const Slot free : m_freeSlots) {
        if (free == 0 || free >= m_nodes.size() || ++seen[free] != 1)
            return false;
        const Node& node = m_nodes[free];
        if (node.generation != 0 || node.record || !node.children.empty())
            return false;
    }
    // Every slot but the root is either some item's child or free.
    return std::count(seen.begin() + 1, seen.end(), 1) == qsizetype(m_nodes.size() - 1);
}
