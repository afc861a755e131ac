/*
 * Builds and owns what scripts run in: the heap, the interpreter, the built-in prototypes and the
 * global object. The constructor makes the prototypes first, because later objects are created
 * from them, then the global object, and installs the built-ins last. Global names are looked up
 * on the global object and its prototype chain, then on the items given to AddGlobalMembers, in
 * the order they were added. NewError makes errors as script objects, and Throw passes them to
 * ThrowValue, which raises them as C++ exceptions.
 */
#include "engines/jscript/Realm.h"

#include "engines/jscript/ArrayObject.h"
#include "engines/jscript/Builtins.h"
#include "engines/jscript/Conversions.h"
#include "engines/jscript/ErrorObject.h"
#include "engines/jscript/Functions.h"
#include "engines/jscript/Interpreter.h"
#include "engines/jscript/RegExpState.h"
#include "engines/runtime/StackGuard.h"

using namespace Qt::StringLiterals;

namespace engines::jscript {

namespace {

Value Nothing(Realm&, const Value&, Args)
{
    return {};
}

} // namespace

Realm::Realm(RealmHost* host)
    : m_host(host)
    , m_interpreter(std::make_unique<Interpreter>(*this))
    , m_regExp(std::make_unique<RegExpState>())
{
    Intrinsics& b = m_intrinsics;
    // Comes first and has no prototype itself, so it ends the chains of the objects made from it
    // below.
    b.objectPrototype = m_heap.New<JsObject>(nullptr);
    // Its source text names it "prototype", as JScript shows it.
    b.functionPrototype = m_heap.New<NativeFunction>(b.objectPrototype.get(), u"prototype"_s, 0, &Nothing);
    auto make = [&](ObjectClass objectClass, Value primitive) {
        Ref<JsObject> o = m_heap.New<JsObject>(b.objectPrototype.get(), objectClass);
        o->SetPrimitive(std::move(primitive));
        return o;
    };
    b.arrayPrototype = m_heap.New<ArrayObject>(b.objectPrototype.get());
    b.stringPrototype = make(ObjectClass::String, Value::String(Text()));
    b.numberPrototype = make(ObjectClass::Number, Value::Number(0));
    b.booleanPrototype = make(ObjectClass::Boolean, Value::Boolean(false));
    b.datePrototype = make(ObjectClass::Date, Value::Number(0));
    b.regExpPrototype = make(ObjectClass::Object, Value());
    b.enumeratorPrototype = make(ObjectClass::Object, Value());
    b.vbArrayPrototype = make(ObjectClass::Object, Value());
    b.errorPrototypes[0] = make(ObjectClass::Object, Value());
    // The other error kinds inherit from entry 0, so a property defined there is found through
    // each of them.
    for (int i = 1; i < JsErrorKindCount; ++i)
        b.errorPrototypes[i] = m_heap.New<JsObject>(b.errorPrototypes[0].get());
    m_global = m_heap.New<JsObject>(b.objectPrototype.get(), ObjectClass::Global);
    // Needs the prototypes in place: NewNative, for one, reads functionPrototype from the
    // intrinsics each time it makes a function.
    InstallBuiltins(*this);
}

Realm::~Realm()
{
    Shutdown();
}

void Realm::Shutdown()
{
    // The realm's own references go before the heap is cleared. The destructor comes here too, so
    // after an explicit call this runs a second time on members already emptied.
    m_globalMemberItems.clear();
    m_global = nullptr;
    m_intrinsics = Intrinsics();
    m_heap.ClearAll();
}

Value Realm::RunProgram(const ScriptPtr& script)
{
    return m_interpreter->RunCode(
        script, *script->Program(), nullptr, Value::Object(m_global.get()), nullptr);
}

Value Realm::Call(const Value& callee, const Value& thisValue, Args args)
{
    if (!callee.IsObject() || !callee.AsObject()->IsCallable())
        Throw(JsError::FunctionExpected);
    // Checked before entering the callee, so deep recursion through here ends as a script
    // exception while there is still stack left to create and throw the error.
    if (StackNearlyFull())
        Throw(JsError::OutOfStack);
    return callee.AsObject()->Call(*this, thisValue, args);
}

Value Realm::Construct(const Value& callee, Args args)
{
    if (!callee.IsObject())
        Throw(JsError::NoSuchAction);
    return callee.AsObject()->Construct(*this, args);
}

void Realm::AddGlobalMembers(Value item)
{
    // Values that are not objects are dropped here, which lets the lookups below call AsObject on
    // each item without checking it.
    if (item.IsObject())
        m_globalMemberItems.push_back(std::move(item));
}

bool Realm::ReadGlobal(const PropertyKey& name, Value& value)
{
    // The walk includes the prototypes, so a name found on Object's prototype hides a global
    // member of the same name.
    for (JsObject* o = m_global.get(); o; o = o->Prototype())
        if (o->GetOwn(*this, name, value))
            return true;
    for (const Value& item : m_globalMemberItems) {
        if (item.AsObject()->HasProperty(*this, name)) {
            value = item.AsObject()->Get(*this, name);
            return true;
        }
    }
    return false;
}

bool Realm::HasGlobal(const PropertyKey& name)
{
    if (m_global->HasProperty(*this, name))
        return true;
    for (const Value& item : m_globalMemberItems)
        if (item.AsObject()->HasProperty(*this, name))
            return true;
    return false;
}

// A name the script declared is its own; an undeclared one that a global
// member has reaches the member.
void Realm::WriteGlobal(const PropertyKey& name, Value value)
{
    if (!m_global->HasProperty(*this, name)) {
        for (const Value& item : m_globalMemberItems) {
            if (item.AsObject()->HasProperty(*this, name)) {
                // The first item that has the name takes the value, which is moved away here, so
                // the return must follow. If no item has it, the name goes to the global object.
                item.AsObject()->Put(*this, name, std::move(value));
                return;
            }
        }
    }
    m_global->Put(*this, name, std::move(value));
}

Value Realm::NewError(JsError error, const QString& argument)
{
    const JsErrorInfo info = MakeJsError(error, argument);
    return NewError(info.kind, JsErrorNumber(error), info.description);
}

Value Realm::NewError(JsErrorKind kind, std::int32_t number, const QString& description)
{
    // The kind picks the prototype by its number, so it must be below JsErrorKindCount.
    Ref<ErrorObject> error
        = m_heap.New<ErrorObject>(m_intrinsics.errorPrototypes[static_cast<int>(kind)].get());
    error->Define(u"number"_s, Value::Number(number), DontEnum);
    error->Define(u"description"_s, Value::String(description), DontEnum);
    // Only the message is listed by `for ... in`, as in JScript.
    error->Define(u"message"_s, Value::String(description), 0);
    return Value::Object(error);
}

void Realm::Throw(JsError error, const QString& argument)
{
    ThrowValue(NewError(error, argument));
}

void Realm::ThrowValue(Value value)
{
    // Script and position are read from the interpreter at this moment, so the exception records
    // where execution stood when the value was thrown.
    throw ScriptException(std::move(value), m_interpreter->CurrentScript(), m_interpreter->CurrentPosition());
}

Ref<JsObject> Realm::NewObject()
{
    return m_heap.New<JsObject>(m_intrinsics.objectPrototype.get());
}

Ref<ArrayObject> Realm::NewArray(std::vector<Value> elements)
{
    Ref<ArrayObject> array = m_heap.New<ArrayObject>(m_intrinsics.arrayPrototype.get());
    // Elements are moved in from index 0 upwards: three values land at 0, 1 and 2, and an empty
    // vector adds nothing.
    for (std::uint32_t i = 0; i < elements.size(); ++i)
        array->SetIndex(i, std::move(elements[i]));
    return array;
}

Ref<NativeFunction> Realm::NewNative(const QString& name, int length,
    Value (*call)(Realm&, const Value&, Args), Value (*construct)(Realm&, const Value&, Args))
{
    return m_heap.New<NativeFunction>(m_intrinsics.functionPrototype.get(), name, length, call, construct);
}

void Realm::DefineNative(
    JsObject* object, const QString& name, int length, Value (*call)(Realm&, const Value&, Args))
{
    // DontEnum keeps the function out of `for ... in`; the property and the function share one
    // name.
    object->Define(name, Value::Object(NewNative(name, length, call)), DontEnum);
}

} // namespace engines::jscript
