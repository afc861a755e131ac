/*
 * Keeps the tables that scripts fill and the program shows: a model that owns the items below a
 * hidden root, at most one view on it, and the table's references on nodes. Script calls run on
 * the user-interface thread, turn their arguments into nodes and items and change the model. The
 * view answers through hooks for drawing, choosing and context menus, which lead to lazy
 * definitions and scripts. AttachNodes and ReleaseNodeTree are the two halves of holding nodes,
 * and whole trees change hands by replacing the model's root. Nodes must be released while the
 * model still exists, because the end of a node can delete its item.
 */
#include "controls/TreeTable.h"

#include "base/AliasFileCalls.h"
#include "base/MainFrameRequests.h"
#include "base/PathResolution.h"
#include "base/ScriptArguments.h"
#include "controls/TreeItem.h"
#include "controls/TreeNode.h"
#include "controls/TreeTableModel.h"
#include "controls/TreeTableView.h"
#include "editor/EditorLinks.h"
#include "platform/MessageHub.h"
#include "scripthost/EventScripts.h"

#include <QFileInfo>
#include <QMenu>
#include <QTimer>
#include <unordered_set>

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXTreeTable::classCXTreeTable { "CXTreeTable", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXTreeTable> };
const RuntimeClass CXListTable::classCXListTable { "CXListTable", RuntimeClass::NotSerializable,
    &CXTreeTable::classCXTreeTable, &CreateRuntimeObject<CXListTable> };
static const RegisterRuntimeClass registerTreeTable(CXTreeTable::classCXTreeTable);
static const RegisterRuntimeClass registerListTable(CXListTable::classCXListTable);

namespace {

// The tables that exist; user-interface thread.
std::unordered_set<const CXTreeTable*>& LiveTables()
{
    static std::unordered_set<const CXTreeTable*> tables;
    return tables;
}

// The root item of a new table or detached tree, with its root node.
std::pair<std::unique_ptr<CTreeItem>, DispatchRef<CXRootTreeNode>> CreateRootNode()
{
    // The node does not own the item yet. The caller must give the item to a model or to the
    // node's AdoptRootItem, and must keep a reference on the node beyond the returned one.
    auto item = std::make_unique<CTreeItem>();
    item->SetExpanded(true);
    DispatchRef<CXRootTreeNode> node(new CXRootTreeNode(item.get()));
    return { std::move(item), std::move(node) };
}

} // namespace

CXTreeTable::CXTreeTable()
{
    auto [root, node] = CreateRootNode();
    m_model = std::make_unique<CTreeTableModel>(std::move(root));
    // The local reference ends with the constructor, so without the table's own reference the root
    // node would be deleted there.
    node->SetTable(this);
    node->TakeTableReference();
    LiveTables().insert(this);
}

CXTreeTable::~CXTreeTable()
{
    // Taken off the list first, so that a node asked for its table during the teardown no longer
    // finds this one.
    LiveTables().erase(this);
    if (CXTreeNode* root = RootNode()) {
        // The nodes below go before the root, and all of this before the model: a node that only
        // the table held is deleted here and removes its item through the model.
        if (CXTreeNode* first = root->FindFirstChildNode())
            ReleaseNodeTree(first);
        root->Detach();
    }
    // The view works on *m_model and its hooks capture this table, so it must go before both.
    // Deleting a null pointer does nothing.
    delete m_view.data();
    // The items go with the model; their nodes become deleted nodes.
    m_model.reset();
}

void CXTreeTable::FinalRelease() noexcept
{
    if (!MessageHub::Instance().RunOnUiThread([this] { delete this; }))
        qWarning("A tree table outlived the user-interface thread");
}

void CXTreeTable::OnUiThread(const std::function<void()>& work)
{
    MessageHub::Instance().RunOnUiThread(work);
}

bool CXTreeTable::IsLiveTable(const CXTreeTable* table)
{
    // Only the address is compared, so a pointer to a table that is already gone may be passed.
    return LiveTables().count(table) != 0;
}

const MemberTable& CXTreeTable::DispatchMembers() const
{
    static const MemberTable table {
        Property<&CXTreeTable::GetEnable, &CXTreeTable::SetEnable>(u"enable"),
        ReadOnlyProperty<&CXTreeTable::GetType>(u"type"),
        Method<&CXTreeTable::AddColumn>(u"addColumn"),
        Method<&CXTreeTable::InsertNode>(u"insertNode"),
        Method<&CXTreeTable::DeleteNode>(u"deleteNode"),
        Method<&CXTreeTable::DeleteNode>(u"removeNode"),
        Method<&CXTreeTable::DeleteAll>(u"deleteAll"),
        Method<&CXTreeTable::DeleteAll>(u"removeAll"),
        Method<&CXTreeTable::DeleteColumn>(u"deleteColumn"),
        Method<&CXTreeTable::DetachRootNode>(u"detachRootNode"),
        Method<&CXTreeTable::AttachRootNode>(u"attachRootNode"),
        Method<&CXTreeTable::DefineContextMenu>(u"defineContextMenu"),
        Method<&CXTreeTable::SetOnClickHandler>(u"setOnClickHandler"),
    };
    return table;
}

CXTreeNode* CXTreeTable::RootNode() const
{
    return m_model ? CTreeItem::NodeOf(m_model->Root()) : nullptr;
}

CXTreeNode* CXTreeTable::NodeArgument(const Variant& value)
{
    return VariantToObjectOf<CXTreeNode>(value, CXTreeNode::classCXTreeNode);
}

CTreeTableView* CXTreeTable::CreateView(QWidget* parent)
{
    // A table has one view: a later call returns the existing one and ignores the new parent.
    if (m_view)
        return m_view;
    m_view = new CTreeTableView(*m_model, parent);
    m_view->setEnabled(m_enable);
    m_view->SetAboutToDraw([this](CTreeItem* item) { ItemAboutToDraw(item); });
    m_view->SetContextMenuHook(
        [this](CTreeItem* item, const QPoint& position) { ShowContextMenu(item, position); });
    m_view->SetChosenHook([this](CTreeItem* item) { RowChosen(item); });
    // The view is the context object of the connection, so Qt drops it when the view is destroyed.
    // The edited text goes to the nearest handler at or above the item's node.
    QObject::connect(m_model.get(), &CTreeTableModel::cellEdited, m_view,
        [](CTreeItem* item, int column, const QString& text) {
            if (CXTreeNode* node = CTreeItem::NodeOf(item))
                node->CallTextHandler(column, text);
        });
    return m_view;
}

void CXTreeTable::SetStyles(int treeStyles, int extendedStyles)
{
    // Styles are not stored, so they take effect only after CreateView. SetEnable differs: it
    // keeps its value in m_enable, and CreateView applies it.
    if (m_view)
        m_view->SetStyles(treeStyles, extendedStyles);
}

void CXTreeTable::SetEnable(bool enable)
{
    OnUiThread([&] {
        m_enable = enable;
        if (m_view)
            m_view->setEnabled(enable);
    });
}

std::int32_t CXTreeTable::AddColumn(QString title, Variant alignment, Variant width)
{
    std::int32_t count = 0;
    OnUiThread([&] {
        // A missing alignment or width becomes -1. In the branch without a view, alignment 0
        // centres the column, 1 puts it right and -1 left.
        const int align = VariantToInt(alignment, -1);
        const int pixels = VariantToInt(width, -1);
        if (m_view) {
            count = m_view->AddColumn(title, align, pixels);
            return;
        }
        // Without a window the column keeps its alignment; widths come with the window.
        count = m_model->AddColumn(title,
            align == 0      ? Qt::AlignHCenter
                : align > 0 ? Qt::AlignRight
                            : Qt::AlignLeft);
    });
    return count;
}

DispatchRef<CXTreeNode> CXTreeTable::MakeNode(CTreeItem* item)
{
    return DispatchRef<CXTreeNode>(new CXTreeNode(item, this));
}

DispatchRef<CXTreeNode> CXTreeTable::InsertNewItem(const QString& text, CXTreeNode* parent, CXTreeNode* after)
{
    // A missing parent, or one without an item, means the hidden root.
    CTreeItem* parentItem = parent && parent->Item() ? parent->Item() : m_model->Root();
    // The new item can only follow a direct child of its parent: given a grandchild as `after`,
    // afterItem is null, as if none had been named.
    CTreeItem* afterItem
        = after && after->Item() && after->Item()->Parent() == parentItem ? after->Item() : nullptr;
    auto item = std::make_unique<CTreeItem>(text);
    CTreeItem* raw = item.get();
    // An item in a detached tree has no model; there the new item is linked directly, and no view
    // needs to know.
    if (CTreeTableModel* model = parentItem->Model())
        model->InsertItem(parentItem, afterItem, std::move(item));
    else
        parentItem->Insert(std::move(item), afterItem);
    // The raw pointer stays valid because only ownership moved into the tree. The table takes no
    // reference on the new node, so the caller's is the one that keeps node and item.
    return MakeNode(raw);
}

Variant CXTreeTable::InsertNode(Variant textOrNode, Variant parent, Variant after)
{
    Variant result;
    OnUiThread([&] {
        CXTreeNode* parentNode = NodeArgument(parent);
        CXTreeNode* afterNode = NodeArgument(after);
        // A node that has an item is moved rather than copied, and the same node is returned, or
        // an empty value when the move fails. Anything else is read as the text of a new row.
        if (CXTreeNode* node = NodeArgument(textOrNode); node && node->Item()) {
            CTreeItem* parentItem = parentNode && parentNode->Item() ? parentNode->Item() : m_model->Root();
            CTreeItem* afterItem = afterNode ? afterNode->Item() : nullptr;
            if (CTreeTableModel::MoveItem(node->Item(), parentItem, afterItem))
                result = Variant(DispatchPtr(node));
            return;
        }
        const DispatchRef<CXTreeNode> node
            = InsertNewItem(VariantToString(textOrNode), parentNode, afterNode);
        result = Variant(DispatchPtr(node));
    });
    return result;
}

bool CXTreeTable::DeleteNode(Variant nodeArgument)
{
    bool done = false;
    OnUiThread([&] {
        CXTreeNode* node = NodeArgument(nodeArgument);
        if (!node)
            return;
        // True says only that the argument was a node, even if its item is in no model and nothing
        // changes.
        done = true;
        CTreeItem* item = node->Item();
        CTreeTableModel* model = item ? item->Model() : nullptr;
        if (!model)
            return;
        // The rows are hidden and the items stay, so the nodes remain usable. The loop reads
        // NextSibling after the call and therefore relies on HideSubtree leaving the item linked.
        // For the root node only the rows below it are hidden.
        for (CTreeItem* child = item->FirstChild(); child; child = child->NextSibling())
            model->HideSubtree(child);
        if (item != model->Root())
            model->HideSubtree(item);
    });
    return done;
}

void CXTreeTable::DeleteAll()
{
    OnUiThread([&] {
        // The items survive here as well; DeleteColumn(0) is the call that really deletes them.
        for (CTreeItem* child = m_model->Root()->FirstChild(); child; child = child->NextSibling())
            m_model->HideSubtree(child);
    });
}

void CXTreeTable::RemoveCellsOfColumn(CTreeItem* item, int column)
{
    for (CTreeItem* child = item->FirstChild(); child; child = child->NextSibling()) {
        // Each cell takes the text of its right neighbour, and the last one becomes empty. With
        // four columns A, B, C, D and column 1 to go, cells 1 to 3 receive C, D and an empty text,
        // leaving A, C, D and a blank.
        for (int next = column; next < m_model->columnCount(); ++next)
            child->SetText(next, child->HasCell(next + 1) ? child->Text(next + 1) : QString());
        RemoveCellsOfColumn(child, column);
    }
}

void CXTreeTable::DeleteColumn(std::int32_t column)
{
    OnUiThread([&] {
        // Deleting the first column clears the whole table, rows and columns. Negative numbers and
        // those past the last column are ignored.
        if (column == 0) {
            m_model->DeleteAllItems();
            m_model->DeleteAllColumns();
        } else if (column > 0 && column < m_model->columnCount()) {
            // The cells move before the model drops the column, because the loop runs up to the
            // old column count.
            RemoveCellsOfColumn(m_model->Root(), column);
            m_model->DeleteColumn(column);
        }
    });
}

void CXTreeTable::ReleaseNodeTree(CXTreeNode* node)
{
    while (node) {
        // Children are released before their parent, whose Detach may delete it together with its
        // item and everything below.
        if (CTreeItem* item = node->Item(); item && !node->IsDeleted())
            if (CXTreeNode* child = CTreeItem::NodeOf(item->FirstChild()))
                ReleaseNodeTree(child);
        // The next sibling is fetched first, since Detach may delete this node.
        CXTreeNode* next = node->FindNextNode();
        node->Detach();
        node = next;
    }
}

void CXTreeTable::AttachNodes(CXTreeNode* node)
{
    for (; node; node = node->FindNextNode()) {
        node->SetTable(this);
        CTreeTableModel::ShowItem(node->Item());
        // Counted once however often a node is visited, so attaching a node that is already held
        // adds no second reference.
        node->TakeTableReference();
        AttachNodes(node->FindFirstChildNode());
    }
}

Variant CXTreeTable::DetachRootNode()
{
    Variant result;
    OnUiThread([&] {
        CXTreeNode* root = RootNode();
        if (!root)
            return;
        // The table's reference passes to the caller. The tree leaves the
        // view whole first, so that its rows need not go one by one.
        const DispatchRef<CXTreeNode> detached(root);
        auto [newRoot, newNode] = CreateRootNode();
        // The node takes over its old items at once; otherwise they would be destroyed with the
        // returned pointer, and the tree with them.
        detached->AdoptRootItem(m_model->ReplaceRoot(std::move(newRoot)));
        // `root` is the same node as `detached`, which keeps it alive here. Nodes below that
        // nobody but the table held end in this call.
        if (CXTreeNode* first = root->FindFirstChildNode())
            ReleaseNodeTree(first);
        detached->SetTable(nullptr);
        newNode->SetTable(this);
        newNode->TakeTableReference();
        if (detached->HeldByTable())
            detached->Detach(); // the caller's `detached` keeps it alive
        result = Variant(DispatchPtr(detached));
    });
    return result;
}

bool CXTreeTable::AttachRootNode(Variant rootArgument, Variant redraw)
{
    OnUiThread([&] {
        auto* root = VariantToObjectOf<CXRootTreeNode>(rootArgument, CXRootTreeNode::classCXRootTreeNode);
        // The table's own root is refused, so attaching it again changes nothing.
        if (root && root->Item() && root->Item() != m_model->Root()) {
            std::unique_ptr<CTreeItem> newRoot = root->ReleaseRootItem();
            // Only a detached tree can be shown: a root another table shows stays there.
            if (newRoot) {
                // The new tree's nodes are attached while it is still apart,
                // and it comes into the view whole.
                root->SetTable(this);
                root->TakeTableReference();
                AttachNodes(root->FindFirstChildNode());
                // Read before ReplaceRoot, after which RootNode() would return the new root. The
                // reference keeps the old node alive through its Detach below.
                const DispatchRef<CXTreeNode> oldNode(RootNode());
                std::unique_ptr<CTreeItem> oldRoot = m_model->ReplaceRoot(std::move(newRoot));
                if (oldNode) {
                    // The old tree goes to its root node. If a script holds that node it can
                    // attach the tree again later; if not, the node and its items end with this
                    // block.
                    oldNode->AdoptRootItem(std::move(oldRoot));
                    if (CXTreeNode* first = oldNode->FindFirstChildNode())
                        ReleaseNodeTree(first);
                    oldNode->Detach();
                }
            }
        }
        if (VariantToBool(redraw, false) && m_view)
            m_view->viewport()->update();
    });
    return true;
}

void CXTreeTable::DefineContextMenu(QString path)
{
    OnUiThread([&] {
        // A path found neither as given nor by ResolveScriptPath is emptied, and with an empty
        // path ShowContextMenu returns at once: a wrong path turns the menu off.
        if (path.isEmpty() || AliasGetFileAttributes(path) == InvalidFileAttributes) {
            if (ResolveScriptPath(path) == InvalidFileAttributes)
                path.clear();
        }
        m_contextMenuScript = path;
    });
}

bool CXTreeTable::SetOnClickHandler(QString path)
{
    bool found = true;
    OnUiThread([&] {
        // An empty path is accepted and turns the handler off. A path that cannot be found returns
        // false and leaves the former script in place, unlike DefineContextMenu.
        if (!path.isEmpty() && AliasGetFileAttributes(path) == InvalidFileAttributes)
            found = ResolveScriptPath(path) != InvalidFileAttributes;
        if (found)
            m_clickScript = path;
    });
    return found;
}

void CXTreeTable::RowChosen(CTreeItem* item)
{
    CXTreeNode* node = CTreeItem::NodeOf(item);
    if (m_clickScript.isEmpty() || !node)
        return;
    // The argument holds a reference, so the node outlives the script even if the script drops its
    // own.
    const Variant nodeArgument { DispatchPtr(node) };
    RunScriptFunction(u"OnClick"_s, m_clickScript, nullptr, &nodeArgument);
}

void CXTreeTable::ShowContextMenu(CTreeItem* item, const QPoint& globalPosition)
{
    if (m_contextMenuScript.isEmpty())
        return;
    QMenu menu(m_view);
    {
        // The inner block ends the references to the menu object and the node before the popup
        // opens, while the menu itself still exists.
        const DispatchPtr menuObject = MenuScriptObject(&menu, u".main"_s);
        Variant menuArgument = menuObject ? Variant(menuObject) : Variant();
        CXTreeNode* node = CTreeItem::NodeOf(item);
        Variant nodeArgument = node ? Variant(DispatchPtr(node)) : Variant();
        RunScriptOnEventBool(m_contextMenuScript, &menuArgument, &nodeArgument);
    }
    // The popup is shown whatever the script did with it; a chosen item runs
    // its command of the main window.
    if (QAction* chosen = menu.exec(globalPosition))
        if (const int id = chosen->property("commandId").toInt(); id != 0)
            MainFrameRequests().RunCommand(id);
}

void CXTreeTable::ItemAboutToDraw(CTreeItem* item)
{
    CXTreeNode* node = CTreeItem::NodeOf(item);
    if (!node || !node->GetNeedsDefining())
        return;
    // The definition changes the tree: it runs once the paint is over.
    const DispatchRef<CXTreeNode> keep(node);
    // The timer is bound to the view and does not fire once the view is gone; `keep` holds the
    // node until then.
    QTimer::singleShot(0, m_view, [keep] {
        // Several paints may queue several timers before the first one runs. DefineOnExpand clears
        // the flag, so the later ones do nothing.
        if (keep->GetNeedsDefining())
            keep->DefineOnExpand();
    });
}

DispatchRef<CXRootTreeNode> CXTreeTable::NewDetachedRootNode()
{
    auto [item, node] = CreateRootNode();
    // From here the node owns its item, which is what AttachRootNode requires of a tree it is to
    // show.
    node->AdoptRootItem(std::move(item));
    return node;
}

const MemberTable& CXListTable::DispatchMembers() const
{
    static const MemberTable table = [this] {
        const std::span<const MemberEntry> base = CXTreeTable::DispatchMembers().Entries();
        // The click handler came after the list's own members: it keeps to
        // the end, so that their numbers stay.
        std::vector<MemberEntry> entries;
        for (const MemberEntry& entry : base) {
            if (entry.name != u"setOnClickHandler"_s)
                entries.push_back(entry);
        }
        for (MemberEntry& entry : entries) {
            // The list's own getter takes the place of the inherited one under the same id.
            if (entry.name == u"type"_s)
                entry = ReadOnlyProperty<&CXListTable::GetListType>(u"type").Id(entry.id);
        }
        entries.push_back(Method<&CXListTable::InsertItem>(u"insertItem"));
        entries.push_back(Method<&CXListTable::DeleteItem>(u"deleteItem"));
        // The same functions as detachRootNode and attachRootNode, which lists inherit too, so
        // both names work.
        entries.push_back(Method<&CXTreeTable::DetachRootNode>(u"detachItems"));
        entries.push_back(Method<&CXTreeTable::AttachRootNode>(u"attachItems"));
        entries.push_back(Method<&CXTreeTable::SetOnClickHandler>(u"setOnClickHandler"));
        return MemberTable(std::move(entries));
    }();
    return table;
}

DispatchRef<CXTreeNode> CXListTable::MakeNode(CTreeItem* item)
{
    return DispatchRef<CXTreeNode>(new CXListItem(item, this));
}

Variant CXListTable::InsertItem(QString text, Variant after)
{
    Variant result;
    OnUiThread([&] {
        // Anything but a list item counts as no `after`. The null parent puts every row directly
        // under the hidden root, which keeps the list flat.
        CXTreeNode* afterNode = VariantToObjectOf<CXListItem>(after, CXListItem::classCXListItem);
        result = Variant(DispatchPtr(InsertNewItem(text, nullptr, afterNode)));
    });
    return result;
}

bool CXListTable::DeleteItem(Variant itemArgument)
{
    bool deleted = false;
    OnUiThread([&] {
        auto* item = VariantToObjectOf<CXListItem>(itemArgument, CXListItem::classCXListItem);
        CTreeItem* treeItem = item ? item->Item() : nullptr;
        // A root item has no parent and is refused, as is a node whose item is already gone; both
        // return false.
        if (!treeItem || !treeItem->Parent())
            return;
        // Unlike the inherited deleteNode, this destroys the item. The argument still holds the
        // node, which stays behind as a deleted node.
        if (CTreeTableModel* model = treeItem->Model())
            model->DeleteItem(treeItem);
        else
            treeItem->Parent()->Take(treeItem).reset();
        deleted = true;
    });
    return deleted;
}
