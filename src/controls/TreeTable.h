#pragma once

#include "controls/TreeTableView.h"
#include "platform/automation/AutomationObject.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class CTreeItem;
class CTreeTableModel;
class CTreeTableView;
class CXRootTreeNode;
class CXTreeNode;
class QWidget;

// A multi-column tree that scripts fill and drive, and the control the
// workspace, the tools and the debuggers show their trees in: a script object
// (members below) over a model of items (CTreeTableModel) and, once made,
// its window (CTreeTableView). The table always has a root item with a root
// node; scripts build under it (insertNode), or build a detached tree under
// a root node of their own and swap it in (attachRootNode, detachRootNode).
// The table holds a reference on every node it attached (not on those
// insertNode hands out, which belong to the script). When its last
// reference goes, its window goes and every item with it (their nodes
// become deleted nodes).
//
// Script members may be called from any thread; each runs on the
// user-interface thread, where the items and the window live.
class CXTreeTable : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXTreeTable;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXTreeTable; }
    const platform::MemberTable& DispatchMembers() const override;

    CXTreeTable();
    ~CXTreeTable() override;

    // Script members.
    bool GetEnable() const { return m_enable; }
    void SetEnable(bool enable);
    QString GetType() const { return QStringLiteral("TreeTable"); }
    std::int32_t AddColumn(QString title, platform::Variant alignment, platform::Variant width);
    platform::Variant InsertNode(
        platform::Variant textOrNode, platform::Variant parent, platform::Variant after);
    bool DeleteNode(platform::Variant node);
    void DeleteAll();
    void DeleteColumn(std::int32_t column);
    platform::Variant DetachRootNode();
    bool AttachRootNode(platform::Variant root, platform::Variant redraw);
    void DefineContextMenu(QString path);
    // The script whose OnClick(node) runs when the user chooses a row (a
    // click, or Enter): a path as given or below the Tools folder; empty for
    // none. False, and nothing changes, when the script is not found.
    bool SetOnClickHandler(QString path);

    // For the forms and the program (user-interface thread).
    // The window, made once as a child of `parent`.
    CTreeTableView* CreateView(QWidget* parent);
    CTreeTableView* View() const { return m_view.data(); }
    CTreeTableModel& Model() const noexcept { return *m_model; }
    CXTreeNode* RootNode() const;
    void SetStyles(int treeStyles, int extendedStyles);
    // Detaches the node and its following siblings, children first,
    // releasing the table's references.
    void ReleaseNodeTree(CXTreeNode* node);
    // Attaches the node and its following siblings with their children:
    // shown in this table and held by it.
    void AttachNodes(CXTreeNode* node);
    // A new root node whose item is shown in no control (the node owns it).
    static platform::DispatchRef<CXRootTreeNode> NewDetachedRootNode();
    // Whether a table object still exists (nodes ask before handing one out).
    static bool IsLiveTable(const CXTreeTable* table);

protected:
    void FinalRelease() noexcept override;
    // The node a new item gets; list tables make list items.
    virtual platform::DispatchRef<CXTreeNode> MakeNode(CTreeItem* item);
    // A new item under `parent` (the root when null) after `after`, with its node.
    platform::DispatchRef<CXTreeNode> InsertNewItem(
        const QString& text, CXTreeNode* parent, CXTreeNode* after);
    static CXTreeNode* NodeArgument(const platform::Variant& value);
    static void OnUiThread(const std::function<void()>& work);

private:
    void ShowContextMenu(CTreeItem* item, const QPoint& globalPosition);
    void ItemAboutToDraw(CTreeItem* item);
    void RowChosen(CTreeItem* item);
    void RemoveCellsOfColumn(CTreeItem* item, int column);

    std::unique_ptr<CTreeTableModel> m_model;
    QPointer<CTreeTableView> m_view;
    QString m_contextMenuScript; // empty: no context menu
    QString m_clickScript; // empty: nothing runs when a row is chosen
    bool m_enable = true;
};

// The flat variant: rows at the top level only, made by insertItem.
class CXListTable final : public CXTreeTable {
public:
    static const platform::RuntimeClass classCXListTable;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXListTable; }
    const platform::MemberTable& DispatchMembers() const override;

    QString GetListType() const { return QStringLiteral("ListTable"); }
    platform::Variant InsertItem(QString text, platform::Variant after);
    bool DeleteItem(platform::Variant item);

protected:
    platform::DispatchRef<CXTreeNode> MakeNode(CTreeItem* item) override;
};
