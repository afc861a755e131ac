#pragma once

#include "platform/automation/DispatchRef.h"
#include "platform/automation/Variant.h"

#include <QString>
#include <QStringView>
#include <atomic>
#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Member identifiers. Positive ones come from an object's member table;
// the negative ones below have fixed meanings.
using DispId = std::int32_t;

inline constexpr DispId DISPID_VALUE = 0; // the default member: a function's call, an object's value
inline constexpr DispId DISPID_UNKNOWN = -1;
inline constexpr DispId DISPID_STARTENUM = -1;
inline constexpr DispId DISPID_PROPERTYPUT = -3; // the named argument that carries a put's value
inline constexpr DispId DISPID_NEWENUM = -4; // answers an EnumVariant over a collection
inline constexpr DispId DISPID_THIS = -613;

// What an Invoke asks for; engines combine METHOD | PROPERTYGET when the
// script's syntax does not tell (`x = obj.member`).
using InvokeFlags = std::uint16_t;

inline constexpr InvokeFlags DISPATCH_METHOD = 0x1;
inline constexpr InvokeFlags DISPATCH_PROPERTYGET = 0x2;
inline constexpr InvokeFlags DISPATCH_PROPERTYPUT = 0x4;
inline constexpr InvokeFlags DISPATCH_PROPERTYPUTREF = 0x8;

// The code of every error the program's script objects raise.
inline constexpr std::uint16_t ScriptErrorCode = 1000;

// The arguments of one Invoke, in the order engines have always passed them:
// REVERSED, so args[0] is the last argument the script wrote. A property put
// carries its value as args[0] with namedArgs = { DISPID_PROPERTYPUT }; the
// indexes of an indexed property follow it. Arguments may be by-reference
// values pointing at the caller's variables.
struct DispParams {
    std::vector<Variant> args;
    // DISPIDs naming args[0 .. namedArgs.size()-1].
    std::vector<DispId> namedArgs;

    // Builds the reversed list from arguments in script order.
    static DispParams FromArguments(std::vector<Variant> argumentsInOrder);
    // A property put of `value`, with the property's indexes in script order.
    static DispParams ForPut(Variant value, std::vector<Variant> indexesInOrder = {});

    std::size_t Count() const noexcept { return args.size(); }
    // The argument at a script-order position (0 = the first written).
    const Variant& Argument(std::size_t position) const noexcept { return args[args.size() - 1 - position]; }
};

// What a failed member reports besides DISP_E_EXCEPTION: engines turn it into
// a script error (for example Err.Number / e.number and the message).
struct ExcepInfo {
    std::uint16_t code = 0; // 1000 for the program's script errors; 0 when `scode` tells
    QString source;
    QString description;
    HResult scode = S_OK; // the failure code when `code` is 0
};

// The script error a member raises: thrown inside a member, caught by the
// Invoke that called it and returned as DISP_E_EXCEPTION with its ExcepInfo.
// Never lets a C++ exception cross into an engine.
class DispatchException : public std::exception {
public:
    explicit DispatchException(
        QString description, std::uint16_t code = ScriptErrorCode, QString source = {});

    std::uint16_t Code() const noexcept { return m_code; }
    const QString& Description() const noexcept { return m_description; }
    const QString& Source() const noexcept { return m_source; }
    const char* what() const noexcept override { return m_what.c_str(); }

    // The source is the application's name when the thrower gave none.
    ExcepInfo ToExcepInfo() const;

private:
    std::uint16_t m_code;
    QString m_description;
    QString m_source;
    std::string m_what;
};

// Raises script error `code` (1000 unless said) with this text.
[[noreturn]] void ThrowScriptError(const QString& text, std::uint16_t code = ScriptErrorCode);

// The object interface scripts and the program call each other through.
// Reference counted (atomic, so references may be taken and dropped on any
// thread); the last Release deletes the object. Member names are looked up
// without regard to case by GetIdOfName and called by identifier through
// Invoke. Which thread may call Invoke is the concrete class's rule.
class Dispatch {
public:
    Dispatch(const Dispatch&) = delete;
    Dispatch& operator=(const Dispatch&) = delete;

    void AddRef() const noexcept;
    void Release() const noexcept;
    std::uint32_t ReferenceCount() const noexcept { return m_references.load(std::memory_order_acquire); }

    // The member's identifier, or none (the caller reports DISP_E_UNKNOWNNAME).
    virtual std::optional<DispId> GetIdOfName(QStringView name) = 0;
    // The name of a member, as the object spells it; empty when unknown.
    virtual QString GetNameOfId(DispId id);
    // Runs a member. `result` and `exception` may be null when the caller
    // wants neither. Returns S_OK, or DISP_E_EXCEPTION with `exception`
    // filled, or another failure (DISP_E_MEMBERNOTFOUND, DISP_E_BADPARAMCOUNT,
    // DISP_E_TYPEMISMATCH, DISP_E_PARAMNOTFOUND, ...).
    virtual HResult Invoke(
        DispId id, InvokeFlags flags, DispParams& params, Variant* result, ExcepInfo* exception)
        = 0;

protected:
    Dispatch() noexcept = default;
    virtual ~Dispatch();
    // Runs when the last reference is released; deletes the object unless a
    // class keeps its objects by another owner.
    virtual void FinalRelease() noexcept;

private:
    mutable std::atomic<std::uint32_t> m_references { 0 };
};

// An iterator over a collection's items: what DISPID_NEWENUM answers, and
// what engines walk for `For Each` / `for (… in …)` over a program object, or
// what the program walks over an engine's array.
class EnumVariant : public Dispatch {
public:
    // The next item, or none at the end.
    virtual std::optional<Variant> Next() = 0;
    virtual void Reset() = 0;

    // No named members; Invoke answers DISP_E_MEMBERNOTFOUND.
    std::optional<DispId> GetIdOfName(QStringView name) override;
    HResult Invoke(
        DispId id, InvokeFlags flags, DispParams& params, Variant* result, ExcepInfo* exception) override;
};

// An enumeration over items taken when it began: later changes to the
// collection they came from do not show.
class VariantListEnum final : public EnumVariant {
public:
    explicit VariantListEnum(std::vector<Variant> items)
        : m_items(std::move(items))
    {
    }
    std::optional<Variant> Next() override;
    void Reset() override { m_next = 0; }

private:
    std::vector<Variant> m_items;
    std::size_t m_next = 0; // index of the item Next gives, m_items.size() at the end
};

// A script engine's own value handed to the program as an object: a script
// function, which the program calls through DISPID_VALUE (sort compare
// functions, callbacks), or a script array or collection, which the program
// enumerates through DISPID_NEWENUM. Engines derive from it and may also
// answer named members (for example "length") by overriding GetIdOfName and
// InvokeNamed. Called on the engine's thread.
class ScriptObjectDispatch : public Dispatch {
public:
    // Calls the function with its arguments in script order and `thisObject`
    // as its `this` (empty: the engine's global object), which a caller passes
    // as the named argument DISPID_THIS. The default answers
    // DISP_E_MEMBERNOTFOUND (the value is not callable).
    virtual HResult Call(std::span<const Variant> argumentsInOrder, const Variant& thisObject,
        Variant* result, ExcepInfo* exception);
    // An iterator over the items, or null when the value is not enumerable.
    virtual DispatchRef<EnumVariant> Enumerate();

    std::optional<DispId> GetIdOfName(QStringView name) override;
    // DISPID_VALUE as a method (or a get with arguments) runs Call;
    // DISPID_NEWENUM runs Enumerate; every other id goes to InvokeNamed.
    HResult Invoke(
        DispId id, InvokeFlags flags, DispParams& params, Variant* result, ExcepInfo* exception) override;

protected:
    virtual HResult InvokeNamed(
        DispId id, InvokeFlags flags, DispParams& params, Variant* result, ExcepInfo* exception);
};

// The result of a call made through the helpers below.
struct InvokeOutcome {
    HResult code = S_OK;
    Variant value;
    ExcepInfo exception; // meaningful when code is DISP_E_EXCEPTION

    bool Succeeded() const noexcept { return platform::Succeeded(code); }
};

// Calls a member with arguments in script order (reversed for the callee).
InvokeOutcome InvokeMember(
    Dispatch& target, DispId id, InvokeFlags flags, std::vector<Variant> argumentsInOrder = {});
// The same by name; DISP_E_UNKNOWNNAME when the object has no such member.
InvokeOutcome InvokeMember(
    Dispatch& target, QStringView name, InvokeFlags flags, std::vector<Variant> argumentsInOrder = {});
// Calls a function object's default member as a method (DISPID_VALUE).
InvokeOutcome CallDefaultMember(Dispatch& function, std::vector<Variant> argumentsInOrder = {});
// Sets a property by name.
InvokeOutcome PutProperty(Dispatch& target, QStringView name, Variant value);
// The collection's iterator (DISPID_NEWENUM), or null when it has none.
DispatchRef<EnumVariant> GetEnumerator(Dispatch& collection);

} // namespace platform
