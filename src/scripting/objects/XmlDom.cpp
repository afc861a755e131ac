/*
 * Offers scripts a read-only XML document in the style of MSXML. ParseXml turns text into a
 * CXmlTree, a flat vector of nodes that refer to each other by index; a CXXmlNode is a shared
 * pointer to such a tree plus one index, and moving through the document means making another
 * object with another index. Loading never edits a published tree but puts a new one in its place,
 * so nodes, lists and error objects handed out earlier keep the tree they came from. Parse faults
 * travel in the tree as well, where CXXmlParseError reads them.
 */
#include "scripting/objects/XmlDom.h"

#include "base/ScriptArguments.h"
#include "platform/RegularFileRead.h"
#include "platform/TextCodec.h"
#include "platform/automation/AutomationClasses.h"

#include <QXmlStreamReader>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// GetNodeType hands these values straight to scripts, so they must keep the DOM's numbering.
// Attributes have no type here because they are stored within their element.
enum NodeType {
    ElementNode = 1,
    TextNode = 3,
    CDataNode = 4,
    ProcessingNode = 7,
    CommentNode = 8,
    DocumentNode = 9,
    DocumentTypeNode = 10
};

// XML files are read up to this size.
constexpr qint64 MaxXmlFileBytes = 64 * 1024 * 1024;

} // namespace

// Nodes are stored in the order in which the parser meets them, so a parent comes before its
// children and a subtree fills one unbroken range of indexes. "<a>x<b/></a>" gives 0 for the
// document, 1 for a, 2 for the text and 3 for b. GetElementsByTagName depends on this order.
struct CXmlTree {
    struct Node {
        int type = DocumentNode;
        QString name;
        QString value;
        // Index of the parent; -1 marks the document node, which is where upward walks stop.
        int parent = -1;
        std::vector<int> children;
        std::vector<std::pair<QString, QString>> attributes;
    };
    // Node 0 is the document and exists from the start, so an empty or failed tree still answers
    // At(0).
    std::vector<Node> nodes { Node { DocumentNode, u"#document"_s, {}, -1, {}, {} } };
    // 0 after a good parse, the reader's own error number after a fault in the text, and -1 when
    // Load could not read the file.
    int errorCode = 0;
    QString reason;
    int line = 0;
    int linePos = 0;

    // Appends a node, enters it in its parent's list and returns its index. The parent must
    // already exist; the first call on a fresh tree, with parent 0, returns 1.
    int Add(int parent, int type, QString name, QString value = {})
    {
        nodes.push_back(Node { type, std::move(name), std::move(value), parent, {}, {} });
        const int index = int(nodes.size()) - 1;
        // The parent is looked up after push_back, because growing the vector may move the nodes
        // and would leave an earlier reference dangling.
        nodes[std::size_t(parent)].children.push_back(index);
        return index;
    }
    const Node& At(int index) const { return nodes[std::size_t(index)]; }
    // The sibling that lies step places away, or -1 past either end and for the document. With
    // siblings {1, 4, 6}, index 4 and step 1 lead to position 2 and so to 6; index 6 and step 1
    // lead to position 3, which is outside. The position is searched for on each call, so the cost
    // grows with the number of siblings.
    int SiblingAt(int index, int step) const
    {
        const Node& node = At(index);
        if (node.parent < 0)
            return -1;
        const std::vector<int>& siblings = At(node.parent).children;
        const auto at = std::find(siblings.begin(), siblings.end(), index);
        const auto position = (at - siblings.begin()) + step;
        return position >= 0 && position < qsizetype(siblings.size()) ? siblings[std::size_t(position)] : -1;
    }
    // Collects text and CDATA depth first, which is document order; comments and processing
    // instructions below the node add nothing.
    void AppendText(int index, QString& out) const
    {
        const Node& node = At(index);
        if (node.type == TextNode || node.type == CDataNode)
            out += node.value;
        for (const int child : node.children)
            AppendText(child, out);
    }
};

namespace {

// The tree of a text; on a fault, an empty tree that says why.
std::shared_ptr<CXmlTree> ParseXml(const QString& text, bool preserveWhiteSpace)
{
    auto tree = std::make_shared<CXmlTree>();
    QXmlStreamReader reader(text);
    // The innermost element still open, or 0 outside the root element; new nodes become its
    // children.
    int current = 0;
    int pendingText = -1; // the text node that adjacent character data joins
    // atEnd() also becomes true on a fault, so a broken text leaves the loop and is dealt with
    // after it.
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // Any markup between two pieces of text ends the run, so text on either side of a comment
        // or child element makes separate nodes.
        if (token != QXmlStreamReader::Characters)
            pendingText = -1;
        switch (token) {
        case QXmlStreamReader::StartDocument:
            // Without an XML declaration the version is empty and no node is made. With one, the
            // node's value is rebuilt from the parts, for example version="1.0" encoding="UTF-8".
            if (!reader.documentVersion().isEmpty()) {
                QString declaration = u"version=\"%1\""_s.arg(reader.documentVersion());
                if (!reader.documentEncoding().isEmpty())
                    declaration += u" encoding=\"%1\""_s.arg(reader.documentEncoding());
                tree->Add(current, ProcessingNode, u"xml"_s, declaration);
            }
            break;
        case QXmlStreamReader::DTD:
            tree->Add(current, DocumentTypeNode, reader.dtdName().toString(), reader.text().toString());
            break;
        case QXmlStreamReader::StartElement: {
            current = tree->Add(current, ElementNode, reader.qualifiedName().toString());
            // nodes.back() is the element just added, which holds as long as nothing else is added
            // within this loop.
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                tree->nodes.back().attributes.emplace_back(
                    attribute.qualifiedName().toString(), attribute.value().toString());
            break;
        }
        case QXmlStreamReader::EndElement:
            // Closing the root element leads back to 0, so comments that follow it become children
            // of the document.
            current = tree->At(current).parent;
            break;
        case QXmlStreamReader::Characters:
            if (reader.isCDATA()) {
                tree->Add(current, CDataNode, u"#cdata-section"_s, reader.text().toString());
                // A CDATA section stays a node of its own: text after it must not be joined to the
                // text before it.
                pendingText = -1;
            } else if (pendingText >= 0) {
                // The reader may deliver one stretch of text in pieces, and "ab" reported as "a"
                // and "b" is still to be one node. A piece of white space that follows kept text
                // is joined too, whatever preserveWhiteSpace says.
                tree->nodes[std::size_t(pendingText)].value += reader.text();
            } else if (preserveWhiteSpace || !reader.isWhitespace()) {
                pendingText = tree->Add(current, TextNode, u"#text"_s, reader.text().toString());
            }
            break;
        case QXmlStreamReader::Comment:
            tree->Add(current, CommentNode, u"#comment"_s, reader.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            tree->Add(current, ProcessingNode, reader.processingInstructionTarget().toString(),
                reader.processingInstructionData().toString());
            break;
        default:
            break;
        }
    }
    // What was read before the fault is discarded, so a script finds a bare document node and
    // never half a document.
    if (reader.hasError()) {
        auto failed = std::make_shared<CXmlTree>();
        failed->errorCode = int(reader.error());
        failed->reason = reader.errorString();
        failed->line = int(reader.lineNumber());
        failed->linePos = int(reader.columnNumber());
        return failed;
    }
    return tree;
}

} // namespace

// ---- CXXmlNode ----

const RuntimeClass CXXmlNode::classCXXmlNode { "CXXmlNode", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXXmlNode> };
static const RegisterRuntimeClass registerXmlNode(CXXmlNode::classCXXmlNode);

// Starts with an empty tree rather than a null pointer, because the accessors use Tree() without
// testing it.
CXXmlNode::CXXmlNode()
    : m_tree(std::make_shared<CXmlTree>())
{
}

// The index must be valid in this very tree, as At() does not check its range.
CXXmlNode::CXXmlNode(std::shared_ptr<const CXmlTree> tree, int index)
    : m_tree(std::move(tree))
    , m_index(index)
{
}

// Documents and inner nodes share this table, so "load" and "loadXML" can be called on any node
// but return false unless its index is 0.
const MemberTable& CXXmlNode::DispatchMembers() const
{
    using N = CXXmlNode;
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

// The lock covers only the copying of the pointer. A caller that holds the copy keeps its tree
// alive even when LoadXML puts another in place.
std::shared_ptr<const CXmlTree> CXXmlNode::Tree() const
{
    std::lock_guard guard(m_lock);
    return m_tree;
}

// Turns an index into a script object, with a negative index becoming a null object; this is how
// "no parent" or "no sibling" reaches the script. A new object is made each time, so asking twice
// for one node gives two objects.
Variant CXXmlNode::NodeAt(int index) const
{
    if (index < 0)
        return Variant(DispatchPtr()); // null
    return Variant(DispatchPtr(new CXXmlNode(Tree(), index)));
}

// The node's place as positions counted from 1, outermost first; empty for the document. If the
// document's children are {1, 2} and node 2 has {3, 5}, node 5 is second below node 2, which is
// second below the document, so the path is {2, 2}.
std::vector<int> CXXmlNode::SiblingPath() const
{
    const std::shared_ptr<const CXmlTree> tree = Tree();
    std::vector<int> path;
    for (int index = m_index; tree->At(index).parent >= 0; index = tree->At(index).parent) {
        const std::vector<int>& siblings = tree->At(tree->At(index).parent).children;
        // The walk goes upwards, so each step is put at the front.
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
    // These kinds answer null; a document type node does hold its text in value, but it is not
    // given out here.
    if (node.type == ElementNode || node.type == DocumentNode || node.type == DocumentTypeNode)
        return Variant::Null();
    return Variant(node.value);
}

QString CXXmlNode::GetText() const
{
    const std::shared_ptr<const CXmlTree> tree = Tree();
    const CXmlTree::Node& node = tree->At(m_index);
    // AppendText skips the values of these two kinds, so they are returned directly. For
    // "<a>x<!--c--><b>y</b></a>" the text of a is "xy", and that of the comment is "c".
    if (node.type == CommentNode || node.type == ProcessingNode)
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
    const std::shared_ptr<const CXmlTree> tree = Tree();
    // The list gets its own copy of the indexes and shares the tree, so it still shows the old
    // children after the document is loaded anew.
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
    // The document itself has no owner and answers null; any other node answers node 0.
    return NodeAt(m_index == 0 ? -1 : 0);
}

Variant CXXmlNode::GetDocumentElement() const
{
    const std::shared_ptr<const CXmlTree> tree = Tree();
    if (m_index != 0)
        return NodeAt(-1);
    // The declaration, comments and the document type may stand before the root, so the first
    // child of element type is sought.
    for (const int child : tree->At(0).children) {
        if (tree->At(child).type == ElementNode)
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
    // Names are compared exactly, with case and any prefix. A missing attribute gives null, which
    // a script can tell from one that is present with an empty value.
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
        // Following the last child down to a leaf finds the end of the subtree's index range. If a
        // is 1 with children {2, 4} and node 2 holds the text 3, the search from a covers 2 to 4
        // and from node 2 only 3. A leaf gives its own index, so the loop does not run.
        int index = m_index;
        while (!tree->At(index).children.empty())
            index = tree->At(index).children.back();
        return index;
    }();
    for (int index = m_index + 1; index <= last; ++index) {
        const CXmlTree::Node& node = tree->At(index);
        // The node itself is not among the results, as the loop starts one past it; "*" takes
        // elements of any name.
        if (node.type == ElementNode && (name == u"*" || node.name == name))
            found.push_back(index);
    }
    return Variant(DispatchPtr(new CXXmlNodeList(tree, std::move(found))));
}

bool CXXmlNode::LoadXML(QString text)
{
    if (m_index != 0)
        return false;
    // Held during the parse, so that other members of this object that need the tree wait for the
    // new one.
    std::lock_guard guard(m_lock);
    // The tree is replaced even when the text is faulty: the former content is gone from this
    // object, and parseError tells why.
    m_tree = ParseXml(text, m_preserveWhiteSpace);
    return m_tree->errorCode == 0;
}

bool CXXmlNode::Load(Variant pathValue)
{
    if (m_index != 0)
        return false;
    const QString path = VariantToString(pathValue);
    const FileReadResult read = ReadRegularFile(path, MaxXmlFileBytes);
    // A file that cannot be read also replaces the tree, so that parseError speaks of this load
    // and not of an earlier one.
    if (read.refusal != FileReadRefusal::None) {
        auto failed = std::make_shared<CXmlTree>();
        failed->errorCode = -1;
        failed->reason = read.refusal == FileReadRefusal::TooLarge
            ? u"The file \"%1\" is larger than %2 bytes."_s.arg(path).arg(MaxXmlFileBytes)
            : u"The file \"%1\" could not be read."_s.arg(path);
        std::lock_guard guard(m_lock);
        m_tree = failed;
        return false;
    }
    // The bytes are decoded here, so the parser works on text. LoadXML takes m_lock itself, which
    // is why it is called with no guard held.
    return LoadXML(TextCodec::Decode(read.bytes).text);
}

bool CXXmlNode::GetPreserveWhiteSpace() const
{
    std::lock_guard guard(m_lock);
    return m_preserveWhiteSpace;
}

// Takes effect at the next load, as the flag is read only while parsing.
void CXXmlNode::SetPreserveWhiteSpace(bool preserve)
{
    std::lock_guard guard(m_lock);
    m_preserveWhiteSpace = preserve;
}

// The object keeps the present tree, so its values stay the same when the document is loaded
// again.
Variant CXXmlNode::GetParseError() const
{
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
    // An index out of range gives a null object instead of a script error; a list of three takes 0
    // to 2.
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
    // m_tree may be null in an object that was not given a tree; it then reports no error, as the
    // other three getters do with their empty values.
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

// Lets scripts create a document under the usual MSXML names. The names differ in version but lead
// to the same class, and each creation returns a new, separate document.
void RegisterXmlDocumentClasses()
{
    for (const QString& name : { u"Microsoft.XMLDOM"_s, u"MSXML.DOMDocument"_s, u"MSXML2.DOMDocument"_s,
             u"MSXML2.DOMDocument.3.0"_s, u"MSXML2.DOMDocument.6.0"_s })
        RegisterAutomationClass(name, [] { return DispatchPtr(new CXXmlNode()); });
}
