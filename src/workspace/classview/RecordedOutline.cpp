/*
 * Stores each add call as a plain record and answers it with a handle whose generation points back
 * to that record, then makes the same calls on a real builder. Once the live builder stops
 * building, nothing more is stored and the parser gets NoTreeItem, just as it would from the tree.
 * Replay collects the real nodes in call order and uses them to turn recorded parent handles into
 * tree items.
 */
#include "workspace/classview/RecordedOutline.h"

#include <limits>

namespace {

// A slot no tree item and no outline batch uses; generation 0 is the file's
// node, n + 1 the node of call n.
constexpr std::uint32_t RecordedSlot = std::numeric_limits<std::uint32_t>::max() - 1;

bool IsRecorded(TreeItemHandle handle) noexcept
{
    return handle.index == RecordedSlot;
}

} // namespace

// Only a reference is kept, so the live builder must outlive this object.
CRecordedOutline::CRecordedOutline(const IClassOutlineBuilder& live)
    : m_live(live)
{
}

TreeItemHandle CRecordedOutline::FileNode() noexcept
{
    return TreeItemHandle { RecordedSlot, 0 };
}

TreeItemHandle CRecordedOutline::Record(Call call)
{
    if (!KeepsBuilding())
        return NoTreeItem;
    // The size is read after the push: the first call answers generation 1, which leaves 0 to
    // FileNode().
    m_calls.push_back(std::move(call));
    return TreeItemHandle { RecordedSlot, m_calls.size() };
}

TreeItemHandle CRecordedOutline::AddMemberNode(
    int image, const QString& name, TreeItemHandle parent, int line)
{
    return Record({ Kind::Member, parent, image, line, false, name, {} });
}

TreeItemHandle CRecordedOutline::AddMemberGroupNode(
    TreeItemHandle parent, const QString& name, int image, bool wantsFolder)
{
    // Groups and classes have no line; the -1 fills the field and Replay does not pass it on.
    return Record({ Kind::Group, parent, image, -1, wantsFolder, name, {} });
}

TreeItemHandle CRecordedOutline::AddLeafNode(
    TreeItemHandle parent, int line, int image, const QString& label, const QString& suffix)
{
    return Record({ Kind::Leaf, parent, image, line, false, label, suffix });
}

TreeItemHandle CRecordedOutline::AddClassNode(int image, TreeItemHandle parent, const QString& name)
{
    return Record({ Kind::Class, parent, image, -1, false, name, {} });
}

void CRecordedOutline::Replay(IClassOutlineBuilder& target, TreeItemHandle fileNode) const
{
    // Index and generation agree: nodes[0] is the file's node and nodes[3] the node of the third
    // call. A child's call can only follow its parent's, so the parent is already in the list.
    std::vector<TreeItemHandle> nodes { fileNode };
    nodes.reserve(m_calls.size() + 1);
    for (const Call& call : m_calls) {
        const TreeItemHandle parent
            = IsRecorded(call.parent) ? nodes.at(std::size_t(call.parent.generation)) : call.parent;
        TreeItemHandle node = NoTreeItem;
        switch (call.kind) {
        case Kind::Member:
            node = target.AddMemberNode(call.image, call.text, parent, call.line);
            break;
        case Kind::Group:
            node = target.AddMemberGroupNode(parent, call.text, call.image, call.wantsFolder);
            break;
        case Kind::Leaf:
            node = target.AddLeafNode(parent, call.line, call.image, call.text, call.suffix);
            break;
        case Kind::Class:
            node = target.AddClassNode(call.image, parent, call.text);
            break;
        }
        if (node == NoTreeItem)
            return;
        nodes.push_back(node);
    }
}
