#pragma once

#include "debuggers/jdwp/JdwpIds.h"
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
class CJPDAMethod;
struct CJPDAFrame;

// The variables trees the debugger scripts show at a stop: per method, a
// detached root with one row per local variable of the method (column 0 the
// name, 1 the value text, 2 the type), made the first time a frame of the
// method is shown and kept until the session ends. An object or array row
// gets a "Processing ..." child; expanding it fills the row with the
// object's fields or the array's first page, asked of the VM then; an
// object's first child is its "Superclass", whose children are the fields
// that class declares. A later stop in the method shows the same tree: the
// rows made so far (expanded or not) take the values of the new stop, once
// per stop and frame, so what the user expanded stays expanded; a variable
// out of scope greys out with what is below it. Rows whose object now has
// other fields (or an array another length) are made again. Owned by the
// session; connection thread, except where a member says otherwise.
class CJPDAVariableTree {
public:
    explicit CJPDAVariableTree(CJPDAConnection& connection);
    ~CJPDAVariableTree();
    CJPDAVariableTree(const CJPDAVariableTree&) = delete;
    CJPDAVariableTree& operator=(const CJPDAVariableTree&) = delete;

    // The tree of the frame's method with the values of the frame on the
    // thread, or none when the frame's class or method is unknown.
    CXRootTreeNode* BuildFrameVariables(
        CJPDASession& session, const CJPDAObjectID& thread, CJPDAFrame& frame);
    // Writes the toString() text of the node's object to the output (none:
    // the default output), or why there is none.
    void DumpValue(CJPDASession& session, const CXTreeNode& node, COutputEdit* output);

private:
    // What one row shows.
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
    // A row the tree made: what it shows, and for an object or array its
    // placeholder until it is first expanded, then its rows.
    struct Row {
        platform::DispatchRef<CXTreeNode> node;
        Shown shown;
        platform::DispatchRef<CXTreeNode> placeholder;
        std::vector<std::unique_ptr<Row>> children;
        bool defined = false; // the children were made
    };
    using Rows = std::vector<std::unique_ptr<Row>>;
    // A method's tree, and the stop and frame whose values it shows.
    struct MethodTree {
        platform::DispatchRef<CXRootTreeNode> root;
        Rows rows;
        int suspendCount = -1;
        CJPDAFrameID frame;
    };
    // The placeholder's shared way back to the connection: gone with the tree.
    struct Link {
        std::mutex lock;
        CJPDAConnection* connection = nullptr; // guarded by lock
    };

    static Shown Describe(
        CJPDASession& session, const QString& name, const QString& signature, const CJPDAValue& value);
    static std::vector<Shown> FrameRows(
        CJPDASession& session, const CJPDAObjectID& thread, CJPDAFrame& frame);
    std::vector<Shown> ObjectChildren(CJPDASession& session, const Shown& object);
    std::vector<Shown> ArrayChildren(CJPDASession& session, const Shown& array, QString& arrayText);
    // The rows below an object or array, and the text the row itself then
    // shows when it differs from its value's.
    std::vector<Shown> ChildrenOf(CJPDASession& session, const Shown& parent, QString& parentText);
    // Fills the row's children in place of its placeholder.
    void DefineChildren(CJPDASession& session, const platform::DispatchRef<CXTreeNode>& parent,
        const platform::DispatchRef<CXTreeNode>& placeholder);
    // Makes rows for the texts under the parent (the first in the
    // placeholder when there is one).
    Rows MakeRows(CXTreeNode& parent, CXTreeNode* placeholder, const QString& parentText,
        const std::vector<Shown>& shown);
    // Shows a new stop's texts in the rows made before: in place while the
    // names are the same, else in rows made again.
    void RefreshRows(CJPDASession& session, CXTreeNode& parent, Rows& rows, const std::vector<Shown>& shown,
        const QString& parentText);
    void RefreshRow(CJPDASession& session, Row& row, const Shown& shown);
    // Drops the rows (user-interface thread for their items).
    void RemoveRows(CXTreeNode& parent, Rows& rows);
    void Forget(const Rows& rows);
    // Sets the node's texts (user-interface thread).
    static void Present(CXTreeNode& node, const Shown& shown);
    // A "Processing ..." child whose drawing has the row's children made
    // (user-interface thread).
    platform::DispatchRef<CXTreeNode> MakePlaceholder(CXTreeNode& node) const;

    std::shared_ptr<Link> m_link;
    std::map<const CJPDAMethod*, MethodTree> m_trees;
    // Every row of every tree by its node.
    std::map<const CXTreeNode*, Row*> m_rows;
};
