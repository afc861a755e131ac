#pragma once

#include "engines/jscript/Heap.h"
#include "engines/runtime/Text.h"

#include <QString>
#include <QStringView>
#include <cstdint>

namespace engines::jscript {

class JsObject;

enum class Kind : std::uint8_t {
    Undefined,
    Null,
    Boolean,
    Number,
    String,
    Object,
    // Never seen by scripts: an array element that was never set.
    Hole,
};

// One script value: undefined, null, a Boolean, a number, a string (a Text)
// or an object. 16 bytes; copying a string or an object adds a reference.
class Value {
public:
    Value() noexcept
        : m_number(0)
    {
    }
    static Value Null() noexcept { return Value(Kind::Null); }
    static Value Hole() noexcept { return Value(Kind::Hole); }
    static Value Boolean(bool b) noexcept
    {
        // All eight bytes: a one-byte store read back by the eight-byte copy
        // every move makes would stall the processor's store forwarding.
        Value v(Kind::Boolean);
        v.m_bits = b ? 1 : 0;
        return v;
    }
    static Value Number(double d) noexcept
    {
        Value v(Kind::Number);
        v.m_number = d;
        return v;
    }
    static Value String(Text text) noexcept
    {
        Value v(Kind::String);
        const Text::Parts parts = std::move(text).Detach();
        v.m_text = parts.buffer;
        v.m_size = static_cast<std::uint32_t>(parts.size);
        return v;
    }
    static Value String(const QString& text) { return String(Text(text)); }
    // Defined with JsObject (Object.h).
    static inline Value Object(JsObject* object) noexcept;
    template <class T> static Value Object(const Ref<T>& object) noexcept { return Object(object.get()); }

    Value(const Value& other) noexcept
        : m_kind(other.m_kind)
        , m_size(other.m_size)
        , m_number(other.m_number)
    {
        AddReference();
    }
    Value(Value&& other) noexcept
        : m_kind(other.m_kind)
        , m_size(other.m_size)
        , m_number(other.m_number)
    {
        other.m_kind = Kind::Undefined;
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

    Kind kind() const noexcept { return m_kind; }
    bool IsUndefined() const noexcept { return m_kind == Kind::Undefined; }
    bool IsNull() const noexcept { return m_kind == Kind::Null; }
    bool IsNullish() const noexcept { return m_kind == Kind::Undefined || m_kind == Kind::Null; }
    bool IsBoolean() const noexcept { return m_kind == Kind::Boolean; }
    bool IsNumber() const noexcept { return m_kind == Kind::Number; }
    bool IsString() const noexcept { return m_kind == Kind::String; }
    bool IsObject() const noexcept { return m_kind == Kind::Object; }
    bool IsHole() const noexcept { return m_kind == Kind::Hole; }

    bool AsBoolean() const noexcept { return m_boolean; }
    double AsNumber() const noexcept { return m_number; }
    // Defined with JsObject (Object.h).
    inline JsObject* AsObject() const noexcept;
    Text AsText() const noexcept
    {
        Text::AddReference(m_text);
        return Text::Adopt({ m_text, static_cast<qsizetype>(m_size) });
    }
    QStringView AsView() const noexcept { return QStringView(Text::DataOf(m_text), m_size); }
    // The string's buffer without a reference of its own, for Text::Concat.
    Text::Parts Borrow() const noexcept { return { m_text, static_cast<qsizetype>(m_size) }; }
    qsizetype TextSize() const noexcept { return m_size; }
    // Appends to a string in its own buffer (see Text::AppendAtEnd); false,
    // with the value unchanged, when it cannot.
    bool AppendInPlace(QStringView tail)
    {
        if (m_kind != Kind::String || !Text::AppendAtEnd({ m_text, static_cast<qsizetype>(m_size) }, tail))
            return false;
        m_size += static_cast<std::uint32_t>(tail.size());
        return true;
    }
    // AppendInPlace, where `variable` may share the buffer: the variable of
    // the running function this value is about to be stored in, which then
    // does not keep the buffer from growing (see Text::AppendAtEndBesideOne).
    bool AppendInPlaceBeside(QStringView tail, const Value& variable)
    {
        if (m_kind != Kind::String)
            return false;
        const Text::Parts parts { m_text, static_cast<qsizetype>(m_size) };
        const bool shared = variable.m_kind == Kind::String && variable.m_text == m_text;
        if (!(shared ? Text::AppendAtEndBesideOne(parts, tail) : Text::AppendAtEnd(parts, tail)))
            return false;
        m_size += static_cast<std::uint32_t>(tail.size());
        return true;
    }
    // Whether two string values share one buffer and length (then equal).
    bool SameText(const Value& other) const noexcept
    {
        return m_text == other.m_text && m_size == other.m_size;
    }

private:
    explicit Value(Kind kind) noexcept
        : m_kind(kind)
        , m_number(0)
    {
    }
    void Swap(Value& other) noexcept
    {
        std::swap(m_kind, other.m_kind);
        std::swap(m_size, other.m_size);
        std::swap(m_number, other.m_number);
    }
    void AddReference() const noexcept
    {
        if (m_kind == Kind::String)
            Text::AddReference(m_text);
        else if (m_kind == Kind::Object)
            m_object->AddRef();
    }
    void DropReference() noexcept
    {
        if (m_kind == Kind::String)
            Text::DropReference(m_text);
        else if (m_kind == Kind::Object)
            m_object->Release();
    }

    Kind m_kind = Kind::Undefined;
    std::uint32_t m_size = 0; // characters of a string
    union {
        bool m_boolean;
        std::uint64_t m_bits;
        double m_number;
        GcObject* m_object;
        TextBuffer* m_text;
    };
};

static_assert(sizeof(Value) == 16);

} // namespace engines::jscript
