#pragma once

#include "debuggers/jdwp/JdwpValue.h"
#include "platform/automation/DispatchRef.h"

#include <QString>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class CJPDAClassReference;
class CJPDAConnection;
class CJPDASession;
class COutputEdit;
class CXRootTreeNode;
class CXTreeNode;
struct CJPDAFrame;

// The variables tree the debugger scripts show at a stop: a detached root
// with one node per local variable of the frame (column 0 the name, 1 the
// value text, 2 the type). An object or array node gets a "Processing ..."
// child; expanding it fills the node with the object's fields or the
// array's first page, asked of the VM then; an object's first child is its
// "Superclass", whose children are the fields that class declares. Each stop builds a new tree; a
// table still showing the old one keeps its nodes. Owned by the session;
// connection thread, except where a member says otherwise.
class CJPDAVariableTree {
public:
    explicit CJPDAVariableTree(CJPDAConnection& connection);
    ~CJPDAVariableTree();
    CJPDAVariableTree(const CJPDAVariableTree&) = delete;
    CJPDAVariableTree& operator=(const CJPDAVariableTree&) = delete;

    // The tree of the frame's variables on the thread, or none when the
    // frame's class or method is unknown.
    CXRootTreeNode* BuildFrameVariables(
        CJPDASession& session, const CJPDAObjectID& thread, CJPDAFrame& frame);
    // Writes the toString() text of the node's object to the output (none:
    // the default output), or why there is none.
    void DumpValue(CJPDASession& session, const CXTreeNode& node, COutputEdit* output);

private:
    // What one node shows.
    struct Shown {
        QString name;
        QString text {};
        QString typeName {};
        QString signature {}; // the declared type's; arrays take their element type from it
        CJPDAValue value {};
        bool enabled = true;
        bool expandable = false;
        // A "Superclass" row: the object's fields declared by this class.
        CJPDAClassReference* declaringClass = nullptr;
    };
    // A node that stands for a value the VM holds.
    struct ValueNode {
        CJPDAValue value;
        QString name;
        QString typeName;
        QString signature;
        CJPDAClassReference* declaringClass = nullptr; // none: the object's own class
    };
    // The placeholder's shared way back to the connection: gone with the tree.
    struct Link {
        std::mutex lock;
        CJPDAConnection* connection = nullptr; // guarded by lock
    };

    static Shown Describe(
        CJPDASession& session, const QString& name, const QString& signature, const CJPDAValue& value);
    std::vector<Shown> ObjectChildren(CJPDASession& session, const ValueNode& object);
    std::vector<Shown> ArrayChildren(CJPDASession& session, const ValueNode& array, QString& arrayText);
    // Fills the node's children in place of its placeholder.
    void DefineChildren(CJPDASession& session, const platform::DispatchRef<CXTreeNode>& parent,
        const platform::DispatchRef<CXTreeNode>& placeholder);
    // Shows the texts as children of the parent (the first in the
    // placeholder when there is one) and keeps the nodes.
    void ShowChildren(CXTreeNode& parent, CXTreeNode* placeholder, const QString& parentText,
        const std::vector<Shown>& children);
    // Sets the node's texts and, for an object or array, gives it a
    // placeholder (user-interface thread).
    platform::DispatchRef<CXTreeNode> Present(CXTreeNode& node, const Shown& shown) const;

    std::shared_ptr<Link> m_link;
    platform::DispatchRef<CXRootTreeNode> m_root;
    // Every node of the current tree, kept alive with it; the value nodes
    // by node.
    std::vector<platform::DispatchRef<CXTreeNode>> m_nodes;
    std::map<const CXTreeNode*, ValueNode> m_values;
};
