/*
 * Carries calls between the program and script engines: it counts object references, packs
 * arguments, runs members and reports their errors. InvokeMember and PutProperty put the arguments
 * in reversed order and hand them to the target's Invoke, after looking up the identifier when
 * given a name, and collect the outcome in one InvokeOutcome. ScriptObjectDispatch works the other
 * way round, turning an Invoke back into a Call with arguments in script order or into an
 * Enumerate, whose iterator GetEnumerator recovers on the caller's side.
 */
#include "platform/automation/Dispatch.h"

#include <QCoreApplication>
#include <algorithm>

namespace platform {

void AddDispatchReference(const Dispatch* object) noexcept
{
    if (object)
        object->AddRef();
}

void ReleaseDispatchReference(const Dispatch* object) noexcept
{
    if (object)
        object->Release();
}

DispParams DispParams::FromArguments(std::vector<Variant> argumentsInOrder)
{
    std::reverse(argumentsInOrder.begin(), argumentsInOrder.end());
    return DispParams { std::move(argumentsInOrder), {} };
}

DispParams DispParams::ForPut(Variant value, std::vector<Variant> indexesInOrder)
{
    // The value goes last so that the reversal puts it first: indexes 1, 2 and value 9 become 1,
    // 2, 9 and then args 9, 2, 1, where args[0] is the one the named argument tags.
    indexesInOrder.push_back(std::move(value));
    DispParams params = FromArguments(std::move(indexesInOrder));
    params.namedArgs = { DISPID_PROPERTYPUT };
    return params;
}

// m_what is made from m_description, not from the parameter, which has been moved from by then;
// this relies on the order in which the fields are declared.
DispatchException::DispatchException(QString description, std::uint16_t code, QString source)
    : m_code(code)
    , m_description(std::move(description))
    , m_source(std::move(source))
    , m_what(m_description.toStdString())
{
}

ExcepInfo DispatchException::ToExcepInfo() const
{
    ExcepInfo info;
    info.code = m_code;
    info.description = m_description;
    info.source = m_source.isEmpty() ? QCoreApplication::applicationName() : m_source;
    // Only one of the two codes tells: code 1000 leaves scode at S_OK, while code 0 sets it to
    // DISP_E_EXCEPTION.
    info.scode = m_code == 0 ? DISP_E_EXCEPTION : S_OK;
    return info;
}

void ThrowScriptError(const QString& text, std::uint16_t code)
{
    throw DispatchException(text, code);
}

void Dispatch::AddRef() const noexcept
{
    m_references.fetch_add(1, std::memory_order_relaxed);
}

void Dispatch::Release() const noexcept
{
    // acq_rel: every write made under a reference happens before the delete.
    if (m_references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        const_cast<Dispatch*>(this)->FinalRelease();
}

QString Dispatch::GetNameOfId(DispId)
{
    return {};
}

Dispatch::~Dispatch() = default;

void Dispatch::FinalRelease() noexcept
{
    delete this;
}

std::optional<Variant> VariantListEnum::Next()
{
    if (m_next >= m_items.size())
        return std::nullopt;
    return m_items[m_next++];
}

std::optional<DispId> EnumVariant::GetIdOfName(QStringView)
{
    return std::nullopt;
}

HResult EnumVariant::Invoke(DispId, InvokeFlags, DispParams&, Variant*, ExcepInfo*)
{
    return DISP_E_MEMBERNOTFOUND;
}

HResult ScriptObjectDispatch::Call(std::span<const Variant>, const Variant&, Variant*, ExcepInfo*)
{
    return DISP_E_MEMBERNOTFOUND;
}

DispatchRef<EnumVariant> ScriptObjectDispatch::Enumerate()
{
    return {};
}

std::optional<DispId> ScriptObjectDispatch::GetIdOfName(QStringView)
{
    return std::nullopt;
}

HResult ScriptObjectDispatch::Invoke(
    DispId id, InvokeFlags flags, DispParams& params, Variant* result, ExcepInfo* exception)
{
    if (id == DISPID_NEWENUM) {
        DispatchRef<EnumVariant> iterator = Enumerate();
        if (!iterator)
            return DISP_E_MEMBERNOTFOUND;
        if (result)
            *result = Variant(DispatchPtr(std::move(iterator)));
        return S_OK;
    }
    // A plain get without arguments is no call and falls through to InvokeNamed; a DISPID_THIS
    // argument counts towards Count() too.
    const bool isCall = (flags & DISPATCH_METHOD) || ((flags & DISPATCH_PROPERTYGET) && params.Count() > 0);
    if (id == DISPID_VALUE && isCall) {
        Variant thisObject;
        // Works on a copy, so the caller's params stay as they were. A call f(1, 2) with a this
        // object arrives as args {this, 2, 1}; taking off the front leaves {2, 1}, and reading
        // that backwards gives {1, 2}.
        std::vector<Variant> reversed = params.args;
        if (!params.namedArgs.empty() && params.namedArgs.front() == DISPID_THIS && !reversed.empty()) {
            thisObject = reversed.front();
            reversed.erase(reversed.begin());
        }
        std::vector<Variant> inOrder(reversed.rbegin(), reversed.rend());
        return Call(inOrder, thisObject, result, exception);
    }
    return InvokeNamed(id, flags, params, result, exception);
}

HResult ScriptObjectDispatch::InvokeNamed(DispId, InvokeFlags, DispParams&, Variant*, ExcepInfo*)
{
    return DISP_E_MEMBERNOTFOUND;
}

InvokeOutcome InvokeMember(
    Dispatch& target, DispId id, InvokeFlags flags, std::vector<Variant> argumentsInOrder)
{
    DispParams params = DispParams::FromArguments(std::move(argumentsInOrder));
    InvokeOutcome outcome;
    outcome.code = target.Invoke(id, flags, params, &outcome.value, &outcome.exception);
    return outcome;
}

InvokeOutcome InvokeMember(
    Dispatch& target, QStringView name, InvokeFlags flags, std::vector<Variant> argumentsInOrder)
{
    const std::optional<DispId> id = target.GetIdOfName(name);
    if (!id)
        return InvokeOutcome { DISP_E_UNKNOWNNAME, {}, {} };
    return InvokeMember(target, *id, flags, std::move(argumentsInOrder));
}

InvokeOutcome CallDefaultMember(Dispatch& function, std::vector<Variant> argumentsInOrder)
{
    return InvokeMember(function, DISPID_VALUE, DISPATCH_METHOD, std::move(argumentsInOrder));
}

InvokeOutcome PutProperty(Dispatch& target, QStringView name, Variant value)
{
    const std::optional<DispId> id = target.GetIdOfName(name);
    if (!id)
        return InvokeOutcome { DISP_E_UNKNOWNNAME, {}, {} };
    DispParams params = DispParams::ForPut(std::move(value));
    InvokeOutcome outcome;
    outcome.code = target.Invoke(*id, DISPATCH_PROPERTYPUT, params, nullptr, &outcome.exception);
    return outcome;
}

DispatchRef<EnumVariant> GetEnumerator(Dispatch& collection)
{
    // Both flags are set, so that a collection may answer whether it treats its enumerator as a
    // method or as a property.
    InvokeOutcome outcome = InvokeMember(collection, DISPID_NEWENUM, DISPATCH_METHOD | DISPATCH_PROPERTYGET);
    if (!outcome.Succeeded() || outcome.value.Type() != VT_DISPATCH)
        return {};
    // An object that is not an EnumVariant gives null from the cast. The returned reference is
    // counted before outcome drops its own, so the iterator survives the return.
    return DispatchRef<EnumVariant>(dynamic_cast<EnumVariant*>(outcome.value.DispatchValue()));
}

} // namespace platform
