#pragma once

#include "engines/vbscript/Coerce.h"
#include "engines/vbscript/Errors.h"
#include "engines/vbscript/Object.h"

#include <QHash>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace engines::vbscript {

namespace builtin_detail {

// Runs one member function of a built-in object with the script's arguments.
using Thunk = void (*)(Object& self, std::span<Value> args, Value& result);

// How a C++ parameter receives a script argument.
template <class T> struct Argument;
template <> struct Argument<Value> {
    static Value From(const Value& v) { return v.deref(); }
};
template <> struct Argument<QString> {
    static QString From(const Value& v) { return ToString(v); }
};
template <> struct Argument<std::int32_t> {
    static std::int32_t From(const Value& v) { return ToLong(v); }
};
template <> struct Argument<bool> {
    static bool From(const Value& v) { return ToBool(v); }
};

inline Value ToValue(Value v)
{
    return v;
}
inline Value ToValue(const QString& s)
{
    return Value::String(s);
}
inline Value ToValue(std::int32_t n)
{
    return Value::Long(n);
}
inline Value ToValue(bool b)
{
    return Value::Bool(b);
}

template <class F> struct Function;
template <class R, class C, class... A> struct Function<R (C::*)(A...)> {
    using Result = R;
    using Class = C;
    using Arguments = std::tuple<std::remove_cvref_t<A>...>;
};
template <class R, class C, class... A> struct Function<R (C::*)(A...) const> : Function<R (C::*)(A...)> {
};

// A member that takes std::span<Value> sees the arguments as they came, in
// any number; any other takes exactly as many as it has parameters.
template <auto F> void Call(Object& self, std::span<Value> args, Value& result)
{
    using Traits = Function<decltype(F)>;
    using Arguments = typename Traits::Arguments;
    auto& object = static_cast<typename Traits::Class&>(self);
    auto run = [&](auto&&... values) {
        if constexpr (std::is_void_v<typename Traits::Result>)
            std::invoke(F, object, std::forward<decltype(values)>(values)...);
        else
            result = ToValue(std::invoke(F, object, std::forward<decltype(values)>(values)...));
    };
    if constexpr (std::is_same_v<Arguments, std::tuple<std::span<Value>>>) {
        run(args);
    } else {
        if (args.size() != std::tuple_size_v<Arguments>)
            Throw(ErrWrongArgCount);
        [&]<std::size_t... I>(std::index_sequence<I...>)
        {
            // Braced initialisation converts left to right, as the script wrote them.
            std::tuple<std::tuple_element_t<I, Arguments>...> values {
                Argument<std::tuple_element_t<I, Arguments>>::From(args[I])...
            };
            run(std::get<I>(std::move(values))...);
        }
        (std::make_index_sequence<std::tuple_size_v<Arguments>>());
    }
}

} // namespace builtin_detail

// One member of a built-in object (Err, RegExp, a Match, a collection): the
// name scripts use and the member functions that run it.
struct BuiltinMember {
    QString name;
    builtin_detail::Thunk get = nullptr; // the method, or the property's reader
    builtin_detail::Thunk put = nullptr; // the property's writer, given the new value
    bool isDefault = false;

    // The member also answers as the object's value (`Err` for `Err.Number`).
    BuiltinMember&& Default() && noexcept
    {
        isDefault = true;
        return std::move(*this);
    }
};

// A method or read-only property: `Method<&RegExpObject::Test>(u"Test")`.
// Parameters of type QString, std::int32_t and bool are converted by the
// language's rules; Value takes the argument as it is.
template <auto F> BuiltinMember Method(QStringView name)
{
    return { name.toString(), &builtin_detail::Call<F> };
}

template <auto Get, auto Put> BuiltinMember Property(QStringView name)
{
    return { name.toString(), &builtin_detail::Call<Get>, &builtin_detail::Call<Put> };
}

// The members of one built-in class, built once (a function-local static)
// and shared by its objects. Member ids count from 1 in row order; the
// default member also answers DefaultMemberId.
class BuiltinMemberTable {
public:
    BuiltinMemberTable(std::initializer_list<BuiltinMember> rows);
    BuiltinMemberTable(const BuiltinMemberTable&) = delete;
    BuiltinMemberTable& operator=(const BuiltinMemberTable&) = delete;

    // Without regard to case; UnknownMemberId when there is none.
    int Find(const QString& name) const;
    // Reads or calls a member, or assigns it with Let (the value is the last
    // argument); anything else is a member the object does not support.
    void Invoke(Object& self, int memberId, InvokeKind kind, std::span<Value> args, Value& result) const;

private:
    std::vector<BuiltinMember> m_rows;
    QHash<QString, int> m_ids; // lower-case name -> member id
    int m_default = UnknownMemberId;
};

// A built-in object whose members are the rows of `Derived::Members()`.
template <class Derived> class BuiltinObject : public Object {
public:
    const void* MemberTable() const override { return &Derived::Members(); }
    int MemberId(const QString& name) const override { return Derived::Members().Find(name); }
    void Invoke(int memberId, InvokeKind kind, std::span<Value> args, Value& result) override
    {
        Derived::Members().Invoke(*this, memberId, kind, args, result);
    }
};

} // namespace engines::vbscript
