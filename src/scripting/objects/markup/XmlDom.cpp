/*
 * Gives scripts a read-only view of a parsed XML tree. A node object is a shared tree plus an
 * index into it, with index 0 as the document; navigation looks up another index and wraps it in a
 * new object. LoadXML and Load swap in a whole new tree under the lock, and the parse error object
 * reads its code, reason and position from the tree it was given. Node lists carry their tree
 * along, so they stay usable after the document is loaded again.
 */
#include "scripting/objects/markup/XmlDom.h"

#include "base/ScriptArguments.h"
#include "languages/XmlTree.h"
#include "platform/automation/AutomationClasses.h"

#include <QXmlStreamReader>

using namespace Qt::StringLiterals;
using namespace platform;

// ---- CXXmlNode ----

const RuntimeClass CXXmlNode::classCXXmlNode { "CXXmlNode", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXXmlNode> };
// Relies on the class constant above being defined first: objects at namespace scope in one source
// file are initialised in the order they are written.
static const RegisterRuntimeClass registerXmlNode(CXXmlNode::classCXXmlNode);

CXXmlNode::CXXmlNode()
    : m_tree(std::make_shared<CXmlTree>())
{
}

// The tree must not be null and the index must be a node of it, since members look the node up
// without a check.
CXXmlNode::CXXmlNode(std::shared_ptr<const CXmlTree> tree, int index)
    : m_tree(std::move(tree))
    , m_index(index)
{
}

const MemberTable& CXXmlNode::DispatchMembers() const
{
    using N = CXXmlNode;
    // The table is built once, on first use, and shared by all nodes. The trailing numbers are
    // positions, so an entry inserted in the middle shifts those after it.
    static const MemberTable table {
        ReadOnlyProperty<&N::GetNodeName>(u"nodeName"), // 1
        ReadOnlyProperty<&N::GetNodeType>(u"nodeType"), // 2
        ReadOnlyProperty<&N::GetNodeValue>(u"nodeValue"), // 3
        ReadOnlyProperty<&N::GetText>(u"text"), // 4
        ReadOnlyProperty<&N::GetParentNode>(u"parentNode"), // 5
        ReadOnlyProperty<&N::GetChildNodes>(u"childNodes"), // 6
        ReadOnlyProperty<&N::GetFirstChild>(u"firstChild"), // 7
        ReadOnlyProperty<&N::GetLastChild>(u"lastChild"), // 8
        ReadOnlyProperty<&N::GetPreviousSibling>(u"previousSibling"), // 9
        ReadOnlyProperty<&N::GetNextSibling>(u"nextSibling"), // 10
        ReadOnlyProperty<&N::GetOwnerDocument>(u"ownerDocument"), // 11
        ReadOnlyProperty<&N::GetDocumentElement>(u"documentElement"), // 12
        Method<&N::HasChildNodes>(u"hasChildNodes"), // 13
        Method<&N::GetAttribute>(u"getAttribute"), // 14
        Method<&N::GetElementsByTagName>(u"getElementsByTagName"), // 15
        Method<&N::LoadXML>(u"loadXML"), // 16
        Method<&N::Load>(u"load"), // 17
        Property<&N::GetPreserveWhiteSpace, &N::SetPreserveWhiteSpace>(u"preserveWhiteSpace"), // 18
        Property<&N::GetAsync, &N::SetAsync>(u"async"), // 19
        ReadOnlyProperty<&N::GetParseError>(u"parseError"), // 20
    };
    return table;
}

std::shared_ptr<const CXmlTree> CXXmlNode::Tree() const
{
    // Only the pointer is copied under the lock. The caller's copy keeps that tree alive while
    // LoadXML puts another in its place.
    std::lock_guard guard(m_lock);
    return m_tree;
}

Variant CXXmlNode::NodeAt(int index) const
{
    // Callers pass a negative index for "no such node"; scripts then get a null object, not an
    // empty value. Otherwise each call makes a fresh wrapper, so asking twice for the same node
    // gives two different objects.
    if (index < 0)
        return Variant(DispatchPtr()); // null
    return Variant(DispatchPtr(new CXXmlNode(Tree(), index)));
}

std::vector<int> CXXmlNode::SiblingPath() const
{
    const std::shared_ptr<const CXmlTree> tree = Tree();
    std::vector<int> path;
    // Climbs from the node to the document, whose parent is negative, putting each position in
    // front of the last. For a declaration followed by a root element, the root's third child
    // first gives 3 and then 2 for the root, so the path is {2, 3}. The document itself gives an
    // empty path.
    for (int index = m_index; tree->At(index).parent >= 0; index = tree->At(index).parent) {
        const std::vector<int>& siblings = tree->At(tree->At(index).parent).children;
        path.insert(
            path.begin(), int(std::find(siblings.begin(), siblings.end(), index) - siblings.begin()) + 1);
    }
    return path;
}

QString CXXmlNode::GetNodeName() const
{
    return Tree()->At(m_index).name;
}

std::int32_t CXXmlNode::GetNodeType() const
{
    return Tree()->At(m_index).type;
}

Variant CXXmlNode::GetNodeValue() const
{
    const CXmlTree::Node& node = Tree()->At(m_index);
    // These kinds have no value of their own and answer null, which a script can tell from the
    // empty text of, say, an empty comment.
    if (node.type == XmlElementNode || node.type == XmlDocumentNode || node.type == XmlDocumentTypeNode)
        return Variant::Null();
    return Variant(node.value);
}

QString CXXmlNode::GetText() const
{
    const std::shared_ptr<const CXmlTree> tree = Tree();
    const CXmlTree::Node& node = tree->At(m_index);
    // Comments and processing instructions answer their own value directly; for the other kinds
    // AppendText collects the text.
    if (node.type == XmlCommentNode || node.type == XmlProcessingNode)
        return node.value;
    QString text;
    tree->AppendText(m_index, text);
    return text;
}

Variant CXXmlNode::GetParentNode() const
{
    return NodeAt(Tree()->At(m_index).parent);
}

Variant CXXmlNode::GetChildNodes() const
{
    // One copy of the tree pointer serves both arguments, so the indexes in the list belong to the
    // tree stored with them, even if another thread loads meanwhile.
    const std::shared_ptr<const CXmlTree> tree = Tree();
    return Variant(DispatchPtr(new CXXmlNodeList(tree, tree->At(m_index).children)));
}

Variant CXXmlNode::GetFirstChild() const
{
    const std::vector<int>& children = Tree()->At(m_index).children;
    return NodeAt(children.empty() ? -1 : children.front());
}

Variant CXXmlNode::GetLastChild() const
{
    const std::vector<int>& children = Tree()->At(m_index).children;
    return NodeAt(children.empty() ? -1 : children.back());
}

Variant CXXmlNode::GetPreviousSibling() const
{
    return NodeAt(Tree()->SiblingAt(m_index, -1));
}

Variant CXXmlNode::GetNextSibling() const
{
    return NodeAt(Tree()->SiblingAt(m_index, 1));
}

Variant CXXmlNode::GetOwnerDocument() const
{
    // The document has no owner and answers null; any other node answers a new wrapper of index 0.
    return NodeAt(m_index == 0 ? -1 : 0);
}

Variant CXXmlNode::GetDocumentElement() const
{
    const std::shared_ptr<const CXmlTree> tree = Tree();
    // Only the document answers this; for other nodes the result is null. The loop below passes
    // over a declaration, comments or a document type that come before the root element.
    if (m_index != 0)
        return NodeAt(-1);
    for (const int child : tree->At(0).children) {
        if (tree->At(child).type == XmlElementNode)
            return NodeAt(child);
    }
    return NodeAt(-1);
}

bool CXXmlNode::HasChildNodes() const
{
    return !Tree()->At(m_index).children.empty();
}

Variant CXXmlNode::GetAttribute(QString name) const
{
    // Names are compared exactly, including case and any prefix. A missing attribute gives null,
    // while one that is present but empty gives an empty text.
    for (const auto& [attribute, value] : Tree()->At(m_index).attributes) {
        if (attribute == name)
            return Variant(value);
    }
    return Variant::Null();
}

Variant CXXmlNode::GetElementsByTagName(QString name) const
{
    const std::shared_ptr<const CXmlTree> tree = Tree();
    std::vector<int> found;
    // The descendants in document order: the tree's order of creation.
    const int last = [&] {
        // Following the last child down to a leaf finds the highest index in the subtree. If node
        // 2 has children 3 and 5, and 5 has the child 6, the walk goes 2, 5, 6.
        int index = m_index;
        while (!tree->At(index).children.empty())
            index = tree->At(index).children.back();
        return index;
    }();
    // Descendants are contiguous in creation order, so the example scans 3 to 6 without recursion.
    // The node itself is left out, and a leaf gives an empty range.
    for (int index = m_index + 1; index <= last; ++index) {
        const CXmlTree::Node& node = tree->At(index);
        if (node.type == XmlElementNode && (name == u"*" || node.name == name))
            found.push_back(index);
    }
    return Variant(DispatchPtr(new CXXmlNodeList(tree, std::move(found))));
}

bool CXXmlNode::LoadXML(QString text)
{
    // Only the document may load; a node inside a tree refuses and keeps its tree.
    if (m_index != 0)
        return false;
    // The lock is held during the parse because the white space setting is read there, so other
    // threads using this document wait until the new tree is in place. A failed parse also
    // replaces the old tree, which is how the parse error becomes visible.
    std::lock_guard guard(m_lock);
    m_tree = ParseXmlTree(text, m_preserveWhiteSpace);
    return m_tree->errorCode == 0;
}

bool CXXmlNode::Load(Variant pathValue)
{
    if (m_index != 0)
        return false;
    const QString path = VariantToString(pathValue);
    CXmlFileText read = ReadXmlFile(path);
    // The failure arrives as a tree with the error in it. Storing it lets parseError describe an
    // unreadable file just as it does bad text.
    if (read.failure) {
        std::lock_guard guard(m_lock);
        m_tree = std::move(read.failure);
        return false;
    }
    // The lock must be free at this point: LoadXML takes it again, and a std::mutex cannot be
    // locked twice by one thread.
    return LoadXML(read.text);
}

bool CXXmlNode::GetPreserveWhiteSpace() const
{
    std::lock_guard guard(m_lock);
    return m_preserveWhiteSpace;
}

void CXXmlNode::SetPreserveWhiteSpace(bool preserve)
{
    std::lock_guard guard(m_lock);
    m_preserveWhiteSpace = preserve;
}

Variant CXXmlNode::GetParseError() const
{
    // The error object holds the present tree, so it keeps describing this load after a later one.
    return Variant(DispatchPtr(new CXXmlParseError(Tree())));
}

// ---- CXXmlNodeList ----

const RuntimeClass CXXmlNodeList::classCXXmlNodeList { "CXXmlNodeList", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXXmlNodeList> };
static const RegisterRuntimeClass registerXmlNodeList(CXXmlNodeList::classCXXmlNodeList);

CXXmlNodeList::CXXmlNodeList(std::shared_ptr<const CXmlTree> tree, std::vector<int> nodes)
    : m_tree(std::move(tree))
    , m_nodes(std::move(nodes))
{
}

const MemberTable& CXXmlNodeList::DispatchMembers() const
{
    static const MemberTable table {
        ReadOnlyProperty<&CXXmlNodeList::GetLength>(u"length"), // 1
        Method<&CXXmlNodeList::Item>(u"item"), // 2
    };
    return table;
}

Variant CXXmlNodeList::Item(std::int32_t index) const
{
    // An index outside the list gives a null object instead of an error. A default-made list has
    // length 0, so its null tree is never used.
    if (index < 0 || index >= GetLength())
        return Variant(DispatchPtr());
    return Variant(DispatchPtr(new CXXmlNode(m_tree, m_nodes[std::size_t(index)])));
}

// ---- CXXmlParseError ----

const RuntimeClass CXXmlParseError::classCXXmlParseError { "CXXmlParseError", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXXmlParseError> };
static const RegisterRuntimeClass registerXmlParseError(CXXmlParseError::classCXXmlParseError);

CXXmlParseError::CXXmlParseError(std::shared_ptr<const CXmlTree> tree)
    : m_tree(std::move(tree))
{
}

const MemberTable& CXXmlParseError::DispatchMembers() const
{
    using E = CXXmlParseError;
    static const MemberTable table {
        ReadOnlyProperty<&E::GetErrorCode>(u"errorCode"), // 1
        ReadOnlyProperty<&E::GetReason>(u"reason"), // 2
        ReadOnlyProperty<&E::GetLine>(u"line"), // 3
        ReadOnlyProperty<&E::GetLinePos>(u"linepos"), // 4
    };
    return table;
}

std::int32_t CXXmlParseError::GetErrorCode() const
{
    // An error object made without a tree reports no error: code 0, an empty reason, and line and
    // position 0.
    return m_tree ? m_tree->errorCode : 0;
}

QString CXXmlParseError::GetReason() const
{
    return m_tree ? m_tree->reason : QString();
}

std::int32_t CXXmlParseError::GetLine() const
{
    return m_tree ? m_tree->line : 0;
}

std::int32_t CXXmlParseError::GetLinePos() const
{
    return m_tree ? m_tree->linePos : 0;
}

void RegisterXmlDocumentClasses()
{
    // All these names make the same class, so the version in a name changes nothing. Each creation
    // gives a new empty document.
    for (const QString& name : { u"Microsoft.XMLDOM"_s, u"MSXML.DOMDocument"_s, u"MSXML2.DOMDocument"_s,
             u"MSXML2.DOMDocument.3.0"_s, u"MSXML2.DOMDocument.6.0"_s })
        RegisterAutomationClass(name, [] { return DispatchPtr(new CXXmlNode()); });
}
