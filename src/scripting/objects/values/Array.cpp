/*
 * Keeps numbered slots that scripts read and write, where a slot never set differs from one
 * holding an empty value until a sort or an archive round trip turns it into the latter. Calls
 * arrive through the member table and take the one lock for a short copy or swap. Replaced values
 * are moved into a local declared before the lock guard, so they are released after the lock is
 * gone. Sort and Serialize work on a snapshot, because comparing or storing a value can run other
 * objects' code.
 */
#include "scripting/objects/values/Array.h"

#include "base/ScriptArguments.h"
#include "platform/Archive.h"
#include "scripting/objects/values/Association.h"
#include "scripting/objects/values/ScriptValues.h"

#include <exception>
#include <functional>

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXArray::classCXArray { "CXArray", 1, &AutomationObject::classAutomationObject,
    &CreateRuntimeObject<CXArray> };
// Statics in one source file are initialised in order of definition, so this line must stay below
// classCXArray: the class is then complete when it is registered.
static const RegisterRuntimeClass registerArray(CXArray::classCXArray);

namespace {

[[noreturn]] void ThrowInvalidArgument()
{
    // What the array has always raised for a negative size or index: the
    // general invalid-argument error rather than one of the program's own.
    throw DispatchException(u"Invalid argument."_s, 0);
}

// The array's built-in order: strings, and associations by their keys' texts,
// without regard to case; every other pair is equal.
int CompareArrayValues(const Variant& a, const Variant& b)
{
    const Variant& left = a.Resolved();
    const Variant& right = b.Resolved();
    if (left.Type() == VT_BSTR && right.Type() == VT_BSTR)
        return QString::compare(left.StringValue(), right.StringValue(), Qt::CaseInsensitive);
    // KeyText takes the association's own lock, which is one more reason to call this only on
    // copies with the array's lock released. Unlike CXAssociation::ListCompare, this order ignores
    // the sort texts.
    const auto* leftAssociation = VariantToObjectOf<CXAssociation>(left, CXAssociation::classCXAssociation);
    const auto* rightAssociation = VariantToObjectOf<CXAssociation>(right, CXAssociation::classCXAssociation);
    if (leftAssociation && rightAssociation)
        return QString::compare(leftAssociation->KeyText(), rightAssociation->KeyText(), Qt::CaseInsensitive);
    return 0;
}

// Top-down merge sort whose merge copies the right half reversed behind the
// left one, so the two cursors meet without end tests; when two values
// compare equal the right one goes first. A failing comparison leaves every
// value exactly once, in the order reached, and goes on to the caller.
class ArrayMergeSort {
public:
    // The work buffer has the full length from the start, and each recursion level uses only its
    // own range low to high of it. The vector passed in is held by reference and must outlive the
    // sorter.
    ArrayMergeSort(std::vector<Variant>& items, std::function<int(const Variant&, const Variant&)> compare)
        : m_items(items)
        , m_work(items.size())
        , m_compare(std::move(compare))
    {
    }

    // Both bounds are inclusive, so an empty vector must not get here: its size() - 1 would wrap
    // to a huge number. CXArray::Sort returns early below two elements for that reason.
    void Sort(std::size_t low, std::size_t high)
    {
        if (low >= high)
            return;
        const std::size_t middle = (low + high) / 2;
        Sort(low, middle);
        Sort(middle + 1, high);
        for (std::size_t k = low; k <= middle; ++k)
            m_work[k] = std::move(m_items[k]);
        // Four values b d | a c are laid out as b d c a. Cursor i walks up from b and j walks down
        // from a; once one half is used up, its cursor runs into the other half, whose values are
        // then still taken in order.
        for (std::size_t k = middle + 1; k <= high; ++k)
            m_work[high - (k - middle - 1)] = std::move(m_items[k]);
        std::size_t i = low;
        std::size_t j = high;
        for (std::size_t k = low; k <= high; ++k) {
            try {
                // Equal values do not keep their order, nor are they simply reversed: three equal
                // values x y z come out as z x y, since the left half first becomes y x and j then
                // reaches it from its end.
                if (m_compare(m_work[i], m_work[j]) < 0)
                    m_items[k] = std::move(m_work[i++]);
                else
                    m_items[k] = std::move(m_work[j--]);
            } catch (...) {
                // The values not yet placed are exactly m_work[i] to m_work[j], as many as the
                // slots from k to high, so this loop puts back each one once. Outer levels have
                // not moved anything yet and need no repair.
                for (std::size_t rest = k; rest <= high; ++rest)
                    m_items[rest] = std::move(m_work[i++]);
                throw;
            }
        }
    }

private:
    std::vector<Variant>& m_items;
    std::vector<Variant> m_work;
    std::function<int(const Variant&, const Variant&)> m_compare;
};

} // namespace

CXArray::CXArray(int size)
{
    if (size > 0)
        m_elements.resize(static_cast<std::size_t>(size));
}

const MemberTable& CXArray::DispatchMembers() const
{
    // Built on the first call and shared by all arrays. CopyElement is not listed, so only C++
    // code can tell an empty slot from an empty value.
    static const MemberTable table {
        ReadOnlyProperty<&CXArray::GetType>(u"type"),
        Property<&CXArray::GetSize, &CXArray::SetSize>(u"size"),
        Method<&CXArray::GetAt>(u"getAt"),
        Method<&CXArray::SetAt>(u"setAt"),
        Method<&CXArray::RemoveAll>(u"removeAll"),
        Method<&CXArray::Append>(u"append"),
        Method<&CXArray::Sort>(u"sort"),
    };
    return table;
}

std::int32_t CXArray::GetSize() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<std::int32_t>(m_elements.size());
}

void CXArray::SetSize(std::int32_t size)
{
    if (size < 0)
        ThrowInvalidArgument();
    // Declared before the lock so that it is destroyed after it: releasing a value may run code
    // that comes back to this array. Shrinking from 5 to 2 moves slots 2 to 4 in here; growing
    // adds empty slots.
    std::vector<std::optional<Variant>> dropped;
    std::lock_guard lock(m_mutex);
    if (static_cast<std::size_t>(size) < m_elements.size())
        dropped.assign(
            std::make_move_iterator(m_elements.begin() + size), std::make_move_iterator(m_elements.end()));
    m_elements.resize(static_cast<std::size_t>(size));
}

// An index outside the array, even a negative one, gives an empty value here, while SetAt raises
// an error for a negative one.
Variant CXArray::GetAt(std::int32_t index) const
{
    Variant value;
    CopyElement(index, value);
    return value;
}

bool CXArray::CopyElement(int index, Variant& value) const
{
    std::lock_guard lock(m_mutex);
    if (index < 0 || static_cast<std::size_t>(index) >= m_elements.size() || !m_elements[std::size_t(index)])
        return false;
    value = *m_elements[std::size_t(index)];
    return true;
}

void CXArray::SetAt(std::int32_t index, Variant value)
{
    if (index < 0)
        ThrowInvalidArgument();
    std::optional<Variant> stored(StoredCopy(value));
    std::lock_guard lock(m_mutex);
    // Writing past the end grows the array: index 4 in an array of two makes five slots, with 2
    // and 3 empty.
    if (static_cast<std::size_t>(index) >= m_elements.size())
        m_elements.resize(static_cast<std::size_t>(index) + 1);
    // The previous value ends up in `stored`, which outlives the lock guard.
    std::swap(m_elements[std::size_t(index)], stored);
}

void CXArray::RemoveAll()
{
    std::vector<std::optional<Variant>> dropped;
    std::lock_guard lock(m_mutex);
    dropped.swap(m_elements);
}

std::int32_t CXArray::Append(Variant value)
{
    std::lock_guard lock(m_mutex);
    m_elements.emplace_back(StoredCopy(value));
    return static_cast<std::int32_t>(m_elements.size() - 1);
}

void CXArray::Sort(Variant compare)
{
    const Variant& resolved = compare.Resolved();
    // Anything that is not an object, such as a missing argument, selects the built-in order.
    const DispatchPtr function(resolved.BaseType() == VT_DISPATCH ? resolved.DispatchValue() : nullptr);
    // Empty slots sort as empty values.
    std::vector<Variant> tagged;
    {
        std::lock_guard lock(m_mutex);
        if (m_elements.size() < 2)
            return;
        tagged.reserve(m_elements.size());
        for (const std::optional<Variant>& element : m_elements)
            tagged.push_back(element.value_or(Variant()));
    }
    std::exception_ptr failure;
    try {
        if (function)
            ArrayMergeSort(tagged, [&](const Variant& a, const Variant& b) {
                return CallCompareFunction(*function, a, b);
            }).Sort(0, tagged.size() - 1);
        else
            ArrayMergeSort(tagged, CompareArrayValues).Sort(0, tagged.size() - 1);
    } catch (...) {
        failure = std::current_exception();
    }
    {
        std::lock_guard lock(m_mutex);
        // The compare function may have resized the array meanwhile. If five values were sorted
        // and three slots remain, the first three sorted values are written; slots added beyond
        // the fifth stay as they are. This also runs after a failure, so the array keeps the order
        // reached before the error is rethrown.
        const std::size_t count = std::min(tagged.size(), m_elements.size());
        for (std::size_t i = 0; i < count; ++i)
            m_elements[i] = tagged[i];
    }
    if (failure)
        std::rethrow_exception(failure);
}

void CXArray::Serialize(Archive& archive)
{
    if (archive.IsStoring()) {
        std::vector<Variant> values;
        {
            std::lock_guard lock(m_mutex);
            for (const std::optional<Variant>& element : m_elements)
                values.push_back(element.value_or(Variant()));
        }
        // The version comes first because loading checks it before reading the count.
        archive.WriteLong(1);
        archive.WriteLong(static_cast<qint32>(values.size()));
        // Every record is written (an object without an archive form as no
        // object), so the count always matches what follows.
        for (const Variant& value : values)
            StoreVariant(archive, value);
        return;
    }
    const qint32 version = archive.ReadLong();
    if (version != 1)
        archive.Fail(
            u"The file holds an array of version %1, which this program cannot read."_s.arg(version));
    // The 2 is the least number of bytes a stored value can take. Loading appends without
    // clearing, so it expects a new, empty array.
    const quint32 count = ReadStoredCount(archive, 2);
    LoadedObjectMap objects;
    for (quint32 i = 0; i < count; ++i) {
        Variant value;
        LoadVariant(archive, value, objects);
        std::lock_guard lock(m_mutex);
        m_elements.emplace_back(std::move(value));
    }
}
