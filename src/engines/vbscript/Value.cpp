/*
 * Supplies the parts of a script value that need the complete object and array types: taking
 * references, growing strings, and the storage behind array values. An array is one flat vector
 * plus its bounds; IndexOf turns subscripts into a place in that vector, and Resize builds a new
 * vector and swaps it in. Copies of an array value share one counted Array, so whoever writes an
 * element has to call UnshareArray on the slot first. Sizes and subscripts out of range raise
 * script errors through Throw.
 */
#include "engines/vbscript/Value.h"

#include "engines/vbscript/Errors.h"
#include "engines/vbscript/Object.h"

namespace engines::vbscript {

Value Value::FromObject(Object* obj)
{
    Value v;
    v.m_type = Type::Object;
    v.m_heap = obj;
    if (obj)
        obj->AddRef();
    return v;
}

// The parameter gives up its own reference on return, so the value takes one more that it keeps.
Value Value::FromArray(Ptr<Array> array)
{
    Value v;
    v.m_type = Type::Array;
    v.m_heap = array.get();
    if (v.m_heap)
        v.m_heap->AddRef();
    return v;
}

void Value::appendString(QStringView tail)
{
    RequireTextLength(static_cast<std::int64_t>(textView().size()) + tail.size());
    // A value that is not a String contributes no text here: a null buffer and length 0.
    const Text::Parts parts { m_type == Type::String ? m_buffer : nullptr, textView().size() };
    // After an append in place only this value's length grows; others on the same buffer keep
    // their shorter m_size and do not see the tail.
    if (Text::AppendAtEnd(parts, tail))
        m_size += static_cast<std::uint32_t>(tail.size());
    else
        *this = String(Text::Concat(parts, tail));
}

bool Value::isNumeric() const noexcept
{
    switch (m_type) {
    case Type::Integer:
    case Type::Long:
    case Type::Single:
    case Type::Double:
    case Type::Currency:
    case Type::Byte:
    case Type::Boolean:
    case Type::Date:
    case Type::Empty:
        return true;
    default:
        return false;
    }
}

Object* Value::object() const noexcept
{
    return m_type == Type::Object ? static_cast<Object*>(m_heap) : nullptr;
}

Ptr<Array> Value::arrayPtr() const
{
    return Ptr<Array>(array());
}

bool Object::Enumerate(std::vector<Value>&)
{
    return false;
}

Array::Array(std::vector<Bound> bounds, bool fixedSize)
    : m_bounds(std::move(bounds))
    , m_fixedSize(fixedSize)
{
    std::size_t total = 1;
    for (const Bound& b : m_bounds) {
        if (b.length < 0)
            Throw(ErrSubscript);
        total *= static_cast<std::size_t>(b.length);
        // Checked after every factor, so the product stays far below 64 bits.
        if (total > MaxElements)
            Throw(ErrOutOfMemory);
    }
    m_elements.resize(m_bounds.empty() ? 0 : total);
}

Ptr<Array> Array::FromValues(std::vector<Value> values)
{
    Ptr<Array> a(new Array({ Bound { 0, static_cast<std::int32_t>(values.size()) } }));
    a->m_elements = std::move(values);
    return a;
}

std::size_t Array::IndexOf(const Value* subscripts, std::size_t count) const
{
    if (count != m_bounds.size())
        Throw(ErrSubscript);
    std::size_t index = 0;
    std::size_t stride = 1;
    for (std::size_t i = 0; i < count; ++i) {
        const Value& s = subscripts[i];
        // Subscripts must already be Integer or Long; another subtype becomes a number too large
        // for the range check below, which then raises the error.
        const std::int64_t k = (s.type() == Type::Long             ? s.longValue()
                                       : s.type() == Type::Integer ? s.integer()
                                                                   : 0x7FFFFFFFFFFFll)
            - m_bounds[i].lower;
        if (k < 0 || k >= m_bounds[i].length)
            Throw(ErrSubscript);
        // With lengths 3 and 4 and lower bounds 0, subscripts (2, 1) give 2 * 1 + 1 * 3 = 5.
        index += static_cast<std::size_t>(k) * stride;
        stride *= static_cast<std::size_t>(m_bounds[i].length);
    }
    return index;
}

// The first subscript varies fastest, so the elements of one index of the last
// dimension are contiguous and Preserve only grows or cuts the vector's end.
void Array::Resize(std::vector<Bound> bounds, bool preserve)
{
    if (m_fixedSize)
        Throw(ErrArrayFixed);
    // Built aside, so an error raised here or by the checks below leaves the array as it was.
    Array fresh(bounds);
    if (preserve && !m_bounds.empty()) {
        if (bounds.size() != m_bounds.size())
            Throw(ErrSubscript);
        for (std::size_t i = 0; i + 1 < bounds.size(); ++i)
            if (bounds[i].length != m_bounds[i].length || bounds[i].lower != m_bounds[i].lower)
                Throw(ErrSubscript);
        // Going from lengths (2, 3) to (2, 5) keeps 6 elements and leaves 4 Empty; going to (2, 2)
        // keeps the first 4.
        const std::size_t keep = std::min(fresh.m_elements.size(), m_elements.size());
        std::move(m_elements.begin(), m_elements.begin() + static_cast<std::ptrdiff_t>(keep),
            fresh.m_elements.begin());
    }
    m_bounds = std::move(fresh.m_bounds);
    m_elements = std::move(fresh.m_elements);
}

Ptr<Array> Array::Clone() const
{
    Ptr<Array> copy(new Array());
    copy->m_bounds = m_bounds;
    // This copy adds a reference to each nested array, so UnshareArray below finds it shared and
    // clones it in turn.
    copy->m_elements = m_elements;
    copy->m_fixedSize = m_fixedSize;
    // Nested arrays are values too.
    for (Value& v : copy->m_elements)
        if (v.isArray())
            UnshareArray(v);
    return copy;
}

void RequireTextLength(std::int64_t length)
{
    if (length > MaxTextLength)
        Throw(ErrOutOfMemory);
}

Array* UnshareArray(Value& slot)
{
    Array* a = slot.array();
    if (a && a->RefCount() > 1) {
        slot = Value::FromArray(a->Clone());
        a = slot.array();
    }
    return a;
}

} // namespace engines::vbscript
