/*
 * Gathers outline nodes with `Stage` and puts them into the tree with `Apply`. A node keeps its
 * index in `m_nodes` for the life of the batch; handles, label maps, updates and claims all refer
 * to it by that index, so nodes must not be removed or reordered. `m_applied` divides the nodes
 * already dealt with from those waiting. After `Apply`, a node's `item` says where it went, or
 * `NoTreeItem` that it was dropped, and `Stage` then refuses children for it.
 */
#include "workspace/classview/ClassOutlineBatch.h"

#include "workspace/tree/TreeBuilder.h"

#include <algorithm>
#include <limits>

namespace {

// The slot index no tree item has: the batch's own handles carry it, and
// their generation is the node's place in the batch.
constexpr std::uint32_t BatchSlot = std::numeric_limits<std::uint32_t>::max();

TreeItemHandle BatchHandle(std::size_t node) noexcept
{
    // The third node staged gets `BatchSlot` with generation 2, its index in `m_nodes`.
    return TreeItemHandle { BatchSlot, std::uint64_t(node) };
}

} // namespace

bool CClassOutlineBatch::IsBatchHandle(TreeItemHandle handle) noexcept
{
    return handle.index == BatchSlot;
}

TreeItemHandle CClassOutlineBatch::Stage(
    TreeItemHandle parent, std::shared_ptr<CClassItemRecord> record, std::uint32_t owner)
{
    if (IsBatchHandle(parent)) {
        const Node& parentNode = m_nodes.at(std::size_t(parent.generation));
        // The parent was dropped, so its children have no place; answering no node lets the parser
        // stop early.
        if (parentNode.applied && parentNode.item == NoTreeItem)
            return NoTreeItem;
    }
    // Keyed by the handle exactly as given: a batch handle and the tree item it became count as
    // two different parents.
    QHash<QString, std::size_t>& labels = m_byLabel[parent];
    if (const auto known = labels.constFind(record->label); known != labels.cend()) {
        Node& node = m_nodes[*known];
        // Not in the tree yet, so the record can be changed in place and the next `Apply` uses the
        // new values.
        if (!node.applied) {
            node.record->image = record->image;
            node.record->line = record->line;
        } else if (node.item != NoTreeItem) {
            // The record now belongs to the tree, so the change is queued for `Apply` instead of
            // being made on this thread.
            m_updates.push_back(Update { *known, record->image, record->line });
        } else {
            return NoTreeItem;
        }
        // Owners come one after another, so a node's earlier owners never ask again.
        if (node.lastOwner != owner) {
            node.lastOwner = owner;
            m_claims.push_back(Claim { *known, owner });
        }
        return BatchHandle(*known);
    }
    // Must come before the next line, which moves `record` away and makes the current size the new
    // node's index.
    labels.insert(record->label, m_nodes.size());
    m_nodes.push_back(Node { parent, std::move(record), owner, owner });
    return BatchHandle(m_nodes.size() - 1);
}

std::optional<TreeItemHandle> CClassOutlineBatch::TreeParent(TreeItemHandle parent) const
{
    if (!IsBatchHandle(parent))
        return parent;
    const Node& node = m_nodes[std::size_t(parent.generation)];
    // Three outcomes: no value while the parent waits, `NoTreeItem` when it was dropped, and
    // otherwise its tree item.
    return node.applied ? std::optional(node.item) : std::nullopt;
}

std::vector<CClassOutlineBatch::Listed> CClassOutlineBatch::Apply(ITreeTarget& tree)
{
    std::vector<Listed> listed;
    ApplyUpdates(tree);
    std::vector<std::size_t> waiting;
    for (std::size_t n = m_applied; n < m_nodes.size(); ++n)
        waiting.push_back(n);
    // A level of the outline at a time: a node goes in once its parent is in.
    while (!waiting.empty()) {
        // Grouped by parent, so the children of one tree item are merged in one go.
        std::map<TreeItemHandle, std::vector<std::size_t>> ready;
        std::vector<std::size_t> later;
        for (const std::size_t n : waiting) {
            Node& node = m_nodes[n];
            const std::optional<TreeItemHandle> parent = TreeParent(node.parent);
            // With class A and its method f both waiting, the first round inserts A and puts f
            // off; the second inserts f under A.
            if (!parent)
                later.push_back(n);
            else if (IsBatchHandle(node.parent) && *parent == NoTreeItem)
                node.applied = true; // its parent never reached the tree
            else
                ready[*parent].push_back(n);
        }
        // A batch parent is staged before its children, so the first waiting node is always ready
        // and each round shrinks the list.
        Q_ASSERT(later.size() < waiting.size());
        for (const auto& [parent, nodes] : ready)
            MergeUnder(tree, parent, nodes, listed);
        waiting = std::move(later);
    }
    m_applied = m_nodes.size();
    // Claims are settled last, when `item` is known and `record` may have been swapped for the one
    // the tree already had.
    for (const Claim& claim : m_claims)
        if (const Node& node = m_nodes[claim.node]; node.item != NoTreeItem)
            listed.push_back(Listed { claim.owner, node.record });
    m_claims.clear();
    return listed;
}

void CClassOutlineBatch::ApplyUpdates(ITreeTarget& tree)
{
    // Updates run in staging order, so the last one for a node wins. Only a changed picture is
    // announced to the tree; a new line number is just stored.
    for (const Update& update : m_updates) {
        const Node& node = m_nodes[update.node];
        node.record->line = update.line;
        if (node.record->image != update.image) {
            node.record->image = update.image;
            tree.RecordChanged(node.item);
        }
    }
    m_updates.clear();
}

void CClassOutlineBatch::MergeUnder(ITreeTarget& tree, TreeItemHandle parent,
    const std::vector<std::size_t>& nodes, std::vector<Listed>& listed)
{
    // Taken before anything is inserted; the places worked out below count positions in this list.
    const std::vector<TreeItemHandle> children = tree.Children(parent);
    // The first child of each label that is a node of a class-style tab.
    QHash<QString, TreeItemHandle> known;
    for (const TreeItemHandle child : children) {
        const QString label = tree.Label(child);
        // Children with another type of record are passed over, so a node never takes one of them
        // for its own.
        if (!known.contains(label) && std::dynamic_pointer_cast<CClassItemRecord>(tree.Record(child)))
            known.insert(label, child);
    }
    std::vector<std::size_t> fresh;
    for (const std::size_t n : nodes) {
        Node& node = m_nodes[n];
        const auto match = known.constFind(node.record->label);
        if (match == known.cend()) {
            fresh.push_back(n);
            continue;
        }
        const auto record = std::dynamic_pointer_cast<CClassItemRecord>(tree.Record(*match));
        record->pass = node.record->pass;
        record->line = node.record->line;
        if (record->image != node.record->image) {
            record->image = node.record->image;
            tree.RecordChanged(*match);
        }
        // The node gives up its own record for the tree's, so that later updates reach the one the
        // tree holds.
        node.record = record;
        node.item = *match;
        node.applied = true;
        listed.push_back(Listed { node.owner, record });
    }
    if (fresh.empty())
        return;

    // The new nodes in sorted order, each placed after every child whose key
    // is not greater, as one insertion after another would place it.
    const auto keyOf = [this](std::size_t n) {
        const CClassItemRecord& record = *m_nodes[n].record;
        return CTreeBuilder::SortKey(record.sortGroup, record.label);
    };
    // The keys are built once here, because the sort and the placing below both compare them
    // repeatedly.
    std::vector<QString> freshKeys;
    for (const std::size_t n : fresh)
        freshKeys.push_back(keyOf(n));
    // `order` holds positions in `fresh`, not node indexes, hence the double lookup
    // `fresh[order[k]]` later.
    std::vector<std::size_t> order(fresh.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    // The stable sort leaves nodes with equal keys in staging order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return freshKeys[a].compare(freshKeys[b], Qt::CaseInsensitive) < 0;
    });
    std::vector<std::shared_ptr<CTreeItemRecord>> records;
    std::vector<int> places;
    // Never moves back, because the new keys ascend. With children a, c, e and new nodes b, d the
    // places are 1 and 2: they count existing children only, not the nodes inserted before.
    std::size_t place = 0;
    for (const std::size_t k : order) {
        while (place < children.size()) {
            const auto record = tree.Record(children[place]);
            // A child without a record has no key to compare and is stepped over.
            if (record
                && CTreeBuilder::SortKey(record->sortGroup, tree.Label(children[place]))
                        .compare(freshKeys[k], Qt::CaseInsensitive)
                    > 0)
                break;
            ++place;
        }
        records.push_back(m_nodes[fresh[k]].record);
        places.push_back(int(place));
    }
    const std::vector<TreeItemHandle> items = tree.MergeItems(parent, records, places);
    bool inserted = false;
    for (std::size_t k = 0; k < order.size(); ++k) {
        Node& node = m_nodes[fresh[order[k]]];
        // A shorter answer means the remaining nodes were not inserted. They are marked applied
        // all the same, so a later `Apply` does not try them again.
        node.item = k < items.size() ? items[k] : NoTreeItem;
        node.applied = true;
        if (node.item != NoTreeItem) {
            inserted = true;
            listed.push_back(Listed { node.owner, node.record });
        }
    }
    if (inserted && parent != NoTreeItem)
        tree.SetHasChildren(parent, true);
}
