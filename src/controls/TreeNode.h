#pragma once

#include "platform/automation/AutomationObject.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class CTreeItem;
class CXTreeTable;

// The named values a node keeps for scripts (getProperty, setProperty): a
// table of values by name, and the map object over it that getProperty("")
// hands out. The script objects' module provides the real one (its map
// object works on the node's own table); until it registers, nodes keep a
// table of their own and hand out no map object. Any thread.
class INodePropertyTable {
public:
    virtual ~INodePropertyTable() = default;
    virtual std::optional<platform::Variant> Lookup(const QString& name) const = 0;
    virtual void Set(const QString& name, const platform::Variant& value) = 0;
    virtual std::optional<platform::Variant> Take(const QString& name) = 0;
    virtual void Clear() = 0;
    // A map object that works on this table (it may outlive the node).
    virtual platform::DispatchPtr MapObject() = 0;
};
using NodePropertyTableMaker = std::function<std::unique_ptr<INodePropertyTable>()>;
void SetNodePropertyTableMaker(NodePropertyTableMaker maker);

// The script object of one item of a tree table: scripts navigate the tree
// through nodes, read and write the texts of a row's cells, attach named
// values, and have a node's children defined when its row is about to be
// drawn (a placeholder child with `needsDefining` and a `functionHandler`).
// A node stands for its item while the item lives; when something else
// deletes the item (the release of an ancestor's node, the table's deleting
// every item or going away, deleteItem) the node becomes a deleted node,
// which stays a valid object that reads "" and changes nothing. A node made
// by insertNode belongs to the script: releasing its last reference deletes
// its item and everything below it. A table also holds a reference on every
// node it attached, until it detaches it. A root node (CXRootTreeNode)
// stands for a tree's hidden root item; a detached root owns its item.
//
// Script members may be called from any thread: each runs on the
// user-interface thread, where the items live. The last release, wherever it
// happens, deletes the node there too.
class CXTreeNode : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXTreeNode;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXTreeNode; }
    const platform::MemberTable& DispatchMembers() const override;

    // A node without item (made by class).
    CXTreeNode();
    // The node of an item, registered as that item's node.
    CXTreeNode(CTreeItem* item, CXTreeTable* table, bool needsDefining = false);
    ~CXTreeNode() override;

    // Script members.
    bool GetNeedsDefining() const { return m_needsDefining; }
    void SetNeedsDefining(bool needsDefining) { m_needsDefining = needsDefining; }
    platform::DispatchPtr GetFunctionHandler() const;
    void SetFunctionHandler(platform::DispatchPtr handler);
    QString GetType() const { return QStringLiteral("TreeNode"); }
    bool GetHasChildren() const { return m_hasChildren; }
    void SetHasChildren(bool hasChildren) { m_hasChildren = hasChildren; }
    QString GetText(std::int32_t column);
    bool SetText(QString text, std::int32_t column, platform::Variant editable);
    platform::Variant GetProperty(QString name, platform::Variant defaultValue);
    bool SetProperty(QString name, platform::Variant value);
    platform::Variant RemoveProperty(QString name);
    platform::Variant GetTreeTableMember();
    void Update();
    platform::Variant GetParentNode();
    platform::Variant GetNextNode();
    platform::Variant GetPreviousNode();
    platform::Variant GetFirstChild();
    platform::Variant GetLastChild();

    // For the table and the program (user-interface thread).
    CTreeItem* Item() const noexcept { return m_item; }
    CXTreeTable* Table() const noexcept { return m_table; }
    void SetTable(CXTreeTable* table) noexcept { m_table = table; }
    bool IsDeleted() const noexcept { return m_deleted; }
    // The node's item was deleted by someone else.
    void ItemDestroyed() noexcept;
    // The detached root item this node owns (a root made for no control).
    void AdoptRootItem(std::unique_ptr<CTreeItem> item);
    std::unique_ptr<CTreeItem> ReleaseRootItem();

    // The table's own reference (AttachNodes, AddChild): taken once, given up
    // by Detach.
    bool HeldByTable() const noexcept { return m_heldByTable; }
    void TakeTableReference();
    // Takes the item's row out of the view, forgets the table and gives up
    // the table's reference (which may delete this node).
    void Detach();
    // Links a child node's item under this node's item, after `after` (last
    // when none); a node in a table makes the table hold the child.
    void AddChild(CXTreeNode& child, CXTreeNode* after);
    // Sets a cell's text when it differs and repaints that cell.
    void SetColumnText(const QString& text, int column);
    void SetEnabled(bool enabled, bool repaint);
    bool GetItemExpandedState();
    void UpdateRow();
    // Calls the text handler of this node or of its nearest ancestor that has one.
    void CallTextHandler(int column, const QString& text);
    using TextHandler = std::function<void(int column, const QString& text)>;
    void SetTextHandler(TextHandler handler) { m_textHandler = std::move(handler); }

    // The lazy definition, run when the row is about to be drawn: a definer
    // the program set is called at once with this node; else without a
    // function handler the placeholder and its later siblings read "Data not
    // available"; with one the handler is called later, with this node, on
    // the user-interface thread. False when there was neither.
    bool DefineOnExpand();
    // The program's own definition of a placeholder (user-interface thread).
    using Definer = std::function<void(CXTreeNode& placeholder)>;
    void SetDefiner(Definer definer) { m_definer = std::move(definer); }

    // The node of a linked item, or null (the Find… operations).
    CXTreeNode* FindParentNode() const;
    CXTreeNode* FindNextNode() const;
    CXTreeNode* FindPreviousNode() const;
    CXTreeNode* FindFirstChildNode() const;
    CXTreeNode* FindLastChildNode() const;

protected:
    void FinalRelease() noexcept override;
    // Runs the work on the user-interface thread (at once when called there).
    static void OnUiThread(const std::function<void()>& work);
    // A new reference to a node as a script value, empty for null.
    static platform::Variant NodeValue(CXTreeNode* node);

private:
    bool IsLive() const;
    void WriteDeletedMessage() const;
    INodePropertyTable& Properties();

    CTreeItem* m_item = nullptr; // null without item, and once deleted
    CXTreeTable* m_table = nullptr; // the table showing the node; null once detached or deleted
    std::unique_ptr<CTreeItem> m_ownedRoot; // a detached root item this node owns
    platform::DispatchPtr m_functionHandler;
    std::unique_ptr<INodePropertyTable> m_properties; // made on first use
    TextHandler m_textHandler;
    Definer m_definer;
    bool m_deleted = false;
    bool m_hasChildren = false;
    bool m_needsDefining = false;
    bool m_heldByTable = false;
};

// The node of a tree's hidden root item.
class CXRootTreeNode final : public CXTreeNode {
public:
    static const platform::RuntimeClass classCXRootTreeNode;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXRootTreeNode; }

    CXRootTreeNode() = default;
    explicit CXRootTreeNode(CTreeItem* item)
        : CXTreeNode(item, nullptr)
    {
    }
};

// The node of a row of a flat list table: a tree node with sibling
// navigation of its own.
class CXListItem final : public CXTreeNode {
public:
    static const platform::RuntimeClass classCXListItem;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXListItem; }
    const platform::MemberTable& DispatchMembers() const override;

    CXListItem() = default;
    CXListItem(CTreeItem* item, CXTreeTable* table)
        : CXTreeNode(item, table)
    {
    }

    QString GetListItemType() const { return QStringLiteral("ListItem"); }
    platform::Variant GetNextItem();
    platform::Variant GetPreviousItem();
    platform::Variant GetListTable();
};
