/*
 * Lets scripts use the program's objects as HostObject values and converts values on the way in
 * and out. A read first tries the methods and properties the HostObject remembers, then looks the
 * name up and asks the object, keeping what it learns for the next read. Two pointers set at
 * construction choose the way: m_expando for objects whose members scripts may add and delete,
 * m_automation for the program's own classes with their fixed member tables. Failures become
 * script errors in ThrowForResult, and member reads, writes and calls let a pending interrupt stop
 * the script before they use the answer.
 */
#include "engines/jscript/HostObjects.h"

#include "engines/jscript/ArrayObject.h"
#include "engines/jscript/Conversions.h"
#include "engines/jscript/DateValue.h"
#include "engines/jscript/JScriptEngine.h"
#include "engines/jscript/Realm.h"
#include "engines/runtime/Calendar.h"
#include "platform/automation/AutomationObject.h"
#include "platform/automation/DispatchEx.h"
#include "platform/automation/MemberCall.h"

#include <algorithm>
#include <boost/container/small_vector.hpp>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using namespace platform;

namespace engines::jscript {

// ---- Errors from program objects.

void ThrowForResult(Realm& realm, HResult code, const ExcepInfo& exception, const QString& name)
{
    // An error the program raised with its own code: code 1000 gets the number 0x800A03E8, and
    // hostCode keeps the bare 1000 beside it.
    if (code == DISP_E_EXCEPTION && exception.code != 0) {
        Value error = realm.NewError(JsErrorKind::Error,
            static_cast<std::int32_t>(0x800A0000u | exception.code), exception.description);
        static_cast<ErrorObject*>(error.AsObject())->hostCode = exception.code;
        realm.ThrowValue(std::move(error));
    }
    if (code == DISP_E_EXCEPTION) {
        // An exception without any number counts as E_FAIL. When the high half is 0x800A, the low
        // half is taken as one of JScript's error numbers, which supplies the kind of error and
        // any missing text: 0x800A01B6 is error 438. Other numbers give a plain Error.
        const HResult scode = exception.scode ? exception.scode : E_FAIL;
        const auto low = static_cast<JsError>(scode & 0xFFFF);
        const bool ours = (static_cast<std::uint32_t>(scode) & 0xFFFF0000u) == 0x800A0000u;
        QString text = exception.description;
        if (text.isEmpty())
            text = ours ? JsErrorText(low) : JsErrorText(JsError::ExceptionOccurred);
        const JsErrorKind kind = ours ? MakeJsError(low).kind : JsErrorKind::Error;
        realm.ThrowValue(realm.NewError(kind, scode, text));
    }
    // No case needs a break, since Realm::Throw does not return.
    switch (code) {
    case DISP_E_MEMBERNOTFOUND:
    case DISP_E_UNKNOWNNAME:
        realm.Throw(JsError::NoSuchMember, name);
    case DISP_E_TYPEMISMATCH:
        realm.Throw(JsError::TypeMismatch);
    case DISP_E_BADPARAMCOUNT:
        realm.Throw(JsError::WrongArgumentCount);
    case DISP_E_PARAMNOTOPTIONAL:
        realm.Throw(JsError::ArgumentNotOptional);
    case DISP_E_OVERFLOW:
        realm.Throw(JsError::Overflow);
    case DISP_E_BADINDEX:
        realm.Throw(JsError::SubscriptOutOfRange);
    case DISP_E_NONAMEDARGS:
        realm.Throw(JsError::NoNamedArguments);
    case E_OUTOFMEMORY:
        realm.Throw(JsError::OutOfMemory);
    default:
        realm.Throw(JsError::AutomationError);
    }
}

namespace {

// Invokes, turning a C++ exception a member lets out into DISP_E_EXCEPTION.
HResult TryInvoke(
    Dispatch& object, DispId id, InvokeFlags flags, DispParams& params, Variant& result, ExcepInfo& exception)
{
    // A DispatchException is caught first because it carries number and description. Any other
    // exception leaves only E_FAIL, for which ThrowForResult supplies the text.
    try {
        return object.Invoke(id, flags, params, &result, &exception);
    } catch (const DispatchException& e) {
        exception = e.ToExcepInfo();
    } catch (const std::exception&) {
        exception.scode = E_FAIL;
    }
    return DISP_E_EXCEPTION;
}

// What a call of a member named `name` answered, as a script value or error.
Value Answer(
    Realm& realm, HResult code, const ExcepInfo& exception, const Variant& result, const QString& name)
{
    // The program may have stopped the script during the call.
    realm.CheckInterrupt();
    if (Failed(code))
        ThrowForResult(realm, code, exception, name);
    return ToScriptValue(realm, result);
}

Value Invoke(
    Realm& realm, Dispatch& object, DispId id, InvokeFlags flags, DispParams params, const QString& name)
{
    Variant result;
    ExcepInfo exception;
    const HResult code = TryInvoke(object, id, flags, params, result, exception);
    return Answer(realm, code, exception, result, name);
}

// The arguments as Invoke takes them, last first, built in that order.
DispParams ParamsOf(Realm& realm, Args args)
{
    DispParams params;
    params.args.reserve(args.size());
    for (auto argument = args.rbegin(); argument != args.rend(); ++argument)
        params.args.push_back(ToVariant(realm, *argument));
    return params;
}

// A program object's method as a function: called, it invokes the member
// again by name, so a member the object dropped fails as it would; a member
// of a program class, whose table never changes, through the row found once.
class HostMethod final : public FunctionObject {
public:
    HostMethod(Heap& heap, JsObject* prototype, Ref<JsObject> owner, QString name, const MemberEntry* entry)
        : FunctionObject(heap, prototype)
        , m_owner(std::move(owner))
        , m_name(std::move(name))
        , m_entry(entry)
    {
    }
    // The script's this value is ignored: a method read from one object and stored on another
    // still runs on the object it was read from. The cast holds because GetOwn, which creates
    // these functions, passes its own HostObject as owner.
    Value Call(Realm& realm, const Value&, Args args) override
    {
        return static_cast<HostObject*>(m_owner.get())->CallMember(realm, m_name, args, m_entry);
    }
    QString SourceText() const override { return u"\nfunction %1() {\n    [native code]\n}\n"_s.arg(m_name); }
    int Length() const override { return 0; }
    void Trace(GcTracer& tracer) override
    {
        FunctionObject::Trace(tracer);
        if (m_owner)
            tracer.Visit(m_owner.get());
    }
    void ClearReferences() override
    {
        FunctionObject::ClearReferences();
        m_owner = nullptr;
    }

private:
    // Keeps the object alive while a script holds nothing but the function. The owner's list of
    // methods refers back to this function, so the two form a cycle; Trace shows the link to the
    // collector and ClearReferences breaks it.
    Ref<JsObject> m_owner;
    QString m_name;
    const MemberEntry* m_entry; // null unless the owner is one of the program's classes
};

} // namespace

// ---- Program objects.

HostObject::HostObject(Heap& heap, JsObject* prototype, DispatchPtr dispatch)
    : JsObject(heap, prototype, ObjectClass::Host)
    , m_dispatch(std::move(dispatch))
    , m_expando(dynamic_cast<DispatchEx*>(m_dispatch.get()))
    , m_automation(AutomationObject::FromDispatch(m_dispatch.get()))
{
}

HostObject::~HostObject() = default;

// An object that throws during the lookup is treated as not having the name, so callers have one
// case to handle.
std::optional<DispId> HostObject::IdOf(const QString& name) const
{
    try {
        return m_dispatch->GetIdOfName(name);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// An expando's members are plain values under exact names, enumerable, and
// read as undefined when missing, as a script's own object's are.
bool HostObject::GetExpandoMember(Realm& realm, const QString& name, Value& value, std::uint8_t* flags)
{
    // Callers must have checked m_expando. A false return means the name is missing, for which
    // GetMissing answers undefined instead of throwing.
    const std::optional<DispId> id = m_expando->GetDispId(name, NameCaseSensitive);
    if (!id)
        return false;
    if (flags)
        *flags = 0;
    value = Invoke(realm, *m_dispatch, *id, DISPATCH_PROPERTYGET, DispParams(), name);
    return true;
}

namespace {

// The order of a host object's handed-out methods.
constexpr auto NameBefore = [](const auto& method, const QString& name) { return method.lowerName < name; };

} // namespace

const HostObject::HandedOutMethod* HostObject::FindMethod(const QString& lowerName) const noexcept
{
    // The search relies on the list being sorted by lower-case name, which KeepMethod maintains.
    // The pointer returned is good only until the list next changes.
    const auto found = std::lower_bound(m_methods.begin(), m_methods.end(), lowerName, NameBefore);
    return found != m_methods.end() && found->lowerName == lowerName ? &*found : nullptr;
}

// A script mostly writes a member as it did before, and folding the name's
// case would cost more than the few comparisons.
const HostObject::HandedOutMethod* HostObject::FindSpelledMethod(QStringView name) const noexcept
{
    const auto found = std::find_if(m_methods.begin(), m_methods.end(),
        [&](const HandedOutMethod& method) { return method.spelling == name; });
    return found != m_methods.end() ? &*found : nullptr;
}

void HostObject::KeepMethod(const QString& lowerName, const QString& spelling, const Value& function)
{
    // Inserts in sorted place without looking for a duplicate; GetOwn has searched for the name
    // beforehand. The insertion may move elements, so pointers from the two find functions must
    // not be used after it.
    const auto place = std::lower_bound(m_methods.begin(), m_methods.end(), lowerName, NameBefore);
    m_methods.insert(place, HandedOutMethod { lowerName, spelling, function });
}

std::optional<std::size_t> HostObject::FindProperty(QStringView spelling) const noexcept
{
    // Gives an index and not a pointer, because reading the property runs program code that may
    // change the list meanwhile. The match is exact, so another spelling of the same property gets
    // an entry of its own.
    for (std::size_t index = 0; index < m_properties.size(); ++index) {
        if (m_properties[index].spelling == spelling)
            return index;
    }
    return std::nullopt;
}

Value HostObject::PropertyValue(Realm& realm, std::size_t index, const Variant& result)
{
    const Variant& answered = result.Resolved();
    // Engine shutdown inside the read may have emptied the list.
    if (index >= m_properties.size())
        return ToScriptValue(realm, answered);
    const Value& last = m_properties[index].lastObject;
    // When the property answers the same object as last time, its earlier wrapper is used again,
    // along with the methods and properties that wrapper remembers. The wrapper holds a reference
    // to its object, so an equal pointer cannot be a new object at an old address.
    if (answered.Type() == VT_DISPATCH && last.IsObject()
        && static_cast<const HostObject*>(last.AsObject())->Dispatch() == answered.DispatchValue())
        return last;
    Value value = ToScriptValue(realm, answered);
    // Only HostObject wrappers are kept, which is what makes the cast above valid. Any other value
    // clears the slot, so a wrapper for a former object is not held on to.
    const bool wrapper = value.IsObject() && value.AsObject()->Class() == ObjectClass::Host;
    m_properties[index].lastObject = wrapper ? value : Value();
    return value;
}

Value HostObject::ReadKnownProperty(Realm& realm, std::size_t index)
{
    // Refers to the row in the member table and not to the list element, so it remains valid if
    // the call below empties m_properties.
    const MemberEntry& entry = *m_properties[index].entry;
    Variant result;
    ExcepInfo exception;
    const HResult code
        = CallMemberInOrder(*m_automation, entry, DISPATCH_PROPERTYGET, {}, &result, &exception);
    realm.CheckInterrupt();
    if (Failed(code))
        ThrowForResult(realm, code, exception, entry.name);
    return PropertyValue(realm, index, result);
}

bool HostObject::GetOwn(Realm& realm, const PropertyKey& key, Value& value, std::uint8_t* flags)
{
    if (m_expando)
        return GetExpandoMember(realm, key.Name().ToQString(), value, flags);
    if (flags)
        *flags = DontEnum;
    // The exact spelling is tried first because it needs neither a lower-case copy nor a question
    // to the object. For program classes a hit here, or among the known properties, settles the
    // read.
    const HandedOutMethod* method = FindSpelledMethod(key.View());
    if (m_automation) {
        if (method) {
            value = method->function;
            return true;
        }
        if (const std::optional<std::size_t> property = FindProperty(key.View())) {
            value = ReadKnownProperty(realm, *property);
            return true;
        }
    }
    const QString name = key.Name().ToQString();
    const QString lower = method ? method->lowerName : name.toLower();
    if (!method)
        method = FindMethod(lower);
    if (method && m_automation) {
        value = method->function;
        return true;
    }
    // Objects without a fixed table are asked even when the method is already remembered. If the
    // object has dropped the name, the read finds nothing, and the old function is not handed out.
    const std::optional<DispId> id = IdOf(name);
    if (!id)
        return false;
    if (method) {
        value = method->function;
        return true;
    }
    // A member of the program's own classes is a method by its table; any
    // other object's member is one when a plain read of it is refused.
    const MemberEntry* entry = m_automation ? m_automation->DispatchMembers().Find(*id) : nullptr;
    // The function is stored under the lower-case name, so obj.Add and obj.add give the same
    // function. For objects that are not program classes entry is null, and the function looks its
    // name up again at each call.
    auto handOut = [&] {
        value = Value::Object(realm.GetHeap().New<HostMethod>(
            realm.Builtins().functionPrototype.get(), Ref<JsObject>(this), name, entry));
        KeepMethod(lower, name, value);
    };
    if (entry && (entry->kind == MemberKind::Method || !entry->parameters.empty())) {
        handOut();
        return true;
    }
    Variant result;
    ExcepInfo exception;
    DispParams params;
    const HResult code = TryInvoke(*m_dispatch, *id, DISPATCH_PROPERTYGET, params, result, exception);
    realm.CheckInterrupt();
    // These refusals mean the member wants to be called or needs arguments, so it is handed out as
    // a function. Any other failure came from the read itself and is thrown without a second
    // attempt.
    if (code == DISP_E_MEMBERNOTFOUND || code == DISP_E_BADPARAMCOUNT || code == DISP_E_PARAMNOTOPTIONAL) {
        handOut();
        return true;
    }
    if (Failed(code))
        ThrowForResult(realm, code, exception, name);
    if (!entry) {
        value = ToScriptValue(realm, result);
        return true;
    }
    // Recorded only after a successful read. From then on the same spelling goes through
    // FindProperty and ReadKnownProperty straight to the table row, without a name lookup.
    m_properties.push_back({ name, entry, Value() });
    value = PropertyValue(realm, m_properties.size() - 1, result);
    return true;
}

void HostObject::PutOwn(Realm& realm, const PropertyKey& key, Value value)
{
    const QString name = key.Name().ToQString();
    // NameEnsure makes an expando create the member when it is missing, so assigning to a new name
    // adds it. Other objects cannot grow, and an unknown name is an error.
    const std::optional<DispId> id
        = m_expando ? m_expando->GetDispId(name, NameCaseSensitive | NameEnsure) : IdOf(name);
    if (!id)
        realm.Throw(JsError::NoSuchMember, name);
    // Functions are put as plain values, other objects by reference. If the object has no
    // by-reference put for the member, the plain one is tried below, with parameters built anew.
    const bool object = value.IsObject() && !value.AsObject()->IsCallable();
    Variant converted = ToVariant(realm, value);
    Variant result;
    ExcepInfo exception;
    DispParams params = DispParams::ForPut(converted);
    HResult code = TryInvoke(
        *m_dispatch, *id, object ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT, params, result, exception);
    if (object && code == DISP_E_MEMBERNOTFOUND) {
        params = DispParams::ForPut(converted);
        code = TryInvoke(*m_dispatch, *id, DISPATCH_PROPERTYPUT, params, result, exception);
    }
    realm.CheckInterrupt();
    // The wrapper remembered for a property needs no clearing after a put, because PropertyValue
    // compares it with the object answered at each read.
    if (Failed(code))
        ThrowForResult(realm, code, exception, name);
}

Value HostObject::GetMissing(Realm& realm, const PropertyKey& key)
{
    if (m_expando)
        return {};
    realm.Throw(JsError::NoSuchMember, key.Name().ToQString());
}

bool HostObject::DeleteOwn(Realm&, const PropertyKey& key)
{
    if (!m_expando)
        return false;
    // Deleting succeeds for an expando whether or not the name existed, since the outcome of the
    // call is not looked at. Other objects keep their members, and the false above reports that.
    m_expando->DeleteMemberByName(key.Name().ToQString(), NameCaseSensitive);
    return true;
}

void HostObject::OwnEnumerableKeys(Realm&, std::vector<PropertyKey>& keys)
{
    if (!m_expando)
        return;
    // Each id leads to the next one until none is left. Objects that are not expandos add no keys
    // here, so their members do not show up in a for-in loop.
    for (std::optional<DispId> id = m_expando->GetNextDispId(DISPID_STARTENUM); id;
         id = m_expando->GetNextDispId(*id))
        keys.emplace_back(m_dispatch->GetNameOfId(*id));
}

Value HostObject::DefaultValue(Realm& realm, Hint)
{
    DispParams params;
    Variant result;
    ExcepInfo exception;
    if (Succeeded(TryInvoke(*m_dispatch, DISPID_VALUE, DISPATCH_PROPERTYGET, params, result, exception))) {
        const Value value = ToScriptValue(realm, result);
        // The result has to be a primitive. An object answered by the default member is passed
        // over in favour of the fixed text, just as a failed read is, and the hint makes no
        // difference.
        if (!value.IsObject())
            return value;
    }
    return Value::String(u"[object]"_s);
}

Value HostObject::Call(Realm& realm, const Value&, Args args)
{
    // Calling the object itself runs its default member, so list(2) can fetch an item. The name is
    // empty because the script wrote none that an error could mention.
    return Invoke(realm, *m_dispatch, DISPID_VALUE, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
        ParamsOf(realm, args), QString());
}

Value HostObject::Construct(Realm& realm, Args args)
{
    // With new, the script gets whatever the default member answers; no new object is made here.
    return Call(realm, Value(), args);
}

QString HostObject::TypeOf() const
{
    return u"object"_s;
}

void HostObject::Trace(GcTracer& tracer)
{
    JsObject::Trace(tracer);
    // The collector has to see the values in both lists. Otherwise a remembered function or
    // wrapper could be freed while the list still pointed to it.
    for (const HandedOutMethod& method : m_methods)
        TraceValue(tracer, method.function);
    for (const ReadProperty& property : m_properties)
        TraceValue(tracer, property.lastObject);
}

void HostObject::ClearReferences()
{
    JsObject::ClearReferences();
    m_methods.clear();
    m_properties.clear();
}

Value HostObject::CallMember(Realm& realm, const QString& name, Args args, const MemberEntry* entry)
{
    if (entry && m_automation) {
        // CallMemberInOrder takes the arguments first to last, so they are not reversed as in
        // ParamsOf. Up to four fit in the vector's own storage without a heap allocation.
        boost::container::small_vector<Variant, 4> inOrder;
        for (const Value& argument : args)
            inOrder.push_back(ToVariant(realm, argument));
        Variant result;
        ExcepInfo exception;
        const HResult code = CallMemberInOrder(*m_automation, *entry, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
            { inOrder.data(), inOrder.size() }, &result, &exception);
        return Answer(realm, code, exception, result, name);
    }
    const std::optional<DispId> id = IdOf(name);
    if (!id)
        realm.Throw(JsError::NoSuchMember, name);
    return Invoke(
        realm, *m_dispatch, *id, DISPATCH_METHOD | DISPATCH_PROPERTYGET, ParamsOf(realm, args), name);
}

std::optional<std::vector<Value>> HostObject::Items(Realm& realm)
{
    DispatchRef<EnumVariant> iterator = GetEnumerator(*m_dispatch);
    // No value means the object is not a collection, which callers can tell from a collection that
    // is merely empty.
    if (!iterator)
        return std::nullopt;
    std::vector<Value> items;
    while (std::optional<Variant> item = iterator->Next()) {
        // Checked for each item, so that a script can still be stopped while a long or endless
        // collection is being read.
        realm.CheckInterrupt();
        items.push_back(ToScriptValue(realm, *item));
    }
    return items;
}

ArrayHolder::ArrayHolder(Heap& heap, JsObject* prototype, SafeArray array)
    : JsObject(heap, prototype, ObjectClass::VBArray)
    , m_array(std::move(array))
{
}

// ---- Conversions.

bool IsSameProgramObject(const JsObject* a, const JsObject* b) noexcept
{
    // One program object may have several wrappers, since ToScriptValue makes a new one at each
    // crossing. Identity is therefore decided by the Dispatch behind them; null pointers and other
    // kinds of objects compare as false.
    const auto* first = dynamic_cast<const HostObject*>(a);
    const auto* second = dynamic_cast<const HostObject*>(b);
    return first && second && first->Dispatch() == second->Dispatch();
}

Value ToScriptValue(Realm& realm, const Variant& variant)
{
    const Variant& v = variant.Resolved();
    if (v.IsArray())
        return Value::Object(
            realm.GetHeap().New<ArrayHolder>(realm.Builtins().objectPrototype.get(), v.ArrayValue()));
    switch (v.BaseType()) {
    case VT_NULL:
        return Value::Null();
    case VT_BOOL:
        return Value::Boolean(v.BoolValue());
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_I4:
        return Value::Number(v.IntValue());
    case VT_R4:
    case VT_R8:
        return Value::Number(v.DoubleValue());
    case VT_CY:
        return Value::Number(static_cast<double>(v.CurrencyValue()) / CurrencyScale);
    // OLE dates count days from 30 December 1899, so 25569.5 is noon on 1 January 1970, half a day
    // or 43,200,000 ms after the script epoch. Before 1899 the fraction still runs forward: -1.25
    // means 6 o'clock on 29 December, which is -0.75 in linear days.
    case VT_DATE: {
        // OLE dates are local wall-clock times.
        const double local = (OleDateToLinearDays(v.DoubleValue()) - OleEpochOffsetDays) * MillisecondsPerDay;
        // A fraction of a day seldom comes out as an exact number of milliseconds, so the result
        // is rounded to a whole one.
        return NewDate(realm, std::round(UtcFromLocal(local)));
    }
    case VT_BSTR:
        return Value::String(v.StringValue());
    case VT_DISPATCH: {
        Dispatch* d = v.DispatchValue();
        if (!d)
            return Value::Null();
        // A script object the program was given earlier comes back as itself if it belongs to this
        // engine; otherwise it is wrapped like any program object.
        if (auto* own = dynamic_cast<JsDispatch*>(d))
            if (JsObject* object = own->ObjectFor(static_cast<JScriptEngine&>(*realm.Host())))
                return Value::Object(object);
        return Value::Object(
            realm.GetHeap().New<HostObject>(realm.Builtins().objectPrototype.get(), DispatchPtr(d)));
    }
    default: // VT_EMPTY, VT_ERROR (a missing argument) and kinds scripts cannot hold
        return {};
    }
}

Variant ToVariant(Realm& realm, const Value& value)
{
    switch (value.kind()) {
    case Kind::Null:
        return Variant::Null();
    case Kind::Boolean:
        return Variant(value.AsBoolean());
    case Kind::Number: {
        const double n = value.AsNumber();
        // Integers are used where nothing is lost: 7 goes as an integer, while 7.5, 3000000000,
        // NaN and negative zero remain doubles.
        if (std::trunc(n) == n && n >= std::numeric_limits<std::int32_t>::min()
            && n <= std::numeric_limits<std::int32_t>::max() && !(n == 0 && std::signbit(n)))
            return Variant(static_cast<std::int32_t>(n));
        return Variant(n);
    }
    case Kind::String:
        return Variant(value.AsText().ToQString());
    case Kind::Object: {
        JsObject* o = value.AsObject();
        // The class tag decides which cast is valid: the constructors of HostObject and
        // ArrayHolder set Host and VBArray. Both give the program back its own object or array
        // instead of a wrapper.
        if (o->Class() == ObjectClass::Host)
            return Variant(DispatchPtr(static_cast<HostObject*>(o)->Dispatch()));
        if (o->Class() == ObjectClass::VBArray)
            return Variant(static_cast<ArrayHolder*>(o)->Array());
        if (o->Class() == ObjectClass::Date) {
            const double t = static_cast<DateObject*>(o)->Time();
            // An invalid script date has no OLE counterpart and becomes null.
            if (std::isnan(t))
                return Variant::Null();
            // The reverse of the date conversion in ToScriptValue: the offset turns UTC into local
            // time before the shift to the OLE epoch, so local noon on 1 January 1970 gives
            // 25569.5 again.
            const double days = (t + LocalOffsetAt(t)) / MillisecondsPerDay + OleEpochOffsetDays;
            return Variant::FromDate(LinearDaysToOleDate(days));
        }
        return Variant(
            DispatchPtr(new JsDispatch(static_cast<JScriptEngine&>(*realm.Host()), Ref<JsObject>(o))));
    }
    default:
        return {};
    }
}

} // namespace engines::jscript
