// JScript's own objects for the program's world: Enumerator over
// collections, VBArray over the program's arrays, ActiveXObject and GetObject
// for the program's classes.

#include "engines/jscript/ArrayObject.h"
#include "engines/jscript/Builtins.h"
#include "engines/jscript/Conversions.h"
#include "engines/jscript/HostObjects.h"
#include "engines/jscript/Realm.h"

using namespace Qt::StringLiterals;
using namespace platform;

namespace engines::jscript {

namespace {

// An Enumerator: the items of a collection, and where it stands among them.
// A script array is read in place, as far as its length when the Enumerator
// was made, so making one costs the same however long the array is; any
// other collection's items are taken when it is made.
class EnumeratorObject final : public JsObject {
public:
    // The initialisers run in the order the members are declared, so the size is read from
    // `m_items` after the vector has been moved into it. Reading it from the parameter would give
    // the size of a moved-from vector.
    EnumeratorObject(Heap& heap, JsObject* prototype, std::vector<Value> items)
        : JsObject(heap, prototype, ObjectClass::Enumerator)
        , m_items(std::move(items))
        , m_count(m_items.size())
    {
    }
    // The length is taken once, here. Elements appended to the array later lie beyond `m_count`
    // and are not visited, while a change to an element not yet reached is seen, because `Item`
    // reads the array itself.
    EnumeratorObject(Heap& heap, JsObject* prototype, Ref<ArrayObject> array)
        : JsObject(heap, prototype, ObjectClass::Enumerator)
        , m_array(std::move(array))
        , m_count(m_array->Length())
    {
    }
    // Reports both possible sources of items. Values held in `m_items` or reached through
    // `m_array` have to be visible to the collector for as long as this object can hand them out.
    void Trace(GcTracer& tracer) override
    {
        JsObject::Trace(tracer);
        for (const Value& v : m_items)
            TraceValue(tracer, v);
        if (m_array)
            tracer.Visit(m_array.get());
    }
    void ClearReferences() override
    {
        JsObject::ClearReferences();
        m_items.clear();
        m_array = nullptr;
        // With a count of 0, `AtEnd` is true whatever `index` holds, so a later `Item` returns
        // before it touches the emptied vector or the null array.
        m_count = 0;
    }

    // Tests with >= rather than ==, since `ClearReferences` can leave `index` above the count.
    bool AtEnd() const noexcept { return index >= m_count; }
    Value Item(Realm& realm) const
    {
        if (AtEnd())
            return {};
        if (!m_array)
            return m_items[index];
        Value item;
        // The array may have changed since the count was taken; if `GetIndex` finds nothing to
        // store, the default Value is what the script gets.
        m_array->GetIndex(realm, static_cast<std::uint32_t>(index), item);
        return item;
    }

    std::size_t index = 0;

private:
    std::vector<Value> m_items;
    Ref<ArrayObject> m_array;
    // Declared last because both constructors compute it from the members above. Moving it up
    // would make them read members not yet initialised.
    std::size_t m_count;
};

// A VBArray: the program's array it reads.
class VBArrayObject final : public JsObject {
public:
    // The class tag is the plain Object one; `ObjectClass::VBArray` marks the `ArrayHolder` values
    // this is built from. That is why `ThisVBArray` recognises it by dynamic_cast and not by tag.
    VBArrayObject(Heap& heap, JsObject* prototype, SafeArray array)
        : JsObject(heap, prototype, ObjectClass::Object)
        , array(std::move(array))
    {
    }
    SafeArray array;
};

// Gives the elements as one flat list in storage order, whatever the number of dimensions: a 2 by
// 3 array yields six values, with the first index changing fastest.
std::vector<Value> ArrayItems(Realm& realm, const SafeArray& array)
{
    std::vector<Value> items;
    for (const Variant& v : array.Elements())
        items.push_back(ToScriptValue(realm, v));
    return items;
}

// Undefined counts as an empty collection, so an Enumerator made without an argument is at its end
// from the start. Other values that offer no items raise an error.
std::vector<Value> ItemsOf(Realm& realm, const Value& collection)
{
    if (collection.IsUndefined())
        return {};
    if (collection.IsObject()) {
        JsObject* o = collection.AsObject();
        if (o->Class() == ObjectClass::Host) {
            // An empty optional means the host object is no collection and falls through to the
            // error below; an empty vector is a valid collection with nothing in it.
            if (std::optional<std::vector<Value>> items = static_cast<HostObject*>(o)->Items(realm))
                return std::move(*items);
        } else if (o->Class() == ObjectClass::VBArray) {
            return ArrayItems(realm, static_cast<ArrayHolder*>(o)->Array());
        }
    }
    realm.Throw(JsError::NoSuchMember);
}

// Script arrays are kept by reference and must be picked out before `ItemsOf`, which has no case
// for them and would raise an error.
Value EnumeratorConstruct(Realm& realm, const Value&, Args args)
{
    const Value& collection = Arg(args, 0);
    JsObject* prototype = realm.Builtins().enumeratorPrototype.get();
    if (collection.IsObject() && collection.AsObject()->Class() == ObjectClass::Array)
        return Value::Object(realm.GetHeap().New<EnumeratorObject>(
            prototype, Ref<ArrayObject>(static_cast<ArrayObject*>(collection.AsObject()))));
    return Value::Object(realm.GetHeap().New<EnumeratorObject>(prototype, ItemsOf(realm, collection)));
}

// Scripts can call these methods on other values, so the tag is checked before the cast that
// relies on it.
EnumeratorObject* ThisEnumerator(Realm& realm, const Value& thisValue)
{
    if (!thisValue.IsObject() || thisValue.AsObject()->Class() != ObjectClass::Enumerator)
        realm.Throw(JsError::EnumeratorExpected);
    return static_cast<EnumeratorObject*>(thisValue.AsObject());
}

Value AtEnd(Realm& realm, const Value& thisValue, Args)
{
    return Value::Boolean(ThisEnumerator(realm, thisValue)->AtEnd());
}

Value Item(Realm& realm, const Value& thisValue, Args)
{
    return ThisEnumerator(realm, thisValue)->Item(realm);
}

Value MoveFirst(Realm& realm, const Value& thisValue, Args)
{
    ThisEnumerator(realm, thisValue)->index = 0;
    return {};
}

Value MoveNext(Realm& realm, const Value& thisValue, Args)
{
    EnumeratorObject* e = ThisEnumerator(realm, thisValue);
    // Moving on at the end leaves `index` at the count, so further calls change nothing and
    // `MoveFirst` can still restart the walk.
    if (!e->AtEnd())
        ++e->index;
    return {};
}

// Accepts only an `ArrayHolder` value. An object made by this constructor carries another class
// tag and is refused as a source.
Value VBArrayConstruct(Realm& realm, const Value&, Args args)
{
    const Value& source = Arg(args, 0);
    if (!source.IsObject() || source.AsObject()->Class() != ObjectClass::VBArray)
        realm.Throw(JsError::VBArrayExpected);
    return Value::Object(realm.GetHeap().New<VBArrayObject>(
        realm.Builtins().vbArrayPrototype.get(), static_cast<ArrayHolder*>(source.AsObject())->Array()));
}

// The result refers to a field of the object, so it is valid only while that object lives.
const SafeArray& ThisVBArray(Realm& realm, const Value& thisValue)
{
    if (!thisValue.IsObject() || !dynamic_cast<VBArrayObject*>(thisValue.AsObject()))
        realm.Throw(JsError::VBArrayExpected);
    return static_cast<VBArrayObject*>(thisValue.AsObject())->array;
}

// A dimension from 1 (the default) to the array's count.
std::size_t Dimension(Realm& realm, const SafeArray& array, Args args)
{
    // `args[0]` is read only when `Arg` found a value other than undefined, so an empty argument
    // list is not indexed.
    const double d = Arg(args, 0).IsUndefined() ? 1 : ToInteger(realm, args[0]);
    // The range is checked on the double, before the conversion to an unsigned type that could not
    // hold a negative or huge value. For a two-dimensional array 1 and 2 pass and return 0 and 1.
    if (d < 1 || d > static_cast<double>(array.Bounds().size()))
        realm.Throw(JsError::SubscriptOutOfRange);
    return static_cast<std::size_t>(d) - 1;
}

Value Dimensions(Realm& realm, const Value& thisValue, Args)
{
    return Value::Number(static_cast<double>(ThisVBArray(realm, thisValue).Bounds().size()));
}

Value LBound(Realm& realm, const Value& thisValue, Args args)
{
    const SafeArray& array = ThisVBArray(realm, thisValue);
    return Value::Number(array.Bounds()[Dimension(realm, array, args)].lowerBound);
}

Value UBound(Realm& realm, const Value& thisValue, Args args)
{
    const SafeArray& array = ThisVBArray(realm, thisValue);
    const ArrayBound& b = array.Bounds()[Dimension(realm, array, args)];
    // Worked out in doubles, so an empty dimension gives one less than its lower bound instead of
    // wrapping: lower bound 0 and count 0 give -1, count 10 gives 9.
    return Value::Number(static_cast<double>(b.lowerBound) + static_cast<double>(b.count) - 1);
}

Value GetItem(Realm& realm, const Value& thisValue, Args args)
{
    const SafeArray& array = ThisVBArray(realm, thisValue);
    const std::vector<ArrayBound>& bounds = array.Bounds();
    // Exactly one index per dimension is required, which also keeps `args[d]` in the loop within
    // the arguments.
    if (args.size() != bounds.size())
        realm.Throw(JsError::SubscriptOutOfRange);
    // The first index varies fastest, as the program's arrays store them.
    std::size_t flat = 0;
    std::size_t stride = 1;
    for (std::size_t d = 0; d < bounds.size(); ++d) {
        // Turns the script's index into an offset from 0. With bounds 1 to 3 and 0 to 3,
        // getItem(2, 3) has offsets 1 and 3 and strides 1 and 3, so `flat` is 1 + 3 * 3 = 10 of 12
        // elements.
        const double i = ToInteger(realm, args[d]) - bounds[d].lowerBound;
        if (i < 0 || i >= static_cast<double>(bounds[d].count))
            realm.Throw(JsError::SubscriptOutOfRange);
        flat += static_cast<std::size_t>(i) * stride;
        stride *= bounds[d].count;
    }
    return ToScriptValue(realm, array.Elements()[flat]);
}

// The script array is one-dimensional in storage order; the lower bounds and the shape are not
// carried over.
Value ToArray(Realm& realm, const Value& thisValue, Args)
{
    return Value::Object(realm.NewArray(ArrayItems(realm, ThisVBArray(realm, thisValue))));
}

Value ActiveXObject(Realm& realm, const Value&, Args args)
{
    return realm.Host()->CreateObject(realm, ToQString(realm, Arg(args, 0)));
}

// A class name makes one of the program's classes; there are no files bound
// to running objects to attach to.
Value GetObject(Realm& realm, const Value&, Args args)
{
    // The first argument is not looked at. A class name that is missing, null or converts to empty
    // text ends in the error below.
    const Value& className = Arg(args, 1);
    if (!className.IsNullish()) {
        const QString name = ToQString(realm, className);
        if (!name.isEmpty())
            return realm.Host()->CreateObject(realm, name);
    }
    realm.Throw(JsError::CannotCreateObject);
}

struct Method {
    const char16_t* name;
    int length;
    NativeBody body;
};

} // namespace

// The prototypes in `Builtins()` must exist before this runs, since the methods are defined on
// them here.
void InstallJScriptBuiltins(Realm& realm)
{
    Intrinsics& b = realm.Builtins();
    DefineConstructor(
        realm, u"Enumerator"_s, 7, &EnumeratorConstruct, &EnumeratorConstruct, b.enumeratorPrototype.get());
    const Method enumerator[] = {
        { u"atEnd", 0, &AtEnd },
        { u"item", 0, &Item },
        { u"moveFirst", 0, &MoveFirst },
        { u"moveNext", 0, &MoveNext },
    };
    for (const Method& m : enumerator)
        realm.DefineNative(b.enumeratorPrototype.get(), QString::fromUtf16(m.name), m.length, m.body);
    DefineConstructor(realm, u"VBArray"_s, 1, &VBArrayConstruct, &VBArrayConstruct, b.vbArrayPrototype.get());
    const Method vbArray[] = {
        { u"dimensions", 0, &Dimensions },
        { u"getItem", 1, &GetItem },
        { u"lbound", 0, &LBound },
        { u"ubound", 0, &UBound },
        { u"toArray", 0, &ToArray },
    };
    for (const Method& m : vbArray)
        realm.DefineNative(b.vbArrayPrototype.get(), QString::fromUtf16(m.name), m.length, m.body);
    // The prototype is a fresh plain object; what a script receives comes from the host's
    // `CreateObject`.
    DefineConstructor(realm, u"ActiveXObject"_s, 1, &ActiveXObject, &ActiveXObject, realm.NewObject().get());
    realm.DefineNative(realm.Global(), u"GetObject"_s, 2, &GetObject);
}

} // namespace engines::jscript
