/*
 * Implements the callable objects of the engine. A built-in forwards calls and `new` to C++
 * function pointers, while a script function hands its code to the interpreter and for `new` first
 * makes the object that becomes `this`. Property reads go through GetOwn, which works out
 * `length`, `arguments` and `caller` on the spot and leaves the rest to the plain object. The
 * `prototype` object of a script function is made late, so reading, writing and deleting that
 * property must all agree on whether it exists yet.
 */
#include "engines/jscript/Functions.h"

#include "engines/jscript/Interpreter.h"
#include "engines/jscript/Realm.h"

using namespace Qt::StringLiterals;

namespace engines::jscript {

namespace {

const PropertyKey& LengthKey()
{
    static const PropertyKey key(u"length"_s);
    return key;
}

const PropertyKey& PrototypeKey()
{
    static const PropertyKey key(u"prototype"_s);
    return key;
}

const PropertyKey& ArgumentsKey()
{
    static const PropertyKey key(u"arguments"_s);
    return key;
}

const PropertyKey& CallerKey()
{
    static const PropertyKey key(u"caller"_s);
    return key;
}

// The hash is a quick filter and the text comparison settles collisions; index keys never match a
// name.
bool Is(const PropertyKey& key, const PropertyKey& known)
{
    return !key.IsIndex() && key.Hash() == known.Hash() && key.View() == known.View();
}

} // namespace

FunctionObject::FunctionObject(Heap& heap, JsObject* prototype)
    : JsObject(heap, prototype, ObjectClass::Function)
{
}

QString FunctionObject::TypeOf() const
{
    return u"function"_s;
}

NativeFunction::NativeFunction(
    Heap& heap, JsObject* prototype, QString name, int length, Body call, Body construct)
    : FunctionObject(heap, prototype)
    , m_name(std::move(name))
    , m_length(length)
    , m_call(call)
    , m_construct(construct)
{
}

Value NativeFunction::Call(Realm& realm, const Value& thisValue, Args args)
{
    return m_call(realm, thisValue, args);
}

// A built-in constructor gets no `this`: it makes its own object.
Value NativeFunction::Construct(Realm& realm, Args args)
{
    if (!m_construct)
        realm.Throw(JsError::NoSuchAction);
    return m_construct(realm, Value(), args);
}

bool NativeFunction::GetOwn(Realm& realm, const PropertyKey& key, Value& value, std::uint8_t* flags)
{
    // Answered from m_length, so no property is stored for it. `flags` may be null when the caller
    // wants only the value.
    if (Is(key, LengthKey())) {
        value = Value::Number(m_length);
        if (flags)
            *flags = ReadOnly | DontEnum | DontDelete;
        return true;
    }
    return JsObject::GetOwn(realm, key, value, flags);
}

QString NativeFunction::SourceText() const
{
    return u"\nfunction %1() {\n    [native code]\n}\n"_s.arg(m_name);
}

ScriptFunction::ScriptFunction(
    Heap& heap, JsObject* prototype, ScriptPtr script, const FunctionCode* code, Ref<Scope> closure)
    : FunctionObject(heap, prototype)
    , m_script(std::move(script))
    , m_code(code)
    , m_closure(std::move(closure))
{
    // Lets AsScript() tell a script function from a built-in without a cast.
    m_asScript = this;
}

Value ScriptFunction::Call(Realm& realm, const Value& thisValue, Args args)
{
    return realm.Interp().CallFunction(*this, thisValue, args);
}

Value ScriptFunction::Construct(Realm& realm, Args args)
{
    const Value prototype = Get(realm, PrototypeKey());
    // Script may have set `prototype` to something that is not an object, as in F.prototype = 5;
    // the new object then inherits from the built-in Object prototype.
    JsObject* base = prototype.IsObject() ? prototype.AsObject() : realm.Builtins().objectPrototype.get();
    const Value object = Value::Object(realm.GetHeap().New<JsObject>(base));
    Value result = realm.Interp().CallFunction(*this, object, args);
    // An object returned by the constructor replaces the new one; any other result, such as 5 or
    // undefined, is dropped.
    return result.IsObject() ? result : object;
}

void ScriptFunction::MakePrototype(Realm& realm)
{
    if (m_prototypeMade)
        return;
    // The flag, not the presence of the property, decides, so a prototype assigned by script is
    // never overwritten by a default one.
    m_prototypeMade = true;
    Ref<JsObject> prototype = realm.NewObject();
    // `constructor` points back at the function, which closes a cycle that counts alone cannot
    // free and Heap::Collect has to.
    prototype->Define(u"constructor"_s, Value::Object(this), DontEnum);
    Define(PrototypeKey(), Value::Object(prototype), DontDelete);
}

bool ScriptFunction::GetOwn(Realm& realm, const PropertyKey& key, Value& value, std::uint8_t* flags)
{
    if (key.IsIndex())
        return JsObject::GetOwn(realm, key, value, flags);
    if (Is(key, LengthKey())) {
        value = Value::Number(Length());
        if (flags)
            *flags = ReadOnly | DontEnum | DontDelete;
        return true;
    }
    // Made now so that the base class lookup at the end finds it as an ordinary property.
    if (Is(key, PrototypeKey()))
        MakePrototype(realm);
    if (Is(key, ArgumentsKey()) || Is(key, CallerKey())) {
        if (flags)
            *flags = ReadOnly | DontEnum | DontDelete;
        // Both values exist only while the function runs: without a frame of it they read as null.
        // `caller` is also null when the calling frame belongs to no function.
        Frame* frame = realm.Interp().FrameOf(*this);
        if (!frame) {
            value = Value::Null();
        } else if (Is(key, ArgumentsKey())) {
            value = Value::Object(realm.Interp().ArgumentsOf(*frame));
        } else {
            Frame* caller = frame->caller;
            value = caller && caller->function ? Value::Object(caller->function) : Value::Null();
        }
        return true;
    }
    return JsObject::GetOwn(realm, key, value, flags);
}

void ScriptFunction::PutOwn(Realm& realm, const PropertyKey& key, Value value)
{
    if (Is(key, PrototypeKey()))
        m_prototypeMade = true; // a prototype set before one was made replaces it
    JsObject::PutOwn(realm, key, std::move(value));
}

bool ScriptFunction::DeleteOwn(Realm& realm, const PropertyKey& key)
{
    // Without this the delete would find nothing, and a later read would still bring the prototype
    // into being.
    if (Is(key, PrototypeKey()))
        MakePrototype(realm);
    return JsObject::DeleteOwn(realm, key);
}

QString ScriptFunction::SourceText() const
{
    // sourceEnd is exclusive: start 10 and end 25 give 15 characters.
    return m_script->Source()
        .view()
        .sliced(m_code->sourceStart, m_code->sourceEnd - m_code->sourceStart)
        .toString();
}

// The closure often holds the function in turn, as when a function is declared inside another, so
// it must be reported for such a cycle to be found. What is reported here has to match what
// ClearReferences drops.
void ScriptFunction::Trace(GcTracer& tracer)
{
    JsObject::Trace(tracer);
    if (m_closure)
        tracer.Visit(m_closure.get());
}

void ScriptFunction::ClearReferences()
{
    JsObject::ClearReferences();
    m_closure = nullptr;
}

} // namespace engines::jscript
