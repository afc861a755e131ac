/*
 * Stores values in linked nodes, each with its own id, and finds them by id through m_byId or by
 * index through a walk that starts at the nearest known place. Scripts hold positions, which carry
 * the owning list and a node id instead of an iterator, so a position whose element is gone simply
 * finds nothing. Methods ending in Locked expect the caller to hold m_mutex; the public ones take
 * it themselves and must not be called while it is held. Sorting, searching and storing work on
 * copies made under the lock and run without it.
 */
#include "scripting/objects/values/List.h"

#include "base/ScriptArguments.h"
#include "base/Utilities.h"
#include "base/ValueTable.h"
#include "platform/Archive.h"
#include "scripting/objects/values/ScriptValues.h"

#include <cstdlib>
#include <exception>
#include <numeric>

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXPosition::classCXPosition { "CXPosition", 1, &AutomationObject::classAutomationObject,
    &CreateRuntimeObject<CXPosition> };
const RuntimeClass CXList::classCXList { "CXList", 1, &AutomationObject::classAutomationObject,
    &CreateRuntimeObject<CXList> };
static const RegisterRuntimeClass registerPosition(CXPosition::classCXPosition);
static const RegisterRuntimeClass registerList(CXList::classCXList);

namespace {

// Stable merge sort of `values` in place: a later value moves in front of an
// earlier one only when compare(earlier, later) is above 0. Bottom-up, so
// neither stack depth nor time grows with the square of the length. When a
// comparison throws, the values keep the order reached so far (each exactly
// once) and the failure goes on to the caller.
template <class Compare> void StableMergeSort(std::vector<Variant>& values, Compare compare)
{
    const std::size_t count = values.size();
    // The sort rearranges indexes, so the values stay where they are while compare looks at them,
    // and each is moved just once at the end. For c a b the order becomes 1 0 2 after width 1 and
    // 1 2 0 after width 2, which reads a b c.
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t { 0 });
    std::vector<std::size_t> merged(count);
    std::exception_ptr failure;
    for (std::size_t width = 1; width < count && !failure; width *= 2) {
        for (std::size_t low = 0; low < count; low += 2 * width) {
            // The limits handle a short last run. With five values and width 2, the block at 4
            // gets middle and high both 5, so its right run is empty and its one value is copied
            // over.
            const std::size_t middle = std::min(low + width, count);
            const std::size_t high = std::min(low + 2 * width, count);
            std::size_t left = low;
            std::size_t right = middle;
            std::size_t out = low;
            // After a failure the remaining blocks of this pass are still copied, without
            // comparing. Skipping them would leave stale indexes in `merged`, and values would be
            // lost or doubled.
            if (!failure) {
                try {
                    while (left < middle && right < high) {
                        if (compare(values[order[left]], values[order[right]]) > 0)
                            merged[out++] = order[right++];
                        else
                            merged[out++] = order[left++];
                    }
                } catch (...) {
                    failure = std::current_exception();
                }
            }
            // Copies whatever the merge left over, including the rest of a block whose comparison
            // threw.
            while (left < middle)
                merged[out++] = order[left++];
            while (right < high)
                merged[out++] = order[right++];
        }
        // Also done for a failed pass, because `merged` is a complete permutation by now.
        order.swap(merged);
    }
    std::vector<Variant> sorted;
    sorted.reserve(count);
    // Each index occurs once, so no value is moved from twice.
    for (const std::size_t index : order)
        sorted.push_back(std::move(values[index]));
    values.swap(sorted);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

const MemberTable& CXPosition::DispatchMembers() const
{
    static const MemberTable table {
        ReadOnlyProperty<&CXPosition::GetValid>(u"valid"),
        ReadOnlyProperty<&CXPosition::GetType>(u"type"),
        Method<&CXPosition::Clone>(u"clone"),
    };
    return table;
}

DispatchPtr CXPosition::Clone() const
{
    // The copy starts at the same element and then moves on its own. The node id is atomic and is
    // read once here.
    return DispatchPtr(new CXPosition(m_owner, m_node.load()));
}

const MemberTable& CXList::DispatchMembers() const
{
    // "sort" goes to SortMember because Sort is overloaded and takes a bare function pointer, not
    // a script value. "count" and "getCount" give the same number.
    static const MemberTable table {
        Property<&CXList::GetName, &CXList::SetName>(u"name"),
        ReadOnlyProperty<&CXList::GetType>(u"type"),
        ReadOnlyProperty<&CXList::GetCount>(u"count"),
        Method<&CXList::GetHeadPosition>(u"getHeadPosition"),
        Method<&CXList::GetTailPosition>(u"getTailPosition"),
        Method<&CXList::GetNext>(u"getNext"),
        Method<&CXList::GetPrevious>(u"getPrevious"),
        Method<&CXList::AddTail>(u"addTail"),
        Method<&CXList::AddHead>(u"addHead"),
        Method<&CXList::InsertAfter>(u"insertAfter"),
        Method<&CXList::InsertBefore>(u"insertBefore"),
        Method<&CXList::RemoveAll>(u"removeAll"),
        Method<&CXList::GetCount>(u"getCount"),
        Method<&CXList::GetPosition>(u"getPosition"),
        Method<&CXList::RemoveHead>(u"removeHead"),
        Method<&CXList::RemoveTail>(u"removeTail"),
        Method<&CXList::Swap>(u"swap"),
        Method<&CXList::RemoveAt>(u"removeAt"),
        Method<&CXList::GetAt>(u"getAt"),
        Method<&CXList::SortMember>(u"sort"),
        Method<&CXList::Item>(u"item"),
        Method<&CXList::AppendList>(u"appendList"),
        Method<&CXList::GetHead>(u"getHead"),
        Method<&CXList::GetTail>(u"getTail"),
        Method<&CXList::Find>(u"find"),
        Method<&CXList::Filter>(u"filter"),
    };
    return table;
}

QString CXList::GetName() const
{
    std::lock_guard lock(m_mutex);
    return m_name;
}

void CXList::SetName(QString name)
{
    std::lock_guard lock(m_mutex);
    m_name = std::move(name);
}

std::int32_t CXList::GetCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<std::int32_t>(m_nodes.size());
}

// Id 0 means no element: the result is still a position object, but OwnPosition turns it down.
DispatchPtr CXList::NewPosition(std::uint64_t node) const
{
    return DispatchPtr(new CXPosition(this, node));
}

// Gives null for a position that belongs to another list or has run off either end, and callers
// answer that with an empty value or false. The result of RequireObjectParameter is used without a
// null test, so this relies on it to return only a real position.
CXPosition* CXList::OwnPosition(const Variant& position, const QString& parameter, const QString& call) const
{
    auto* token = static_cast<CXPosition*>(
        RequireObjectParameter(parameter, position, CXPosition::classCXPosition, call));
    return token->Owner() == this && token->Node() != 0 ? token : nullptr;
}

// An id that is no longer in the map gives end(). The map keeps iterators across later inserts and
// removals, so the node container must leave them valid, as std::list does.
CXList::NodeList::iterator CXList::FindLocked(std::uint64_t id)
{
    const auto found = m_byId.find(id);
    return found == m_byId.end() ? m_nodes.end() : found->second;
}

CXList::NodeList::iterator CXList::InsertLocked(NodeList::iterator before, Variant value)
{
    // Inserting shifts the indexes behind it: with index 3 cached, a new head would make that node
    // number 4. The cache is therefore dropped on every insert and removal.
    m_cachedIndex = -1;
    const auto node = m_nodes.insert(before, Node { NewValueNodeId(), StoredCopy(value) });
    // m_nodes and m_byId must change together, or positions would miss an element or reach a dead
    // one.
    m_byId.emplace(node->id, node);
    return node;
}

Variant CXList::EraseLocked(NodeList::iterator node)
{
    m_cachedIndex = -1;
    Variant value = std::move(node->value);
    // The map entry goes first, because the id is read from the node that the next line destroys.
    // The value is handed back so that callers can let go of it after unlocking.
    m_byId.erase(node->id);
    m_nodes.erase(node);
    return value;
}

CXList::NodeList::iterator CXList::AtIndexLocked(int index)
{
    if (index < 0 || index >= static_cast<int>(m_nodes.size()))
        return m_nodes.end();
    // Walk from whichever known place is nearest: the head, the tail or the
    // element reached last.
    int from = 0;
    auto node = m_nodes.begin();
    const int size = static_cast<int>(m_nodes.size());
    // With 100 elements and index 60 cached, a request for 70 starts at 60 and takes ten steps. A
    // request for 95 starts at the tail, 4 steps away instead of 35.
    if (m_cachedIndex >= 0 && std::abs(m_cachedIndex - index) < index) {
        from = m_cachedIndex;
        node = m_cachedNode;
    }
    if (size - 1 - index < std::abs(from - index)) {
        from = size - 1;
        node = std::prev(m_nodes.end());
    }
    for (; from < index; ++from)
        ++node;
    for (; from > index; --from)
        --node;
    // Remembering the place makes a loop over rising indexes cost one step per call. m_cachedNode
    // counts only while m_cachedIndex is not negative.
    m_cachedIndex = index;
    m_cachedNode = node;
    return node;
}

// An empty list still returns a position object, holding id 0, whereas GetPosition returns an
// empty value for an index outside the list.
DispatchPtr CXList::GetHeadPosition()
{
    std::lock_guard lock(m_mutex);
    return NewPosition(m_nodes.empty() ? 0 : m_nodes.front().id);
}

DispatchPtr CXList::GetTailPosition()
{
    std::lock_guard lock(m_mutex);
    return NewPosition(m_nodes.empty() ? 0 : m_nodes.back().id);
}

// Shared frame of the calls that take a position: checks the token, locks, looks up the node and
// runs `act` with the lock still held. `act` may therefore use only the Locked helpers and
// NewPosition, not the public methods. If the position is unusable, `act` does not run and the
// result is empty.
template <class Act> Variant CXList::AtPosition(const Variant& position, const QString& call, Act act)
{
    CXPosition* token = OwnPosition(position, u"1"_s, call);
    if (!token)
        return {};
    std::lock_guard lock(m_mutex);
    const auto node = FindLocked(token->Node());
    if (node == m_nodes.end())
        return {};
    return act(*token, node);
}

Variant CXList::GetNext(Variant position)
{
    return AtPosition(position, u"List.getNext()"_s, [this](CXPosition& token, NodeList::iterator node) {
        // The position moves on, but the value returned is the one it stood on. For a list a b,
        // starting at the head, the calls give a, then b, then an empty value, as the id is 0
        // after the last element.
        const auto next = std::next(node);
        token.SetNode(next == m_nodes.end() ? 0 : next->id);
        return node->value;
    });
}

Variant CXList::GetPrevious(Variant position)
{
    return AtPosition(position, u"List.getPrevious()"_s, [this](CXPosition& token, NodeList::iterator node) {
        // Stepping back from the head sets id 0, the same end mark that GetNext uses, so the
        // position cannot then be turned round.
        token.SetNode(node == m_nodes.begin() ? 0 : std::prev(node)->id);
        return node->value;
    });
}

DispatchPtr CXList::AddTail(Variant value)
{
    std::lock_guard lock(m_mutex);
    return NewPosition(InsertLocked(m_nodes.end(), std::move(value))->id);
}

DispatchPtr CXList::AddHead(Variant value)
{
    std::lock_guard lock(m_mutex);
    return NewPosition(InsertLocked(m_nodes.begin(), std::move(value))->id);
}

Variant CXList::InsertAfter(Variant position, Variant value)
{
    return AtPosition(position, u"List.insertAfter()"_s, [&](CXPosition&, NodeList::iterator node) {
        // Behind the last element std::next is end(), so this then acts like AddTail. The position
        // passed in stays on its element, and the new one gets a position of its own.
        return Variant(NewPosition(InsertLocked(std::next(node), std::move(value))->id));
    });
}

Variant CXList::InsertBefore(Variant position, Variant value)
{
    return AtPosition(position, u"List.insertBefore()"_s, [&](CXPosition&, NodeList::iterator node) {
        return Variant(NewPosition(InsertLocked(node, std::move(value))->id));
    });
}

bool CXList::RemoveAll()
{
    NodeList removed; // released after the lock: a value may be the last hold on an object
    std::lock_guard lock(m_mutex);
    removed.swap(m_nodes);
    // The map's iterators point into the nodes being thrown away, so it has to be emptied in the
    // same locked step. Old positions then find nothing.
    m_byId.clear();
    m_cachedIndex = -1;
    return true;
}

Variant CXList::GetPosition(std::int32_t index)
{
    std::lock_guard lock(m_mutex);
    const auto node = AtIndexLocked(index);
    if (node == m_nodes.end())
        return {};
    return Variant(NewPosition(node->id));
}

Variant CXList::RemoveHead()
{
    std::lock_guard lock(m_mutex);
    // The return value is the removed element itself, so it outlives the lock; an empty list gives
    // an empty value.
    return m_nodes.empty() ? Variant() : EraseLocked(m_nodes.begin());
}

Variant CXList::RemoveTail()
{
    std::lock_guard lock(m_mutex);
    return m_nodes.empty() ? Variant() : EraseLocked(std::prev(m_nodes.end()));
}

bool CXList::Swap(Variant first, Variant second)
{
    CXPosition* a = OwnPosition(first, u"1"_s, u"List.swap()"_s);
    CXPosition* b = OwnPosition(second, u"2"_s, u"List.swap()"_s);
    if (!a || !b)
        return false;
    std::lock_guard lock(m_mutex);
    const auto nodeA = FindLocked(a->Node());
    const auto nodeB = FindLocked(b->Node());
    if (nodeA == m_nodes.end() || nodeB == m_nodes.end())
        return false;
    // Only the values trade places. Nodes, ids and the index cache stay valid, and a position that
    // read x before now reads the y from the other element.
    std::swap(nodeA->value, nodeB->value);
    return true;
}

Variant CXList::RemoveAt(Variant position)
{
    // The position keeps the id of the removed element, so using it again gives an empty value. A
    // loop that removes while it walks must step on with getNext first.
    return AtPosition(position, u"List.remove()"_s,
        [this](CXPosition&, NodeList::iterator node) { return EraseLocked(node); });
}

Variant CXList::GetAt(Variant positionOrIndex)
{
    // Positions are tried before numbers. One that belongs to another list or holds id 0 is not
    // accepted here and goes on to the number conversion below, which gives an empty value if it
    // fails.
    if (auto* token = VariantToObjectOf<CXPosition>(positionOrIndex, CXPosition::classCXPosition);
        token && token->Owner() == this && token->Node() != 0) {
        std::lock_guard lock(m_mutex);
        const auto node = FindLocked(token->Node());
        return node == m_nodes.end() ? Variant() : node->value;
    }
    if (positionOrIndex.IsMissing())
        return {};
    const Converted<std::int32_t> index = positionOrIndex.ToInt32();
    return index ? Item(index.value) : Variant();
}

Variant CXList::Item(std::int32_t index)
{
    std::lock_guard lock(m_mutex);
    const auto node = AtIndexLocked(index);
    return node == m_nodes.end() ? Variant() : node->value;
}

bool CXList::SortMember(Variant compare)
{
    // Anything other than an object selects the built-in order. The return value is true unless
    // the sort throws.
    const Variant& resolved = compare.Resolved();
    Dispatch* function = resolved.BaseType() == VT_DISPATCH ? resolved.DispatchValue() : nullptr;
    Sort(function);
    return true;
}

void CXList::Sort()
{
    Sort(nullptr);
}

void CXList::Sort(Dispatch* compareFunction)
{
    // The values are sorted as copies with the lock released, so a compare
    // function may read (or even change) this list; afterwards the sorted
    // values go back into the elements that still exist, in order.
    std::vector<std::uint64_t> ids;
    // Runs parallel to `ids`: at the start, values[n] belongs to the node with ids[n]. Only the
    // values are then sorted, while the ids stay in list order as the places to fill.
    std::vector<Variant> values;
    {
        std::lock_guard lock(m_mutex);
        if (m_nodes.size() < 2)
            return;
        ids.reserve(m_nodes.size());
        values.reserve(m_nodes.size());
        for (const Node& node : m_nodes) {
            ids.push_back(node.id);
            values.push_back(node.value);
        }
    }
    const DispatchPtr function(compareFunction); // held for the whole sort
    std::exception_ptr failure;
    try {
        if (function)
            StableMergeSort(values,
                [&](const Variant& a, const Variant& b) { return CallCompareFunction(*function, a, b); });
        else
            StableMergeSort(
                values, [](const Variant& a, const Variant& b) { return CompareListValues(a, b); });
    } catch (...) {
        failure = std::current_exception();
    }
    {
        std::lock_guard lock(m_mutex);
        // Counts the values handed out, not the ids visited. If a b c were sorted for nodes 1 2 3
        // and the compare function removed node 2, node 1 gets a, node 3 gets b, and c is dropped.
        // Elements added during the sort keep their values, and positions stay on their places,
        // not on their old values.
        std::size_t next = 0;
        for (const std::uint64_t id : ids) {
            const auto node = FindLocked(id);
            if (node != m_nodes.end())
                std::swap(node->value, values[next++]);
        }
    }
    // Now holds the values the nodes had before, plus those that found no place; they are released
    // here, outside the lock.
    values.clear();
    if (failure)
        std::rethrow_exception(failure);
}

bool CXList::AppendList(Variant list)
{
    auto* other
        = static_cast<CXList*>(RequireObjectParameter(u"1"_s, list, classCXList, u"List.appendList()"_s));
    // A list cannot be appended to itself; false is returned and nothing changes.
    if (other == this)
        return false;
    // The other list's lock is released before this one's is taken, so two threads appending two
    // lists to each other cannot block each other.
    const std::vector<Variant> values = other->Values();
    std::lock_guard lock(m_mutex);
    for (const Variant& value : values)
        InsertLocked(m_nodes.end(), value);
    return true;
}

Variant CXList::GetHead()
{
    std::lock_guard lock(m_mutex);
    return m_nodes.empty() ? Variant() : m_nodes.front().value;
}

Variant CXList::GetTail()
{
    std::lock_guard lock(m_mutex);
    return m_nodes.empty() ? Variant() : m_nodes.back().value;
}

bool CXList::Matches(const QString& text, const Variant& value, bool flag1, bool flag2) const
{
    const QString form = ListMatchText(value);
    if (flag2)
        return MatchWildcard(form, text, flag1 ? CaseSensitivity::Sensitive : CaseSensitivity::Insensitive);
    return form.compare(text, flag1 ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
}

std::int32_t CXList::Find(QString text, Variant flag1, Variant flag2)
{
    const bool f1 = VariantToBool(flag1, true);
    const bool f2 = VariantToBool(flag2, true);
    // The search runs on a snapshot without the lock, so the index found holds for that moment
    // only. The first match wins, and -1 means none.
    const std::vector<Variant> values = Values();
    for (std::size_t index = 0; index < values.size(); ++index) {
        if (Matches(text, values[index], f1, f2))
            return static_cast<std::int32_t>(index);
    }
    return -1;
}

DispatchPtr CXList::Filter(QString text, Variant flag1, Variant flag2)
{
    const bool f1 = VariantToBool(flag1, true);
    const bool f2 = VariantToBool(flag2, true);
    DispatchRef<CXList> result(new CXList);
    for (const Variant& value : Values()) {
        // Values without a match text are left out even when the pattern would accept an empty
        // text; Find makes no such exception.
        if (!ListMatchText(value).isEmpty() && Matches(text, value, f1, f2))
            result->AddTailVariant(value);
    }
    return result;
}

void CXList::AddTailString(const QString& text)
{
    AddTailVariant(Variant(text));
}

void CXList::AddHeadString(const QString& text)
{
    std::lock_guard lock(m_mutex);
    InsertLocked(m_nodes.begin(), Variant(text));
}

// Takes the lock itself, so code that already holds it must call InsertLocked, as AppendList does.
void CXList::AddTailVariant(const Variant& value)
{
    std::lock_guard lock(m_mutex);
    InsertLocked(m_nodes.end(), value);
}

void CXList::AddTailObject(DispatchPtr object)
{
    AddTailVariant(Variant(std::move(object)));
}

void CXList::AddHeadObject(DispatchPtr object)
{
    std::lock_guard lock(m_mutex);
    InsertLocked(m_nodes.begin(), Variant(std::move(object)));
}

void CXList::AddHeadUnique(const QString& text)
{
    // Declared before the guard, so that the old element's value is released after unlocking.
    Variant removed;
    std::lock_guard lock(m_mutex);
    for (auto node = m_nodes.begin(); node != m_nodes.end(); ++node) {
        // The comparison is exact, including case. Only the first match is removed: adding a to b
        // a gives a b, but adding it to a b a gives a b a again.
        if (VariantToString(node->value) == text) {
            removed = EraseLocked(node);
            // Needed for more than speed: the iterator is dead after the erase and must not be
            // advanced.
            break;
        }
    }
    InsertLocked(m_nodes.begin(), Variant(text));
}

QStringList CXList::GetStrings() const
{
    QStringList strings;
    for (const Variant& value : Values()) {
        const QString text = VariantToString(value);
        // Values without text are skipped, so an index into the result need not match an index
        // into the list.
        if (!text.isEmpty())
            strings.append(text);
    }
    return strings;
}

// The snapshot that searching, filtering, appending and storing use, so they can go through the
// values without holding the lock.
std::vector<Variant> CXList::Values() const
{
    std::lock_guard lock(m_mutex);
    std::vector<Variant> values;
    values.reserve(m_nodes.size());
    for (const Node& node : m_nodes)
        values.push_back(node.value);
    return values;
}

bool CXList::ValueAt(int index, Variant& value) const
{
    auto& self = const_cast<CXList&>(*this); // the index cache is not part of the value
    std::lock_guard lock(m_mutex);
    // The lookup updates the cache, so even this reading call must hold the lock. For an index
    // outside the list, `value` is left untouched.
    const auto node = self.AtIndexLocked(index);
    if (node == self.m_nodes.end())
        return false;
    value = node->value;
    return true;
}

bool CXList::SetValueAt(int index, const Variant& value)
{
    Variant stored = StoredCopy(value);
    std::lock_guard lock(m_mutex);
    const auto node = AtIndexLocked(index);
    // Unlike CXArray::SetAt, this never grows the list.
    if (node == m_nodes.end())
        return false;
    std::swap(node->value, stored);
    return true;
}

void CXList::Serialize(Archive& archive)
{
    if (archive.IsStoring()) {
        const QString name = GetName();
        // Count and values come from the same copy, so they agree even if the list changes while
        // it is being written.
        const std::vector<Variant> values = Values();
        archive.WriteString(name);
        archive.WriteLong(static_cast<qint32>(values.size()));
        for (const Variant& value : values)
            StoreVariant(archive, value);
        return;
    }
    SetName(archive.ReadString());
    // Each stored value takes at least its two-byte kind.
    const quint32 count = ReadStoredCount(archive, 2);
    // One map is passed along for all values of this load, so it must not be created anew inside
    // the loop.
    LoadedObjectMap objects;
    for (quint32 i = 0; i < count; ++i) {
        Variant value;
        LoadVariant(archive, value, objects);
        // Values are added to what the list already holds, each under its own short lock. If a
        // later one fails to load, those read before it remain.
        AddTailVariant(value);
    }
}
