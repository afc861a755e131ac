#pragma once

#include "platform/automation/Dispatch.h"
#include "platform/automation/Variant.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

class AutomationObject;

enum class MemberKind : std::uint8_t {
    Method, // called with DISPATCH_METHOD (or read with PROPERTYGET, which runs it)
    Property, // get and put
    ReadOnlyProperty, // a put answers DISP_E_MEMBERNOTFOUND
};

namespace member_detail {

// Calls one member function with arguments in script order, already counted
// (missing trailing VARIANT parameters filled with VT_ERROR) and looked through
// by-reference values. Returns S_OK or the conversion failure.
using Thunk = HResult (*)(AutomationObject& self, std::span<const Variant> argumentsInOrder, Variant* result);

// How a C++ parameter type receives a script argument, and which VT_ kind it
// declares in the member table.
template <class T> struct Argument;

template <> struct Argument<Variant> {
    static constexpr VarType type = VT_VARIANT;
    static const Variant& From(const Variant& v, HResult&) noexcept { return v; }
};
template <> struct Argument<std::int32_t> {
    static constexpr VarType type = VT_I4;
    static std::int32_t From(const Variant& v, HResult& failure);
};
template <> struct Argument<std::int16_t> {
    static constexpr VarType type = VT_I2;
    static std::int16_t From(const Variant& v, HResult& failure);
};
template <> struct Argument<bool> {
    static constexpr VarType type = VT_BOOL;
    static bool From(const Variant& v, HResult& failure);
};
template <> struct Argument<double> {
    static constexpr VarType type = VT_R8;
    static double From(const Variant& v, HResult& failure);
};
template <> struct Argument<QString> {
    static constexpr VarType type = VT_BSTR;
    static QString From(const Variant& v, HResult& failure);
};
template <> struct Argument<DispatchPtr> {
    static constexpr VarType type = VT_DISPATCH;
    static DispatchPtr From(const Variant& v, HResult& failure);
};

template <class T> using ArgumentOf = Argument<std::remove_cvref_t<T>>;

// Result kinds: void declares VT_EMPTY (no result).
template <class R> constexpr VarType ResultType()
{
    using T = std::remove_cvref_t<R>;
    if constexpr (std::is_void_v<T>)
        return VT_EMPTY;
    else if constexpr (std::is_same_v<T, Variant>)
        return VT_VARIANT;
    else if constexpr (std::is_same_v<T, bool>)
        return VT_BOOL;
    else if constexpr (std::is_same_v<T, std::int32_t>)
        return VT_I4;
    else if constexpr (std::is_same_v<T, std::int16_t>)
        return VT_I2;
    else if constexpr (std::is_same_v<T, double>)
        return VT_R8;
    else if constexpr (std::is_same_v<T, QString>)
        return VT_BSTR;
    else if constexpr (std::is_convertible_v<T, DispatchPtr>)
        return VT_DISPATCH;
    else
        static_assert(sizeof(T) == 0, "member result type has no VT_ kind");
}

template <class R> Variant ToResult(R&& value)
{
    using T = std::remove_cvref_t<R>;
    if constexpr (std::is_same_v<T, std::int16_t>)
        return Variant::FromI2(value);
    else if constexpr (std::is_convertible_v<T, DispatchPtr> && !std::is_same_v<T, Variant>)
        return Variant(DispatchPtr(std::forward<R>(value)));
    else
        return Variant(std::forward<R>(value));
}

template <class F> struct Function;
template <class R, class C, class... A> struct Function<R (C::*)(A...)> {
    using Result = R;
    using Class = C;
    using Arguments = std::tuple<A...>;
};
template <class R, class C, class... A> struct Function<R (C::*)(A...) const> : Function<R (C::*)(A...)> {
};
template <class R, class C, class... A> struct Function<R (C::*)(A...) noexcept> : Function<R (C::*)(A...)> {
};
template <class R, class C, class... A>
struct Function<R (C::*)(A...) const noexcept> : Function<R (C::*)(A...)> {
};

template <auto F> std::vector<VarType> ParameterTypes()
{
    using Arguments = typename Function<decltype(F)>::Arguments;
    return []<std::size_t... I>(std::index_sequence<I...>)
    {
        return std::vector<VarType> { ArgumentOf<std::tuple_element_t<I, Arguments>>::type... };
    }
    (std::make_index_sequence<std::tuple_size_v<Arguments>>());
}

template <auto F> HResult Call(AutomationObject& self, std::span<const Variant> arguments, Variant* result)
{
    using Traits = Function<decltype(F)>;
    using Arguments = typename Traits::Arguments;
    auto& object = static_cast<typename Traits::Class&>(self);
    return [&]<std::size_t... I>(std::index_sequence<I...>)->HResult
    {
        HResult failure = S_OK;
        // Braced initialisation converts left to right; the first failure is kept.
        std::tuple<std::remove_cvref_t<std::tuple_element_t<I, Arguments>>...> values {
            ArgumentOf<std::tuple_element_t<I, Arguments>>::From(arguments[I], failure)...
        };
        if (Failed(failure))
            return failure;
        if constexpr (std::is_void_v<typename Traits::Result>) {
            std::invoke(F, object, std::get<I>(std::move(values))...);
        } else {
            auto value = std::invoke(F, object, std::get<I>(std::move(values))...);
            if (result)
                *result = ToResult(std::move(value));
        }
        return S_OK;
    }
    (std::make_index_sequence<std::tuple_size_v<Arguments>>());
}

} // namespace member_detail

// One row of a class's member table: the name scripts use, the DISPID, the
// kind, the declared parameter and result kinds, and the functions that run
// it. Made by Method, ReadOnlyProperty and Property below.
struct MemberEntry {
    QString name;
    DispId id = DISPID_UNKNOWN; // DISPID_UNKNOWN until the table numbers it
    MemberKind kind = MemberKind::Method;
    VarType resultType = VT_EMPTY;
    std::vector<VarType> parameters; // method or getter parameters, script order
    std::vector<VarType> putParameters; // setter: indexes, then the value
    member_detail::Thunk get = nullptr; // the method, or the property getter
    member_detail::Thunk put = nullptr; // the property setter
    bool isDefault = false;

    // A documented fixed DISPID; rows after it count on from it.
    MemberEntry&& Id(DispId fixedId) && noexcept
    {
        id = fixedId;
        return std::move(*this);
    }
    // This member also answers DISPID_VALUE (the object's default value).
    MemberEntry&& Default() && noexcept
    {
        isDefault = true;
        return std::move(*this);
    }
};

// A method: `platform::Method<&CXArray::GetAt>(u"getAt")`. Parameters of type
// Variant are optional (missing ones arrive as VT_ERROR DISP_E_PARAMNOTFOUND);
// int32_t, int16_t, bool, double, QString and DispatchPtr parameters are
// required and converted by the automation rules.
template <auto F> MemberEntry Method(QStringView name)
{
    MemberEntry entry;
    entry.name = name.toString();
    entry.kind = MemberKind::Method;
    entry.resultType = member_detail::ResultType<typename member_detail::Function<decltype(F)>::Result>();
    entry.parameters = member_detail::ParameterTypes<F>();
    entry.get = &member_detail::Call<F>;
    return entry;
}

template <auto Get> MemberEntry ReadOnlyProperty(QStringView name)
{
    MemberEntry entry = Method<Get>(name);
    entry.kind = MemberKind::ReadOnlyProperty;
    return entry;
}

// A property with a getter and a setter; the setter takes the getter's index
// parameters (if any) and then the value.
template <auto Get, auto Set> MemberEntry Property(QStringView name)
{
    MemberEntry entry = Method<Get>(name);
    entry.kind = MemberKind::Property;
    entry.putParameters = member_detail::ParameterTypes<Set>();
    entry.put = &member_detail::Call<Set>;
    return entry;
}

// The ordered member table of one script class, built once (a function-local
// static) and shared by all its objects; read-only afterwards, so any thread
// may use it. DISPIDs count from 1 in row order; a row with a fixed positive
// Id sets the count, so documented numbers and gaps are kept. A collection
// answers DISPID_NEWENUM with a row `Method<&CXList::NewEnum>(u"_NewEnum")
// .Id(DISPID_NEWENUM)` returning its EnumVariant; such a row leaves the count
// alone:
//
//   static const platform::MemberTable table {
//       platform::ReadOnlyProperty<&CXApplication::GetType>(u"type"),        // 1
//       ...
//       platform::Property<&CXApplication::GetDataPath,
//                          &CXApplication::SetDataPath>(u"dataPath").Id(12), // 11 is unused
//       platform::Method<&CXApplication::ShowOutputPanel>(u"showOutputPanel"), // 13
//   };
class MemberTable {
public:
    MemberTable(std::initializer_list<MemberEntry> entries);
    // A derived class's table: its base's rows (which it may change) and its own.
    explicit MemberTable(std::vector<MemberEntry> entries);
    MemberTable(const MemberTable&) = delete;
    MemberTable& operator=(const MemberTable&) = delete;

    // Without regard to case.
    const MemberEntry* Find(QStringView name) const;
    // DISPID_VALUE finds the default member when the table names one.
    const MemberEntry* Find(DispId id) const;
    std::span<const MemberEntry> Entries() const noexcept { return m_entries; }

    // Runs a row for an Invoke: checks the flags, the named arguments and the
    // count, converts, calls, and turns a DispatchException into
    // DISP_E_EXCEPTION with `exception` filled.
    HResult Invoke(AutomationObject& self, const MemberEntry& entry, InvokeFlags flags,
        const DispParams& params, Variant* result, ExcepInfo* exception) const;

private:
    std::vector<MemberEntry> m_entries;
    std::unordered_map<QString, std::size_t> m_byName; // case-folded name -> row
    // The names as the rows spell them, which scripts mostly use: found
    // without folding (views into m_entries, which never changes).
    std::unordered_map<QStringView, std::size_t> m_bySpelling;
    std::unordered_map<DispId, std::size_t> m_byId;
    std::ptrdiff_t m_default = -1; // row answering DISPID_VALUE, or -1
};

} // namespace platform
