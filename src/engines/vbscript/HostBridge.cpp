/*
 * Converts values between the interpreter and the program in both directions, and wraps objects so
 * that each side can call the other's. Arrays are copied element by element through the same two
 * conversions, and an object returning to the side it came from is unwrapped instead of wrapped
 * twice. Calls from the program enter through ScriptValueDispatch, which runs them on the script's
 * thread and turns exceptions into result codes. Calls from scripts leave through
 * HostObject::Invoke, where ThrowForResult turns failed result codes back into script errors.
 */
#include "engines/vbscript/HostBridge.h"

#include "engines/vbscript/Errors.h"
#include "engines/vbscript/Interpreter.h"
#include "platform/automation/AutomationObject.h"
#include "platform/automation/SafeArray.h"

#include <QCoreApplication>
#include <QThread>

using namespace Qt::StringLiterals;

namespace engines::vbscript {

namespace {

using namespace platform;

// A script object handed to the program. Calls from the engine's thread run
// at once; calls from another thread are carried to the UI thread when the
// engine lives there, and refused otherwise, since a script runs on one
// thread only.
class ScriptValueDispatch : public ScriptObjectDispatch {
public:
    // Records the creating thread as the one calls must run on, so a wrapper has to be made on the
    // script's own thread.
    explicit ScriptValueDispatch(Ptr<Object> object)
        : m_object(std::move(object))
        , m_thread(QThread::currentThread())
    {
    }

    // Lets FromVariant recover the script object, so a trip through the program and back keeps its
    // identity.
    Object* Wrapped() const noexcept { return m_object.get(); }

    HResult Call(std::span<const Variant> argumentsInOrder, const Variant&, Variant* result,
        ExcepInfo* exception) override
    {
        return OnOwnerThread(
            [&] {
                std::vector<Value> args;
                for (const Variant& v : argumentsInOrder)
                    args.push_back(FromVariant(v));
                Value r;
                m_object->Invoke(DefaultMemberId, InvokeKind::Call, args, r);
                if (result)
                    *result = ToVariant(r);
            },
            exception);
    }

    DispatchRef<EnumVariant> Enumerate() override;

    std::optional<DispId> GetIdOfName(QStringView name) override
    {
        const int id = m_object->MemberId(name.toString());
        if (id == UnknownMemberId)
            return std::nullopt;
        return id;
    }

protected:
    HResult InvokeNamed(
        DispId id, InvokeFlags flags, DispParams& params, Variant* result, ExcepInfo* exception) override
    {
        return OnOwnerThread(
            [&] {
                std::vector<Value> args;
                for (std::size_t i = 0; i < params.Count(); ++i)
                    args.push_back(FromVariant(params.Argument(i)));
                // A method call and a property read both arrive as Get; for a class instance,
                // RunClassMember looks at the member itself to tell which it is.
                InvokeKind kind = InvokeKind::Get;
                if (flags & DISPATCH_PROPERTYPUTREF)
                    kind = InvokeKind::Set;
                else if (flags & DISPATCH_PROPERTYPUT)
                    kind = InvokeKind::Let;
                // For a put the list starts as value, i, j and becomes i, j, value, the order
                // RunClassMember relies on when it takes args.back() as the value.
                if (kind != InvokeKind::Get && !args.empty())
                    std::rotate(args.begin(), args.begin() + 1, args.end()); // the value goes last
                Value r;
                m_object->Invoke(id, kind, args, r);
                if (result)
                    *result = ToVariant(r);
            },
            exception);
    }

private:
    template <class F> HResult OnOwnerThread(F&& work, ExcepInfo* exception)
    {
        if (QThread::currentThread() != m_thread) {
            QCoreApplication* app = QCoreApplication::instance();
            // The work is delivered through the application object, so the hop is possible only
            // when that object lives on the script's thread.
            if (!app || app->thread() != m_thread)
                return Fail(exception, u"The script runs on another thread"_s, 0);
            HResult code = S_OK;
            // The blocking connection keeps the caller's stack alive while the work uses its
            // references. It would deadlock if used from the receiving thread itself, which the
            // check above rules out.
            QMetaObject::invokeMethod(
                app, [&] { code = Run(work, exception); }, Qt::BlockingQueuedConnection);
            return code;
        }
        return Run(work, exception);
    }

    // Exceptions end here, because the caller on the program's side understands only result codes.
    // `work` runs at most once, and its result is written only if nothing was thrown.
    template <class F> HResult Run(F& work, ExcepInfo* exception)
    {
        try {
            work();
            return S_OK;
        } catch (const ScriptException& e) {
            // The owner can be null, as for a FunctionRef whose interpreter has shut down; the
            // error then goes back to the caller without being reported.
            Interpreter* owner = m_object->Owner();
            if (owner && owner->Host())
                owner->Host()->ReportUncaught(e);
            // A script error travels in the scode: number 13 becomes 0x800A000D with code 0. An
            // error that the program raised itself keeps its own number in the code field, so it
            // comes out as it went in.
            return Fail(exception, e.Message(), e.fromHost ? static_cast<std::uint16_t>(e.number) : 0,
                e.fromHost
                    ? S_OK
                    : static_cast<HResult>(0x800A0000u | static_cast<std::uint32_t>(e.number & 0xFFFF)));
        } catch (const InterruptException&) {
            return Fail(exception, u"Script interrupted"_s, 0);
        } catch (const std::exception&) {
            return Fail(exception, ErrorText(ErrOutOfMemory), 0);
        }
    }

    static HResult Fail(ExcepInfo* exception, const QString& text, std::uint16_t code, HResult scode = E_FAIL)
    {
        if (exception) {
            exception->code = code;
            exception->description = text;
            exception->source = RuntimeErrorSource();
            // Just one of the two fields carries the error; ThrowForResult looks at the code first
            // and reads the scode only when the code is zero.
            exception->scode = code ? S_OK : scode;
        }
        return DISP_E_EXCEPTION;
    }

    Ptr<Object> m_object;
    QThread* m_thread;
};

// The items are gathered and converted up front, so the enumerator walks a fixed list that later
// changes to the script object do not alter. Null means the object cannot be enumerated.
DispatchRef<EnumVariant> ScriptValueDispatch::Enumerate()
{
    std::vector<Value> items;
    if (!m_object->Enumerate(items))
        return nullptr;
    std::vector<Variant> converted;
    for (const Value& v : items)
        converted.push_back(ToVariant(v));
    return DispatchRef<EnumVariant>(new platform::VariantListEnum(std::move(converted)));
}

// Keeps each dimension's lower bound and copies the elements in storage order, which relies on
// both array types laying them out alike. Nested arrays and objects are converted by FromVariant
// in turn.
Value FromArray(const SafeArray& source)
{
    std::vector<Array::Bound> bounds;
    for (const ArrayBound& b : source.Bounds())
        bounds.push_back({ b.lowerBound, static_cast<std::int32_t>(b.count) });
    Ptr<Array> array(new Array(bounds));
    const auto elements = source.Elements();
    for (std::size_t i = 0; i < elements.size(); ++i)
        array->Elements()[i] = FromVariant(elements[i]);
    return Value::FromArray(array);
}

// The program receives a separate array, so its changes to the elements do not reach the script's
// array.
Variant ToArray(const Array& source)
{
    std::vector<ArrayBound> bounds;
    for (const Array::Bound& b : source.Bounds())
        bounds.push_back({ b.lower, static_cast<std::uint32_t>(b.length) });
    auto array = SafeArray::Create(bounds);
    if (!array)
        Throw(ErrOutOfMemory);
    const auto elements = array->Elements();
    for (std::size_t i = 0; i < elements.size(); ++i)
        elements[i] = ToVariant(source.Elements()[i]);
    return Variant(std::move(*array));
}

} // namespace

Value FromVariant(const platform::Variant& variant)
{
    const Variant& v = variant.Resolved();
    if (v.IsArray())
        return FromArray(v.ArrayValue());
    switch (v.BaseType()) {
    case VT_EMPTY:
        return {};
    case VT_NULL:
        return Value::Null();
    // No script type holds a signed byte, so VT_I1 widens to Integer: -5 stays -5, where Byte
    // would make it 251.
    case VT_I1:
    case VT_I2:
        return Value::Integer(static_cast<std::int16_t>(v.IntValue()));
    case VT_I4:
        return Value::Long(v.IntValue());
    case VT_UI1:
        return Value::Byte(static_cast<std::uint8_t>(v.IntValue()));
    case VT_R4:
        return Value::Single(static_cast<float>(v.DoubleValue()));
    case VT_R8:
        return Value::Double(v.DoubleValue());
    case VT_CY:
        return Value::Currency(v.CurrencyValue());
    case VT_DATE:
        return Value::Date(v.DoubleValue());
    case VT_BSTR:
        return Value::String(v.StringValue());
    case VT_BOOL:
        return Value::Bool(v.BoolValue());
    case VT_ERROR:
        return Value::ErrorCode(v.ErrorValue());
    case VT_DISPATCH: {
        Dispatch* d = v.DispatchValue();
        if (!d)
            return Value::FromObject(nullptr);
        // One of our own wrappers is opened up, so the script gets its original object back and
        // not a HostObject around it.
        if (auto* own = dynamic_cast<ScriptValueDispatch*>(d))
            return Value::FromObject(own->Wrapped());
        return Value::FromObject(new HostObject(DispatchPtr(d)));
    }
    // Types without a case, such as VT_UI4 or VT_DECIMAL, raise an error instead of being
    // converted with a possible loss.
    default:
        Throw(ErrTypeMismatch);
    }
}

platform::Variant ToVariant(const Value& value)
{
    const Value& v = value.deref();
    switch (v.type()) {
    case Type::Empty:
        return {};
    case Type::Null:
        return Variant::Null();
    case Type::Boolean:
        return Variant(v.boolean());
    case Type::Byte:
        return Variant::FromUI1(v.byte());
    case Type::Integer:
        return Variant::FromI2(v.integer());
    case Type::Long:
        return Variant(v.longValue());
    case Type::Single:
        return Variant::FromR4(v.single());
    case Type::Double:
        return Variant(v.doubleValue());
    case Type::Currency:
        return Variant::FromCurrency(v.currency());
    case Type::Date:
        return Variant::FromDate(v.date());
    case Type::String:
        return Variant(v.string());
    case Type::Error:
        return Variant::FromError(v.scode());
    case Type::Array:
        return ToArray(*v.array());
    case Type::Object: {
        Object* o = v.object();
        if (!o)
            return Variant(DispatchPtr());
        // A program object goes back as the dispatch pointer it came in with, without a script
        // wrapper around it.
        if (auto* host = dynamic_cast<HostObject*>(o))
            return Variant(DispatchPtr(host->Dispatch()));
        // Each conversion makes a new wrapper, so one script object passed twice arrives as two
        // pointers; FromVariant leads both back to the same object.
        return Variant(DispatchPtr(new ScriptValueDispatch(Ptr<Object>(o))));
    }
    // Cannot be reached after the deref above unless a reference leads to another reference; the
    // result is then Empty.
    case Type::Ref:
        break;
    }
    return {};
}

void ThrowForResult(platform::HResult code, const platform::ExcepInfo& info, const QString& name)
{
    if (code == DISP_E_EXCEPTION) {
        // A nonzero code is the program's own error number. The fromHost mark makes Run hand it on
        // unchanged if the error leaves the script again.
        if (info.code != 0) {
            ScriptException e(info.code, info.description, info.source);
            e.fromHost = true;
            throw e;
        }
        // An scode with no language equivalent becomes the error number itself, and a missing
        // description is filled from that number's text or, failing that, from the general
        // automation text.
        const int number = LanguageErrorOf(info.scode).value_or(info.scode);
        QString text = info.description;
        if (text.isEmpty())
            text = ErrorText(number).isEmpty() ? ErrorText(ErrAutomation) : ErrorText(number);
        throw ScriptException(number, text, info.source);
    }
    // Without exception details there is only the result code to go by, so the member name is
    // added to the error.
    Throw(LanguageErrorOf(code).value_or(ErrAutomation), name);
}

HostObject::HostObject(platform::DispatchPtr dispatch)
    : m_dispatch(std::move(dispatch))
{
}

QString HostObject::TypeName() const
{
    if (AutomationObject* o = AutomationObject::FromDispatch(m_dispatch.get()))
        return AutomationObject::ScriptClassName(o->GetRuntimeClass());
    return u"Object"_s;
}

const void* HostObject::MemberTable() const
{
    if (AutomationObject* o = AutomationObject::FromDispatch(m_dispatch.get()))
        return &o->DispatchMembers();
    return nullptr;
}

int HostObject::MemberId(const QString& name) const
{
    const auto id = m_dispatch->GetIdOfName(name);
    return id ? *id : UnknownMemberId;
}

void HostObject::Invoke(int memberId, InvokeKind kind, std::span<Value> args, Value& result)
{
    // Script variables passed by reference get a Variant of their own that
    // the callee may change; the changes are copied back afterwards.
    std::vector<Variant> byRefStorage(args.size());
    std::vector<Variant> inOrder;
    inOrder.reserve(args.size());
    const bool put = kind == InvokeKind::Let || kind == InvokeKind::Set;
    // A put must bring at least its value, which sits last; with no arguments the subtraction
    // would wrap around. For obj.Item(1) = 5 the arguments are 1 and 5, and only the 1 counts as
    // an index.
    const std::size_t indexCount = put ? args.size() - 1 : args.size();
    for (std::size_t i = 0; i < indexCount; ++i) {
        if (args[i].is(Type::Ref)) {
            // The storage has its full size from the start and never grows, so the address taken
            // here stays valid during the call.
            byRefStorage[i] = ToVariant(args[i]);
            inOrder.push_back(Variant::RefTo(&byRefStorage[i]));
        } else {
            inOrder.push_back(ToVariant(args[i]));
        }
    }
    // A Get does not know whether the name is a method or a property, so both flags are offered
    // and the object chooses.
    InvokeFlags flags = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
    if (kind == InvokeKind::Call)
        flags = DISPATCH_METHOD;
    else if (kind == InvokeKind::Let)
        flags = DISPATCH_PROPERTYPUT;
    else if (kind == InvokeKind::Set)
        flags = DISPATCH_PROPERTYPUTREF;
    DispParams params = put ? DispParams::ForPut(ToVariant(args.back()), std::move(inOrder))
                            : DispParams::FromArguments(std::move(inOrder));
    Variant out;
    ExcepInfo info;
    HResult code = m_dispatch->Invoke(memberId, flags, params, &out, &info);
    if (code == DISP_E_MEMBERNOTFOUND && kind == InvokeKind::Set) {
        params = DispParams::ForPut(ToVariant(args.back()), {});
        code = m_dispatch->Invoke(memberId, DISPATCH_PROPERTYPUT, params, &out, &info);
    }
    // This throws before the copying back, so a failed call leaves the script's variables as they
    // were.
    if (Failed(code))
        ThrowForResult(code, info, m_dispatch->GetNameOfId(memberId));
    // References are written back in argument order, so when the same variable is passed twice the
    // later position wins.
    for (std::size_t i = 0; i < indexCount; ++i)
        if (args[i].is(Type::Ref))
            *args[i].refTarget() = FromVariant(byRefStorage[i]);
    result = FromVariant(out);
}

// Appends to the list and returns false, with nothing added, when the object offers no enumerator.
bool HostObject::Enumerate(std::vector<Value>& items)
{
    DispatchRef<EnumVariant> it = GetEnumerator(*m_dispatch);
    if (!it)
        return false;
    while (auto next = it->Next())
        items.push_back(FromVariant(*next));
    return true;
}

} // namespace engines::vbscript
