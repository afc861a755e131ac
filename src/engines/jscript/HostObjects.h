#pragma once

#include "engines/jscript/ErrorObject.h"
#include "engines/jscript/Functions.h"
#include "platform/automation/Dispatch.h"
#include "platform/automation/SafeArray.h"

#include <QStringList>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform {
class AutomationObject;
class DispatchEx;
struct MemberEntry;
} // namespace platform

namespace engines::jscript {

class JsDispatch;
} // namespace engines::jscript

namespace engines {
class JScriptEngine;
} // namespace engines

namespace engines::jscript {

// A program object as scripts see it: members by name without regard to
// case, read and written through its Dispatch; methods handed out as
// functions (the same function each time the member is read); its default
// member as its value; callable when it has one. Errors of its members
// become script errors with JScript's numbers, or the program's code. An
// object whose members are added at run time (platform::DispatchEx) is used
// as an expando instead: exact names, puts on new names, `for … in`,
// `delete`, and undefined for a missing member.
//
// The members of the program's own classes come from tables that never
// change, so what one read of a name found answers every later read under
// that spelling: the method's function, or the property's identifier. A
// property that answered a program object answers the same wrapper while it
// answers that object, so a script walking `a.b.c` in a loop makes no new
// wrapper per step.
class HostObject final : public JsObject {
public:
    HostObject(Heap& heap, JsObject* prototype, platform::DispatchPtr dispatch);
    ~HostObject() override;

    platform::Dispatch* Dispatch() const noexcept { return m_dispatch.get(); }

    bool GetOwn(Realm& realm, const PropertyKey& key, Value& value, std::uint8_t* flags) override;
    void PutOwn(Realm& realm, const PropertyKey& key, Value value) override;
    bool DeleteOwn(Realm& realm, const PropertyKey& key) override;
    void OwnEnumerableKeys(Realm& realm, std::vector<PropertyKey>& keys) override;
    Value DefaultValue(Realm& realm, Hint hint) override;
    Value GetMissing(Realm& realm, const PropertyKey& key) override;
    bool IsCallable() const noexcept override { return true; }
    Value Call(Realm& realm, const Value& thisValue, Args args) override;
    Value Construct(Realm& realm, Args args) override;
    QString TypeOf() const override;
    void Trace(GcTracer& tracer) override;
    void ClearReferences() override;

    // Calls a member by name (DISPATCH_METHOD | PROPERTYGET); with `entry`,
    // a member of a program class, through its row.
    Value CallMember(
        Realm& realm, const QString& name, Args args, const platform::MemberEntry* entry = nullptr);
    // The items of a collection (DISPID_NEWENUM), or none when it has no enumerator.
    std::optional<std::vector<Value>> Items(Realm& realm);

private:
    std::optional<platform::DispId> IdOf(const QString& name) const;
    bool GetExpandoMember(Realm& realm, const QString& name, Value& value, std::uint8_t* flags);

    struct HandedOutMethod {
        QString lowerName;
        QString spelling; // as the script first wrote it
        Value function;
    };
    const HandedOutMethod* FindMethod(const QString& lowerName) const noexcept;
    const HandedOutMethod* FindSpelledMethod(QStringView name) const noexcept;
    void KeepMethod(const QString& lowerName, const QString& spelling, const Value& function);

    // A property of a program class read before, under one spelling.
    struct ReadProperty {
        QString spelling;
        const platform::MemberEntry* entry;
        Value lastObject; // the wrapper of the program object it last answered, if any
    };
    std::optional<std::size_t> FindProperty(QStringView spelling) const noexcept;
    Value ReadKnownProperty(Realm& realm, std::size_t index);
    // The script value of what property `index` answered, reusing its last wrapper.
    Value PropertyValue(Realm& realm, std::size_t index, const platform::Variant& result);

    platform::DispatchPtr m_dispatch;
    platform::DispatchEx* m_expando; // the same object when its members are added at run time, else null
    platform::AutomationObject*
        m_automation; // the same object when it is one of the program's classes, else null
    // Methods handed out, so that each read gives the same function; sorted
    // by lower-case name. A flat vector, since most objects hand out a few
    // methods and many (an update's command state, an event's argument) live
    // for one call: a hash table's first storage would cost more than its
    // searches save.
    std::vector<HandedOutMethod> m_methods;
    // Properties of a program class read so far; only ever appended to, so
    // an index stays valid while a read calls back into script.
    std::vector<ReadProperty> m_properties;
};

// A program array (VT_ARRAY) carried through script unchanged: only
// VBArray and Enumerator read it, and it goes back to the program as itself.
class ArrayHolder final : public JsObject {
public:
    ArrayHolder(Heap& heap, JsObject* prototype, platform::SafeArray array);
    const platform::SafeArray& Array() const noexcept { return m_array; }

private:
    platform::SafeArray m_array;
};

// Whether two script objects stand for the same program object: each time a
// program object crosses into script it gets a wrapper of its own, and two
// wrappers of one object are the same object to `==` and `===`.
bool IsSameProgramObject(const JsObject* a, const JsObject* b) noexcept;

// Values crossing between script and program.
Value ToScriptValue(Realm& realm, const platform::Variant& value);
platform::Variant ToVariant(Realm& realm, const Value& value);
// Raises the script error for a failed Invoke of a member named `name`.
[[noreturn]] void ThrowForResult(
    Realm& realm, platform::HResult code, const platform::ExcepInfo& exception, const QString& name);

// What an engine shares with the script values it handed to the program, so
// that a value outliving its engine, or used or released on another thread,
// never touches a dead or foreign heap. Guarded by `lock`.
struct EngineLink {
    std::mutex lock;
    JScriptEngine* engine = nullptr; // null once the engine closed
    std::thread::id thread;
    std::unordered_set<JsDispatch*> live;
    // References released on another thread, dropped on the engine's.
    std::vector<Ref<JsObject>> released;

    // Drops what other threads released; engine thread only.
    void DropReleased();
};

// A script value handed to the program: a function (called through
// DISPID_VALUE), an array (enumerable; "0" … and "length" as members) or an
// object whose members the program reads, writes, adds and calls by name
// (names compare exactly). Calls run on the engine's thread only; anywhere
// else, or after the engine closed, they fail instead of touching the heap.
class JsDispatch final : public platform::ScriptObjectDispatch {
public:
    enum class Names { Ensure, ExistingOnly };

    JsDispatch(JScriptEngine& engine, Ref<JsObject> object, Names names = Names::Ensure);

    // The object when the calling thread may use it for this engine.
    JsObject* ObjectFor(const JScriptEngine& engine) const;
    // The engine is closing: hands over the reference, which the caller
    // drops on the engine's thread.
    Ref<JsObject> Detach();

    platform::HResult Call(std::span<const platform::Variant> argumentsInOrder,
        const platform::Variant& thisObject, platform::Variant* result,
        platform::ExcepInfo* exception) override;
    platform::DispatchRef<platform::EnumVariant> Enumerate() override;
    std::optional<platform::DispId> GetIdOfName(QStringView name) override;
    QString GetNameOfId(platform::DispId id) override;

protected:
    ~JsDispatch() override;
    platform::HResult InvokeNamed(platform::DispId id, platform::InvokeFlags flags,
        platform::DispParams& params, platform::Variant* result, platform::ExcepInfo* exception) override;

private:
    JScriptEngine* UsableEngine(platform::ExcepInfo* exception) const;
    static constexpr platform::DispId FirstNameId = 1;

    std::shared_ptr<EngineLink> m_link;
    Ref<JsObject> m_object;
    Names m_names;
    QStringList m_memberNames; // DISPID - FirstNameId
};

} // namespace engines::jscript
