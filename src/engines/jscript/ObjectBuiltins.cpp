// Object, Function, Boolean and the pieces of later editions that the
// program's own scripts and tests use (Object.defineProperty with a getter
// or value, Function.prototype.bind, Reflect.apply).

#include "engines/jscript/ArrayObject.h"
#include "engines/jscript/Builtins.h"
#include "engines/jscript/Conversions.h"
#include "engines/jscript/Functions.h"
#include "engines/jscript/Interpreter.h"
#include "engines/jscript/Parser.h"
#include "engines/jscript/Realm.h"

using namespace Qt::StringLiterals;

namespace engines::jscript {

namespace {

// `this` for the methods of Object.prototype: the global object stands in
// for undefined and null, as JScript passes it.
Ref<JsObject> ThisObject(Realm& realm, const Value& thisValue)
{
    if (thisValue.IsNullish())
        return Ref<JsObject>(realm.Global());
    return ToObject(realm, thisValue);
}

// Serves both `Object(v)` and `new Object(v)`, so the two give the same result: a new empty object
// for null or undefined, and otherwise the object that ToObject makes of the value.
Value ObjectCall(Realm& realm, const Value&, Args args)
{
    const Value& v = Arg(args, 0);
    if (v.IsNullish())
        return Value::Object(realm.NewObject());
    return Value::Object(ToObject(realm, v));
}

Value ObjectToString(Realm& realm, const Value& thisValue, Args)
{
    return Value::String(u"[object "_s + ThisObject(realm, thisValue)->ClassName() + u']');
}

Value ObjectToLocaleString(Realm& realm, const Value& thisValue, Args)
{
    const Ref<JsObject> self = ThisObject(realm, thisValue);
    return realm.Call(self->Get(realm, PropertyKey(u"toString"_s)), Value::Object(self), {});
}

Value ObjectValueOf(Realm& realm, const Value& thisValue, Args)
{
    return Value::Object(ThisObject(realm, thisValue));
}

Value HasOwnProperty(Realm& realm, const Value& thisValue, Args args)
{
    // Null and undefined are refused before the key is converted, so the global object that
    // ThisObject falls back on never comes into play here, unlike in the methods around it.
    if (thisValue.IsNullish())
        realm.Throw(JsError::ObjectExpected);
    const PropertyKey key = ToPropertyKey(realm, Arg(args, 0));
    return Value::Boolean(ThisObject(realm, thisValue)->HasOwnProperty(realm, key));
}

Value IsPrototypeOf(Realm& realm, const Value& thisValue, Args args)
{
    const Ref<JsObject> self = ThisObject(realm, thisValue);
    const Value& v = Arg(args, 0);
    if (!v.IsObject())
        return Value::Boolean(false);
    // The walk starts at the argument's prototype, so an object does not count as its own
    // prototype. Objects are compared by identity, and the null at the end of the chain gives
    // false.
    for (JsObject* o = v.AsObject()->Prototype(); o; o = o->Prototype())
        if (o == self.get())
            return Value::Boolean(true);
    return Value::Boolean(false);
}

Value PropertyIsEnumerable(Realm& realm, const Value& thisValue, Args args)
{
    const PropertyKey key = ToPropertyKey(realm, Arg(args, 0));
    Value ignored;
    std::uint8_t flags = 0;
    const bool own = ThisObject(realm, thisValue)->GetOwn(realm, key, ignored, &flags);
    return Value::Boolean(own && !(flags & DontEnum));
}

// A property whose reading runs a function: the one accessor the scripts
// define. The getter is the entry's value, marked by the Accessor flag.
Value DefineProperty(Realm& realm, const Value&, Args args)
{
    const Value& target = Arg(args, 0);
    const Value& descriptor = Arg(args, 2);
    if (!target.IsObject() || !descriptor.IsObject())
        realm.Throw(JsError::ObjectExpected);
    const PropertyKey key = ToPropertyKey(realm, Arg(args, 1));
    JsObject* d = descriptor.AsObject();
    // The descriptor says what is allowed and the flags say what is forbidden, so a true field
    // gives 0 and a false or absent one gives the bit. A descriptor of `{ enumerable: true, value:
    // 1 }` ends with DontDelete and ReadOnly set.
    const auto flag = [&](const char16_t* name, std::uint8_t bit) -> std::uint8_t {
        return ToBoolean(d->Get(realm, PropertyKey(QString::fromUtf16(name)))) ? 0 : bit;
    };
    const std::uint8_t flags = flag(u"enumerable", DontEnum) | flag(u"configurable", DontDelete);
    const Value getter = d->Get(realm, PropertyKey(u"get"_s));
    // A callable `get` takes precedence: `value` and `writable` are then not read. A `get` that
    // cannot be called is passed over, and the property becomes an ordinary value.
    if (getter.IsObject() && getter.AsObject()->IsCallable())
        target.AsObject()->Define(key, getter, flags | Accessor | ReadOnly);
    else
        target.AsObject()->Define(
            key, d->Get(realm, PropertyKey(u"value"_s)), flags | flag(u"writable", ReadOnly));
    return target;
}

// ---- Function.

Value FunctionConstruct(Realm& realm, const Value&, Args args)
{
    QString parameters;
    // The last argument is the body and those before it are parameters. Writing the bound as i + 1
    // < size keeps an empty list from wrapping below zero.
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (i > 0)
            parameters += u", "_s;
        parameters += ToQString(realm, args[i]);
    }
    const QString body = args.empty() ? QString() : ToQString(realm, args.back());
    // `Function("a", "b", "return a+b")` becomes `(function anonymous(a, b) {`, the body on a line
    // of its own, and `})`. The outer parentheses make it an expression, since ParseStatement
    // would take a bare named function as a declaration. The newline before the brace ends a `//`
    // comment on the body's last line.
    const QString source = u"(function anonymous("_s + parameters + u") {\n"_s + body + u"\n})"_s;
    ScriptPtr script;
    try {
        // A syntax error leaves the parser as a C++ exception and is raised again through the
        // realm. CodeKind::Eval makes names that reach the program level bind dynamically in
        // ResolveReference.
        script = Parser::Compile(source, CodeKind::Eval, 0, 0);
    } catch (const SyntaxError& e) {
        realm.Throw(e.error);
    }
    return realm.Interp().RunCode(
        script, *script->Program(), nullptr, Value::Object(realm.Global()), nullptr);
}

// The cast is unchecked and relies on whatever answers IsCallable being a FunctionObject, so a new
// callable class has to derive from that.
FunctionObject* ThisFunction(Realm& realm, const Value& thisValue)
{
    if (!thisValue.IsObject() || !thisValue.AsObject()->IsCallable())
        realm.Throw(JsError::FunctionExpected);
    return static_cast<FunctionObject*>(thisValue.AsObject());
}

Value FunctionToString(Realm& realm, const Value& thisValue, Args)
{
    return Value::String(ThisFunction(realm, thisValue)->SourceText());
}

// call and apply hand null and undefined on as they are: a script function
// takes the global object for them, while built-ins such as sort refuse them
// as JScript does.
Value FunctionCallMethod(Realm& realm, const Value& thisValue, Args args)
{
    FunctionObject* f = ThisFunction(realm, thisValue);
    // `f.call(o, 1, 2)` runs f with o as `this` and the arguments 1 and 2. The empty case is kept
    // apart because subspan(1) of an empty span is undefined.
    return f->Call(realm, Arg(args, 0), args.empty() ? args : args.subspan(1));
}

// The elements of apply's argument array: an Array or an arguments object.
std::vector<Value> ListOf(Realm& realm, const Value& list)
{
    std::vector<Value> values;
    if (list.IsNullish())
        return values;
    if (!list.IsObject()
        || (list.AsObject()->Class() != ObjectClass::Array
            && list.AsObject()->Class() != ObjectClass::Arguments))
        realm.Throw(JsError::ArrayOrArgumentsExpected);
    JsObject* o = list.AsObject();
    const std::uint32_t length = ToUint32(realm, o->Get(realm, PropertyKey(u"length"_s)));
    RequireWork(realm, length);
    // The length is what the list claims and can be far above the number of elements present, so
    // no more than 65536 places are reserved up front. A length of 1,000,000 reserves 65536, and
    // the vector grows from there.
    values.reserve(std::min<std::uint32_t>(length, 65536));
    for (std::uint32_t i = 0; i < length; ++i) {
        values.push_back(o->Get(realm, PropertyKey::FromIndex(i)));
        // True at i = 4095, 8191 and so on, once in 4096 elements, so that copying a long list can
        // still be interrupted.
        if ((i & 0xFFF) == 0xFFF)
            realm.CheckInterrupt();
    }
    return values;
}

Value FunctionApply(Realm& realm, const Value& thisValue, Args args)
{
    FunctionObject* f = ThisFunction(realm, thisValue);
    const std::vector<Value> values = ListOf(realm, Arg(args, 1));
    return f->Call(realm, Arg(args, 0), values);
}

// A function with `this` and leading arguments fixed.
class BoundFunction final : public FunctionObject {
public:
    BoundFunction(
        Heap& heap, JsObject* prototype, Ref<JsObject> target, Value thisValue, std::vector<Value> leading)
        : FunctionObject(heap, prototype)
        , m_target(std::move(target))
        , m_this(std::move(thisValue))
        , m_leading(std::move(leading))
    {
    }
    // The caller's `this` is ignored in favour of the bound one. The leading arguments are copied
    // for each call and the caller's are put after them: a function bound with 1 and called with 2
    // and 3 passes 1, 2, 3.
    Value Call(Realm& realm, const Value&, Args args) override
    {
        std::vector<Value> all = m_leading;
        all.insert(all.end(), args.begin(), args.end());
        return m_target->Call(realm, m_this, all);
    }
    // `new` on a bound function constructs the target with the joined arguments; the bound `this`
    // plays no part.
    Value Construct(Realm& realm, Args args) override
    {
        std::vector<Value> all = m_leading;
        all.insert(all.end(), args.begin(), args.end());
        return m_target->Construct(realm, all);
    }
    QString SourceText() const override { return u"\nfunction () {\n    [native code]\n}\n"_s; }
    int Length() const override { return 0; }
    // The target, the bound `this` and the leading arguments are reported to the collector here. A
    // new field that refers to script values has to be added both here and in ClearReferences.
    void Trace(GcTracer& tracer) override
    {
        FunctionObject::Trace(tracer);
        tracer.Visit(m_target.get());
        TraceValue(tracer, m_this);
        for (const Value& v : m_leading)
            TraceValue(tracer, v);
    }
    void ClearReferences() override
    {
        FunctionObject::ClearReferences();
        m_target = nullptr;
        m_this = Value();
        m_leading.clear();
    }

private:
    Ref<JsObject> m_target;
    Value m_this;
    std::vector<Value> m_leading;
};

Value FunctionBind(Realm& realm, const Value& thisValue, Args args)
{
    FunctionObject* f = ThisFunction(realm, thisValue);
    // With one argument or none both iterators are the end and the list is empty; begin + 1 is
    // used only when something follows the bound `this`.
    std::vector<Value> leading(args.size() > 1 ? args.begin() + 1 : args.end(), args.end());
    return Value::Object(realm.GetHeap().New<BoundFunction>(
        realm.Builtins().functionPrototype.get(), Ref<JsObject>(f), Arg(args, 0), std::move(leading)));
}

Value ReflectApply(Realm& realm, const Value&, Args args)
{
    const Value& f = Arg(args, 0);
    if (!f.IsObject() || !f.AsObject()->IsCallable())
        realm.Throw(JsError::FunctionExpected);
    const std::vector<Value> values = ListOf(realm, Arg(args, 2));
    return f.AsObject()->Call(realm, Arg(args, 1), values);
}

// ---- Boolean.

Value BooleanCall(Realm&, const Value&, Args args)
{
    return Value::Boolean(ToBoolean(Arg(args, 0)));
}

// A plain call gives a primitive while `new` wraps it in an object: `Boolean(0)` is false, but
// `new Boolean(0)` is an object holding false.
Value BooleanConstruct(Realm& realm, const Value&, Args args)
{
    Ref<JsObject> o
        = realm.GetHeap().New<JsObject>(realm.Builtins().booleanPrototype.get(), ObjectClass::Boolean);
    o->SetPrimitive(Value::Boolean(ToBoolean(Arg(args, 0))));
    return Value::Object(o);
}

Value BooleanToString(Realm& realm, const Value& thisValue, Args)
{
    const Value v
        = ThisPrimitive(realm, thisValue, Kind::Boolean, ObjectClass::Boolean, JsError::BooleanExpected);
    return Value::String(v.AsBoolean() ? u"true"_s : u"false"_s);
}

Value BooleanValueOf(Realm& realm, const Value& thisValue, Args)
{
    return ThisPrimitive(realm, thisValue, Kind::Boolean, ObjectClass::Boolean, JsError::BooleanExpected);
}

} // namespace

void InstallObjectBuiltins(Realm& realm)
{
    // The prototypes read from the intrinsics must exist already; this function fills them with
    // methods and makes the constructors that go with them.
    Intrinsics& b = realm.Builtins();
    JsObject* prototype = b.objectPrototype.get();
    b.objectConstructor = DefineConstructor(realm, u"Object"_s, 0, &ObjectCall, &ObjectCall, prototype);
    realm.DefineNative(prototype, u"toString"_s, 0, &ObjectToString);
    realm.DefineNative(prototype, u"toLocaleString"_s, 0, &ObjectToLocaleString);
    realm.DefineNative(prototype, u"valueOf"_s, 0, &ObjectValueOf);
    realm.DefineNative(prototype, u"hasOwnProperty"_s, 1, &HasOwnProperty);
    realm.DefineNative(prototype, u"isPrototypeOf"_s, 1, &IsPrototypeOf);
    realm.DefineNative(prototype, u"propertyIsEnumerable"_s, 1, &PropertyIsEnumerable);
    realm.DefineNative(b.objectConstructor.get(), u"defineProperty"_s, 3, &DefineProperty);

    Ref<JsObject> reflect = realm.NewObject();
    realm.DefineNative(reflect.get(), u"apply"_s, 3, &ReflectApply);
    realm.Global()->Define(u"Reflect"_s, Value::Object(reflect), DontEnum);

    Ref<JsObject> booleanConstructor = DefineConstructor(
        realm, u"Boolean"_s, 1, &BooleanCall, &BooleanConstruct, b.booleanPrototype.get());
    realm.DefineNative(b.booleanPrototype.get(), u"toString"_s, 0, &BooleanToString);
    realm.DefineNative(b.booleanPrototype.get(), u"valueOf"_s, 0, &BooleanValueOf);
}

void InstallFunctionBuiltins(Realm& realm)
{
    JsObject* prototype = realm.Builtins().functionPrototype.get();
    DefineConstructor(realm, u"Function"_s, 1, &FunctionConstruct, &FunctionConstruct, prototype);
    realm.DefineNative(prototype, u"toString"_s, 0, &FunctionToString);
    realm.DefineNative(prototype, u"call"_s, 1, &FunctionCallMethod);
    realm.DefineNative(prototype, u"apply"_s, 2, &FunctionApply);
    realm.DefineNative(prototype, u"bind"_s, 1, &FunctionBind);
}

} // namespace engines::jscript
