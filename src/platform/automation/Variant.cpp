/*
 * Implements a value that carries a VT_ type tag beside a storage holding one of a few C++ types.
 * Several kinds share a storage type: booleans, integers, currency and error codes are all 64-bit
 * integers, and floats and dates are doubles, so the tag decides what a stored number means. The
 * raw accessors read a value without converting it, while the To functions and ChangeType return a
 * converted value with a result code. References hold plain pointers that Resolved follows. The
 * end of the file translates between OLE dates and QDateTime.
 */
#include "platform/automation/Variant.h"

#include "platform/automation/Dispatch.h"
#include "platform/automation/SafeArray.h"
#include "platform/automation/VariantConversion.h"

#include <QTimeZone>
#include <cmath>

namespace platform {

// Values are copied into every argument list and element store: growth is a decision.
static_assert(sizeof(Variant) <= 40);

// The array lives on the heap, which keeps a Variant small and lets SafeArray, itself made of
// Variants, be stored inside one.
Variant::ArrayBox::ArrayBox(SafeArray array)
    : m_array(std::make_unique<SafeArray>(std::move(array)))
{
}
// Copies the whole array, so two Variants do not share elements.
Variant::ArrayBox::ArrayBox(const ArrayBox& other)
    : m_array(std::make_unique<SafeArray>(*other.m_array))
{
}
// The source is left with an empty array instead of a null pointer, because copying a box
// dereferences its pointer unchecked.
Variant::ArrayBox::ArrayBox(ArrayBox&& other) noexcept
    : m_array(std::make_unique<SafeArray>())
{
    std::swap(m_array, other.m_array);
}
Variant::ArrayBox& Variant::ArrayBox::operator=(const ArrayBox& other)
{
    // The copy is complete before the old array is released, so self-assignment works and a failed
    // allocation changes nothing.
    m_array = std::make_unique<SafeArray>(*other.m_array);
    return *this;
}
Variant::ArrayBox& Variant::ArrayBox::operator=(ArrayBox&& other) noexcept
{
    // Swapping leaves both boxes with an array; the old one goes away with the other box.
    std::swap(m_array, other.m_array);
    return *this;
}
Variant::ArrayBox::~ArrayBox() = default;

Variant::Variant(VarType type, Storage storage) noexcept
    : m_type(type)
    , m_value(std::move(storage))
{
}

// True is stored as 1, not as the -1 that VARIANT_TRUE has in COM.
Variant::Variant(bool value) noexcept
    : Variant(VT_BOOL, std::int64_t(value ? 1 : 0))
{
}
Variant::Variant(std::int32_t value) noexcept
    : Variant(VT_I4, std::int64_t(value))
{
}
Variant::Variant(double value) noexcept
    : Variant(VT_R8, value)
{
}
Variant::Variant(const QString& value)
    : Variant(VT_BSTR, value)
{
}
Variant::Variant(QString&& value) noexcept
    : Variant(VT_BSTR, std::move(value))
{
}
Variant::Variant(const char16_t* value)
    : Variant(VT_BSTR, QString::fromUtf16(value))
{
}
Variant::Variant(DispatchPtr object) noexcept
    : Variant(VT_DISPATCH, std::move(object))
{
}
Variant::Variant(SafeArray array)
    : Variant(VT_ARRAY | VT_VARIANT, ArrayBox(std::move(array)))
{
}

Variant::Variant(const Variant& other) = default;
// The source becomes VT_EMPTY with empty storage, so its tag and its storage still agree.
Variant::Variant(Variant&& other) noexcept
    : m_type(std::exchange(other.m_type, VT_EMPTY))
    , m_value(std::exchange(other.m_value, std::monostate()))
{
}
Variant& Variant::operator=(const Variant& other)
{
    if (this != &other) {
        // Copying first leaves this value unchanged if the copy throws. It also allows the source
        // to be an element of this Variant's own array, which the assignment releases.
        Variant copy(other);
        *this = std::move(copy);
    }
    return *this;
}
Variant& Variant::operator=(Variant&& other) noexcept
{
    if (this != &other) {
        m_type = std::exchange(other.m_type, VT_EMPTY);
        // The new value is taken out of the source before the old one is destroyed, which matters
        // when the source lies inside the old value.
        m_value = std::exchange(other.m_value, std::monostate());
    }
    return *this;
}
Variant::~Variant() = default;

// The storage is empty, as for VT_EMPTY; only the tag tells the two apart.
Variant Variant::Null() noexcept
{
    return Variant(VT_NULL, std::monostate());
}
Variant Variant::FromI1(std::int8_t value) noexcept
{
    return Variant(VT_I1, std::int64_t(value));
}
Variant Variant::FromUI1(std::uint8_t value) noexcept
{
    return Variant(VT_UI1, std::int64_t(value));
}
Variant Variant::FromI2(std::int16_t value) noexcept
{
    return Variant(VT_I2, std::int64_t(value));
}
// A float widens to double without loss, so VT_R4 can share the storage of VT_R8.
Variant Variant::FromR4(float value) noexcept
{
    return Variant(VT_R4, double(value));
}
// The value is in ten-thousandths, as VT_CY defines it: 12345 means 1.2345.
Variant Variant::FromCurrency(std::int64_t scaledValue) noexcept
{
    return Variant(VT_CY, scaledValue);
}
Variant Variant::FromDate(double oleDate) noexcept
{
    return Variant(VT_DATE, oleDate);
}
Variant Variant::FromDateTime(const QDateTime& dateTime)
{
    return FromDate(OleDateFromDateTime(dateTime));
}
Variant Variant::FromError(HResult code) noexcept
{
    return Variant(VT_ERROR, std::int64_t(code));
}
Variant Variant::Missing() noexcept
{
    return FromError(DISP_E_PARAMNOTFOUND);
}
// The target is not owned, so it must outlive this Variant and its copies.
Variant Variant::RefTo(Variant* target) noexcept
{
    return Variant(VT_BYREF | VT_VARIANT, target);
}
Variant Variant::RefTo(DispatchPtr* target) noexcept
{
    return Variant(VT_BYREF | VT_DISPATCH, target);
}

// Any VT_ERROR counts as missing, whatever its code, and so does an empty value, also when reached
// through references.
bool Variant::IsMissing() const noexcept
{
    const VarType type = Resolved().m_type;
    return type == VT_EMPTY || type == VT_ERROR;
}

// Returns this Variant itself when it is no reference to a Variant. A null target ends the walk
// too, and the result then still has the reference type, so callers cannot assume a plain value.
// References to object pointers are not followed.
const Variant& Variant::Resolved() const noexcept
{
    const Variant* current = this;
    // A chain longer than this is a reference cycle made by mistake; stop.
    for (int step = 0; step < 64 && current->m_type == (VT_BYREF | VT_VARIANT); ++step) {
        const Variant* next = std::get<Variant*>(current->m_value);
        if (!next)
            break;
        current = next;
    }
    return *current;
}

Variant& Variant::Resolved() noexcept
{
    // The cast only removes the const added by as_const; reference targets are stored as pointers
    // to non-const Variants.
    return const_cast<Variant&>(std::as_const(*this).Resolved());
}

// The raw accessors read the storage with get_if: a kind the caller did not
// check must not throw out of a noexcept function, which would end the program.
namespace {

template <class T, class Storage> T StoredOr(const Storage& storage, T fallback) noexcept
{
    const T* stored = std::get_if<T>(&storage);
    return stored ? *stored : fallback;
}

// StringValue returns a reference, so its fallback needs a string that outlives the call.
const QString& EmptyString() noexcept
{
    static const QString empty;
    return empty;
}

} // namespace

bool Variant::BoolValue() const noexcept
{
    Q_ASSERT(m_type == VT_BOOL);
    // The tag is checked as well as the storage, since a VT_I4 of 5 has the same storage and would
    // read as true.
    return m_type == VT_BOOL && StoredOr<std::int64_t>(m_value, 0) != 0;
}

std::int32_t Variant::IntValue() const noexcept
{
    Q_ASSERT(m_type == VT_I1 || m_type == VT_UI1 || m_type == VT_I2 || m_type == VT_I4);
    // Currency and error codes share the 64-bit storage but are refused here; the four kinds let
    // through fit in 32 bits.
    if (m_type != VT_I1 && m_type != VT_UI1 && m_type != VT_I2 && m_type != VT_I4)
        return 0;
    return static_cast<std::int32_t>(StoredOr<std::int64_t>(m_value, 0));
}

HResult Variant::ErrorValue() const noexcept
{
    Q_ASSERT(m_type == VT_ERROR);
    return m_type == VT_ERROR ? static_cast<HResult>(StoredOr<std::int64_t>(m_value, 0)) : S_OK;
}

double Variant::DoubleValue() const noexcept
{
    Q_ASSERT(m_type == VT_R4 || m_type == VT_R8 || m_type == VT_DATE);
    // Only the storage is checked: a kind not stored as a double gives 0.0.
    return StoredOr<double>(m_value, 0.0);
}

std::int64_t Variant::CurrencyValue() const noexcept
{
    Q_ASSERT(m_type == VT_CY);
    return m_type == VT_CY ? StoredOr<std::int64_t>(m_value, 0) : 0;
}

// The reference points into this Variant and ends when the value is assigned, moved from or
// cleared.
const QString& Variant::StringValue() const noexcept
{
    Q_ASSERT(m_type == VT_BSTR);
    const QString* stored = std::get_if<QString>(&m_value);
    return stored ? *stored : EmptyString();
}

// Unlike the other raw accessors, this one follows references, including a reference to an object
// pointer. Other kinds and null targets give null. The returned pointer is borrowed.
Dispatch* Variant::DispatchValue() const noexcept
{
    const Variant& value = Resolved();
    if (const DispatchPtr* const* target = std::get_if<DispatchPtr*>(&value.m_value))
        return *target ? (*target)->get() : nullptr;
    const DispatchPtr* object = std::get_if<DispatchPtr>(&value.m_value);
    return object ? object->get() : nullptr;
}

const SafeArray& Variant::ArrayValue() const noexcept
{
    Q_ASSERT(m_type == (VT_ARRAY | VT_VARIANT));
    if (const ArrayBox* box = std::get_if<ArrayBox>(&m_value))
        return box->Get();
    static const SafeArray empty;
    return empty;
}

// Changes made through the reference go into this Variant's own array, not into its copies.
SafeArray& Variant::ArrayValue() noexcept
{
    Q_ASSERT(m_type == (VT_ARRAY | VT_VARIANT));
    if (const ArrayBox* box = std::get_if<ArrayBox>(&m_value))
        return box->Get();
    // Emptied at every use, so what one faulty caller wrote into it is not
    // what the next one reads.
    thread_local SafeArray scratch;
    scratch = SafeArray();
    return scratch;
}

Variant* Variant::RefTarget() const noexcept
{
    return StoredOr<Variant*>(m_value, nullptr);
}

DispatchPtr* Variant::DispatchRefTarget() const noexcept
{
    return StoredOr<DispatchPtr*>(m_value, nullptr);
}

Converted<Variant> Variant::ChangeType(VarType to) const
{
    return ChangeVariantType(*this, to);
}

Converted<std::int32_t> Variant::ToInt32() const
{
    const Converted<Variant> converted = ChangeVariantType(*this, VT_I4);
    if (!converted)
        return { 0, converted.code };
    return { converted.value.IntValue(), S_OK };
}

Converted<bool> Variant::ToBool() const
{
    const Converted<Variant> converted = ChangeVariantType(*this, VT_BOOL);
    if (!converted)
        return { false, converted.code };
    return { converted.value.BoolValue(), S_OK };
}

Converted<double> Variant::ToDouble() const
{
    const Converted<Variant> converted = ChangeVariantType(*this, VT_R8);
    if (!converted)
        return { 0.0, converted.code };
    return { converted.value.DoubleValue(), S_OK };
}

Converted<QString> Variant::ToText() const
{
    Converted<Variant> converted = ChangeVariantType(*this, VT_BSTR);
    if (!converted)
        return { QString(), converted.code };
    return { converted.value.StringValue(), S_OK };
}

// No conversion is tried: anything but an object or a reference to one is a type mismatch. A null
// object succeeds and gives a null pointer.
Converted<DispatchPtr> Variant::ToDispatch() const
{
    const Variant& value = Resolved();
    if (value.m_type == VT_DISPATCH || value.m_type == (VT_BYREF | VT_DISPATCH))
        return { DispatchPtr(value.DispatchValue()), S_OK };
    return { DispatchPtr(), DISP_E_TYPEMISMATCH };
}

void Variant::Clear() noexcept
{
    m_type = VT_EMPTY;
    // Assigning the empty state destroys the held string, array or object pointer. For a reference
    // only the pointer is dropped, and the target keeps its value.
    m_value = std::monostate();
}

namespace {

// Day 0 of the OLE calendar; day 1 is 1899-12-31.
const QDate OleEpoch(1899, 12, 30);
constexpr double MillisecondsPerDay = 86400000.0;
// Whole days of 0100-01-01 and of the day after 9999-12-31. Before the epoch
// the fraction counts away from zero, so 0100-01-01 12:00 is -657434.5.
constexpr double FirstOleDay = -657434.0;
constexpr double DayAfterLastOleDay = 2958466.0;

} // namespace

bool IsValidOleDate(double oleDate) noexcept
{
    // The lower limit is one day further out and excluded, because fractions there run away from
    // zero: -657434.75 is still 0100-01-01, while -657435.0 is refused.
    return oleDate > FirstOleDay - 1.0 && oleDate < DayAfterLastOleDay; // false for NaN
}

// Uses the date and time as the QDateTime shows them, without converting the time zone. 1899-12-29
// 06:00 is day -1 with fraction 0.25, giving -1.25.
double OleDateFromDateTime(const QDateTime& dateTime)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    const double days = static_cast<double>(OleEpoch.daysTo(date));
    const double fraction = time.msecsSinceStartOfDay() / MillisecondsPerDay;
    // Before the epoch the time still counts forward from the start of the day.
    return days >= 0 ? days + fraction : days - fraction;
}

// Values outside the OLE range, NaN included, give an invalid QDateTime.
QDateTime DateTimeFromOleDate(double oleDate)
{
    if (!IsValidOleDate(oleDate))
        return QDateTime();
    // Truncating toward zero splits day and time on both sides of the epoch: -1.25 becomes day -1
    // and 0.25, which is 06:00 on 1899-12-29. Both 0.5 and -0.5 mean noon on day 0.
    const double wholeDays = std::trunc(oleDate);
    // Rounded because a double may hold the fraction slightly too low, and cutting it off would
    // lose a millisecond.
    double milliseconds = std::round(std::fabs(oleDate - wholeDays) * MillisecondsPerDay);
    qint64 days = static_cast<qint64>(wholeDays);
    if (milliseconds >= MillisecondsPerDay) {
        milliseconds -= MillisecondsPerDay;
        days += oleDate < 0 ? -1 : 1;
    }
    const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(milliseconds));
    // An OLE date carries no time zone; the result is taken as local time.
    return QDateTime(OleEpoch.addDays(days), time);
}

} // namespace platform
