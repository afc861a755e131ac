/*
 * Implements the base node of the page model, the named lists that hold its members and methods,
 * and the text dump of the tree. Lookups go from a node to its list, which finds the first entry
 * of the name by a walk or through an index of positions; for members the found node then answers
 * through LookupResult, so a derived class can substitute another node. The lists hold plain
 * pointers, so nodes must outlive their use there. Operations that need a special kind of node do
 * nothing or answer null here.
 */
#include "checker/ObjectModel.h"

#include "checker/BrowserObjects.h"
#include "checker/CheckerOutput.h"
#include "checker/ObjectModelContext.h"

#include <QHash>
#include <algorithm>

using namespace Qt::StringLiterals;

// The root of the node classes: no base record.
const platform::RuntimeClass CObjectModel::classCObjectModel { "CObjectModel",
    platform::RuntimeClass::NotSerializable, nullptr, NodeCreator<CObjectModel>() };

namespace {

// Lists up to this long are walked; longer ones get an index on first lookup.
constexpr std::size_t IndexThreshold = 16;

// A dump indents four characters per level, at most this many in all.
constexpr int MaxDumpIndent = 260;

// Gives the index key: two names that differ only in case get the same key under the
// case-insensitive comparison.
QString FoldedKey(QStringView name, NameCompare compare)
{
    return compare == NameCompare::CaseSensitive ? name.toString() : name.toString().toCaseFolded();
}

// Enters a position unless the key has an earlier one: the first entry of a name wins.
void KeepFirst(QHash<QString, std::size_t>& positions, const QString& key, std::size_t position)
{
    if (!positions.contains(key))
        positions.insert(key, position);
}

} // namespace

bool SameName(QStringView a, QStringView b, NameCompare compare) noexcept
{
    if (compare == NameCompare::CaseSensitive)
        return a == b;
    // Names of different lengths are unequal at once, before the slower comparison.
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// ---- CNamedNodeList ----

struct CNamedNodeList::Index {
    // Holds places in m_nodes, not pointers, so it is valid only while no earlier entry moves.
    QHash<QString, std::size_t> firstPosition;
};

// Constructor and destructor are defined here because unique_ptr needs the complete Index to
// delete it.
CNamedNodeList::CNamedNodeList() = default;
CNamedNodeList::~CNamedNodeList() = default;

// A null node takes a place in the list but can never be found. An index that exists is extended,
// not rebuilt, so the node must have its name before it is added.
void CNamedNodeList::Append(CObjectModel* node)
{
    m_nodes.push_back(node);
    if (!node)
        return;
    for (int compare = 0; compare < 2; ++compare) {
        if (m_index[compare])
            KeepFirst(m_index[compare]->firstPosition, FoldedKey(node->Name(), NameCompare(compare)),
                m_nodes.size() - 1);
    }
}

bool CNamedNodeList::Remove(const CObjectModel* node)
{
    const auto found = std::find(m_nodes.begin(), m_nodes.end(), node);
    if (found == m_nodes.end())
        return false;
    // Erasing moves every later entry down by one, which makes the stored positions wrong; both
    // indexes are dropped and the next lookup in a long list builds the one it needs.
    m_nodes.erase(found);
    m_index[0].reset();
    m_index[1].reset();
    return true;
}

void CNamedNodeList::Clear()
{
    m_nodes.clear();
    m_index[0].reset();
    m_index[1].reset();
}

// Null entries are left out but still counted, so positions match m_nodes.
void CNamedNodeList::BuildIndex(NameCompare compare) const
{
    auto index = std::make_unique<Index>();
    index->firstPosition.reserve(qsizetype(m_nodes.size()));
    for (std::size_t position = 0; position < m_nodes.size(); ++position) {
        if (const CObjectModel* node = m_nodes[position])
            KeepFirst(index->firstPosition, FoldedKey(node->Name(), compare), position);
    }
    m_index[int(compare)] = std::move(index);
}

CObjectModel* CNamedNodeList::Find(QStringView name, NameCompare compare) const
{
    // A list of 16 entries is walked; with 17 the first lookup builds the index for its comparison
    // only. Both ways give the first match in insertion order.
    if (m_nodes.size() > IndexThreshold) {
        if (!m_index[int(compare)])
            BuildIndex(compare);
        const auto found = m_index[int(compare)]->firstPosition.constFind(FoldedKey(name, compare));
        if (found == m_index[int(compare)]->firstPosition.cend())
            return nullptr;
        CObjectModel* node = m_nodes[*found];
        // Fails when a listed node was renamed after it was indexed, since its key is still the
        // old name.
        Q_ASSERT(node && SameName(node->Name(), name, compare));
        return node;
    }
    for (CObjectModel* node : m_nodes) {
        if (node && SameName(node->Name(), name, compare))
            return node;
    }
    return nullptr;
}

// ---- CObjectModel ----

CObjectModel::CObjectModel()
    : m_language(CurrentScriptLanguage())
{
}

CObjectModel::CObjectModel(PositionRecord position)
    : m_language(CurrentScriptLanguage())
    , m_line(position.line)
    , m_column(position.column)
{
}

CObjectModel::~CObjectModel() = default;

void CObjectModel::SetPosition(PositionRecord position) noexcept
{
    m_line = position.line;
    m_column = position.column;
}

NameCompare CObjectModel::Compare() const noexcept
{
    return m_language == ScriptLanguage::JavaScript ? NameCompare::CaseSensitive
                                                    : NameCompare::CaseInsensitive;
}

// The kind is that of the listed node, not of what LookupResult answers. For a variable it can be
// nonzero while the result is null, so a null result alone does not mean the name is unknown.
CObjectModel* CObjectModel::GetMemberKind(QStringView name, int& kind, NameCompare compare)
{
    CObjectModel* found = m_members.Find(name, compare);
    kind = found ? found->Kind() : 0;
    return found ? found->LookupResult() : nullptr;
}

CObjectModel* CObjectModel::FindMember(QStringView name, NameCompare compare)
{
    CObjectModel* found = m_members.Find(name, compare);
    return found ? found->LookupResult() : nullptr;
}

void CObjectModel::AddMember(CObjectModel* node, bool builtIn)
{
    if (builtIn && node && node->Description().isEmpty())
        node->SetDescription(u"built-in property"_s);
    m_members.Append(node);
}

// The new node goes to the end of the list, not to the old one's place, and is added even when the
// old one was not listed. An earlier entry of the same name still wins lookups.
void CObjectModel::ReplaceMember(CObjectModel* oldNode, CObjectModel* newNode)
{
    m_members.Remove(oldNode);
    m_members.Append(newNode);
}

// Unlike FindMember, answers the listed node itself without asking LookupResult.
CObjectModel* CObjectModel::FindMethod(QStringView name, NameCompare compare)
{
    return m_methods.Find(name, compare);
}

void CObjectModel::AddMethod(CObjectModel* node)
{
    m_methods.Append(node);
}

namespace {

// The runtime class is checked before the cast, so callers may pass null or a node of another
// class and get null.
CHtmlArrayOM* AsArray(CObjectModel* node)
{
    return node && node->IsKindOf(CHtmlArrayOM::classCHtmlArrayOM) ? static_cast<CHtmlArrayOM*>(node)
                                                                   : nullptr;
}

} // namespace

CObjectModel* CObjectModel::GetArrayElement(CObjectModel* array, int index)
{
    const CHtmlArrayOM* elements = AsArray(array);
    return elements ? elements->GetElementAt(index) : nullptr;
}

// Goes through FindMember, so a variable that yields an array as its value can be indexed by the
// variable's name.
CObjectModel* CObjectModel::GetMemberElement(QStringView name, int index, NameCompare compare)
{
    CObjectModel* member = FindMember(name, compare);
    return member ? GetArrayElement(member, index) : nullptr;
}

CObjectModel* CObjectModel::FindArrayElement(CObjectModel* array, QStringView key, NameCompare compare)
{
    const CHtmlArrayOM* elements = AsArray(array);
    return elements ? elements->FindElementByName(key, compare) : nullptr;
}

CObjectModel* CObjectModel::FindMemberElement(QStringView name, QStringView key, NameCompare compare)
{
    CObjectModel* member = FindMember(name, compare);
    return member ? FindArrayElement(member, key, compare) : nullptr;
}

CObjectModel* CObjectModel::CreateArrayReference()
{
    return nullptr;
}

void CObjectModel::Execute()
{
}

CObjectModel* CObjectModel::GetAssignTarget()
{
    return nullptr;
}

CObjectModel* CObjectModel::Evaluate(bool&)
{
    return nullptr;
}

bool CObjectModel::IsScope() const
{
    return false;
}

CObjectModel* CObjectModel::LookupResult()
{
    return this;
}

void CObjectModel::CheckEnd()
{
}

// The index counts null entries too: with members a, null, b the nodes written are a with 0 and b
// with 2.
void CObjectModel::AppendDumpChildren(std::vector<DumpChild>& children)
{
    int index = 0;
    for (CObjectModel* member : Members()) {
        if (member)
            children.push_back({ member, index });
        ++index;
    }
    for (CObjectModel* method : Methods()) {
        if (method)
            children.push_back({ method, 0 });
    }
}

// Walks the tree without recursion, so a deep chain of members cannot
// exhaust the stack; the order is that of a recursive walk.
void CObjectModel::Dump(int depth, int index)
{
    struct Item {
        CObjectModel* node;
        int depth;
        int index;
    };
    std::vector<Item> pending { { this, depth, index } };
    std::vector<DumpChild> children;
    while (!pending.empty()) {
        // Copied, because pop_back destroys the entry.
        const Item item = pending.back();
        pending.pop_back();
        CObjectModel& node = *item.node;
        // Nothing below a hidden node is reached through it either.
        if (node.m_hiddenFromDump)
            continue;
        QString line;
        // The limit is 260 / 4 = 65 levels; deeper nodes are written at that indent, and a
        // negative depth counts as 0.
        const int levels = std::clamp(item.depth, 0, MaxDumpIndent / 4);
        line.reserve(levels * 4 + node.m_name.size() + node.m_description.size() + 16);
        for (int level = 0; level < levels; ++level)
            line.append(u".   "_s);
        if (!node.m_name.isEmpty()) {
            line.append(node.m_name);
            if (!node.m_description.isEmpty())
                line.append(u" - "_s + node.m_description);
        } else {
            // A node without a name is told apart by its index, as in "description 3".
            line.append(node.m_description + u' ' + QString::number(item.index));
        }
        // Children are written only at a node's first visit, so the dump ends even when nodes
        // refer to each other in a circle.
        if (node.m_dumped) {
            WriteCheckText(line + u" (Reference)\r\n"_s);
            continue;
        }
        WriteCheckText(line + u"\r\n"_s);
        node.m_dumped = true;
        children.clear();
        node.AppendDumpChildren(children);
        // Pushed in reverse because the last entry is taken first: children a, b, c go in as c, b,
        // a, and a is written with everything below it before b.
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.push_back({ child->node, item.depth + 1, child->index });
    }
}
