/*
 * Stores the elements of script arrays and of the `arguments` object. An ArrayObject keeps
 * elements from index 0 up in m_dense, with hole values for gaps, and far ones by name in the
 * property map, where m_sparse counts them; m_length is kept apart and is never below the size of
 * m_dense. The own-property methods send index keys and "length" to this storage and all else to
 * JsObject. An ArgumentsObject reads and writes the parameters in its frame until Detach copies
 * them.
 */
#include "engines/jscript/ArrayObject.h"

#include "engines/jscript/Conversions.h"
#include "engines/jscript/Functions.h"
#include "engines/jscript/Interpreter.h"
#include "engines/jscript/NumberConversion.h"
#include "engines/jscript/Realm.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace engines::jscript {

namespace {

// An index further than this past the stored elements is kept by name, so
// `a[4000000000] = 1` does not allocate four billion elements.
constexpr std::uint32_t DenseGap = 1024;

const PropertyKey& LengthKey()
{
    static const PropertyKey key(u"length"_s);
    return key;
}

bool IsKey(const PropertyKey& key, const PropertyKey& known)
{
    // Comparing the hashes first settles most mismatches cheaply; the text decides.
    return !key.IsIndex() && key.Hash() == known.Hash() && key.View() == known.View();
}

} // namespace

ArrayObject::ArrayObject(Heap& heap, JsObject* prototype)
    : JsObject(heap, prototype, ObjectClass::Array)
{
}

void ArrayObject::SetLength(Realm& realm, const Value& length)
{
    const double number = ToNumber(realm, length);
    const std::uint32_t value = jscript::ToUint32(number);
    // Any number the conversion changes is refused: 1.5 would become 1 and -1 would become
    // 4294967295. NaN fails as well, since it equals nothing.
    if (value != number)
        realm.Throw(JsError::ArrayLengthAssignment);
    SetLength(value);
}

void ArrayObject::SetLength(std::uint32_t length)
{
    // Growing changes only the number, and the new indexes read as holes without taking memory.
    if (length < m_length)
        CutTo(length);
    m_length = length;
}

void ArrayObject::CutTo(std::uint32_t length)
{
    if (m_dense.size() > length)
        m_dense.resize(length);
    if (m_sparse == 0)
        return;
    // Names are collected first and removed afterwards, so the map does not change while ForEach
    // walks it.
    std::vector<Text> cut;
    m_properties.ForEach([&](const PropertyMap::Entry& e) {
        const std::optional<std::uint32_t> index = ArrayIndexOf(e.name.view());
        if (index && *index >= length)
            cut.push_back(e.name);
    });
    for (const Text& name : cut)
        m_properties.Remove(name.view(), HashName(name.view()));
    m_sparse -= static_cast<std::uint32_t>(cut.size());
}

bool ArrayObject::GetIndex(Realm& realm, std::uint32_t index, Value& value)
{
    if (index < m_dense.size()) {
        if (m_dense[index].IsHole())
            return false;
        value = m_dense[index];
        return true;
    }
    // An index past m_dense can only be among the named elements, so with none of those the lookup
    // is skipped.
    if (m_sparse == 0 || index >= m_length)
        return false;
    return JsObject::GetOwn(realm, PropertyKey::FromIndex(index), value, nullptr);
}

void ArrayObject::SetIndex(std::uint32_t index, Value value)
{
    if (index < m_dense.size()) {
        m_dense[index] = std::move(value);
    } else if (index <= m_dense.size() + DenseGap && m_sparse == 0) {
        // At least doubles the capacity, so appending one by one does not reallocate each time:
        // index 20 at capacity 16 reserves 32.
        if (index >= m_dense.capacity())
            m_dense.reserve(
                std::max<std::size_t>(16, std::max<std::size_t>(index + 1, m_dense.capacity() * 2)));
        m_dense.resize(index + 1, Value::Hole());
        m_dense[index] = std::move(value);
    } else {
        const PropertyKey key = PropertyKey::FromIndex(index);
        if (PropertyMap::Entry* entry = m_properties.Find(key.View(), key.Hash())) {
            entry->value = std::move(value);
        } else {
            m_properties.Add(key.Name(), key.Hash(), std::move(value), 0);
            ++m_sparse;
        }
    }
    if (index >= m_length)
        m_length = index + 1;
}

// Replaces a range in one step, but only in an array without holes or named elements. On false
// neither the array nor `removed` has changed. `insert` must not point into m_dense, whose
// elements are moved out before it is read.
bool ArrayObject::SplicePacked(
    std::uint32_t start, std::uint32_t remove, Args insert, std::vector<Value>& removed)
{
    // The start is checked before it is subtracted, so m_length - start cannot wrap.
    if (m_sparse != 0 || m_dense.size() != m_length || start > m_length || remove > m_length - start
        || std::any_of(m_dense.begin(), m_dense.end(), [](const Value& v) { return v.IsHole(); }))
        return false;
    const auto first = m_dense.begin() + start;
    removed.assign(std::make_move_iterator(first), std::make_move_iterator(first + remove));
    // The part common to both counts is overwritten in place, and only the difference shifts the
    // tail: with three removed and one inserted, one is overwritten and two are erased.
    const std::size_t common = std::min<std::size_t>(remove, insert.size());
    std::copy_n(insert.begin(), common, first);
    if (remove > common)
        m_dense.erase(first + common, first + remove);
    else
        m_dense.insert(first + common, insert.begin() + common, insert.end());
    m_length = static_cast<std::uint32_t>(m_dense.size());
    return true;
}

bool ArrayObject::GetOwn(Realm& realm, const PropertyKey& key, Value& value, std::uint8_t* flags)
{
    if (key.IsIndex()) {
        if (flags)
            *flags = 0;
        return GetIndex(realm, key.Index(), value);
    }
    if (IsKey(key, LengthKey())) {
        // The length is not in the property map; it is made from m_length on each read.
        value = Value::Number(m_length);
        if (flags)
            *flags = DontEnum | DontDelete;
        return true;
    }
    return JsObject::GetOwn(realm, key, value, flags);
}

void ArrayObject::PutOwn(Realm& realm, const PropertyKey& key, Value value)
{
    if (key.IsIndex()) {
        SetIndex(key.Index(), std::move(value));
        return;
    }
    if (IsKey(key, LengthKey())) {
        SetLength(realm, value);
        return;
    }
    JsObject::PutOwn(realm, key, std::move(value));
}

bool ArrayObject::DeleteOwn(Realm& realm, const PropertyKey& key)
{
    if (key.IsIndex()) {
        const std::uint32_t index = key.Index();
        if (index < m_dense.size()) {
            // Leaves a hole and keeps the length: deleting the last element does not shorten the
            // array.
            m_dense[index] = Value::Hole();
            return true;
        }
        if (m_sparse > 0 && m_properties.Remove(key.View(), key.Hash()))
            --m_sparse;
        // Deleting an index that holds nothing also succeeds.
        return true;
    }
    if (IsKey(key, LengthKey()))
        return false;
    return JsObject::DeleteOwn(realm, key);
}

void ArrayObject::OwnEnumerableKeys(Realm& realm, std::vector<PropertyKey>& keys)
{
    for (std::uint32_t i = 0; i < m_dense.size(); ++i)
        if (!m_dense[i].IsHole())
            keys.push_back(PropertyKey::FromIndex(i));
    // Elements kept by name are in the property map, so the base class lists them, after the dense
    // ones.
    JsObject::OwnEnumerableKeys(realm, keys);
}

void ArrayObject::Trace(GcTracer& tracer)
{
    JsObject::Trace(tracer);
    // The base class does not know m_dense, so values held only there would be missed by the
    // collector without this loop.
    for (const Value& v : m_dense)
        TraceValue(tracer, v);
}

void ArrayObject::ClearReferences()
{
    JsObject::ClearReferences();
    m_dense.clear();
    m_sparse = 0;
}

ArgumentsObject::ArgumentsObject(Heap& heap, JsObject* prototype, Frame& frame)
    : JsObject(heap, prototype, ObjectClass::Arguments)
    , m_code(frame.code)
    , m_slots(frame.locals)
{
    // Only arguments that have a parameter are linked to it. A function of two parameters called
    // with three arguments links 0 and 1 and stores 2 as a plain property; called with one, it
    // links just 0.
    const std::size_t mapped = std::min(frame.arguments.size(), frame.code->params.size());
    m_unmapped.assign(mapped, false);
    for (std::size_t i = mapped; i < frame.arguments.size(); ++i)
        Define(PropertyKey::FromIndex(static_cast<std::uint32_t>(i)), frame.arguments[i], DontEnum);
    Define(u"length"_s, Value::Number(static_cast<double>(frame.arguments.size())), DontEnum);
    Define(u"callee"_s, Value::Object(frame.function), DontEnum);
}

// Gives the parameter's slot behind an index, or null if the key is no index, has no parameter,
// was deleted or the object is detached. Null sends the caller to the ordinary properties.
Value* ArgumentsObject::Mapped(const PropertyKey& key) const noexcept
{
    if (!m_slots || !key.IsIndex() || key.Index() >= m_unmapped.size() || m_unmapped[key.Index()])
        return nullptr;
    return &m_slots[m_code->paramSlots[key.Index()]];
}

// Must run while the frame's locals still exist, since m_slots points into them. Each linked value
// becomes a property of its own; a second call does nothing.
void ArgumentsObject::Detach()
{
    if (!m_slots)
        return;
    for (std::uint32_t i = 0; i < m_unmapped.size(); ++i) {
        // An unlinked index was deleted by the script, and copying the parameter would bring it
        // back or replace a value stored there since.
        if (m_unmapped[i])
            continue;
        Define(PropertyKey::FromIndex(i), m_slots[m_code->paramSlots[i]], DontEnum);
        m_unmapped[i] = true;
    }
    m_slots = nullptr;
}

bool ArgumentsObject::GetOwn(Realm& realm, const PropertyKey& key, Value& value, std::uint8_t* flags)
{
    if (Value* slot = Mapped(key)) {
        value = *slot;
        if (flags)
            *flags = DontEnum;
        return true;
    }
    return JsObject::GetOwn(realm, key, value, flags);
}

void ArgumentsObject::PutOwn(Realm& realm, const PropertyKey& key, Value value)
{
    // Writes through to the parameter, so `arguments[0] = 5` changes the function's first
    // parameter as well.
    if (Value* slot = Mapped(key)) {
        *slot = std::move(value);
        return;
    }
    JsObject::PutOwn(realm, key, std::move(value));
}

bool ArgumentsObject::DeleteOwn(Realm& realm, const PropertyKey& key)
{
    if (Mapped(key)) {
        // Cuts the link and leaves the parameter's value alone. A later write to this index makes
        // an ordinary property.
        m_unmapped[key.Index()] = true;
        return true;
    }
    return JsObject::DeleteOwn(realm, key);
}

} // namespace engines::jscript
