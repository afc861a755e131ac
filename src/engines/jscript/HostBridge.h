#pragma once

#include "platform/automation/Dispatch.h"

#include <QHash>
#include <QJSValue>
#include <QObject>

namespace engines {

class JScriptEngine;

// Carries a program array (VT_ARRAY) through script unchanged. Scripts read it
// through VBArray, as in JScript, and handing it back to the program gives the
// same array with its bounds. Owned by the JavaScript heap.
class ArrayHolder : public QObject {
    Q_OBJECT
public:
    explicit ArrayHolder(platform::Variant array)
        : array(std::move(array))
    {
    }
    const platform::Variant array; // VT_ARRAY | VT_VARIANT
};

// Keeps one program object alive for as long as a script can reach it. Owned
// by the JavaScript heap (JavaScriptOwnership), so the object is released when
// the last proxy over it is collected.
class DispatchHolder : public QObject {
    Q_OBJECT
public:
    explicit DispatchHolder(platform::DispatchPtr object)
        : m_object(std::move(object))
    {
    }
    platform::Dispatch* Object() const { return m_object.get(); }

    enum class MemberKind { Unknown, Property, Method };
    // What a member turned out to be on first use: a member whose plain get is
    // refused is a method (or a property with indexes) and is handed out as a
    // function from then on.
    QHash<platform::DispId, MemberKind> kinds;

private:
    platform::DispatchPtr m_object;
};

// The two-way bridge between the script's values and the program's: converts
// Variants to script values and back, and answers the traps of the proxies
// through which scripts use program objects (members by name without regard to
// case, property get and put, method calls, the default member as the value,
// enumeration for Enumerator). Host errors become script errors with `number`
// (0x800A0000 + code) and `description`. Lives on the engine's thread and is
// reached from script through the prelude only.
class HostBridge : public QObject {
    Q_OBJECT
public:
    explicit HostBridge(JScriptEngine& engine);

    // Installs the prelude (proxy factory, JScript's Enumerator, VBArray,
    // ActiveXObject and GetObject) into the engine's global object; the
    // runtime's exports make JScript's errors.
    void Install(const QJSValue& runtimeExports);
    // Makes every member of a program object a global name of the script;
    // false for objects without a member table.
    bool AddGlobalMembers(platform::Dispatch* object);

    QJSValue ToScript(const platform::Variant& value);
    platform::Variant ToVariant(const QJSValue& value);
    QJSValue WrapObject(platform::Dispatch* object);

    // The file name of the bridge's own script code, which errors never name.
    static QString PreludeFileName();

    // Error code for an error value thrown by script: the code of a host error
    // (1000), else 0.
    static int HostErrorCode(const QJSValue& error);
    // A script error object for a failed host call.
    QJSValue MakeError(const platform::ExcepInfo& exception, platform::HResult code);

    // A method comes back as a function; `methods` (the proxy's store of
    // them, or undefined) keeps it where the object's members are fixed.
    Q_INVOKABLE QJSValue get(const QJSValue& holder, const QString& name, const QJSValue& methods);
    Q_INVOKABLE bool set(const QJSValue& holder, const QString& name, const QJSValue& value);
    Q_INVOKABLE bool has(const QJSValue& holder, const QString& name);
    // The first `count` elements of `arguments` (an array or an arguments object).
    Q_INVOKABLE QJSValue call(
        const QJSValue& holder, const QString& name, int count, const QJSValue& arguments);
    Q_INVOKABLE QJSValue primitive(const QJSValue& holder);
    Q_INVOKABLE QJSValue items(const QJSValue& holder);
    Q_INVOKABLE QJSValue createObject(const QString& className);
    // VBArray's view of a program array: elements in storage order (first
    // index fastest), bounds of a 1-based dimension, one element by indexes.
    Q_INVOKABLE QJSValue arrayItems(const QJSValue& holder);
    Q_INVOKABLE int arrayDimensions(const QJSValue& holder);
    Q_INVOKABLE QJSValue arrayBound(const QJSValue& holder, int dimension, bool upper);
    Q_INVOKABLE QJSValue arrayItem(const QJSValue& holder, const QJSValue& indexes);

private:
    DispatchHolder* HolderOf(const QJSValue& holder) const;
    std::optional<platform::DispId> MemberId(DispatchHolder& holder, const QString& name);
    // Invokes, turning a C++ exception from the object into DISP_E_EXCEPTION.
    platform::HResult TryInvoke(DispatchHolder& holder, platform::DispId id, platform::InvokeFlags flags,
        std::vector<platform::Variant> argumentsInOrder, platform::Variant& result,
        platform::ExcepInfo& exception);
    // Invokes and converts the result; on failure throws into the script and
    // returns undefined.
    QJSValue Invoke(DispatchHolder& holder, platform::DispId id, platform::InvokeFlags flags,
        std::vector<platform::Variant> argumentsInOrder);
    std::vector<platform::Variant> ArgumentsOf(int count, const QJSValue& array);
    void Throw(const platform::ExcepInfo& exception, platform::HResult code);
    const platform::SafeArray* ArrayOf(const QJSValue& holder) const;
    void ThrowOutOfRange();

    JScriptEngine& m_engine;
    QJSValue m_prelude; // object with wrap(holder), wrapArray(holder), makeMethod(holder, name, methods),
                        // defineGlobal(holder, name, isMethod)
    // The prelude's functions the bridge calls on every wrap and method read.
    QJSValue m_wrap;
    QJSValue m_makeMethod;
};

} // namespace engines
