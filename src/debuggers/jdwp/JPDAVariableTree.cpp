/*
 * Shows a stopped debuggee's values in two stages: the VM is asked for a flat list of Shown
 * records, then tree nodes are made or updated from that list on the user-interface thread.
 * BuildFrameVariables starts this for a frame; expanding a row comes back later through the
 * placeholder's definer to DefineChildren. Both ways meet in MakeRows, and a later stop goes
 * through RefreshRows and RefreshRow, which call each other down the expanded levels. m_rows leads
 * from a node back to its Row, so every row made must be entered there and every row dropped must
 * be forgotten.
 */
#include "debuggers/jdwp/JPDAVariableTree.h"

#include "base/OutputWriter.h"
#include "controls/TreeItem.h"
#include "controls/TreeNode.h"
#include "controls/TreeTable.h"
#include "controls/TreeTableModel.h"
#include "debuggers/jdwp/JPDAClassReference.h"
#include "debuggers/jdwp/JPDAQuery.h"
#include "debuggers/jdwp/JPDASession.h"
#include "debuggers/jdwp/JPDAStackFrames.h"
#include "debuggers/jdwp/JPDATypeLoaders.h"
#include "debuggers/jdwp/JPDAValues.h"
#include "debuggers/jdwp/JdwpDumpText.h"
#include "debuggers/jdwp/JdwpSignatureText.h"
#include "debuggers/jdwp/JdwpVariable.h"
#include "platform/MessageHub.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// The elements an array node shows when expanded.
constexpr int ArrayPage = 10;

const QString Placeholder = u"Processing ..."_s;
// The name of the single row that stands in for a method whose variable table is empty.
const QString NoVariables
    = u"No local variables available. You may need to recompile this class using debug mode."_s;

QString TypeName(const QString& signature)
{
    QString name;
    TypeNameOfSignature(signature, name);
    return name;
}

// A new node appended under the parent (user-interface thread).
DispatchRef<CXTreeNode> AppendNode(CXTreeNode& parent, const QString& name)
{
    auto item = std::make_unique<CTreeItem>(name);
    // The node has to exist before it can adopt the item, so it is built on the bare pointer and
    // given ownership on the next line.
    DispatchRef<CXTreeNode> node(new CXTreeNode(item.get(), nullptr));
    node->AdoptRootItem(std::move(item));
    parent.AddChild(*node, nullptr);
    return node;
}

// Deletes the node's item with everything below it (user-interface thread);
// the node becomes a deleted node.
void DeleteItemOf(CXTreeNode& node)
{
    CTreeItem* item = node.Item();
    // An item without a parent is a root and is left alone, as is a node already deleted.
    if (node.IsDeleted() || !item || !item->Parent())
        return;
    // An item in a model is deleted through the model; in a detached tree there is none, so the
    // parent hands the item over and it is destroyed here.
    if (CTreeTableModel* model = item->Model())
        model->DeleteItem(item);
    else
        item->Parent()->Take(item).reset();
}

// Callers pass work that captures their locals by reference and use its results on the next line,
// so the work must have run before this returns.
void RunOnUi(const std::function<void()>& work)
{
    MessageHub::Instance().RunOnUiThread(work);
}

} // namespace

CJPDAVariableTree::CJPDAVariableTree(CJPDAConnection& connection)
    : m_link(std::make_shared<Link>())
{
    m_link->connection = &connection;
}

CJPDAVariableTree::~CJPDAVariableTree()
{
    // A definer may already hold the link when the tree goes. The lock waits for it to finish, and
    // the null tells later ones that the connection is gone.
    std::lock_guard lock(m_link->lock);
    m_link->connection = nullptr;
}

// Picks the value text by kind: null references get a fixed text, strings their characters, and
// other references become expandable. Reading a string asks the VM.
CJPDAVariableTree::Shown CJPDAVariableTree::Describe(
    CJPDASession& session, const QString& name, const QString& signature, const CJPDAValue& value)
{
    Shown shown { name, {}, TypeName(signature), signature, value };
    if (value.IsNullReference())
        shown.text = value.IsArray() ? u"[...] - null value"_s : u"{...} - null value"_s;
    else if (value.IsString())
        shown.text = StringValue(session, value.objectID).value_or(QString());
    else if (IsJdwpReferenceTag(value.tag))
        shown.expandable = true;
    // Still empty for primitives, for objects and arrays that are not null, and for a string that
    // is empty or got no answer.
    if (shown.text.isEmpty())
        shown.text = ValueText(value);
    return shown;
}

void CJPDAVariableTree::Present(CXTreeNode& node, const Shown& shown)
{
    node.SetColumnText(shown.name, 0);
    node.SetColumnText(shown.text, 1);
    node.SetColumnText(shown.typeName, 2);
    node.SetEnabled(shown.enabled, true);
}

DispatchRef<CXTreeNode> CJPDAVariableTree::MakePlaceholder(CXTreeNode& node) const
{
    DispatchRef<CXTreeNode> placeholder = AppendNode(node, Placeholder);
    placeholder->SetNeedsDefining(true);
    const DispatchRef<CXTreeNode> parent(&node);
    // The node can outlive the tree, so the definer captures a weak link and not the tree itself.
    // The parent reference keeps that node alive, so its address still identifies it when
    // DefineChildren looks it up.
    placeholder->SetDefiner([link = std::weak_ptr(m_link), parent](CXTreeNode& definedNode) {
        const std::shared_ptr<Link> alive = link.lock();
        if (!alive)
            return;
        // Held across the hand-over, so the destructor cannot clear the connection between the
        // test and its use.
        std::lock_guard lock(alive->lock);
        if (!alive->connection)
            return;
        const DispatchRef<CXTreeNode> placeholder(&definedNode);
        RunOnConnectionThread(*alive->connection, [parent, placeholder](CJPDASession& session) {
            session.VariableTree().DefineChildren(session, parent, placeholder);
        });
    });
    return placeholder;
}

// Gives one row per variable of the method, in table order, but asks the VM only for those in
// scope at the frame's code index.
std::vector<CJPDAVariableTree::Shown> CJPDAVariableTree::FrameRows(
    CJPDASession& session, const CJPDAObjectID& thread, CJPDAFrame& frame)
{
    const CJPDAMethod& method = *frame.method;
    const qint64 index = qint64(frame.location.index);
    std::vector<const CJPDAVariable*> inScope;
    for (const CJPDAVariable& variable : method.variables) {
        if (IsVariableInScope(variable, index))
            inScope.push_back(&variable);
    }
    // Without an answer the rows are still made, with empty values.
    const std::vector<CJPDAValue> values
        = FrameValues(session, thread, frame.frameID, inScope).value_or(std::vector<CJPDAValue> {});
    std::vector<Shown> rows;
    size_t next = 0;
    for (const CJPDAVariable& variable : method.variables) {
        // Steps through inScope beside the full list. With variables a, b, c and b out of scope,
        // inScope is {a, c}: a takes values[0], b matches nothing and is disabled, c takes
        // values[1]. Comparing addresses keeps two variables of the same name in different scopes
        // apart.
        const bool shownInScope = next < inScope.size() && inScope[next] == &variable;
        CJPDAValue value;
        if (shownInScope && next < values.size())
            value = values[next];
        next += shownInScope ? 1 : 0;
        Shown shown = Describe(session, variable.name, variable.signature, value);
        shown.enabled = shownInScope;
        shown.expandable = shown.expandable && shownInScope;
        rows.push_back(std::move(shown));
    }
    if (rows.empty())
        rows.push_back({ NoVariables });
    return rows;
}

CXRootTreeNode* CJPDAVariableTree::BuildFrameVariables(
    CJPDASession& session, const CJPDAObjectID& thread, CJPDAFrame& frame)
{
    // This test has to come before frame.method is dereferenced below.
    if (FrameText(session, frame).isEmpty())
        return nullptr;
    LoadVariableTable(session, *frame.method);
    // Makes an empty entry the first time. A std::map keeps this reference valid when trees of
    // other methods are added.
    MethodTree& tree = m_trees[frame.method];
    // The values of one frame at one stop are read once, however often the
    // frame is shown; a recursive call's frames share the method's tree.
    if (tree.root && tree.suspendCount == session.SuspendCount() && tree.frame.Equals(frame.frameID))
        return tree.root.get();
    const std::vector<Shown> rows = FrameRows(session, thread, frame);
    if (!tree.root) {
        RunOnUi([&] { tree.root = CXTreeTable::NewDetachedRootNode(); });
        tree.rows = MakeRows(*tree.root, nullptr, {}, rows);
    } else {
        RefreshRows(session, *tree.root, tree.rows, rows, {});
    }
    // Marks whose values the rows now hold. Asked again with the same count and frame, the tree is
    // returned unread; a different count or frame reads the values again.
    tree.suspendCount = session.SuspendCount();
    tree.frame = frame.frameID;
    return tree.root.get();
}

// Lists the superclass row first, then the instance fields, then the static fields. RefreshRows
// compares names by position, so this order must be the same at each stop.
std::vector<CJPDAVariableTree::Shown> CJPDAVariableTree::ObjectChildren(
    CJPDASession& session, const Shown& object)
{
    std::vector<Shown> children;
    // A "Superclass" row names its class itself; for other rows the VM is asked, so the fields are
    // those of the object's actual class.
    CJPDAClassReference* classReference
        = object.declaringClass ? object.declaringClass : ObjectClass(session, object.value.objectID);
    if (!classReference)
        return children;
    if (CJPDAClassReference* superclass = GetSuperclass(session, *classReference)) {
        // Carries the same object value one class up. Expanding it comes back here with
        // declaringClass set, and the chain ends where GetSuperclass gives none.
        Shown inherited { u"Superclass"_s, u"{...}"_s, superclass->name, {}, object.value };
        inherited.declaringClass = superclass;
        inherited.expandable = HasFields(session, *superclass);
        if (!inherited.expandable)
            inherited.text = u"{...} - no fields"_s;
        children.push_back(std::move(inherited));
    }
    LoadFields(session, *classReference);
    const std::vector<const CJPDAField*> fields
        = classReference->Fields(CJPDAClassReference::FieldKind::Instance);
    // Values pair with fields by index; a field without an answer gets an empty value.
    const std::vector<CJPDAValue> values
        = ObjectValues(session, object.value.objectID, fields).value_or(std::vector<CJPDAValue> {});
    for (size_t i = 0; i < fields.size(); ++i)
        children.push_back(Describe(
            session, fields[i]->name, fields[i]->signature, i < values.size() ? values[i] : CJPDAValue {}));
    const std::vector<const CJPDAField*> statics
        = classReference->Fields(CJPDAClassReference::FieldKind::Static);
    const std::vector<CJPDAValue>& staticValues = StaticValues(session, *classReference);
    for (size_t i = 0; i < statics.size(); ++i)
        children.push_back(Describe(session, statics[i]->name, statics[i]->signature,
            i < staticValues.size() ? staticValues[i] : CJPDAValue {}));
    return children;
}

// Leaves arrayText untouched and returns no rows when the VM gives no length.
std::vector<CJPDAVariableTree::Shown> CJPDAVariableTree::ArrayChildren(
    CJPDASession& session, const Shown& array, QString& arrayText)
{
    std::vector<Shown> children;
    const std::optional<int> length = ArrayLength(session, array.value.objectID);
    if (!length)
        return children;
    arrayText = u"[...] - length: %1"_s.arg(*length);
    // An array of 3 gives 3 rows; one of 25 gives the elements 0 to 9, while the text still says
    // 25.
    const int count = std::min(*length, ArrayPage);
    const std::vector<CJPDAValue> values
        = ArrayValues(session, array.value.objectID, 0, count).value_or(std::vector<CJPDAValue> {});
    // Drops one dimension: "[[I" gives "[I", so the elements are arrays themselves. An array held
    // in a variable declared as Object has no leading bracket and leaves the element signature
    // empty.
    const QString elementSignature = array.signature.startsWith(u'[') ? array.signature.mid(1) : QString();
    for (size_t i = 0; i < values.size(); ++i) {
        // An element's own name is the base for the next level, so nested rows read as a path such
        // as "a[3][0]".
        const QString name = u"%1[%2]"_s.arg(array.name).arg(i);
        Shown shown = Describe(session, name, elementSignature, values[i]);
        if (!IsJdwpReferenceTag(values[i].tag))
            shown.text = ArrayElementText(values[i]);
        children.push_back(std::move(shown));
    }
    return children;
}

// Returns at least one row, a message when there is nothing to list. MakeRows relies on this to
// have a row that takes over the placeholder.
std::vector<CJPDAVariableTree::Shown> CJPDAVariableTree::ChildrenOf(
    CJPDASession& session, const Shown& parent, QString& parentText)
{
    std::vector<Shown> children;
    if (parent.value.IsArray()) {
        children = ArrayChildren(session, parent, parentText);
        if (children.empty())
            children.push_back({ u"This array has no elements"_s });
    } else {
        children = ObjectChildren(session, parent);
        if (children.empty()) {
            parentText = u"{...} - no fields"_s;
            children.push_back({ u"This object has no fields"_s });
        }
    }
    return children;
}

void CJPDAVariableTree::DefineChildren(
    CJPDASession& session, const DispatchRef<CXTreeNode>& parent, const DispatchRef<CXTreeNode>& placeholder)
{
    // The row may have been removed between the expansion and this call.
    const auto found = m_rows.find(parent.get());
    if (found == m_rows.end())
        return;
    Row& row = *found->second;
    // A stop since may have taken the placeholder away (the value became
    // null) or the row may have been filled already.
    if (row.defined || row.placeholder.get() != placeholder.get())
        return;
    QString parentText;
    const std::vector<Shown> children = ChildrenOf(session, row.shown, parentText);
    if (!parentText.isEmpty())
        row.shown.text = parentText;
    // The placeholder's node is not deleted but becomes the first child, so the row must then let
    // go of it. Setting defined makes later stops refresh these children.
    row.children = MakeRows(*parent, placeholder.get(), parentText, children);
    row.placeholder = {};
    row.defined = true;
}

CJPDAVariableTree::Rows CJPDAVariableTree::MakeRows(
    CXTreeNode& parent, CXTreeNode* placeholder, const QString& parentText, const std::vector<Shown>& shown)
{
    Rows rows;
    RunOnUi([&] {
        if (!parentText.isEmpty())
            parent.SetColumnText(parentText, 1);
        for (const Shown& each : shown) {
            auto row = std::make_unique<Row>();
            row->shown = each;
            // The exchange hands the placeholder to the first row only: three texts with a
            // placeholder reuse one node and append two.
            row->node = placeholder ? DispatchRef<CXTreeNode>(std::exchange(placeholder, nullptr))
                                    : AppendNode(parent, each.name);
            Present(*row->node, each);
            if (each.expandable)
                row->placeholder = MakePlaceholder(*row->node);
            row->node->UpdateRow();
            rows.push_back(std::move(row));
        }
    });
    // Done outside the user-interface work so that m_rows is touched on the connection thread
    // alone. The Row addresses stay valid when the vector moves, since each Row is allocated on
    // its own.
    for (const auto& row : rows)
        m_rows[row->node.get()] = row.get();
    return rows;
}

void CJPDAVariableTree::RefreshRows(CJPDASession& session, CXTreeNode& parent, Rows& rows,
    const std::vector<Shown>& shown, const QString& parentText)
{
    // The sizes are compared first because std::equal reads as many entries of shown as there are
    // rows. An array growing from 3 to 5 elements is made again; one growing from 20 to 30 shows
    // ten rows both times and is refreshed in place.
    const bool sameRows = rows.size() == shown.size()
        && std::equal(rows.begin(), rows.end(), shown.begin(),
            [](const std::unique_ptr<Row>& row, const Shown& each) { return row->shown.name == each.name; });
    if (!sameRows) {
        RemoveRows(parent, rows);
        rows = MakeRows(parent, nullptr, parentText, shown);
        return;
    }
    if (!parentText.isEmpty())
        RunOnUi([&] { parent.SetColumnText(parentText, 1); });
    for (size_t i = 0; i < rows.size(); ++i)
        RefreshRow(session, *rows[i], shown[i]);
}

void CJPDAVariableTree::RefreshRow(CJPDASession& session, Row& row, const Shown& shown)
{
    // Out of scope there is no value: the row and what is below it grey
    // out as they were, to come back when the scope does.
    if (!shown.enabled) {
        // Only the flag changes; the old value stays in the row.
        row.shown.enabled = false;
        // A std::function, so that the lambda can call itself for the rows below.
        std::function<void(Row&)> grey = [&grey](Row& each) {
            each.node->SetEnabled(false, true);
            for (const auto& child : each.children)
                grey(*child);
        };
        RunOnUi([&] { grey(row); });
        return;
    }
    row.shown = shown;
    // The value is now null, a string or a primitive, so everything below the row goes. Clearing
    // defined lets a later object get a new placeholder.
    if (!shown.expandable) {
        RunOnUi([&] { Present(*row.node, shown); });
        RemoveRows(*row.node, row.children);
        if (row.placeholder)
            RunOnUi([&] { DeleteItemOf(*std::exchange(row.placeholder, {})); });
        row.defined = false;
        return;
    }
    // Never expanded: the row's own texts are enough, and the VM is not asked for children.
    if (!row.defined) {
        RunOnUi([&] {
            Present(*row.node, shown);
            if (!row.placeholder)
                row.placeholder = MakePlaceholder(*row.node);
        });
        return;
    }
    QString parentText;
    // Only rows expanded before get here, which also ends the descent through objects that refer
    // to each other.
    const std::vector<Shown> children = ChildrenOf(session, row.shown, parentText);
    if (!parentText.isEmpty())
        row.shown.text = parentText;
    // Comes after ChildrenOf, which may have replaced the row's text, for instance with an array's
    // length.
    RunOnUi([&] { Present(*row.node, row.shown); });
    RefreshRows(session, *row.node, row.children, children, {});
}

void CJPDAVariableTree::RemoveRows(CXTreeNode& parent, Rows& rows)
{
    if (rows.empty())
        return;
    // Has to come before the rows are cleared: m_rows holds plain pointers to them and to their
    // children.
    Forget(rows);
    RunOnUi([&] {
        // Deleting an item takes what is below it along, so only the top rows are named here.
        for (const auto& row : rows)
            DeleteItemOf(*row->node);
        parent.UpdateRow();
    });
    rows.clear();
}

void CJPDAVariableTree::Forget(const Rows& rows)
{
    for (const auto& row : rows) {
        m_rows.erase(row->node.get());
        Forget(row->children);
    }
}

void CJPDAVariableTree::DumpValue(CJPDASession& session, const CXTreeNode& node, COutputEdit* output)
{
    const auto write = [output](const QString& text) { PostOutputText(text, OUTPUT_APPEND_TEXT, output); };
    const auto found = m_rows.find(&node);
    // Refuses nodes this tree did not make, such as a placeholder, as well as rows out of scope
    // and values that are not references.
    if (found == m_rows.end() || !found->second->shown.enabled
        || !IsJdwpReferenceTag(found->second->shown.value.tag)) {
        write(u"Operation toString() not supported\r\n"_s);
        return;
    }
    const Shown& value = found->second->shown;
    if (value.value.IsNullReference()) {
        write(u"Object is null\r\n"_s);
        return;
    }
    const std::optional<QString> text
        = InvokeToString(session, value.value.objectID, session.CurrentThread());
    // InvokeToString has already written the reason.
    if (!text)
        return;
    // The type is the one the row shows, which for a variable or field is the declared type.
    const QString heading = u"Result of %1.toString() type %2"_s.arg(value.name, value.typeName);
    write(ToStringDumpText(heading, *text));
}
