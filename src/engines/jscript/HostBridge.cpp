/*
 * Carries values, member access and errors between scripts in a QJSEngine and the program's
 * automation objects. Install runs the embedded script source, whose proxies turn reading, writing
 * and testing a member into calls of get, set and has, while the functions it hands out for
 * methods come back through call. Each of these finds the DispatchHolder behind the proxy, looks
 * the name up as a DispId and asks the object; answers pass through ToScript, failures through
 * MakeError and Throw. Install has to come before any wrapping of objects or defining of globals,
 * since both use the functions it stores.
 */
#include "engines/jscript/HostBridge.h"

#include "engines/jscript/JScriptEngine.h"
#include "engines/jscript/JScriptErrors.h"
#include "engines/jscript/JsObjectDispatch.h"
#include "platform/automation/AutomationObject.h"
#include "platform/automation/MemberTable.h"
#include "platform/automation/SafeArray.h"

#include <QDateTime>
#include <QJSEngine>
#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using namespace platform;

namespace engines {

namespace {

// The script side of the bridge. Program objects are proxies over a plain
// object (so `typeof` answers "object", as for any program object in JScript);
// the traps ask the bridge. Global members are defined behind the global object
// from the item's member table (a name the language already has keeps its
// meaning), so undeclared names stay errors. Enumerator, VBArray,
// ActiveXObject and GetObject are JScript's names for walking collections,
// reading arrays from other engines and creating program objects. `jscript`
// is the runtime's exports: errors carrying JScript's numbers.
const char16_t Prelude[] = uR"JS(
(function (bridge, globalScope, jscript) {
    var holderKey = '__hostHolder';
    // The bridge's functions, read once: each read of a member of the bridge
    // object makes a new function object, and a script's every member use
    // goes through here.
    var bridgeGet = bridge.get, bridgeSet = bridge.set, bridgeHas = bridge.has, bridgeCall = bridge.call,
        bridgePrimitive = bridge.primitive;
    // One handler serves every proxy; the holder and the methods handed out
    // for it ride on the proxy's target under names no script can spell.
    var holderSlot = Symbol('holder'), methodsSlot = Symbol('methods');
    var slotDescriptor = { value: undefined, configurable: true, writable: true };
    function primitiveOf(holder) {
        return function () { return bridgePrimitive(holder); };
    }
    var handler = {
        get: function (target, key) {
            var holder = target[holderSlot];
            if (typeof key === 'symbol') {
                if (key === Symbol.toPrimitive)
                    return primitiveOf(holder);
                return undefined;
            }
            if (key === holderKey)
                return holder;
            // A method read once is the same function from then on; the
            // bridge puts it here when the object's members cannot change.
            var methods = target[methodsSlot];
            if (methods === undefined) {
                methods = Object.create(null);
                slotDescriptor.value = methods;
                Object.defineProperty(target, methodsSlot, slotDescriptor);
                slotDescriptor.value = undefined;
            } else if (methods[key] !== undefined) {
                return methods[key];
            }
            if ((key === 'toString' || key === 'valueOf') && !bridgeHas(holder, key))
                return primitiveOf(holder);
            return bridgeGet(holder, key, methods);
        },
        set: function (target, key, value) {
            if (typeof key !== 'symbol')
                bridgeSet(target[holderSlot], key, value);
            return true;
        },
        has: function (target, key) {
            return typeof key === 'string' && bridgeHas(target[holderSlot], key);
        }
    };
    function wrap(holder) {
        var target = {};
        slotDescriptor.value = holder;
        Object.defineProperty(target, holderSlot, slotDescriptor);
        slotDescriptor.value = undefined;
        return new Proxy(target, handler);
    }
    function makeMethod(holder, name, methods) {
        // Strict, so that its arguments object is a plain copy and a call
        // needs no context of its own.
        var method = function () { 'use strict'; return bridgeCall(holder, name, arguments.length, arguments); };
        if (methods)
            methods[name] = method;
        return method;
    }
    // Global members live on an object between the global object and its
    // prototype: a name the script declares itself (var or function) becomes
    // the script's own and hides the member, while a plain assignment to an
    // undeclared member name still reaches the program object.
    var memberScope = Object.create(Object.getPrototypeOf(globalScope));
    Object.setPrototypeOf(globalScope, memberScope);
    function defineGlobal(holder, name, isMethod) {
        if (name in globalScope)
            return;
        if (isMethod)
            Object.defineProperty(memberScope, name, { value: makeMethod(holder, name), writable: true, configurable: true });
        else
            Object.defineProperty(memberScope, name, {
                get: function () { return bridgeGet(holder, name, undefined); },
                set: function (value) { bridgeSet(holder, name, value); },
                configurable: true
            });
    }

    // The code of a program error rides along hidden, so that only errors the
    // program raised reach the site with a code; the engine's own have none.
    function markHostError(error, code) {
        Object.defineProperty(error, '__hostCode', { value: code });
    }
    function define(object, name, value) {
        Object.defineProperty(object, name, { value: value, writable: true, configurable: true, enumerable: false });
    }
    function defineMethods(prototype, methods) {
        Object.keys(methods).forEach(function (name) { define(prototype, name, methods[name]); });
    }

    // A program array is an opaque object here, as in JScript: no length, no
    // indexes; VBArray and Enumerator read it.
    var arrayKey = '__arrayHolder';
    function wrapArray(holder) {
        var value = {};
        Object.defineProperty(value, arrayKey, { value: holder });
        return Object.freeze(value);
    }
    function arrayHolderOf(value) {
        if (value === null || typeof value !== 'object' || value[holderKey] !== undefined)
            return undefined;
        return value[arrayKey];
    }
    function itemsOf(value) {
        if (value !== null && typeof value === 'object' && value[holderKey] !== undefined)
            return bridge.items(value[holderKey]);
        if (arrayHolderOf(value) !== undefined)
            return bridge.arrayItems(arrayHolderOf(value));
        if (Array.isArray(value))
            return value.slice(0);
        throw jscript.error(438);
    }

    // The state of each Enumerator and VBArray rides on the object itself
    // under a key scripts cannot name; their methods refuse any other `this`
    // with JScript's error. (The engine's weak maps read freed keys after a
    // collection, so none is used.)
    var enumeratorKey = Symbol('enumerator'), vbArrayKey = Symbol('vbArray');
    function hide(object, key, value) {
        Object.defineProperty(object, key, { value: value });
    }
    function stateOf(value, key, number) {
        var state = value !== null && typeof value === 'object' && Object.prototype.hasOwnProperty.call(value, key)
            ? value[key] : undefined;
        if (state === undefined)
            throw jscript.error(number);
        return state;
    }
    function enumeratorOf(value) { return stateOf(value, enumeratorKey, 5015); }
    function vbArrayOf(value) { return stateOf(value, vbArrayKey, 5013); }
    function Enumerator(collection) {
        if (!(this instanceof Enumerator))
            return new Enumerator(collection);
        hide(this, enumeratorKey, { items: collection === undefined ? [] : itemsOf(collection), index: 0 });
    }
    defineMethods(Enumerator.prototype, {
        atEnd: function () { var state = enumeratorOf(this); return state.index >= state.items.length; },
        item: function () { var state = enumeratorOf(this); return state.items[state.index]; },
        moveFirst: function () { enumeratorOf(this).index = 0; },
        moveNext: function () {
            var state = enumeratorOf(this);
            if (state.index < state.items.length)
                ++state.index;
        }
    });
    function VBArray(safeArray) {
        if (!(this instanceof VBArray))
            return new VBArray(safeArray);
        var holder = arrayHolderOf(safeArray);
        if (holder === undefined)
            throw jscript.error(5013);
        hide(this, vbArrayKey, holder);
    }
    defineMethods(VBArray.prototype, {
        toArray: function () { return bridge.arrayItems(vbArrayOf(this)); },
        lbound: function () {
            var d = arguments[0];
            return bridge.arrayBound(vbArrayOf(this), d === undefined ? 1 : d, false);
        },
        ubound: function () {
            var d = arguments[0];
            return bridge.arrayBound(vbArrayOf(this), d === undefined ? 1 : d, true);
        },
        dimensions: function () { return bridge.arrayDimensions(vbArrayOf(this)); },
        getItem: function (index) { return bridge.arrayItem(vbArrayOf(this), Array.prototype.slice.call(arguments)); }
    });
    // JScript has no weak collections, and the engine's own read freed keys
    // after a collection: scripts never see them.
    ['WeakMap', 'WeakSet', 'WeakRef', 'FinalizationRegistry'].forEach(function (name) {
        delete globalScope[name];
    });
    define(globalScope, 'Enumerator', Enumerator);
    define(globalScope, 'VBArray', VBArray);
    define(globalScope, 'ActiveXObject', function ActiveXObject(progID) { return bridge.createObject(String(progID)); });
    // A class name makes one of the program's classes; there are no files
    // bound to running objects to attach to.
    define(globalScope, 'GetObject', function GetObject(pathName, className) {
        if (className !== undefined && className !== null && String(className) !== '')
            return bridge.createObject(String(className));
        throw jscript.error(429);
    });

    return {
        wrap: wrap,
        wrapArray: wrapArray,
        markHostError: markHostError,
        makeMethod: makeMethod,
        defineGlobal: defineGlobal
    };
})
)JS";

// The high half of the numbers scripts see for program errors. The code is or-ed into the low
// half, so code 1000 (0x3E8) gives 0x800A03E8, which is negative as a signed 32-bit number.
constexpr std::int32_t FacilityControl = static_cast<std::int32_t>(0x800A0000);

// The description and number of one of JScript's own errors.
void Describe(JsError error, QString& description, std::int32_t& number)
{
    description = JsErrorText(error);
    number = JsErrorNumber(error);
}

} // namespace

// Only keeps the engine. The script functions that WrapObject, get and AddGlobalMembers call are
// undefined values until Install has run.
HostBridge::HostBridge(JScriptEngine& engine)
    : m_engine(engine)
{
}

QString HostBridge::PreludeFileName()
{
    return u"prelude"_s;
}

void HostBridge::Install(const QJSValue& runtimeExports)
{
    QJSEngine& js = m_engine.Js();
    QJSValue self = js.newQObject(this);
    // newQObject gives an object without a parent to the JavaScript heap. The bridge belongs to
    // C++, so its ownership is set back here; otherwise the collector could delete it once no
    // script value refers to it.
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    // The source evaluates to a function and changes nothing yet. The call that follows passes in
    // the bridge, the global object and the runtime's exports, and it is during that call that the
    // global object gets its new prototype and names.
    QJSValue factory = js.evaluate(QString::fromUtf16(Prelude), PreludeFileName());
    m_prelude = factory.call({ self, js.globalObject(), runtimeExports });
    Q_ASSERT(m_prelude.isObject());
    m_wrap = m_prelude.property(u"wrap"_s);
    m_makeMethod = m_prelude.property(u"makeMethod"_s);
}

// Walks the object's member table and has the prelude define one global per entry. The prelude
// passes over a name that the global scope already has, so when two objects share a member name,
// the one added first keeps it. Globals exist in the table's spelling alone, unlike members
// reached through a proxy.
bool HostBridge::AddGlobalMembers(Dispatch* object)
{
    // Only program objects publish their members; without a table there is
    // nothing to define ahead of use.
    AutomationObject* automation = AutomationObject::FromDispatch(object);
    if (!automation)
        return false;
    // One holder serves all the definitions, so the object stays alive as long as any of the
    // accessors or functions over it does, and what get learns about its members is shared between
    // them.
    QJSValue holder = m_engine.Js().newQObject(new DispatchHolder(DispatchPtr(object)));
    const QJSValue define = m_prelude.property(u"defineGlobal"_s);
    for (const MemberEntry& entry : automation->DispatchMembers().Entries()) {
        // A property with parameters cannot be read without them, so it becomes a function like a
        // method. Scripts then write name(index), and the call reaches the property through the
        // get flag that call passes along.
        const bool isMethod = entry.kind == MemberKind::Method || !entry.parameters.empty();
        define.call({ holder, entry.name, isMethod });
    }
    return true;
}

QJSValue HostBridge::WrapObject(Dispatch* object)
{
    // A null object pointer becomes script null, so a script can compare it; it never gets a proxy
    // with nothing behind it.
    if (!object)
        return QJSValue(QJSValue::NullValue);
    // A script object that was handed to the program comes back as the script value itself and not
    // as a proxy over its own wrapper. When ValueFor has no value for this engine, the object is
    // wrapped like any other.
    if (auto* scriptValue = dynamic_cast<JsObjectDispatch*>(object)) {
        if (const QJSValue* value = scriptValue->ValueFor(m_engine))
            return *value;
    }
    // A new holder is owned by the JavaScript heap (newQObject of a parentless object).
    QJSValue holder = m_engine.Js().newQObject(new DispatchHolder(DispatchPtr(object)));
    // Each call makes a new holder and a new proxy. Two reads that answer the same program object
    // therefore give two proxies that are not === to each other, each with its own record of
    // methods and member kinds.
    return m_wrap.call({ holder });
}

QJSValue HostBridge::ToScript(const Variant& value)
{
    const Variant& v = value.Resolved();
    // An array is carried whole, without touching its elements. They are converted one by one when
    // a script asks for them through VBArray or Enumerator, which end in arrayItems or arrayItem.
    if (v.IsArray())
        return m_prelude.property(u"wrapArray"_s).call({ m_engine.Js().newQObject(new ArrayHolder(v)) });
    switch (v.BaseType()) {
    case VT_NULL:
        return QJSValue(QJSValue::NullValue);
    case VT_BOOL:
        return QJSValue(v.BoolValue());
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_I4:
        return QJSValue(v.IntValue());
    case VT_R4:
    case VT_R8:
        return QJSValue(v.DoubleValue());
    // Currency is a scaled integer. With the automation scale of 10,000, a stored 12345 becomes
    // the number 1.2345.
    case VT_CY:
        return QJSValue(static_cast<double>(v.CurrencyValue()) / CurrencyScale);
    case VT_DATE:
        return m_engine.Js().toScriptValue(DateTimeFromOleDate(v.DoubleValue()));
    case VT_BSTR:
        return QJSValue(v.StringValue());
    case VT_DISPATCH:
        return WrapObject(v.DispatchValue());
    default: // VT_EMPTY, VT_ERROR (a missing argument) and kinds scripts cannot hold
        return QJSValue(QJSValue::UndefinedValue);
    }
}

Variant HostBridge::ToVariant(const QJSValue& value)
{
    // Undefined and null stay apart: undefined gives an empty Variant and null gives VT_NULL,
    // which ToScript turns back into the same two values.
    if (value.isUndefined())
        return {};
    if (value.isNull())
        return Variant::Null();
    if (value.isBool())
        return Variant(value.toBool());
    if (value.isNumber()) {
        const double number = value.toNumber();
        // A whole number in the 32-bit range travels as an integer, anything else as a double: 3
        // goes as an integer, 2147483648 and 0.5 as doubles. NaN fails the first comparison and
        // infinity the range test. Negative zero also stays a double, since an integer would lose
        // its sign.
        if (std::trunc(number) == number && number >= std::numeric_limits<std::int32_t>::min()
            && number <= std::numeric_limits<std::int32_t>::max() && !(number == 0 && std::signbit(number)))
            return Variant(static_cast<std::int32_t>(number));
        return Variant(number);
    }
    if (value.isString())
        return Variant(value.toString());
    // A Date is an object too, so it has to be recognised before the object branch, which would
    // otherwise wrap it as a JsObjectDispatch.
    if (value.isDate())
        return Variant::FromDateTime(value.toDateTime());
    if (value.isObject()) {
        // The holder key has to be tried before the array key. A proxy answers the first itself,
        // but would take the second for a member name, ask the program object for it and throw an
        // unknown-name error.
        if (DispatchHolder* holder = HolderOf(value.property(u"__hostHolder"_s)))
            return Variant(DispatchPtr(holder->Object()));
        if (const QJSValue array = value.property(u"__arrayHolder"_s); array.isQObject()) {
            if (auto* holder = qobject_cast<ArrayHolder*>(array.toQObject()))
                return holder->array;
        }
        // Any other object, functions and script arrays included, reaches the program as a
        // Dispatch over the live script value. No copy of its contents is made here, and
        // WrapObject undoes the wrapping when the program hands it back.
        return Variant(DispatchPtr(new JsObjectDispatch(m_engine, value)));
    }
    return {};
}

// Gives null for anything that is not a wrapped DispatchHolder. The functions called from script
// test for that and then answer undefined, false or an empty list without throwing.
DispatchHolder* HostBridge::HolderOf(const QJSValue& holder) const
{
    return holder.isQObject() ? qobject_cast<DispatchHolder*>(holder.toQObject()) : nullptr;
}

// Reads the hidden property that MakeError sets through markHostError. A thrown value that is not
// an object, as in throw "text", or an error without that property gives 0.
int HostBridge::HostErrorCode(const QJSValue& error)
{
    if (!error.isObject())
        return 0;
    const QJSValue code = error.property(u"__hostCode"_s);
    return code.isNumber() ? code.toInt() : 0;
}

// Picks the number and text of the script error. For DISP_E_EXCEPTION the number comes from the
// exception: its own code with the facility bits added, or scode unchanged when the code is zero.
// Any other failure starts out with its HResult as the number.
QJSValue HostBridge::MakeError(const ExcepInfo& exception, HResult code)
{
    QString description = exception.description;
    std::int32_t number = code;
    if (code == DISP_E_EXCEPTION)
        number = exception.code != 0 ? (FacilityControl | exception.code) : exception.scode;
    // A text supplied by the object wins, and then the number set above stays too. Only without a
    // text do the known failures take both description and number from JScript's own errors.
    if (description.isEmpty()) {
        switch (code) {
        case DISP_E_UNKNOWNNAME:
        case DISP_E_MEMBERNOTFOUND:
            Describe(JsError::NoSuchMember, description, number);
            break;
        case DISP_E_TYPEMISMATCH:
            Describe(JsError::TypeMismatch, description, number);
            break;
        case DISP_E_BADPARAMCOUNT:
            Describe(JsError::WrongArgumentCount, description, number);
            break;
        case DISP_E_PARAMNOTOPTIONAL:
            Describe(JsError::ArgumentNotOptional, description, number);
            break;
        default:
            // The cast to unsigned keeps a minus sign out of the hexadecimal text, and the padding
            // gives eight digits: E_FAIL reads "Automation error 0x80004005".
            description = u"Automation error 0x%1"_s.arg(static_cast<quint32>(number), 8, 16, QChar(u'0'));
        }
    }
    QJSValue error = m_engine.Js().newErrorObject(QJSValue::GenericError, description);
    error.setProperty(u"number"_s, number);
    error.setProperty(u"description"_s, description);
    // The bare code is attached only when the program raised the error with one of its own.
    // HostErrorCode relies on this to tell such errors from failures like an unknown name, which
    // carry a number but no hidden code.
    if (code == DISP_E_EXCEPTION && exception.code != 0)
        m_prelude.property(u"markHostError"_s).call({ error, static_cast<int>(exception.code) });
    return error;
}

// Leaves the error pending in the engine and returns here as usual. The script sees it once the
// bridge function is left, so callers return right away and the value they return does not matter.
void HostBridge::Throw(const ExcepInfo& exception, HResult code)
{
    m_engine.Js().throwError(MakeError(exception, code));
}

// No id is kept between accesses, so an object whose members come and go is asked about its
// present ones each time.
std::optional<DispId> HostBridge::MemberId(DispatchHolder& holder, const QString& name)
{
    return holder.Object()->GetIdOfName(name);
}

// Reads by index alone, which is why a real array and an arguments object both work. A negative
// count is taken as zero. The result is in script order, first argument first, as
// DispParams::FromArguments expects it.
std::vector<Variant> HostBridge::ArgumentsOf(int count, const QJSValue& array)
{
    std::vector<Variant> arguments;
    arguments.reserve(std::max(count, 0));
    for (quint32 i = 0; i < quint32(std::max(count, 0)); ++i)
        arguments.push_back(ToVariant(array.property(i)));
    return arguments;
}

HResult HostBridge::TryInvoke(DispatchHolder& holder, DispId id, InvokeFlags flags,
    std::vector<Variant> argumentsInOrder, Variant& result, ExcepInfo& exception)
{
    DispParams params = DispParams::FromArguments(std::move(argumentsInOrder));
    // A C++ exception must not unwind through the script engine's frames. It becomes an ordinary
    // failure with the exception's text as description, and since no program code is set, the
    // script error gets no hidden code.
    try {
        return holder.Object()->Invoke(id, flags, params, &result, &exception);
    } catch (const std::exception& failure) {
        exception.description = QString::fromUtf8(failure.what());
        return DISP_E_EXCEPTION;
    }
}

QJSValue HostBridge::Invoke(
    DispatchHolder& holder, DispId id, InvokeFlags flags, std::vector<Variant> argumentsInOrder)
{
    Variant result;
    ExcepInfo exception;
    const HResult code = TryInvoke(holder, id, flags, std::move(argumentsInOrder), result, exception);
    if (Failed(code)) {
        Throw(exception, code);
        return {};
    }
    return ToScript(result);
}

QJSValue HostBridge::get(const QJSValue& holderValue, const QString& name, const QJSValue& methods)
{
    DispatchHolder* holder = HolderOf(holderValue);
    if (!holder)
        return {};
    // The name is resolved before anything else, because the kinds table is keyed by DispId. Two
    // spellings that resolve to the same id share one entry.
    const std::optional<DispId> id = MemberId(*holder, name);
    if (!id) {
        Throw({}, DISP_E_UNKNOWNNAME);
        return {};
    }
    DispatchHolder::MemberKind kind = holder->kinds.value(*id, DispatchHolder::MemberKind::Unknown);
    if (kind == DispatchHolder::MemberKind::Unknown) {
        // Program objects say what a member is; a method is handed out as a
        // function and never run by a plain read. Other objects are asked for
        // the value, and a member that refuses a plain read is a method.
        if (AutomationObject* object = AutomationObject::FromDispatch(holder->Object())) {
            // Both an id without a row in the table and a property with parameters count as
            // methods. Reading them gives a function and runs nothing; the member runs when the
            // script calls that function.
            const MemberEntry* entry = object->DispatchMembers().Find(*id);
            kind = entry && entry->kind != MemberKind::Method && entry->parameters.empty()
                ? DispatchHolder::MemberKind::Property
                : DispatchHolder::MemberKind::Method;
        } else {
            Variant result;
            ExcepInfo exception;
            // This read is both the test and the answer. When it succeeds its result is returned
            // at once, so a property is not run twice to serve a single read.
            const HResult code = TryInvoke(*holder, *id, DISPATCH_PROPERTYGET, {}, result, exception);
            if (code == DISP_E_MEMBERNOTFOUND || code == DISP_E_BADPARAMCOUNT
                || code == DISP_E_PARAMNOTOPTIONAL)
                kind = DispatchHolder::MemberKind::Method;
            else if (Succeeded(code))
                return ToScript(result);
            else {
                // The read ran and failed: its error is the answer, a second
                // read would run the member again.
                Throw(exception, code);
                return {};
            }
        }
        // Reached with a kind settled by the member table or by a refused read. A value returned
        // above leaves no entry, so that member of a foreign object goes through the trial read
        // again next time.
        holder->kinds.insert(*id, kind);
    }
    if (kind == DispatchHolder::MemberKind::Method) {
        // The proxy keeps the function for later reads only where the member
        // table is fixed; other objects are asked again each time, since a
        // member of theirs may go away.
        const bool lasting = AutomationObject::FromDispatch(holder->Object()) != nullptr;
        // The prelude stores the function under the name as the script spelled it. Reading the
        // same method as Add and as add therefore gives two functions, though both call the same
        // member.
        return m_makeMethod.call({ holderValue, name, lasting ? methods : QJSValue() });
    }
    return Invoke(*holder, *id, DISPATCH_PROPERTYGET, {});
}

bool HostBridge::set(const QJSValue& holderValue, const QString& name, const QJSValue& value)
{
    DispatchHolder* holder = HolderOf(holderValue);
    if (!holder)
        return false;
    const std::optional<DispId> id = MemberId(*holder, name);
    if (!id) {
        Throw({}, DISP_E_UNKNOWNNAME);
        return false;
    }
    // Errors are the only sign of failure a script gets from a write: the proxy's set trap ignores
    // the returned bool and reports success itself.
    const Variant converted = ToVariant(value);
    // Objects, script functions among them, are put by reference first; every other value is put
    // plainly. Script null converts to VT_NULL, so it takes the plain way.
    const InvokeFlags flags
        = converted.BaseType() == VT_DISPATCH ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT;
    DispParams params = DispParams::ForPut(converted);
    ExcepInfo exception;
    HResult code = holder->Object()->Invoke(*id, flags, params, nullptr, &exception);
    // An object may offer only a plain put for the member and refuse the by-reference one as not
    // found. Only this refusal leads to a second try; after any other failure the setter may
    // already have run, and repeating it could double its effects.
    if (code == DISP_E_MEMBERNOTFOUND && flags == DISPATCH_PROPERTYPUTREF) {
        // The parameters are built anew, so the second call does not depend on the state the first
        // one left them in.
        params = DispParams::ForPut(converted);
        code = holder->Object()->Invoke(*id, DISPATCH_PROPERTYPUT, params, nullptr, &exception);
    }
    if (Failed(code)) {
        Throw(exception, code);
        return false;
    }
    return true;
}

// Never throws for an unknown name, which lets the prelude use it for the in operator and to find
// out whether an object has a toString or valueOf of its own.
bool HostBridge::has(const QJSValue& holderValue, const QString& name)
{
    DispatchHolder* holder = HolderOf(holderValue);
    return holder && MemberId(*holder, name).has_value();
}

QJSValue HostBridge::call(
    const QJSValue& holderValue, const QString& name, int count, const QJSValue& arguments)
{
    DispatchHolder* holder = HolderOf(holderValue);
    if (!holder)
        return {};
    // An empty name stands for the object's default member and skips the lookup; other names are
    // resolved again at each call, so a function kept by a script fails with an error once the
    // object has dropped the member.
    const std::optional<DispId> id
        = name.isEmpty() ? std::optional<DispId>(DISPID_VALUE) : MemberId(*holder, name);
    if (!id) {
        Throw({}, DISP_E_UNKNOWNNAME);
        return {};
    }
    // Both flags are passed because get hands out properties with parameters as functions too. The
    // object can then answer as a method or as an indexed read.
    return Invoke(*holder, *id, DISPATCH_METHOD | DISPATCH_PROPERTYGET, ArgumentsOf(count, arguments));
}

QJSValue HostBridge::primitive(const QJSValue& holderValue)
{
    DispatchHolder* holder = HolderOf(holderValue);
    if (!holder)
        return {};
    DispParams params;
    Variant result;
    // A failed read of the default member is not an error here, and its details are dropped by
    // passing no ExcepInfo. Joining an object without a default value to a string thus gives
    // "[object]" and the script goes on.
    if (Succeeded(holder->Object()->Invoke(DISPID_VALUE, DISPATCH_PROPERTYGET, params, &result, nullptr)))
        return ToScript(result);
    return QJSValue(u"[object]"_s);
}

// Reads the whole collection into a script array up front. An Enumerator walks that copy, so items
// the script adds or removes during its loop do not change what the loop visits.
QJSValue HostBridge::items(const QJSValue& holderValue)
{
    DispatchHolder* holder = HolderOf(holderValue);
    QJSValue list = m_engine.Js().newArray();
    DispatchRef<EnumVariant> iterator = holder ? GetEnumerator(*holder->Object()) : nullptr;
    // A program object that cannot be enumerated raises an error, while a value that is no holder
    // just gives the empty list.
    if (!iterator) {
        if (holder)
            Throw({}, DISP_E_MEMBERNOTFOUND);
        return list;
    }
    quint32 index = 0;
    while (std::optional<Variant> item = iterator->Next())
        list.setProperty(index++, ToScript(*item));
    return list;
}

QJSValue HostBridge::createObject(const QString& className)
{
    // Only the program's own script classes can be made this way; names of
    // outside components have nothing behind them here.
    DispatchRef<AutomationObject> object = AutomationObject::CreateByName(className);
    if (!object) {
        ExcepInfo exception;
        // The number goes into scode and not into code. MakeError then uses it unchanged and
        // attaches no hidden program code, so the script sees one of JScript's own errors.
        Describe(JsError::CannotCreateObject, exception.description, exception.scode);
        Throw(exception, DISP_E_EXCEPTION);
        return {};
    }
    // The new holder takes its own reference, so the object lives on when the local one goes out
    // of scope.
    return WrapObject(object.get());
}

// The pointer leads into the ArrayHolder and is good only while that holder lives. Callers use it
// within one bridge call, where the script value they were passed keeps the holder reachable.
const SafeArray* HostBridge::ArrayOf(const QJSValue& holder) const
{
    auto* array = holder.isQObject() ? qobject_cast<ArrayHolder*>(holder.toQObject()) : nullptr;
    return array ? &array->array.ArrayValue() : nullptr;
}

void HostBridge::ThrowOutOfRange()
{
    ExcepInfo exception;
    Describe(JsError::SubscriptOutOfRange, exception.description, exception.scode);
    Throw(exception, DISP_E_EXCEPTION);
}

// Flattens the array whatever its dimensions. One of 2 by 3 elements with lower bounds of 0 comes
// out as six items in the order (0,0), (1,0), (0,1), (1,1), (0,2), (1,2). A value that is no array
// gives an empty list.
QJSValue HostBridge::arrayItems(const QJSValue& holder)
{
    QJSValue list = m_engine.Js().newArray();
    if (const SafeArray* array = ArrayOf(holder)) {
        quint32 index = 0;
        for (const Variant& element : array->Elements())
            list.setProperty(index++, ToScript(element));
    }
    return list;
}

int HostBridge::arrayDimensions(const QJSValue& holder)
{
    const SafeArray* array = ArrayOf(holder);
    return array ? array->Dimensions() : 0;
}

QJSValue HostBridge::arrayBound(const QJSValue& holder, int dimension, bool upper)
{
    const SafeArray* array = ArrayOf(holder);
    // Scripts count dimensions from 1 and Bound from 0, hence the range test here and the
    // subtraction below. Dimension 0, or 3 of a two-dimensional array, is a subscript error.
    if (!array || dimension < 1 || dimension > array->Dimensions()) {
        ThrowOutOfRange();
        return {};
    }
    const ArrayBound& bound = array->Bound(dimension - 1);
    const double lower = bound.lowerBound;
    // The upper bound is derived from the count: lower bound 1 with 5 elements gives 1 + 5 - 1 =
    // 5, and an empty dimension starting at 0 gives -1. Working in doubles keeps the sum from
    // overflowing an integer.
    return QJSValue(upper ? lower + static_cast<double>(bound.count) - 1 : lower);
}

QJSValue HostBridge::arrayItem(const QJSValue& holder, const QJSValue& indexes)
{
    const SafeArray* array = ArrayOf(holder);
    std::vector<std::int32_t> at;
    const quint32 count = indexes.property(u"length"_s).toUInt();
    // Indexes are cut to whole numbers, so 1.7 reads element 1. They are the array's own indexes,
    // counted from its lower bounds, and At does the checking: a null from it ends as a subscript
    // error below.
    for (quint32 i = 0; i < count; ++i)
        at.push_back(indexes.property(i).toInt());
    const Variant* element = array ? array->At(at) : nullptr;
    if (!element) {
        ThrowOutOfRange();
        return {};
    }
    return ToScript(*element);
}

} // namespace engines
