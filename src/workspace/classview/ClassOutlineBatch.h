#pragma once

#include "workspace/classview/ClassOutline.h"

#include <QHash>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// The nodes of one source file's outline, gathered on the builder's thread
// and put into the tree in one tree call. A tree call per node waited for the
// user-interface thread each time and searched the parent's children again,
// which cost more than reading the file. The batch hands out handles of its
// own for the nodes it holds, so the reader nests declarations before any of
// them is in the tree; they stay valid for the whole file, across the
// batches put into the tree meanwhile. A batch may gather several files:
// each node remembers the files (owners, numbered by the caller) that asked
// for it, so that each file can list the nodes it stands for.
class CClassOutlineBatch {
public:
    // A record now in the tree and the file that asked for it.
    struct Listed {
        std::uint32_t owner;
        std::shared_ptr<CTreeItemRecord> record;
    };

    // The node under the parent (a tree item, or a node of this batch) with
    // the record's label, asked for by the owner: the one handed out before
    // under that parent (its picture and line then become the record's),
    // else a new one. None when the parent is a node that could not be put
    // into the tree.
    TreeItemHandle Stage(
        TreeItemHandle parent, std::shared_ptr<CClassItemRecord> record, std::uint32_t owner);
    // Nodes and changes waiting for the next Apply.
    std::size_t PendingCount() const noexcept { return m_nodes.size() - m_applied + m_updates.size(); }
    // Puts the waiting nodes into the tree: a node takes the parent's child
    // with its label when there is one (whose picture, line and pass then
    // become the node's), else it is inserted where its sort key places it
    // among its siblings. Answers the records now in the tree for them, once
    // for each owner that asked for them since the last Apply.
    // User-interface thread, inside a tree call.
    std::vector<Listed> Apply(ITreeTarget& tree);

private:
    struct Node {
        TreeItemHandle parent; // a tree item or a handle of this batch
        std::shared_ptr<CClassItemRecord> record;
        std::uint32_t owner; // the first to ask for it
        std::uint32_t lastOwner; // the latest to ask for it
        TreeItemHandle item = NoTreeItem; // none when it could not be inserted
        bool applied = false;
    };
    // Another owner asked for a node.
    struct Claim {
        std::size_t node;
        std::uint32_t owner;
    };
    struct Update {
        std::size_t node;
        int image;
        int line;
    };
    static bool IsBatchHandle(TreeItemHandle handle) noexcept;
    // The tree item of a parent whose node is applied; nullopt while it waits.
    std::optional<TreeItemHandle> TreeParent(TreeItemHandle parent) const;
    // Matches or inserts the nodes among one tree item's children.
    void MergeUnder(ITreeTarget& tree, TreeItemHandle parent, const std::vector<std::size_t>& nodes,
        std::vector<Listed>& listed);
    void ApplyUpdates(ITreeTarget& tree);

    std::vector<Node> m_nodes; // in staging order: a node's batch parent comes before it
    std::size_t m_applied = 0; // the nodes before this one were put into the tree (or dropped)
    std::vector<Update> m_updates; // staged again after they were applied
    std::vector<Claim> m_claims; // since the last Apply
    std::map<TreeItemHandle, QHash<QString, std::size_t>> m_byLabel; // parent -> label -> node
};
