#pragma once

#include "engines/runtime/Text.h"

#include <QString>
#include <atomic>
#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

namespace engines::vbscript {

// Reference-counted base of everything a value may point at: script objects
// and arrays. Counts are atomic because host code may keep a script object
// (a GetRef function, a class instance) and release it on another thread.
class Counted {
public:
    Counted() = default;
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    virtual ~Counted() = default;

    void AddRef() const noexcept { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void Release() const noexcept
    {
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            const_cast<Counted*>(this)->LastReleased();
    }
    int RefCount() const noexcept { return m_refs.load(std::memory_order_relaxed); }

protected:
    // A class instance overrides this to run Class_Terminate before it goes.
    virtual void LastReleased() noexcept { delete this; }
    mutable std::atomic<int> m_refs { 0 };
};

// Intrusive owning pointer to a Counted.
template <class T> class Ptr {
public:
    Ptr() noexcept = default;
    Ptr(T* p) noexcept
        : m_p(p)
    {
        if (m_p)
            m_p->AddRef();
    }
    Ptr(const Ptr& o) noexcept
        : Ptr(o.m_p)
    {
    }
    Ptr(Ptr&& o) noexcept
        : m_p(std::exchange(o.m_p, nullptr))
    {
    }
    template <class U>
    Ptr(const Ptr<U>& o) noexcept
        : Ptr(static_cast<T*>(o.get()))
    {
    }
    ~Ptr()
    {
        if (m_p)
            m_p->Release();
    }
    Ptr& operator=(Ptr o) noexcept
    {
        std::swap(m_p, o.m_p);
        return *this;
    }

    T* get() const noexcept { return m_p; }
    T* operator->() const noexcept { return m_p; }
    T& operator*() const noexcept { return *m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

class Object;
class Array;

// The subtype of a value, numbered as VarType reports it. `Ref` never reaches
// a script: it marks a by-reference parameter slot that points at the caller's
// variable.
enum class Type : std::uint16_t {
    Empty = 0,
    Null = 1,
    Integer = 2,
    Long = 3,
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7,
    String = 8,
    Object = 9,
    Error = 10,
    Boolean = 11,
    Byte = 17,
    Array = 8204,
    Ref = 0x7FFF,
};

// One VBScript value (a Variant with its subtype), 16 bytes: a string keeps
// its buffer and length, an object or array its counted pointer, in the same
// place as the numbers, so that copying a number copies 16 bytes and copying
// a string or an object adds one reference. Arrays have value semantics:
// copies share the storage until one of them is written (see Array::Unshare).
class Value {
public:
    Value() noexcept
        : m_i64(0)
    {
    }
    Value(const Value& other) noexcept
        : m_type(other.m_type)
        , m_size(other.m_size)
        , m_i64(other.m_i64)
    {
        AddReference();
    }
    Value(Value&& other) noexcept
        : m_type(other.m_type)
        , m_size(other.m_size)
        , m_i64(other.m_i64)
    {
        other.m_type = Type::Empty;
    }
    Value& operator=(const Value& other) noexcept
    {
        Value copy(other);
        Swap(copy);
        return *this;
    }
    Value& operator=(Value&& other) noexcept
    {
        Value taken(std::move(other));
        Swap(taken);
        return *this;
    }
    ~Value() { DropReference(); }

    static Value Null()
    {
        Value v;
        v.m_type = Type::Null;
        return v;
    }
    static Value Bool(bool b) { return Make(Type::Boolean, b ? 1 : 0); }
    static Value Byte(std::uint8_t x) { return Make(Type::Byte, x); }
    static Value Integer(std::int16_t x) { return Make(Type::Integer, x); }
    static Value Long(std::int32_t x) { return Make(Type::Long, x); }
    static Value Single(float x) { return Make(Type::Single, std::bit_cast<std::uint32_t>(x)); }
    static Value Double(double x) { return Make(Type::Double, std::bit_cast<std::int64_t>(x)); }
    // Currency in units of 1/10000.
    static Value Currency(std::int64_t scaled) { return Make(Type::Currency, scaled); }
    // OLE date: days since 30 Dec 1899, the fraction is the time of day.
    static Value Date(double x) { return Make(Type::Date, std::bit_cast<std::int64_t>(x)); }
    static Value String(const QString& s) { return String(Text(s)); }
    static Value String(Text s) noexcept
    {
        Value v;
        v.m_type = Type::String;
        const Text::Parts parts = std::move(s).Detach();
        v.m_buffer = parts.buffer;
        v.m_size = static_cast<std::uint32_t>(parts.size);
        return v;
    }
    static Value ErrorCode(std::int32_t scode) { return Make(Type::Error, scode); }
    // An omitted optional argument (VT_ERROR with DISP_E_PARAMNOTFOUND).
    static Value Missing() { return ErrorCode(static_cast<std::int32_t>(0x80020004u)); }
    // A null `obj` is Nothing.
    static Value FromObject(Object* obj);
    static Value FromArray(Ptr<Array> array);
    static Value RefTo(Value* target)
    {
        Value v;
        v.m_type = Type::Ref;
        v.m_ref = target;
        return v;
    }

    Type type() const noexcept { return m_type; }
    bool is(Type t) const noexcept { return m_type == t; }
    bool isEmpty() const noexcept { return m_type == Type::Empty; }
    bool isNull() const noexcept { return m_type == Type::Null; }
    bool isObject() const noexcept { return m_type == Type::Object; }
    bool isArray() const noexcept { return m_type == Type::Array; }
    bool isString() const noexcept { return m_type == Type::String; }
    bool isNothing() const noexcept { return m_type == Type::Object && !m_heap; }
    bool isMissing() const noexcept
    {
        return m_type == Type::Error && m_i32 == static_cast<std::int32_t>(0x80020004u);
    }
    bool isNumeric() const noexcept;

    // The value a by-reference slot points at (itself for ordinary values).
    const Value& deref() const noexcept { return m_type == Type::Ref ? *m_ref : *this; }
    Value& deref() noexcept { return m_type == Type::Ref ? *m_ref : *this; }
    Value* refTarget() const noexcept { return m_ref; }

    bool boolean() const noexcept { return m_b; }
    std::uint8_t byte() const noexcept { return m_byte; }
    std::int16_t integer() const noexcept { return m_i16; }
    std::int32_t longValue() const noexcept { return m_i32; }
    float single() const noexcept { return m_f; }
    double doubleValue() const noexcept { return m_d; }
    std::int64_t currency() const noexcept { return m_i64; }
    double date() const noexcept { return m_d; }
    std::int32_t scode() const noexcept { return m_i32; }
    // The text of a String value (empty for any other).
    QString string() const { return text().ToQString(); }
    Text text() const noexcept
    {
        if (m_type != Type::String)
            return {};
        Text::AddReference(m_buffer);
        return Text::Adopt({ m_buffer, static_cast<qsizetype>(m_size) });
    }
    QStringView textView() const noexcept
    {
        return m_type == Type::String ? QStringView(Text::DataOf(m_buffer), m_size) : QStringView();
    }
    // Appends to a String value, in place when it ends its buffer.
    void appendString(QStringView tail);
    Object* object() const noexcept;
    inline Array* array() const noexcept;
    Ptr<Array> arrayPtr() const;

private:
    // A value of a scalar subtype from its bits, written as the whole
    // eight bytes (bool, integers sign-extended, floats as their bits): a
    // narrower store followed by the eight-byte copy every move makes
    // stalls the processor's store forwarding.
    static Value Make(Type type, std::int64_t bits) noexcept
    {
        Value v;
        v.m_type = type;
        v.m_i64 = bits;
        return v;
    }
    void Swap(Value& other) noexcept
    {
        std::swap(m_type, other.m_type);
        std::swap(m_size, other.m_size);
        std::swap(m_i64, other.m_i64);
    }
    void AddReference() const noexcept
    {
        if (m_type == Type::String)
            Text::AddReference(m_buffer);
        else if ((m_type == Type::Object || m_type == Type::Array) && m_heap)
            m_heap->AddRef();
    }
    void DropReference() noexcept
    {
        if (m_type == Type::String)
            Text::DropReference(m_buffer);
        else if ((m_type == Type::Object || m_type == Type::Array) && m_heap)
            m_heap->Release();
    }

    Type m_type = Type::Empty;
    std::uint32_t m_size = 0; // characters of a String
    union {
        bool m_b;
        std::uint8_t m_byte;
        std::int16_t m_i16;
        std::int32_t m_i32;
        std::int64_t m_i64;
        float m_f;
        double m_d;
        Value* m_ref;
        TextBuffer* m_buffer; // a String's; null for the empty string
        Counted* m_heap; // the object or array; null for Nothing
    };
};

static_assert(sizeof(Value) == 16);

// A VBScript array: any number of dimensions, each with a lower bound (0 for
// the language's own arrays) and a length. Elements are stored with the first
// subscript varying fastest, as automation arrays store them.
class Array : public Counted {
public:
    struct Bound {
        std::int32_t lower = 0;
        std::int32_t length = 0;
    };

    // Most elements one array may hold; larger sizes raise "Out of memory"
    // instead of exhausting it.
    static constexpr std::size_t MaxElements = std::size_t(1) << 24;

    Array() = default;
    explicit Array(std::vector<Bound> bounds, bool fixedSize = false);
    static Ptr<Array> FromValues(std::vector<Value> values);

    int Dimensions() const noexcept { return static_cast<int>(m_bounds.size()); }
    const std::vector<Bound>& Bounds() const noexcept { return m_bounds; }
    // A fixed-size array came from `Dim a(n)`; ReDim refuses it.
    bool IsFixedSize() const noexcept { return m_fixedSize; }
    std::vector<Value>& Elements() noexcept { return m_elements; }
    const std::vector<Value>& Elements() const noexcept { return m_elements; }

    // Flat index of the given subscripts; raises "Subscript out of range".
    std::size_t IndexOf(const Value* subscripts, std::size_t count) const;
    // Resizes; with `preserve` only the last dimension may change and the
    // elements that fit are kept.
    void Resize(std::vector<Bound> bounds, bool preserve);
    Ptr<Array> Clone() const;

private:
    std::vector<Bound> m_bounds;
    std::vector<Value> m_elements;
    bool m_fixedSize = false;
};

Array* Value::array() const noexcept
{
    return m_type == Type::Array ? static_cast<Array*>(m_heap) : nullptr;
}

// Raises "Out of memory" for a text longer than MaxTextLength, the most any
// string may hold (Space, String, Replace, Join, RegExp's Replace and `&`
// check before they build), as arrays past Array::MaxElements do.
void RequireTextLength(std::int64_t length);

// Makes the array held by `slot` exclusively owned by it, so a write does not
// show through other copies of the value.
Array* UnshareArray(Value& slot);

} // namespace engines::vbscript
