/*
 * Keeps a tree in a map from handle to node, so that a CTreeBuilder can work on it through
 * ITreeTarget and the result can be read back as paths and labels. The links run both ways: a node
 * names its parent and lists its children in sibling order, and both sides must change together.
 * Roots and merged items also go through InsertItem, which hands out the handles and counts the
 * insertions. Records are shared with whoever passed them in, so a flag changed on one side is
 * seen on the other.
 */
#pragma once

#include "workspace/tree/TreeBuilder.h"

#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>

// A tree in memory with the control's rules: items in sibling order, each
// with its record and children button. User-interface thread only.
class CModelTree : public ITreeTarget {
public:
    // The entry for NoTreeItem is the parent of the roots; without it Children(NoTreeItem) would
    // throw until the first root is added.
    CModelTree() { m_nodes[NoTreeItem]; }

    TreeItemHandle AddRoot(const QString& path)
    {
        auto record = std::make_shared<CTreeItemRecord>();
        record->path = path;
        record->isFolder = true;
        return InsertItem(NoTreeItem, InsertLast, path, record);
    }

    TreeItemHandle InsertItem(TreeItemHandle parent, TreeItemHandle after, const QString& label,
        std::shared_ptr<CTreeItemRecord> record) override
    {
        const TreeItemHandle item { 0, m_next++ };
        // Read before the next line moves the record away; a null record counts as not lazy.
        const bool lazy = record && record->lazy;
        m_nodes[item] = { parent, {}, label, std::move(record), lazy };
        // Any handle in after other than the two markers must already be a child of parent, since
        // the new item goes one past the position found.
        auto& siblings = m_nodes[parent].children;
        if (after == InsertFirst)
            siblings.insert(siblings.begin(), item);
        else if (after == InsertLast)
            siblings.push_back(item);
        else
            siblings.insert(std::find(siblings.begin(), siblings.end(), after) + 1, item);
        ++m_inserts;
        return item;
    }
    std::vector<TreeItemHandle> MergeItems(TreeItemHandle parent,
        const std::vector<std::shared_ptr<CTreeItemRecord>>& records, const std::vector<int>& places) override
    {
        // The places count the children as they stood before the merge.
        const std::vector<TreeItemHandle> old = m_nodes[parent].children;
        std::vector<TreeItemHandle> items;
        for (std::size_t i = 0; i < records.size(); ++i) {
            // A place is the number of old children that come before the record, and equal places
            // must be adjacent to keep their order. With old children A, B and places 0, 0, 2 for
            // X, Y, Z: X goes first, Y after X, Z after old[1], giving X, Y, A, B, Z.
            const TreeItemHandle after = i > 0 && places[i] == places[i - 1] ? items.back()
                : places[i] == 0                                             ? InsertFirst
                                 : old[std::size_t(places[i] - 1)];
            items.push_back(InsertItem(parent, after, records[i]->label, records[i]));
        }
        return items;
    }
    void DeleteItem(TreeItemHandle item) override
    {
        // Children returns a copy, so the recursive calls can shorten the real list during the
        // loop.
        for (const TreeItemHandle child : Children(item))
            DeleteItem(child);
        auto& siblings = m_nodes[m_nodes[item].parent].children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), item));
        m_nodes.erase(item);
    }
    std::vector<TreeItemHandle> Children(TreeItemHandle parent) const override
    {
        return m_nodes.at(parent).children;
    }
    std::shared_ptr<CTreeItemRecord> Record(TreeItemHandle item) const override
    {
        return m_nodes.at(item).record;
    }
    QString Label(TreeItemHandle item) const override { return m_nodes.at(item).label; }
    // Changes the node's label only; the label in the record stays as it was.
    void SetLabel(TreeItemHandle item, const QString& label) override { m_nodes[item].label = label; }
    void SetHasChildren(TreeItemHandle item, bool hasChildren) override
    {
        m_nodes[item].hasChildren = hasChildren;
    }
    void Expand(TreeItemHandle) override { }
    void Select(TreeItemHandle item) override { m_selected = item; }

    // The paths of every item below the root, sorted.
    QStringList Paths(TreeItemHandle root) const
    {
        QStringList paths;
        std::function<void(TreeItemHandle)> walk = [&](TreeItemHandle item) {
            for (const TreeItemHandle child : Children(item)) {
                paths.append(Record(child)->path);
                walk(child);
            }
        };
        walk(root);
        paths.sort();
        return paths;
    }
    // Expands every folder never listed, as a user opening each one would.
    int ExpandLazyFolders(CTreeBuilder& builder)
    {
        int queued = 0;
        for (auto& [item, node] : m_nodes)
            if (node.record && node.record->lazy) {
                // Cleared in the shared record, so a second call doesn't queue the folder again.
                // Lazy folders added later need another call.
                node.record->lazy = false;
                builder.QueueFolder(item);
                ++queued;
            }
        return queued;
    }
    // The labels of an item's children, in order.
    QStringList Labels(TreeItemHandle item) const
    {
        QStringList labels;
        for (const TreeItemHandle child : Children(item))
            labels.append(Label(child));
        return labels;
    }
    // The child with the label, or none.
    TreeItemHandle Child(TreeItemHandle item, const QString& label) const
    {
        // With repeated labels the first in sibling order wins.
        for (const TreeItemHandle child : Children(item))
            if (Label(child) == label)
                return child;
        return NoTreeItem;
    }
    int Inserts() const noexcept { return m_inserts; }
    TreeItemHandle Selected() const noexcept { return m_selected; }

private:
    struct Node {
        TreeItemHandle parent = NoTreeItem;
        std::vector<TreeItemHandle> children;
        QString label;
        std::shared_ptr<CTreeItemRecord> record;
        bool hasChildren = false;
    };
    std::map<TreeItemHandle, Node> m_nodes;
    std::uint64_t m_next = 1;
    // Counts roots and merged items too, and deletions don't lower it.
    int m_inserts = 0;
    TreeItemHandle m_selected = NoTreeItem;
};
