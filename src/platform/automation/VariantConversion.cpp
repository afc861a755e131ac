/*
 * Converts a Variant from one kind to another by the automation rules, and reads and prints the
 * number, boolean, currency and date text those conversions need. ChangeVariantType is the entry:
 * it checks the target kind, looks through references, copies where no conversion is needed and
 * refuses pairs that have none. An object is read through its default property, and the result
 * goes back into ChangeVariantType, so the two functions recurse into each other. Other values go
 * to FromScalar, which handles text, boolean and text-to-date targets itself and otherwise reduces
 * the source to a Number that is then range-checked. The sole changing state is a per-thread count
 * of nested default-property reads.
 */
#include "platform/automation/VariantConversion.h"

#include "platform/automation/Dispatch.h"
#include "platform/automation/SafeArray.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

// An object's default value may itself be an object; follow a few steps only.
constexpr int MaxDefaultValueDepth = 8;
// Counts the default-property reads now nested on this thread. It is thread_local so that
// conversions running on other threads do not use up this one's limit.
thread_local int t_defaultValueDepth = 0;

// A source value reduced to what the numeric targets need.
struct Number {
    // Tells which field holds the value; NumberOf leaves the other at 0. Currency stays a scaled
    // integer so that it is not rounded to a double before a target needs one.
    enum class Kind { Integer, Real, Currency } kind = Kind::Integer;
    std::int64_t integer = 0; // Integer, or Currency scaled by 10^4
    double real = 0.0;

    // Undoes the currency scale, so a stored 125000 gives 12.5.
    double AsReal() const noexcept
    {
        switch (kind) {
        case Kind::Integer:
            return static_cast<double>(integer);
        case Kind::Currency:
            return static_cast<double>(integer) / CurrencyScale;
        case Kind::Real:
            break;
        }
        return real;
    }
};

Converted<Variant> Mismatch()
{
    return { Variant(), DISP_E_TYPEMISMATCH };
}
Converted<Variant> Overflow()
{
    return { Variant(), DISP_E_OVERFLOW };
}
Converted<Variant> Done(Variant value)
{
    return { std::move(value), S_OK };
}

// Gives none for kinds without a numeric reading, such as VT_NULL and VT_ERROR, and for text that
// is not a number; FromScalar reports both as a type mismatch. Text arrives as Real even when it
// looks whole, so "2.5" and 2.5 round alike.
std::optional<Number> NumberOf(const Variant& value)
{
    switch (value.Type()) {
    case VT_EMPTY:
        // The default Number is integer 0, which is what an empty value counts as.
        return Number {};
    case VT_BOOL:
        return Number { Number::Kind::Integer, value.BoolValue() ? -1 : 0, 0.0 };
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_I4:
        return Number { Number::Kind::Integer, value.IntValue(), 0.0 };
    case VT_R4:
    case VT_R8:
    case VT_DATE:
        return Number { Number::Kind::Real, 0, value.DoubleValue() };
    case VT_CY:
        return Number { Number::Kind::Currency, value.CurrencyValue(), 0.0 };
    case VT_BSTR:
        if (const std::optional<double> parsed = ParseNumberText(value.StringValue()))
            return Number { Number::Kind::Real, 0, *parsed };
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// The integer a number rounds to, when it lies in [low, high].
std::optional<std::int64_t> IntegerIn(const Number& number, std::int64_t low, std::int64_t high)
{
    std::int64_t whole = 0;
    if (number.kind == Number::Kind::Integer) {
        whole = number.integer;
    } else if (number.kind == Number::Kind::Currency) {
        // Scaled 25000 is 2.5 and gives 2, while 35000 is 3.5 and gives 4. After the division the
        // magnitude is below 10^15, so the cast to int64 cannot overflow and the range test can
        // wait until the end.
        const double rounded = RoundHalfEven(static_cast<double>(number.integer) / CurrencyScale);
        whole = static_cast<std::int64_t>(rounded);
    } else {
        const double rounded = RoundHalfEven(number.real);
        // Must come before the cast, because casting NaN, infinity or an out-of-range double to an
        // integer is undefined. The rounded value is what counts: for VT_I1, 127.4 gives 127 and
        // passes, while 127.5 gives 128 and is refused.
        if (!std::isfinite(rounded) || rounded < static_cast<double>(low)
            || rounded > static_cast<double>(high))
            return std::nullopt;
        whole = static_cast<std::int64_t>(rounded);
    }
    if (whole < low || whole > high)
        return std::nullopt;
    return whole;
}

// The source is already known to be a number, so the sole failure left is overflow. The default
// branch serves VT_I4.
Converted<Variant> ToInteger(const Number& number, VarType to)
{
    switch (to) {
    case VT_I1:
        if (auto n = IntegerIn(number, -128, 127))
            return Done(Variant::FromI1(static_cast<std::int8_t>(*n)));
        break;
    case VT_UI1:
        if (auto n = IntegerIn(number, 0, 255))
            return Done(Variant::FromUI1(static_cast<std::uint8_t>(*n)));
        break;
    case VT_I2:
        if (auto n = IntegerIn(number, -32768, 32767))
            return Done(Variant::FromI2(static_cast<std::int16_t>(*n)));
        break;
    default:
        if (auto n = IntegerIn(
                number, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()))
            return Done(Variant(static_cast<std::int32_t>(*n)));
        break;
    }
    return Overflow();
}

Converted<Variant> ToCurrency(const Number& number)
{
    // Passing the scaled integer on keeps all 64 bits; a trip through double would lose low digits
    // above 2^53.
    if (number.kind == Number::Kind::Currency)
        return Done(Variant::FromCurrency(number.integer));
    const double scaled = RoundHalfEven(number.AsReal() * CurrencyScale);
    // 2^63 is exactly representable; anything at or beyond it overflows.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9223372036854775808.0)
        return Overflow();
    return Done(Variant::FromCurrency(static_cast<std::int64_t>(scaled)));
}

Converted<Variant> ToReal(const Number& number, VarType to)
{
    const double real = number.AsReal();
    // Number text too large for a double, such as "1e999", arrives here as infinity and is
    // reported as an overflow.
    if (!std::isfinite(real))
        return Overflow();
    if (to == VT_R4) {
        // Tested before the cast, since a double beyond the float range has no defined float
        // value.
        if (std::fabs(real) > std::numeric_limits<float>::max())
            return Overflow();
        return Done(Variant::FromR4(static_cast<float>(real)));
    }
    if (to == VT_DATE) {
        if (!IsValidOleDate(real))
            return Overflow();
        return Done(Variant::FromDate(real));
    }
    return Done(Variant(real));
}

QString TextOf(const Variant& value)
{
    switch (value.Type()) {
    case VT_BOOL:
        return value.BoolValue() ? u"True"_s : u"False"_s;
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_I4:
        return QString::number(value.IntValue());
    case VT_R4:
        // A float holds about 7 decimal digits. 0.1f widened to double is 0.10000000149..., which
        // prints as "0.1" with 7 digits but would show the noise with 15.
        return FormatDouble(value.DoubleValue(), 7);
    case VT_R8:
        return FormatDouble(value.DoubleValue());
    case VT_CY:
        return FormatCurrency(value.CurrencyValue());
    case VT_DATE:
        return FormatOleDate(value.DoubleValue());
    case VT_BSTR:
        return value.StringValue();
    default:
        return u""_s; // VT_EMPTY
    }
}

Converted<Variant> FromScalar(const Variant& value, VarType to)
{
    const VarType from = value.Type();
    // These two must be refused first: TextOf would otherwise print them as empty text through its
    // default branch.
    if (from == VT_NULL || from == VT_ERROR)
        return Mismatch();
    if (to == VT_BSTR) {
        if (from == VT_DATE && !IsValidOleDate(value.DoubleValue()))
            return { Variant(), E_INVALIDARG }; // no calendar date to print
        return Done(Variant(TextOf(value)));
    }
    if (to == VT_BOOL) {
        // Text has its own path because "True" and "False" are not numbers and NumberOf would
        // refuse them.
        if (from == VT_BSTR) {
            if (const std::optional<bool> parsed = ParseBoolText(value.StringValue()))
                return Done(Variant(*parsed));
            return Mismatch();
        }
        const std::optional<Number> number = NumberOf(value);
        return number ? Done(Variant(number->AsReal() != 0.0 || number->integer != 0)) : Mismatch();
    }
    // Text must look like a date here. The text "45000" is a mismatch, although the number 45000
    // converts to a date through ToReal.
    if (to == VT_DATE && from == VT_BSTR) {
        if (const std::optional<double> parsed = ParseDateText(value.StringValue()))
            return IsValidOleDate(*parsed) ? Done(Variant::FromDate(*parsed)) : Overflow();
        return Mismatch();
    }
    const std::optional<Number> number = NumberOf(value);
    if (!number)
        return Mismatch();
    switch (to) {
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_I4:
        return ToInteger(*number, to);
    case VT_R4:
    case VT_R8:
    case VT_DATE:
        return ToReal(*number, to);
    case VT_CY:
        return ToCurrency(*number);
    default:
        return { Variant(), DISP_E_BADVARTYPE };
    }
}

// An object converts through its default property (DISPID_VALUE).
Converted<Variant> FromObject(Dispatch* object, VarType to)
{
    // Eight nested reads are allowed and a ninth gives a mismatch, which ends the recursion for an
    // object whose default value leads back to itself. A null object has no property to read and
    // is a mismatch too.
    if (!object || t_defaultValueDepth >= MaxDefaultValueDepth)
        return Mismatch();
    // The count stays raised through the conversion of the result as well as the read, because
    // that result may be another object that comes back here.
    ++t_defaultValueDepth;
    InvokeOutcome outcome = InvokeMember(*object, DISPID_VALUE, DISPATCH_PROPERTYGET);
    // A failed property read becomes a type mismatch whatever its own code was.
    Converted<Variant> converted = outcome.Succeeded() ? ChangeVariantType(outcome.value, to) : Mismatch();
    --t_defaultValueDepth;
    return converted;
}

// Matches whole values, so VT_ARRAY passes solely in combination with VT_VARIANT, and targets with
// VT_BYREF are refused. VT_UNKNOWN is refused as well.
bool IsValueKind(VarType to)
{
    switch (to) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_VARIANT:
    case VT_I1:
    case VT_UI1:
    case (VT_ARRAY | VT_VARIANT):
        return true;
    default:
        return false;
    }
}

} // namespace

Converted<Variant> ChangeVariantType(const Variant& input, VarType to)
{
    if (!IsValueKind(to))
        return { Variant(), DISP_E_BADVARTYPE };
    // Refers to the caller's storage, or to the storage a reference points at; nothing is copied
    // until a result is built.
    const Variant& value = input.Resolved();
    VarType from = value.Type();
    // Treats an object behind a pointer like one held directly, so the tests below need one case
    // for both.
    if (from == (VT_BYREF | VT_DISPATCH))
        from = VT_DISPATCH;
    // Builds a new value around the object instead of copying the source, since a copy of a
    // by-reference value would carry the caller's pointer into the result. A null object is kept
    // as Nothing.
    if (from == VT_DISPATCH && (to == VT_DISPATCH || to == VT_VARIANT))
        return Done(Variant(DispatchPtr(value.DispatchValue())));
    // The same kind is copied without a range check, and this is how VT_NULL, VT_ERROR, VT_EMPTY
    // and arrays convert to themselves.
    if (to == VT_VARIANT || to == from) {
        if (value.IsByRef())
            return Mismatch(); // a reference to nothing (a broken chain)
        return Done(value);
    }
    // Has to follow the same-kind copy above, which has already accepted pairs such as VT_NULL to
    // VT_NULL. What is left for these kinds has no conversion.
    if (value.IsArray() || (from & VT_BYREF) || to == VT_EMPTY || to == VT_NULL || to == VT_ERROR
        || to == VT_DISPATCH || to == (VT_ARRAY | VT_VARIANT))
        return Mismatch();
    if (from == VT_DISPATCH)
        return FromObject(value.DispatchValue(), to);
    return FromScalar(value, to);
}

double RoundHalfEven(double value) noexcept
{
    // Flooring keeps the difference between 0 and 1 for negative values too: -2.5 has floor -3 and
    // difference 0.5, and as -3 is odd the result is -2. Infinity and NaN fail both comparisons
    // and come out not finite, so callers test the result with isfinite.
    const double floor = std::floor(value);
    const double difference = value - floor;
    if (difference > 0.5)
        return floor + 1.0;
    if (difference < 0.5)
        return floor;
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

namespace {

// "&HFF" or "&O17": up to 32 bits, read as a signed 32-bit number.
std::optional<double> ParseRadixNumber(QStringView text)
{
    // The caller passes more than two characters, so this index is valid and at least one digit
    // follows the prefix.
    const QChar base = text[1].toUpper();
    const int radix = base == u'H' ? 16 : base == u'O' ? 8 : 0;
    if (radix == 0)
        return std::nullopt;
    const QStringView digits = text.mid(2);
    // Digits only: the text reader would also take blanks, signs and "0x".
    const auto isDigit = [radix](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= (radix == 16 ? u'9' : u'7'))
            || (radix == 16 && ((u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')));
    };
    if (!std::all_of(digits.begin(), digits.end(), isDigit))
        return std::nullopt;
    bool ok = false;
    const qulonglong bits = digits.toULongLong(&ok, radix);
    if (!ok || bits > 0xFFFFFFFFull)
        return std::nullopt;
    // The top bit becomes the sign: &HFFFFFFFF gives -1, while &HFFFF gives 65535.
    return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(bits)));
}

// The value of checked decimal text; out-of-range values become infinity
// (an overflow for every later step) or zero.
std::optional<double> DecimalValue(const std::string& digits)
{
    double value = 0.0;
    const char* first = digits.data();
    const char* last = first + digits.size();
    if (*first == '+')
        ++first; // from_chars takes no plus sign
    const auto [end, error] = std::from_chars(first, last, value);
    // from_chars reports too large and too small with the same code and leaves the value
    // unchanged, so the exponent's sign decides: "1e-999" gives 0 and "-1e999" gives minus
    // infinity. The search for a lower-case 'e' relies on ParseNumberText writing it that way.
    if (error == std::errc::result_out_of_range) {
        const auto exponent = digits.find('e');
        const bool tiny
            = exponent != std::string::npos && exponent + 1 < digits.size() && digits[exponent + 1] == '-';
        return tiny ? 0.0 : (digits.front() == '-' ? -HUGE_VAL : HUGE_VAL);
    }
    if (error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> ParseNumberText(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // A bare "&H" is too short for this branch and fails below for lack of a digit.
    if (trimmed.size() > 2 && trimmed[0] == u'&')
        return ParseRadixNumber(trimmed);
    // Check the shape and collect an ASCII copy without group separators.
    std::string digits;
    digits.reserve(static_cast<std::size_t>(trimmed.size()));
    qsizetype i = 0;
    if (trimmed[i] == u'+' || trimmed[i] == u'-')
        digits.push_back(static_cast<char>(trimmed[i++].unicode()));
    bool anyDigit = false;
    for (; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        if (c >= u'0' && c <= u'9') {
            digits.push_back(static_cast<char>(c.unicode()));
            // A separator counts once a digit has been seen, so ",5" is refused. Group sizes are
            // not checked: "1,234" gives 1234 and "1,2,3" gives 123.
            anyDigit = true;
        } else if (c == u',' && anyDigit) {
            continue;
        } else {
            break;
        }
    }
    // Digits may be missing on one side of the point, as in ".5" or "5.", but not on both.
    // Separators are not taken after it.
    if (i < trimmed.size() && trimmed[i] == u'.') {
        digits.push_back('.');
        for (++i; i < trimmed.size() && trimmed[i] >= u'0' && trimmed[i] <= u'9'; ++i) {
            digits.push_back(static_cast<char>(trimmed[i].unicode()));
            anyDigit = true;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    if (i < trimmed.size() && (trimmed[i] == u'e' || trimmed[i] == u'E')) {
        digits.push_back('e');
        ++i;
        if (i < trimmed.size() && (trimmed[i] == u'+' || trimmed[i] == u'-'))
            digits.push_back(static_cast<char>(trimmed[i++].unicode()));
        const qsizetype exponentStart = i;
        for (; i < trimmed.size() && trimmed[i] >= u'0' && trimmed[i] <= u'9'; ++i)
            digits.push_back(static_cast<char>(trimmed[i].unicode()));
        // An exponent mark needs digits, so "1e" and "1e+" are not numbers.
        if (i == exponentStart)
            return std::nullopt;
    }
    // Leftover characters make the whole text invalid: "12abc" gives none, not 12.
    if (i != trimmed.size())
        return std::nullopt;
    return DecimalValue(digits);
}

std::optional<bool> ParseBoolText(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    if (trimmed.compare(u"True", Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(u"False", Qt::CaseInsensitive) == 0)
        return false;
    if (const std::optional<double> number = ParseNumberText(trimmed))
        return *number != 0.0;
    return std::nullopt;
}

QString FormatDouble(double value, int significantDigits)
{
    if (value == 0.0)
        return u"0"_s; // also for -0
    if (std::isnan(value))
        return u"NaN"_s;
    if (std::isinf(value))
        return value > 0 ? u"Infinity"_s : u"-Infinity"_s;
    char buffer[64];
    // to_chars ignores the locale and the general format drops trailing zeros, so 0.1 + 0.2 prints
    // as "0.3" with 15 digits. The exponent has at least two digits, as in "1e-05".
    const auto [end, error]
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, significantDigits);
    Q_ASSERT(error == std::errc());
    QString text = QString::fromLatin1(buffer, end - buffer);
    text.replace(u'e', u'E');
    return text;
}

QString FormatCurrency(std::int64_t scaledValue)
{
    const bool negative = scaledValue < 0;
    // Work in unsigned arithmetic so that the most negative value has a magnitude.
    const std::uint64_t magnitude
        = negative ? 0 - static_cast<std::uint64_t>(scaledValue) : static_cast<std::uint64_t>(scaledValue);
    QString text = QString::number(magnitude / CurrencyScale);
    std::uint64_t fraction = magnitude % CurrencyScale;
    if (fraction != 0) {
        // Padding restores the leading zeros of the fraction: scaled 100005 has fraction 5, which
        // becomes "0005" and prints as 10.0005. Scaled 125000 has fraction 5000 and prints as
        // 12.5. The trimming loop ends because the fraction is not zero.
        QString decimals = QString::number(fraction).rightJustified(4, u'0');
        while (decimals.endsWith(u'0'))
            decimals.chop(1);
        text += u'.' + decimals;
    }
    return negative ? u'-' + text : text;
}

// Expects a valid date; FromScalar checks with IsValidOleDate before it asks for the text.
QString FormatOleDate(double oleDate)
{
    const QDateTime dateTime = DateTimeFromOleDate(oleDate);
    const QString date = dateTime.date().toString(u"M/d/yyyy");
    const QTime time = dateTime.time();
    // Hours 0 and 12 both print as 12, so midnight is 12:00:00 AM, noon is 12:00:00 PM and 13 is 1
    // PM.
    const QString timeText = QString::number(time.hour() % 12 == 0 ? 12 : time.hour() % 12)
        + time.toString(u":mm:ss") + (time.hour() < 12 ? u" AM"_s : u" PM"_s);
    // The day after rounding decides: 0.9999999999 is already 1899-12-31.
    if (dateTime.date() == QDate(1899, 12, 30))
        return timeText;
    // Comes after the base-day test, so the value 0 prints as "12:00:00 AM" and not as a bare
    // date.
    if (time.msecsSinceStartOfDay() == 0)
        return date;
    return date + u' ' + timeText;
}

namespace {

std::optional<QDate> ParseDatePart(const QRegularExpressionMatch& match)
{
    int year = 0, month = 0, day = 0;
    // The captured length tells which form of the pattern matched.
    if (match.capturedLength(u"isoYear") > 0) {
        year = match.captured(u"isoYear").toInt();
        month = match.captured(u"isoMonth").toInt();
        day = match.captured(u"isoDay").toInt();
    } else if (match.capturedLength(u"year") > 0) {
        month = match.captured(u"month").toInt();
        day = match.captured(u"day").toInt();
        const QString yearText = match.captured(u"year");
        year = yearText.toInt();
        // Decided by the length of the text, not the number: "29" gives 2029 and "30" gives 1930,
        // while "0029" stays year 29.
        if (yearText.size() <= 2)
            year += year < 30 ? 2000 : 1900; // two-digit years: 1930 to 2029
    } else {
        // This is day 0 of the date scale, so the result is the time's fraction alone: "6:00"
        // gives 0.25.
        return QDate(1899, 12, 30); // a time alone
    }
    // The pattern checks digit counts only; QDate refuses month 13 or February 30.
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QTime> ParseTimePart(const QRegularExpressionMatch& match)
{
    if (match.capturedLength(u"hour") == 0)
        return QTime(0, 0);
    int hour = match.captured(u"hour").toInt();
    const int minute = match.captured(u"minute").toInt();
    // Seconds that were not given are an empty capture, which toInt reads as 0.
    const int second = match.captured(u"second").toInt();
    const QString half = match.captured(u"half").toUpper();
    if (!half.isEmpty()) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        // The remainder turns 12 into 0 before the half day is added: 12 AM gives 0, 12 PM gives
        // 12 and 1 PM gives 13.
        hour = (hour % 12) + (half == u"PM" ? 12 : 0);
    }
    const QTime time(hour, minute, second);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

} // namespace

std::optional<double> ParseDateText(QStringView text)
{
    // The year tries two digits first; the end anchor makes the match step back and take four for
    // "1/5/2024".
    static const QRegularExpression pattern(
        uR"(^\s*(?:(?:(?<month>\d{1,2})/(?<day>\d{1,2})/(?<year>\d{2}|\d{4}))|)"
        uR"((?:(?<isoYear>\d{4})-(?<isoMonth>\d{1,2})-(?<isoDay>\d{1,2})))?)"
        uR"((?:(?:\s+|T)?(?<hour>\d{1,2}):(?<minute>\d{2})(?::(?<second>\d{2}))?(?:\s*(?<half>[AaPp][Mm]))?)?\s*$)"_s);
    const QRegularExpressionMatch match = pattern.match(text.toString());
    // Date and time are both optional in the pattern, so blank text matches it and has to be
    // refused separately.
    if (!match.hasMatch() || text.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<QDate> date = ParseDatePart(match);
    const std::optional<QTime> time = ParseTimePart(match);
    if (!date || !time)
        return std::nullopt;
    // "1/1/1900 6:00 PM" lies two days and 18 hours after the base day and gives 2.75. The range
    // is left to the caller: FromScalar tests the result with IsValidOleDate.
    return OleDateFromDateTime(QDateTime(*date, *time));
}

} // namespace platform
