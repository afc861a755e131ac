#pragma once

#include "workspace/classview/ClassOutline.h"

#include <QString>
#include <vector>

// A file's outline as a parser reported it away from the tree: every call
// kept in order, with handles of its own, so that a parse can run on a worker
// thread and the builder's thread put its nodes into the tree afterwards
// (Replay), as the same calls in the same order would have. Handles it hands
// out are valid only for the recording; the file's own node is FileNode().
// Filled on one worker thread, then replayed on the builder's thread.
class CRecordedOutline final : public IClassOutlineBuilder {
public:
    // `live` answers ViewRoot and KeepsBuilding, from any thread.
    explicit CRecordedOutline(const IClassOutlineBuilder& live);

    // The stand-in for the node the file's items go under.
    static TreeItemHandle FileNode() noexcept;

    TreeItemHandle AddMemberNode(int image, const QString& name, TreeItemHandle parent, int line) override;
    TreeItemHandle AddMemberGroupNode(
        TreeItemHandle parent, const QString& name, int image, bool wantsFolder) override;
    TreeItemHandle AddLeafNode(
        TreeItemHandle parent, int line, int image, const QString& label, const QString& suffix) override;
    TreeItemHandle AddClassNode(int image, TreeItemHandle parent, const QString& name) override;
    TreeItemHandle ViewRoot() const override { return m_live.ViewRoot(); }
    bool KeepsBuilding() const override { return m_live.KeepsBuilding(); }

    // Makes the recorded calls on the target with the file's node in place
    // of FileNode(). Ends at the first call the target refuses, as a parser
    // ends at the first node that does not come back.
    void Replay(IClassOutlineBuilder& target, TreeItemHandle fileNode) const;

private:
    enum class Kind { Member, Group, Leaf, Class };
    struct Call {
        Kind kind;
        TreeItemHandle parent; // a recorded handle, FileNode() or a tree item
        int image;
        int line;
        bool wantsFolder;
        QString text;
        QString suffix;
    };
    TreeItemHandle Record(Call call);

    const IClassOutlineBuilder& m_live;
    std::vector<Call> m_calls; // call n answered the handle with generation n + 1
};
