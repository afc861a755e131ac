/*
 * Lets native code use script objects through Automation calls: calling a function, listing an
 * array, and reading, writing or calling members by name. Work on the object first asks
 * UsableEngine, which gives the engine only on its own thread and while it is open, and script
 * then runs inside RunForProgram with values converted both ways. GetIdOfName must come before
 * InvokeNamed, since an id is a position in m_memberNames. The link shared with the engine holds
 * the lock, the set of live dispatches and the references let go on other threads.
 */
#include "engines/jscript/ArrayObject.h"
#include "engines/jscript/Conversions.h"
#include "engines/jscript/HostObjects.h"
#include "engines/jscript/JScriptEngine.h"

using namespace Qt::StringLiterals;
using namespace platform;

namespace engines::jscript {

void EngineLink::DropReleased()
{
    // Declared outside the locked block, so the references are dropped once the lock is free; an
    // object's destruction could end in ~JsDispatch, which takes the same lock.
    std::vector<Ref<JsObject>> dropped;
    {
        std::lock_guard locked(lock);
        dropped.swap(released);
    }
}

JsDispatch::JsDispatch(JScriptEngine& engine, Ref<JsObject> object, Names names)
    : m_link(engine.Link())
    , m_object(std::move(object))
    , m_names(names)
{
    std::lock_guard lock(m_link->lock);
    m_link->live.insert(this);
}

JsDispatch::~JsDispatch()
{
    // One lock covers the removal and the hand-over, so the set and the released list change
    // together. On the engine's own thread m_object stays and is released as a member, after this
    // lock is let go.
    std::lock_guard lock(m_link->lock);
    m_link->live.erase(this);
    // A reference let go on another thread goes back to the engine's thread.
    if (m_object && m_link->engine && std::this_thread::get_id() != m_link->thread)
        m_link->released.push_back(std::move(m_object));
}

// Gives a raw pointer, not a new reference: it is good only while this dispatch holds the object.
// An object of another engine, or a call from another thread, gives null.
JsObject* JsDispatch::ObjectFor(const JScriptEngine& engine) const
{
    std::lock_guard lock(m_link->lock);
    if (m_link->engine != &engine || std::this_thread::get_id() != m_link->thread)
        return nullptr;
    return m_object.get();
}

Ref<JsObject> JsDispatch::Detach()
{
    return std::move(m_object);
}

JScriptEngine* JsDispatch::UsableEngine(ExcepInfo* exception) const
{
    std::lock_guard lock(m_link->lock);
    QString problem;
    // Tested before the thread, so once the script has ended a caller gets this message whatever
    // its thread.
    if (!m_link->engine || !m_object)
        problem = u"The script that made this value has ended"_s;
    else if (std::this_thread::get_id() != m_link->thread)
        problem = u"The script runs on another thread"_s;
    else
        return m_link->engine;
    if (exception) {
        exception->description = problem;
        exception->scode = E_FAIL;
    }
    return nullptr;
}

HResult JsDispatch::Call(std::span<const Variant> argumentsInOrder, const Variant& thisObject,
    Variant* result, ExcepInfo* exception)
{
    JScriptEngine* engine = UsableEngine(exception);
    if (!engine)
        return DISP_E_EXCEPTION;
    if (!m_object->IsCallable())
        return DISP_E_MEMBERNOTFOUND;
    Realm& realm = engine->GetRealm();
    // The script may cause this dispatch to go away while it runs; the local reference keeps the
    // function alive until the call returns.
    const Ref<JsObject> function = m_object;
    return engine->RunForProgram(
        [&] {
            std::vector<Value> values;
            values.reserve(argumentsInOrder.size());
            for (const Variant& v : argumentsInOrder)
                values.push_back(ToScriptValue(realm, v));
            // Without a `this` from the program the function gets the global object, as in a plain
            // call of non-strict script.
            const Value self
                = thisObject.IsEmpty() ? Value::Object(realm.Global()) : ToScriptValue(realm, thisObject);
            const Value returned = function->Call(realm, self, values);
            if (result)
                *result = ToVariant(realm, returned);
        },
        exception);
}

DispatchRef<EnumVariant> JsDispatch::Enumerate()
{
    JScriptEngine* engine = UsableEngine(nullptr);
    if (!engine || m_object->Class() != ObjectClass::Array)
        return nullptr;
    Realm& realm = engine->GetRealm();
    auto* array = static_cast<ArrayObject*>(m_object.get());
    // The enumerator gets a snapshot, so later changes to the array do not show in it.
    std::vector<Variant> items;
    const HResult code = engine->RunForProgram(
        [&] {
            items.reserve(array->Length());
            Value element;
            // The length is read again on each round, in case reading or converting an element
            // changes the array.
            for (std::uint32_t i = 0; i < array->Length(); ++i) {
                // Cleared first, so an index for which GetIndex writes nothing does not repeat the
                // element before it.
                element = Value();
                array->GetIndex(realm, i, element);
                items.push_back(ToVariant(realm, element));
            }
        },
        nullptr);
    if (Failed(code))
        return nullptr;
    return DispatchRef<EnumVariant>(new VariantListEnum(std::move(items)));
}

std::optional<DispId> JsDispatch::GetIdOfName(QStringView name)
{
    const qsizetype known = m_memberNames.indexOf(name);
    if (known >= 0)
        return static_cast<DispId>(known) + FirstNameId;
    // Under ExistingOnly an unknown name gets no id. Otherwise it is recorded without a look at
    // the object, so that a write through the id can create the member.
    if (m_names == Names::ExistingOnly) {
        JScriptEngine* engine = UsableEngine(nullptr);
        if (!engine || !m_object->HasProperty(engine->GetRealm(), PropertyKey(name.toString())))
            return std::nullopt;
    }
    m_memberNames.push_back(name.toString());
    return static_cast<DispId>(m_memberNames.size() - 1) + FirstNameId;
}

QString JsDispatch::GetNameOfId(DispId id)
{
    // An id below FirstNameId gives a negative index, which the signed type keeps and the range
    // test refuses.
    const qsizetype index = id - FirstNameId;
    return index >= 0 && index < m_memberNames.size() ? m_memberNames[index] : QString();
}

// Members by name: a read of a missing one is empty, a write adds it, a call
// runs the function it holds with the object as `this`.
HResult JsDispatch::InvokeNamed(
    DispId id, InvokeFlags flags, DispParams& params, Variant* result, ExcepInfo* exception)
{
    const qsizetype index = id - FirstNameId;
    if (index < 0 || index >= m_memberNames.size())
        return DISP_E_MEMBERNOTFOUND;
    JScriptEngine* engine = UsableEngine(exception);
    if (!engine)
        return DISP_E_EXCEPTION;
    Realm& realm = engine->GetRealm();
    const Ref<JsObject> object = m_object;
    const PropertyKey key(m_memberNames[index]);
    // The lambda returns nothing, so it reports a missing member through this flag, which takes
    // the place of RunForProgram's result at the end.
    bool missing = false;
    const HResult code = engine->RunForProgram(
        [&] {
            if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
                // The new value is args[0], so an empty list has to be refused before it is read.
                if (params.Count() == 0)
                    realm.Throw(JsError::WrongArgumentCount);
                object->Put(realm, key, ToScriptValue(realm, params.args[0]));
                return;
            }
            const Value member = object->Get(realm, key);
            if ((flags & DISPATCH_METHOD) && member.IsObject() && member.AsObject()->IsCallable()) {
                std::vector<Value> values;
                for (std::size_t i = 0; i < params.Count(); ++i)
                    values.push_back(ToScriptValue(realm, params.Argument(i)));
                const Value returned = member.AsObject()->Call(realm, Value::Object(object), values);
                if (result)
                    *result = ToVariant(realm, returned);
                return;
            }
            // Reached when no call was asked for or the member cannot be called. METHOD with
            // PROPERTYGET and no arguments reads a plain member; METHOD alone, or a read with
            // arguments, counts as not found.
            if (!(flags & DISPATCH_PROPERTYGET) || params.Count() > 0) {
                missing = true;
                return;
            }
            if (result)
                *result = ToVariant(realm, member);
        },
        exception);
    return missing ? DISP_E_MEMBERNOTFOUND : code;
}

} // namespace engines::jscript
