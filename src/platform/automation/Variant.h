#pragma once

#include "platform/automation/DispatchRef.h"

#include <QDateTime>
#include <QString>
#include <concepts>
#include <cstdint>
#include <memory>
#include <variant>

namespace platform {

class SafeArray;

// Result codes of the automation layer, with the numbers scripts and engines
// have always seen (an engine shows 0x80020005 as "Type mismatch").
using HResult = std::int32_t;

inline constexpr HResult S_OK = 0;
inline constexpr HResult S_FALSE = 1;
inline constexpr HResult E_NOTIMPL = static_cast<HResult>(0x80004001);
inline constexpr HResult E_NOINTERFACE = static_cast<HResult>(0x80004002);
inline constexpr HResult E_POINTER = static_cast<HResult>(0x80004003);
inline constexpr HResult E_FAIL = static_cast<HResult>(0x80004005);
inline constexpr HResult E_ACCESSDENIED = static_cast<HResult>(0x80070005);
inline constexpr HResult E_OUTOFMEMORY = static_cast<HResult>(0x8007000E);
inline constexpr HResult E_INVALIDARG = static_cast<HResult>(0x80070057);
inline constexpr HResult DISP_E_UNKNOWNINTERFACE = static_cast<HResult>(0x80020001);
inline constexpr HResult DISP_E_MEMBERNOTFOUND = static_cast<HResult>(0x80020003);
inline constexpr HResult DISP_E_PARAMNOTFOUND = static_cast<HResult>(0x80020004);
inline constexpr HResult DISP_E_TYPEMISMATCH = static_cast<HResult>(0x80020005);
inline constexpr HResult DISP_E_UNKNOWNNAME = static_cast<HResult>(0x80020006);
inline constexpr HResult DISP_E_NONAMEDARGS = static_cast<HResult>(0x80020007);
inline constexpr HResult DISP_E_BADVARTYPE = static_cast<HResult>(0x80020008);
inline constexpr HResult DISP_E_EXCEPTION = static_cast<HResult>(0x80020009);
inline constexpr HResult DISP_E_OVERFLOW = static_cast<HResult>(0x8002000A);
inline constexpr HResult DISP_E_BADINDEX = static_cast<HResult>(0x8002000B);
inline constexpr HResult DISP_E_BADPARAMCOUNT = static_cast<HResult>(0x8002000E);
inline constexpr HResult DISP_E_PARAMNOTOPTIONAL = static_cast<HResult>(0x8002000F);
inline constexpr HResult TYPE_E_ELEMENTNOTFOUND = static_cast<HResult>(0x8002802B);

constexpr bool Succeeded(HResult code) noexcept
{
    return code >= 0;
}
constexpr bool Failed(HResult code) noexcept
{
    return code < 0;
}

// Variant kinds, numbered as stored files and engines expect them. VT_ARRAY
// and VT_BYREF are flags combined with a base kind.
using VarType = std::uint16_t;

inline constexpr VarType VT_EMPTY = 0;
inline constexpr VarType VT_NULL = 1;
inline constexpr VarType VT_I2 = 2;
inline constexpr VarType VT_I4 = 3;
inline constexpr VarType VT_R4 = 4;
inline constexpr VarType VT_R8 = 5;
inline constexpr VarType VT_CY = 6;
inline constexpr VarType VT_DATE = 7;
inline constexpr VarType VT_BSTR = 8;
inline constexpr VarType VT_DISPATCH = 9;
inline constexpr VarType VT_ERROR = 10;
inline constexpr VarType VT_BOOL = 11;
inline constexpr VarType VT_VARIANT = 12;
inline constexpr VarType VT_UNKNOWN = 13;
inline constexpr VarType VT_I1 = 16;
inline constexpr VarType VT_UI1 = 17;
inline constexpr VarType VT_ARRAY = 0x2000;
inline constexpr VarType VT_BYREF = 0x4000;
inline constexpr VarType VT_TYPEMASK = 0x0FFF;

inline constexpr std::int16_t VARIANT_TRUE = -1;
inline constexpr std::int16_t VARIANT_FALSE = 0;

// Currency values are 64-bit integers scaled by 10^4 (12.5 is 125000).
inline constexpr std::int64_t CurrencyScale = 10000;

// A conversion's value, or the reason it failed (DISP_E_TYPEMISMATCH,
// DISP_E_OVERFLOW, ...). The value is default-constructed on failure.
template <class T> struct Converted {
    T value {};
    HResult code = S_OK;

    explicit operator bool() const noexcept { return code == S_OK; }
    T ValueOr(T fallback) const { return code == S_OK ? value : fallback; }
};

// The tagged value that crosses every script boundary: arguments and results
// of automation calls, values kept by script objects, values stored in files.
// Value semantics: copying copies strings and arrays (deep) and adds a
// reference to an object. By-reference kinds (VT_BYREF | VT_VARIANT,
// VT_BYREF | VT_DISPATCH) point at storage the caller owns for the duration of
// one call, as engines pass variables by reference; copying such a value copies
// the pointer. A Variant is not shared between threads while one writes it.
//
// Conversions follow the automation rules: numbers and text convert both ways
// ("12" and " 12 " give 12, "abc" gives DISP_E_TYPEMISMATCH), booleans are -1
// and 0, VT_EMPTY gives 0, "" and false, VT_NULL converts only to VT_NULL, an
// object converts through its default property, and by-reference values are
// looked through. Number text always uses '.' as decimal point and ',' as
// thousands separator whatever the user's locale, so a script behaves the same
// everywhere and stored texts read back; dates print as M/D/YYYY h:mm:ss AM/PM.
class Variant {
public:
    Variant() noexcept = default;
    Variant(bool value) noexcept;
    Variant(std::int32_t value) noexcept;
    Variant(double value) noexcept;
    Variant(const QString& value);
    Variant(QString&& value) noexcept;
    Variant(const char16_t* value);
    Variant(const char* value) = delete; // say which encoding: QString::fromUtf8/fromLatin1
    Variant(DispatchPtr object) noexcept; // VT_DISPATCH; a null object is Nothing
    template <class T>
    requires std::derived_from<T, Dispatch> Variant(T* object)
    noexcept
        : Variant(DispatchPtr(object))
    {
    }
    template <class T>
    requires(!std::derived_from<T, Dispatch>) Variant(T* pointer)
    = delete; // no silent pointer-to-bool conversion
    template <class T>
    requires(std::derived_from<T, Dispatch> && !std::same_as<T, Dispatch>)
        Variant(const DispatchRef<T>& object)
    noexcept
        : Variant(DispatchPtr(object))
    {
    }
    Variant(SafeArray array); // VT_ARRAY | VT_VARIANT

    Variant(const Variant& other);
    Variant(Variant&& other) noexcept;
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept;
    ~Variant();

    static Variant Null() noexcept;
    static Variant FromI1(std::int8_t value) noexcept;
    static Variant FromUI1(std::uint8_t value) noexcept;
    static Variant FromI2(std::int16_t value) noexcept;
    static Variant FromR4(float value) noexcept;
    static Variant FromCurrency(std::int64_t scaledValue) noexcept;
    static Variant FromDate(double oleDate) noexcept;
    static Variant FromDateTime(const QDateTime& dateTime);
    static Variant FromError(HResult code) noexcept;
    // A missing optional argument: VT_ERROR holding DISP_E_PARAMNOTFOUND.
    static Variant Missing() noexcept;
    // VT_BYREF | VT_VARIANT: the target must outlive every use of this value.
    static Variant RefTo(Variant* target) noexcept;
    // VT_BYREF | VT_DISPATCH: the target must outlive every use of this value.
    static Variant RefTo(DispatchPtr* target) noexcept;

    VarType Type() const noexcept { return m_type; }
    VarType BaseType() const noexcept { return m_type & VT_TYPEMASK; }
    bool IsByRef() const noexcept { return (m_type & VT_BYREF) != 0; }
    bool IsArray() const noexcept { return (m_type & VT_ARRAY) != 0; }
    bool IsEmpty() const noexcept { return m_type == VT_EMPTY; }
    bool IsNull() const noexcept { return m_type == VT_NULL; }
    // VT_EMPTY or VT_ERROR, after looking through references: an optional
    // argument the script did not give.
    bool IsMissing() const noexcept;

    // The value behind VT_BYREF | VT_VARIANT references (followed to the end
    // of a chain); *this for every other kind.
    const Variant& Resolved() const noexcept;
    Variant& Resolved() noexcept;

    // Raw values of the kind named (asserted; another kind gives 0, false or empty, never a throw).
    bool BoolValue() const noexcept; // VT_BOOL
    std::int32_t IntValue() const noexcept; // VT_I1, VT_UI1, VT_I2, VT_I4
    HResult ErrorValue() const noexcept; // VT_ERROR
    double DoubleValue() const noexcept; // VT_R4, VT_R8, VT_DATE
    std::int64_t CurrencyValue() const noexcept; // VT_CY, scaled by 10^4
    const QString& StringValue() const noexcept; // VT_BSTR; may be a null QString (a null BSTR)
    Dispatch* DispatchValue() const noexcept; // any kind: VT_DISPATCH (also by reference) or null
    const SafeArray& ArrayValue() const noexcept; // VT_ARRAY | VT_VARIANT
    SafeArray& ArrayValue() noexcept;
    Variant* RefTarget() const noexcept; // any kind: VT_BYREF | VT_VARIANT or null
    DispatchPtr* DispatchRefTarget() const noexcept; // any kind: VT_BYREF | VT_DISPATCH or null

    // Conversions (VariantChangeType rules; see the class comment). The
    // result never is a by-reference value.
    Converted<Variant> ChangeType(VarType to) const;
    Converted<std::int32_t> ToInt32() const;
    Converted<bool> ToBool() const;
    Converted<double> ToDouble() const;
    Converted<QString> ToText() const;
    // VT_DISPATCH (also by reference) gives its object, which may be null;
    // every other kind is a type mismatch.
    Converted<DispatchPtr> ToDispatch() const;

    void Clear() noexcept;

private:
    // Arrays are deep-copied with the Variant; the box keeps that rule.
    class ArrayBox {
    public:
        explicit ArrayBox(SafeArray array);
        ArrayBox(const ArrayBox& other);
        ArrayBox(ArrayBox&& other) noexcept;
        ArrayBox& operator=(const ArrayBox& other);
        ArrayBox& operator=(ArrayBox&& other) noexcept;
        ~ArrayBox();
        SafeArray& Get() const noexcept { return *m_array; }

    private:
        std::unique_ptr<SafeArray> m_array; // never null
    };

    using Storage = std::variant<std::monostate, std::int64_t, double, QString, DispatchPtr, ArrayBox,
        Variant*, DispatchPtr*>;

    Variant(VarType type, Storage storage) noexcept;

    // m_type names the kind; m_value holds: int64 for VT_BOOL (0/1), the
    // integer kinds, VT_ERROR and VT_CY; double for VT_R4, VT_R8 and VT_DATE;
    // QString for VT_BSTR; DispatchPtr for VT_DISPATCH; ArrayBox for arrays;
    // the pointers for the two by-reference kinds; monostate otherwise.
    VarType m_type = VT_EMPTY;
    Storage m_value;
};

// OLE automation dates: days since 1899-12-30 00:00 as a double; the
// fraction is the time of day, also for dates before 1899-12-30 (-1.25 is
// 1899-12-29 06:00). Dates carry no time zone; QDateTime values are taken and
// given in local time, to the millisecond.
// Dates outside 0100-01-01 to 9999-12-31 (time of day included) are not
// dates: conversions refuse them and DateTimeFromOleDate gives an invalid
// QDateTime.
bool IsValidOleDate(double oleDate) noexcept;
double OleDateFromDateTime(const QDateTime& dateTime);
QDateTime DateTimeFromOleDate(double oleDate);

} // namespace platform
