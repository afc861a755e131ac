#pragma once

#include "engines/jscript/PropertyKey.h"
#include "engines/jscript/PropertyMap.h"
#include "engines/jscript/Value.h"

#include <QString>
#include <span>
#include <vector>

namespace engines::jscript {

class Realm;

using Args = std::span<const Value>;

// The argument at `i`, undefined past the end.
inline const Value& Arg(Args args, std::size_t i) noexcept
{
    static const Value undefined;
    return i < args.size() ? args[i] : undefined;
}

// What Object.prototype.toString names and the built-ins test `this` for.
enum class ObjectClass : std::uint8_t {
    Object,
    Function,
    Array,
    Error,
    Boolean,
    Number,
    String,
    Date,
    RegExp,
    Arguments,
    Math,
    Global,
    Enumerator,
    VBArray,
    Host, // a program object
};

// Whether a property of this name is read from an object's entries by
// every object but a program object (which answers every name itself): all
// but the few names some objects answer themselves ("length", "prototype",
// "arguments", "caller"; see the GetOwn overrides, which keep to these).
bool IsEntryName(const PropertyKey& key);

// Which primitive [[DefaultValue]] should prefer.
enum class Hint : std::uint8_t { None, Number, String };

// A script object: its prototype, its class and its named properties. The
// ES3 operations ([[Get]], [[Put]], [[HasProperty]], [[Delete]],
// [[DefaultValue]]) are the non-virtual members; objects whose properties
// are not plain entries (arrays, strings, arguments, functions, program
// objects) override the own-property hooks they rest on. Engine thread only.
class JsObject : public GcObject {
public:
    JsObject(Heap& heap, JsObject* prototype, ObjectClass objectClass = ObjectClass::Object);

    ObjectClass Class() const noexcept { return m_class; }
    JsObject* Prototype() const noexcept { return m_prototype.get(); }
    void SetPrototype(JsObject* prototype) { m_prototype = Ref<JsObject>(prototype); }
    // The value a Boolean, Number, String or Date object wraps.
    const Value& Primitive() const noexcept { return m_primitive; }
    void SetPrimitive(Value value) { m_primitive = std::move(value); }

    // Own properties. `flags` (may be null) receives the property's flags.
    virtual bool GetOwn(Realm& realm, const PropertyKey& key, Value& value, std::uint8_t* flags = nullptr);
    // Sets an own property (creating it when missing); the caller checked
    // CanPut first.
    virtual void PutOwn(Realm& realm, const PropertyKey& key, Value value);
    // False when the property is there and may not be deleted.
    virtual bool DeleteOwn(Realm& realm, const PropertyKey& key);
    // The names for-in visits on this object itself, in order.
    virtual void OwnEnumerableKeys(Realm& realm, std::vector<PropertyKey>& keys);
    virtual Value DefaultValue(Realm& realm, Hint hint);
    // What a read of a name nothing along the prototypes has gives:
    // undefined, or for a program object its error.
    virtual Value GetMissing(Realm& realm, const PropertyKey& key);
    virtual bool IsCallable() const noexcept { return false; }
    virtual Value Call(Realm& realm, const Value& thisValue, Args args);
    virtual Value Construct(Realm& realm, Args args);
    // `typeof`: "object", "function", or a program value's own kind.
    virtual QString TypeOf() const;
    // The class name in "[object …]".
    virtual QString ClassName() const;

    Value Get(Realm& realm, const PropertyKey& key);
    // [[Put]]: nothing happens when a read-only property of that name stands
    // on the object or its prototypes.
    void Put(Realm& realm, const PropertyKey& key, Value value);
    bool HasProperty(Realm& realm, const PropertyKey& key);
    bool HasOwnProperty(Realm& realm, const PropertyKey& key);
    bool Delete(Realm& realm, const PropertyKey& key) { return DeleteOwn(realm, key); }
    bool CanPut(Realm& realm, const PropertyKey& key);

    // A plain data property, replacing any there: for the built-ins.
    void Define(const PropertyKey& key, Value value, std::uint8_t flags = DontEnum);
    void Define(const QString& name, Value value, std::uint8_t flags = DontEnum)
    {
        Define(PropertyKey(name), std::move(value), flags);
    }
    PropertyMap& Properties() noexcept { return m_properties; }

    void Trace(GcTracer& tracer) override;
    void ClearReferences() override;

protected:
    PropertyMap m_properties;

private:
    Ref<JsObject> m_prototype;
    Value m_primitive;
    ObjectClass m_class;
};

inline JsObject* Value::AsObject() const noexcept
{
    return static_cast<JsObject*>(m_object);
}

inline Value Value::Object(JsObject* object) noexcept
{
    if (!object)
        return Null();
    Value v(Kind::Object);
    v.m_object = object;
    object->AddRef();
    return v;
}

// Reports a value's object to a tracer.
inline void TraceValue(GcTracer& tracer, const Value& value)
{
    if (value.IsObject())
        tracer.Visit(value.AsObject());
}

} // namespace engines::jscript
