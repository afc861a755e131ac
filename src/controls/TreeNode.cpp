/*
 * Gives the items of a tree table objects that scripts can hold, navigate and change. Script
 * members that touch the tree pack their work into a lambda, have OnUiThread run it, check there
 * that the item still lives, and report a change to the item's model. Item and node point at each
 * other: the constructor makes the link, and the destructor or ItemDestroyed breaks it, whichever
 * comes first. The flag m_heldByTable pairs the table's one AddRef with one Release. Named values
 * live apart from the item, in a property table made on first use.
 */
#include "controls/TreeNode.h"

#include "base/OutputWriter.h"
#include "base/ScriptArguments.h"
#include "base/ScriptCallback.h"
#include "controls/TreeItem.h"
#include "controls/TreeTable.h"
#include "controls/TreeTableModel.h"
#include "platform/MessageHub.h"

#include <mutex>
#include <vector>

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXTreeNode::classCXTreeNode { "CXTreeNode", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXTreeNode> };
const RuntimeClass CXRootTreeNode::classCXRootTreeNode { "CXRootTreeNode", RuntimeClass::NotSerializable,
    &CXTreeNode::classCXTreeNode, &CreateRuntimeObject<CXRootTreeNode> };
const RuntimeClass CXListItem::classCXListItem { "CXListItem", RuntimeClass::NotSerializable,
    &CXTreeNode::classCXTreeNode, &CreateRuntimeObject<CXListItem> };
static const RegisterRuntimeClass registerTreeNode(CXTreeNode::classCXTreeNode);
static const RegisterRuntimeClass registerRootTreeNode(CXRootTreeNode::classCXRootTreeNode);
static const RegisterRuntimeClass registerListItem(CXListItem::classCXListItem);

namespace {

// The table nodes keep until the script objects' module registers its own:
// names in the order they were set, no map object.
class CNodeOwnPropertyTable final : public INodePropertyTable {
public:
    std::optional<Variant> Lookup(const QString& name) const override
    {
        for (const auto& [key, value] : m_entries) {
            if (key == name)
                return value;
        }
        // Not the same as a stored empty value: GetProperty falls back to its default only when
        // the name is missing.
        return std::nullopt;
    }
    void Set(const QString& name, const Variant& value) override
    {
        // Removing the old entry first keeps each name unique and moves a name that is set again
        // to the end: setting a, b, a leaves b, a.
        Take(name);
        m_entries.emplace_back(name, value);
    }
    std::optional<Variant> Take(const QString& name) override
    {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->first == name) {
                // The value is moved out before the erase, which destroys the entry or overwrites
                // it with the next one.
                Variant value = std::move(it->second);
                m_entries.erase(it);
                return value;
            }
        }
        return std::nullopt;
    }
    void Clear() override { m_entries.clear(); }
    DispatchPtr MapObject() override { return {}; }

private:
    std::vector<std::pair<QString, Variant>> m_entries;
};

std::mutex g_makerLock;
NodePropertyTableMaker g_maker; // guarded by g_makerLock

constexpr QStringView DataNotAvailable = u"Data not available";

} // namespace

void SetNodePropertyTableMaker(NodePropertyTableMaker maker)
{
    // Properties() may read the maker on another thread. A node that already has its table keeps
    // it; a new maker counts only for tables made later.
    std::lock_guard lock(g_makerLock);
    g_maker = std::move(maker);
}

CXTreeNode::CXTreeNode() = default;

CXTreeNode::CXTreeNode(CTreeItem* item, CXTreeTable* table, bool needsDefining)
    : m_item(item)
    , m_table(table)
    , m_needsDefining(needsDefining)
{
    CTreeItem::SetNode(item, this);
}

CXTreeNode::~CXTreeNode()
{
    // The link is cut on both sides before the item is deleted, so the item's end finds no node to
    // report to. Only an item with a parent is deleted here, through its model when it has one. A
    // root item has no parent: it belongs to a model, or to m_ownedRoot, which goes next.
    if (m_item && CTreeItem::NodeOf(m_item) == this) {
        CTreeItem::SetNode(m_item, nullptr);
        CTreeItem* item = std::exchange(m_item, nullptr);
        if (item->Parent()) {
            if (CTreeTableModel* model = item->Model())
                model->DeleteItem(item);
            else
                item->Parent()->Take(item).reset();
        }
    }
    m_ownedRoot.reset();
    if (m_properties)
        m_properties->Clear();
}

void CXTreeNode::FinalRelease() noexcept
{
    // The items (and the views that show them) live on the user-interface
    // thread; so does the end of a node. At shutdown, with that thread gone,
    // the node is left to the process's end.
    if (!MessageHub::Instance().RunOnUiThread([this] { delete this; }))
        qWarning("A tree node outlived the user-interface thread");
}

void CXTreeNode::OnUiThread(const std::function<void()>& work)
{
    // Callers capture their locals by reference and read them straight afterwards, so this must
    // not return while the work is still to run. If the work cannot be run, they return the values
    // they started with.
    MessageHub::Instance().RunOnUiThread(work);
}

Variant CXTreeNode::NodeValue(CXTreeNode* node)
{
    return node ? Variant(DispatchPtr(node)) : Variant();
}

const MemberTable& CXTreeNode::DispatchMembers() const
{
    // Built on the first call and shared by all nodes. CXListItem copies these entries and appends
    // its own, so a member added here shifts the positions of those.
    static const MemberTable table {
        Property<&CXTreeNode::GetNeedsDefining, &CXTreeNode::SetNeedsDefining>(u"needsDefining"),
        Property<&CXTreeNode::GetFunctionHandler, &CXTreeNode::SetFunctionHandler>(u"functionHandler"),
        ReadOnlyProperty<&CXTreeNode::GetType>(u"type"),
        Property<&CXTreeNode::GetHasChildren, &CXTreeNode::SetHasChildren>(u"hasChildren"),
        Method<&CXTreeNode::GetText>(u"getText"),
        Method<&CXTreeNode::SetText>(u"setText"),
        Method<&CXTreeNode::GetProperty>(u"getProperty"),
        Method<&CXTreeNode::SetProperty>(u"setProperty"),
        Method<&CXTreeNode::RemoveProperty>(u"removeProperty"),
        Method<&CXTreeNode::GetTreeTableMember>(u"getTreeTable"),
        Method<&CXTreeNode::Update>(u"update"),
        Method<&CXTreeNode::GetParentNode>(u"getParentNode"),
        Method<&CXTreeNode::GetNextNode>(u"getNextNode"),
        Method<&CXTreeNode::GetPreviousNode>(u"getPreviousNode"),
        Method<&CXTreeNode::GetFirstChild>(u"getFirstChild"),
        Method<&CXTreeNode::GetLastChild>(u"getLastChild"),
    };
    return table;
}

DispatchPtr CXTreeNode::GetFunctionHandler() const
{
    return m_functionHandler;
}

void CXTreeNode::SetFunctionHandler(DispatchPtr handler)
{
    m_functionHandler = std::move(handler);
}

bool CXTreeNode::IsLive() const
{
    // A node made without an item is neither live nor deleted. That is why GetText and SetText
    // test m_deleted first: a deleted node writes the message, one without an item stays silent.
    return m_item && !m_deleted && CTreeItem::IsLive(m_item);
}

void CXTreeNode::ItemDestroyed() noexcept
{
    // The fields are cleared before the Release below, which may delete this node; its destructor
    // then finds no item and leaves the tree alone.
    m_item = nullptr;
    m_deleted = true;
    m_table = nullptr;
    // A table holds no node whose item is gone.
    if (std::exchange(m_heldByTable, false))
        Release();
}

void CXTreeNode::WriteDeletedMessage() const
{
    WriteOutputText(u"TreeNode has been deleted.\r\n"_s, OUTPUT_APPEND_FRESH_LINE);
}

QString CXTreeNode::GetText(std::int32_t column)
{
    QString text;
    OnUiThread([&] {
        if (m_deleted)
            WriteDeletedMessage();
        else if (IsLive())
            text = m_item->Text(column);
    });
    return text;
}

bool CXTreeNode::SetText(QString text, std::int32_t column, Variant editable)
{
    OnUiThread([&] {
        if (m_deleted) {
            WriteDeletedMessage();
            return;
        }
        if (!IsLive())
            return;
        // A column of 0 or less writes the first cell. The model is then told -1 for a negative
        // column and the column itself otherwise: -3 writes cell 0 and reports -1, while 2 writes
        // and reports 2.
        if (column <= 0) {
            m_item->SetText(0, text);
        } else if (m_item->SetText(column, text)) {
            // Leaving out the last argument (VT_EMPTY or VT_ERROR) locks the cell against editing.
            // With any other value the edit mode stays as it was.
            const Variant& given = editable.Resolved();
            if (given.Type() == VT_EMPTY || given.Type() == VT_ERROR)
                m_item->SetEditMode(column, CTreeItem::NotEditable);
        }
        if (CTreeTableModel* model = m_item->Model())
            model->ItemChanged(m_item, column < 0 ? -1 : column);
    });
    return false;
}

INodePropertyTable& CXTreeNode::Properties()
{
    if (!m_properties) {
        // The maker is copied under the lock and called outside it, so a maker that itself calls
        // SetNodePropertyTableMaker does not deadlock. A missing maker, or one that returns null,
        // leads to the node's own table.
        NodePropertyTableMaker maker;
        {
            std::lock_guard lock(g_makerLock);
            maker = g_maker;
        }
        m_properties = maker ? maker() : nullptr;
        if (!m_properties)
            m_properties = std::make_unique<CNodeOwnPropertyTable>();
    }
    return *m_properties;
}

Variant CXTreeNode::GetProperty(QString name, Variant defaultValue)
{
    Variant result;
    OnUiThread([&] {
        // An empty name asks for the map object; when there is none the result stays empty and the
        // default is not used.
        if (name.isEmpty()) {
            if (const DispatchPtr map = Properties().MapObject())
                result = Variant(map);
            return;
        }
        const Variant& given = defaultValue.Resolved();
        const bool hasDefault = given.Type() != VT_ERROR;
        if (std::optional<Variant> stored = Properties().Lookup(name))
            result = std::move(*stored);
        else if (hasDefault)
            result = given;
    });
    return result;
}

bool CXTreeNode::SetProperty(QString name, Variant value)
{
    // The empty name is kept for the map object in GetProperty, so no value can be stored under
    // it.
    if (name.isEmpty())
        return false;
    const Variant& given = value.Resolved();
    // An omitted value is stored as an empty one. The name then exists, and GetProperty returns
    // that empty value rather than its default.
    const Variant stored = given.Type() == VT_ERROR ? Variant() : given;
    OnUiThread([&] { Properties().Set(name, stored); });
    return true;
}

Variant CXTreeNode::RemoveProperty(QString name)
{
    Variant result;
    OnUiThread([&] {
        if (std::optional<Variant> value = Properties().Take(name))
            result = std::move(*value);
    });
    return result;
}

Variant CXTreeNode::GetTreeTableMember()
{
    Variant result;
    OnUiThread([&] {
        // IsLiveTable only looks the address up among the existing tables, so m_table is not
        // dereferenced before it is known to be one of them.
        if (IsLive() && m_table && CXTreeTable::IsLiveTable(m_table))
            result = Variant(DispatchPtr(m_table));
    });
    return result;
}

void CXTreeNode::Update()
{
    OnUiThread([&] {
        if (IsLive())
            if (CTreeTableModel* model = m_item->Model())
                model->ItemChanged(m_item, -1);
    });
}

CXTreeNode* CXTreeNode::FindParentNode() const
{
    // A top-level item's parent is the hidden root, so this can return the root node. The Find
    // functions return plain pointers without a reference, for use at once on the user-interface
    // thread.
    return IsLive() && m_item->Parent() ? CTreeItem::NodeOf(m_item->Parent()) : nullptr;
}

CXTreeNode* CXTreeNode::FindNextNode() const
{
    return IsLive() ? CTreeItem::NodeOf(m_item->NextSibling()) : nullptr;
}

CXTreeNode* CXTreeNode::FindPreviousNode() const
{
    return IsLive() ? CTreeItem::NodeOf(m_item->PreviousSibling()) : nullptr;
}

CXTreeNode* CXTreeNode::FindFirstChildNode() const
{
    return IsLive() ? CTreeItem::NodeOf(m_item->FirstChild()) : nullptr;
}

CXTreeNode* CXTreeNode::FindLastChildNode() const
{
    return IsLive() ? CTreeItem::NodeOf(m_item->LastChild()) : nullptr;
}

Variant CXTreeNode::GetParentNode()
{
    Variant result;
    // The reference is taken in the same piece of work as the search. Nodes are deleted on that
    // thread too, so the one found cannot go in between.
    OnUiThread([&] { result = NodeValue(FindParentNode()); });
    return result;
}

Variant CXTreeNode::GetNextNode()
{
    Variant result;
    OnUiThread([&] { result = NodeValue(FindNextNode()); });
    return result;
}

Variant CXTreeNode::GetPreviousNode()
{
    Variant result;
    OnUiThread([&] { result = NodeValue(FindPreviousNode()); });
    return result;
}

Variant CXTreeNode::GetFirstChild()
{
    Variant result;
    OnUiThread([&] { result = NodeValue(FindFirstChildNode()); });
    return result;
}

Variant CXTreeNode::GetLastChild()
{
    Variant result;
    OnUiThread([&] { result = NodeValue(FindLastChildNode()); });
    return result;
}

void CXTreeNode::AdoptRootItem(std::unique_ptr<CTreeItem> item)
{
    m_ownedRoot = std::move(item);
}

std::unique_ptr<CTreeItem> CXTreeNode::ReleaseRootItem()
{
    // The move leaves m_ownedRoot null, so a second call returns null; AttachRootNode and AddChild
    // tell a detached root by this. m_item still points at the item, whoever owns it now.
    return std::move(m_ownedRoot);
}

void CXTreeNode::TakeTableReference()
{
    if (m_heldByTable)
        return;
    m_heldByTable = true;
    AddRef();
}

void CXTreeNode::Detach()
{
    // The row goes while the item is still linked. m_item is kept, so a script that holds the node
    // can go on using it.
    if (IsLive())
        CTreeTableModel::HideSubtree(m_item);
    m_table = nullptr;
    if (std::exchange(m_heldByTable, false))
        Release(); // may be the last reference: nothing below touches this node
}

void CXTreeNode::AddChild(CXTreeNode& child, CXTreeNode* after)
{
    if (!IsLive() || !child.m_item)
        return;
    CTreeItem* afterItem = after && after->IsLive() ? after->m_item : nullptr;
    // An item with a parent is only moved. One without must be a root this child owns, and its
    // ownership passes to the tree; if the child owns none, nothing is linked.
    if (child.m_item->Parent()) {
        CTreeTableModel::MoveItem(child.m_item, m_item, afterItem);
    } else if (std::unique_ptr<CTreeItem> root = child.ReleaseRootItem()) {
        if (CTreeTableModel* model = m_item->Model())
            model->InsertItem(m_item, afterItem, std::move(root));
        else
            m_item->Insert(std::move(root), afterItem);
    }
    if (m_table) {
        child.m_table = m_table;
        child.TakeTableReference();
    }
}

void CXTreeNode::SetColumnText(const QString& text, int column)
{
    if (!IsLive() || m_item->Text(column) == text)
        return;
    m_item->SetText(column, text);
    if (CTreeTableModel* model = m_item->Model())
        model->ItemChanged(m_item, column);
}

void CXTreeNode::SetEnabled(bool enabled, bool repaint)
{
    // Nothing to do when the state already fits: enabling (true) an item that is not disabled
    // compares false with false and returns.
    if (!IsLive() || m_item->IsDisabled() == !enabled)
        return;
    m_item->SetDisabled(!enabled);
    if (repaint)
        if (CTreeTableModel* model = m_item->Model())
            model->ItemChanged(m_item, -1);
}

bool CXTreeNode::GetItemExpandedState()
{
    if (m_deleted) {
        WriteDeletedMessage();
        return false;
    }
    return IsLive() && m_item->IsExpanded();
}

void CXTreeNode::UpdateRow()
{
    if (!IsLive() || !m_table)
        return;
    if (CTreeTableModel* model = m_item->Model()) {
        model->ShowItem(m_item);
        model->ItemChanged(m_item, -1);
    }
}

void CXTreeNode::CallTextHandler(int column, const QString& text)
{
    for (CXTreeNode* node = this; node; node = node->FindParentNode()) {
        if (node->m_textHandler) {
            // The walk ends with this call, so the node is not used again after a handler that may
            // have changed the tree.
            node->m_textHandler(column, text);
            return;
        }
    }
}

bool CXTreeNode::DefineOnExpand()
{
    // Cleared before anything runs, because ItemAboutToDraw and its timer test this flag: another
    // paint before the posted callback arrives must not start a second definition.
    m_needsDefining = false;
    if (m_definer) {
        // The definer is moved out before the call, so it runs once and stays alive even if it
        // replaces the node's definer or ends the node.
        std::exchange(m_definer, {})(*this);
        return true;
    }
    if (!m_functionHandler) {
        // The placeholder and its later siblings say that nothing came.
        for (CTreeItem* item = IsLive() ? m_item : nullptr; item; item = item->NextSibling()) {
            // A row that already shows the text is skipped, which spares it a repaint.
            if (item->Text(0) != DataNotAvailable) {
                item->SetText(0, DataNotAvailable.toString());
                if (CTreeTableModel* model = item->Model())
                    model->ItemChanged(item, 0);
            }
        }
        return false;
    }
    // This only queues the call: true means that a definition is on its way, not that the children
    // exist. The argument holds a reference to the node.
    PostScriptCallback(m_functionHandler, Variant(DispatchPtr(this)));
    return true;
}

const MemberTable& CXListItem::DispatchMembers() const
{
    static const MemberTable table = [this] {
        // The base version is named explicitly, since a virtual call would come straight back here
        // while the static is being initialised.
        const std::span<const MemberEntry> base = CXTreeNode::DispatchMembers().Entries();
        std::vector<MemberEntry> entries(base.begin(), base.end());
        for (MemberEntry& entry : entries) {
            // Only the getter is exchanged; the entry keeps its id and place, so "type" has the
            // same number on both classes while a list item reads "ListItem".
            if (entry.name == u"type"_s)
                entry = ReadOnlyProperty<&CXListItem::GetListItemType>(u"type").Id(entry.id);
        }
        entries.push_back(Method<&CXListItem::GetNextItem>(u"getNextItem"));
        entries.push_back(Method<&CXListItem::GetPreviousItem>(u"getPreviousItem"));
        entries.push_back(Method<&CXListItem::GetListTable>(u"getListTable"));
        return MemberTable(std::move(entries));
    }();
    return table;
}

Variant CXListItem::GetNextItem()
{
    return GetNextNode();
}

Variant CXListItem::GetPreviousItem()
{
    return GetPreviousNode();
}

Variant CXListItem::GetListTable()
{
    return GetTreeTableMember();
}
