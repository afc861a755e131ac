/*
 * Finds a script member by name or DISPID in a table of rows and runs it on an object. Invoke
 * takes arguments as DispParams holds them, last first, while CallMemberInOrder takes them in
 * script order. Both look through references, settle the argument count and end in RunThunk, which
 * calls the row's thunk and turns C++ exceptions into result codes. The thunk converts its
 * arguments through the Argument specialisations here, which share one failure code, and the
 * member runs only if that code is still a success. The lookup maps are filled once by the
 * constructor and hold row numbers into m_entries.
 */
#include "platform/automation/MemberTable.h"

#include "platform/automation/AutomationObject.h"
#include "platform/automation/MemberCall.h"

#include <algorithm>
#include <boost/container/small_vector.hpp>
#include <new>

namespace platform {

namespace member_detail {

namespace {

// Converts an argument to one kind, keeping the first failure of a call.
Variant ConvertArgument(const Variant& value, VarType to, HResult& failure)
{
    Converted<Variant> converted = value.ChangeType(to);
    // A later failure does not replace an earlier one, so the caller learns about the leftmost bad
    // argument.
    if (!converted && Succeeded(failure))
        failure = converted.code;
    // A member of a local is not moved implicitly on return; without std::move the value would be
    // copied.
    return std::move(converted.value);
}

} // namespace

std::int32_t Argument<std::int32_t>::From(const Variant& v, HResult& failure)
{
    // An argument that is already a VT_I4 skips the conversion and the temporary Variant.
    if (v.Type() == VT_I4)
        return v.IntValue();
    const Variant converted = ConvertArgument(v, VT_I4, failure);
    // The kind is checked before reading because a failed conversion need not hold a VT_I4. The 0
    // is only a filler: Call returns the failure before the member could see it.
    return converted.Type() == VT_I4 ? converted.IntValue() : 0;
}

std::int16_t Argument<std::int16_t>::From(const Variant& v, HResult& failure)
{
    const Variant converted = ConvertArgument(v, VT_I2, failure);
    return converted.Type() == VT_I2 ? static_cast<std::int16_t>(converted.IntValue()) : 0;
}

bool Argument<bool>::From(const Variant& v, HResult& failure)
{
    const Variant converted = ConvertArgument(v, VT_BOOL, failure);
    return converted.Type() == VT_BOOL && converted.BoolValue();
}

double Argument<double>::From(const Variant& v, HResult& failure)
{
    const Variant converted = ConvertArgument(v, VT_R8, failure);
    return converted.Type() == VT_R8 ? converted.DoubleValue() : 0.0;
}

QString Argument<QString>::From(const Variant& v, HResult& failure)
{
    // Strings are taken as they are, without going through a converted Variant.
    if (v.Type() == VT_BSTR)
        return v.StringValue();
    const Variant converted = ConvertArgument(v, VT_BSTR, failure);
    return converted.Type() == VT_BSTR ? converted.StringValue() : QString();
}

// Only object kinds are accepted, and nothing is converted to an object. A VT_DISPATCH holding a
// null pointer passes and reaches the member as a null DispatchPtr.
DispatchPtr Argument<DispatchPtr>::From(const Variant& v, HResult& failure)
{
    Converted<DispatchPtr> converted = v.ToDispatch();
    if (!converted && Succeeded(failure))
        failure = converted.code;
    return std::move(converted.value);
}

} // namespace member_detail

namespace {

QString FoldedName(QStringView name)
{
    return name.toString().toCaseFolded();
}

// A plain value for a member: references looked through, so that members
// never see VT_BYREF.
Variant PlainArgument(const Variant& argument)
{
    const Variant& value = argument.Resolved();
    // Resolved() follows references to Variants but stops at a reference to an object pointer, so
    // that one is read here and wrapped as a plain VT_DISPATCH.
    if (value.Type() == (VT_BYREF | VT_DISPATCH))
        return Variant(DispatchPtr(value.DispatchValue()));
    return value;
}

} // namespace

MemberTable::MemberTable(std::initializer_list<MemberEntry> entries)
    : MemberTable(std::vector<MemberEntry>(entries))
{
}

MemberTable::MemberTable(std::vector<MemberEntry> entries)
    : m_entries(std::move(entries))
{
    // Rows without an id get the next number. Rows with no id, Id(12) and no id come out as 1, 12
    // and 13.
    DispId next = 1;
    for (std::size_t row = 0; row < m_entries.size(); ++row) {
        MemberEntry& entry = m_entries[row];
        if (entry.id == DISPID_UNKNOWN)
            entry.id = next;
        // Fixed negative ids (DISPID_NEWENUM) leave the count where it was.
        if (entry.id > 0)
            next = entry.id + 1;
        Q_ASSERT_X(!m_byId.contains(entry.id), "MemberTable", "two members with one DISPID");
        Q_ASSERT_X(!m_byName.contains(FoldedName(entry.name)), "MemberTable", "two members with one name");
        // emplace keeps the row already stored under a key, so it would not replace an earlier
        // member.
        m_byId.emplace(entry.id, row);
        m_byName.emplace(FoldedName(entry.name), row);
        m_bySpelling.emplace(entry.name, row);
        // If several rows are marked, the last one wins, so a row added after a base class's rows
        // can take over the default.
        if (entry.isDefault)
            m_default = static_cast<std::ptrdiff_t>(row);
    }
}

// Tries the exact spelling first and folds only on a miss. For a row named "getAt", the name
// "getAt" is found at once, and "GETAT" is found through the folded key "getat". Returns null if
// neither matches.
const MemberEntry* MemberTable::Find(QStringView name) const
{
    if (const auto spelled = m_bySpelling.find(name); spelled != m_bySpelling.end())
        return &m_entries[spelled->second];
    const auto found = m_byName.find(FoldedName(name));
    return found == m_byName.end() ? nullptr : &m_entries[found->second];
}

const MemberEntry* MemberTable::Find(DispId id) const
{
    // Without a default member, DISPID_VALUE is looked up like any other id, so a row given that
    // number by Id() is still found.
    if (id == DISPID_VALUE && m_default >= 0)
        return &m_entries[static_cast<std::size_t>(m_default)];
    const auto found = m_byId.find(id);
    return found == m_byId.end() ? nullptr : &m_entries[found->second];
}

namespace {

// Most members take a few arguments: those stay off the heap.
using ArgumentList = boost::container::small_vector<Variant, 4>;

// Calls the member with every argument it declares, turning a failure
// inside it into its result code.
HResult RunThunk(AutomationObject& self, member_detail::Thunk thunk, std::span<const Variant> arguments,
    Variant* result, ExcepInfo* exception)
{
    try {
        // The result is built in a local and handed over only on success, so a failed call leaves
        // the caller's result untouched.
        Variant value;
        // A null result tells the thunk to skip turning the return value into a Variant.
        const HResult code = thunk(self, arguments, result ? &value : nullptr);
        if (Succeeded(code) && result)
            *result = std::move(value);
        return code;
    } catch (const DispatchException& error) {
        if (exception)
            *exception = error.ToExcepInfo();
        return DISP_E_EXCEPTION;
    } catch (const std::bad_alloc&) {
        // This handler must stay ahead of the one for std::exception, its base class, which would
        // otherwise take the exception.
        return E_OUTOFMEMORY;
    } catch (const std::exception& error) {
        // A fault inside a member must not unwind into the engine.
        if (exception)
            *exception = DispatchException(QString::fromUtf8(error.what())).ToExcepInfo();
        return DISP_E_EXCEPTION;
    }
}

// Fills in the missing trailing arguments and runs the member.
HResult RunWithArguments(AutomationObject& self, member_detail::Thunk thunk,
    const std::vector<VarType>& declared, ArgumentList& arguments, Variant* result, ExcepInfo* exception)
{
    if (arguments.size() > declared.size())
        return DISP_E_BADPARAMCOUNT;
    // Missing trailing arguments are allowed only where a VARIANT is declared.
    for (std::size_t position = arguments.size(); position < declared.size(); ++position) {
        // With VT_I4 and VT_VARIANT declared, a call with one argument gets a Missing() as its
        // second, while a call with none stops here at position 0.
        if (declared[position] != VT_VARIANT)
            return DISP_E_BADPARAMCOUNT;
        arguments.push_back(Variant::Missing());
    }
    // The count now equals the declared one, which the thunk relies on: it indexes the arguments
    // without checking.
    return RunThunk(self, thunk, { arguments.data(), arguments.size() }, result, exception);
}

} // namespace

HResult MemberTable::Invoke(AutomationObject& self, const MemberEntry& entry, InvokeFlags flags,
    const DispParams& params, Variant* result, ExcepInfo* exception) const
{
    const bool isPut = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    const member_detail::Thunk thunk = isPut ? entry.put : entry.get;
    // Methods and read-only properties have no put thunk, so an attempt to assign to them ends
    // here.
    if (!thunk || (!isPut && !(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))))
        return DISP_E_MEMBERNOTFOUND;
    if (isPut) {
        // A put names exactly one argument, the new value, under DISPID_PROPERTYPUT.
        if (params.namedArgs.size() != 1 || params.namedArgs.front() != DISPID_PROPERTYPUT)
            return DISP_E_PARAMNOTFOUND;
    } else if (!params.namedArgs.empty()) {
        return DISP_E_NONAMEDARGS;
    }
    const std::vector<VarType>& declared = isPut ? entry.putParameters : entry.parameters;
    ArgumentList arguments;
    arguments.reserve(declared.size());
    // Walking backwards restores script order. For item(2) = "x" the arguments arrive as "x", 2
    // and become 2, "x", which matches putParameters: indexes first, then the value.
    for (auto argument = params.args.rbegin(); argument != params.args.rend(); ++argument)
        arguments.push_back(PlainArgument(*argument));
    return RunWithArguments(self, thunk, declared, arguments, result, exception);
}

HResult CallMemberInOrder(AutomationObject& self, const MemberEntry& entry, InvokeFlags flags,
    std::span<const Variant> argumentsInOrder, Variant* result, ExcepInfo* exception)
{
    // Only the getter or method thunk can run here; puts go through Invoke.
    if (!entry.get || !(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)))
        return DISP_E_MEMBERNOTFOUND;
    // Every argument given, none by reference: the member takes them as they are.
    const bool plain = std::none_of(argumentsInOrder.begin(), argumentsInOrder.end(),
        [](const Variant& argument) { return (argument.Type() & VT_BYREF) != 0; });
    // With the exact count and no references, the caller's span goes straight to the thunk and no
    // Variant is copied into a list. A shorter list must take the slower path to have its missing
    // arguments filled in.
    if (plain && argumentsInOrder.size() == entry.parameters.size())
        return RunThunk(self, entry.get, argumentsInOrder, result, exception);
    ArgumentList arguments;
    arguments.reserve(entry.parameters.size());
    for (const Variant& argument : argumentsInOrder)
        arguments.push_back(PlainArgument(argument));
    return RunWithArguments(self, entry.get, entry.parameters, arguments, result, exception);
}

} // namespace platform
