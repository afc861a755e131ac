/*
 * Turns numbers and dates into display text for four script functions. The three numeric ones
 * refuse Null, coerce their first argument and share one formatter, which reads the digit count
 * and three tristate options from consecutive argument positions; they differ only in scaling,
 * prefix, suffix and default negative form. The date function picks a layout by number instead.
 * AddFormatBuiltins enters all four in the table with their smallest and largest argument counts.
 */
#include "engines/vbscript/Builtins.h"
#include "engines/vbscript/Coerce.h"
#include "engines/vbscript/DateTime.h"
#include "engines/vbscript/Errors.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace engines::vbscript {

namespace {

using Args = std::span<Value>;

// The tristate arguments: -2 (vbUseDefault) or omitted takes the default.
bool Tristate(Args a, std::size_t i, bool fallback)
{
    if (!Given(a, i))
        return fallback;
    const int v = ToLong(a[i]);
    // Other than -2, any nonzero number switches the option on, so 1 works as well as -1.
    return v == -2 ? fallback : v != 0;
}

// A number with `digits` decimals (rounded half away from zero, as display
// rounding does), thousands groups, and the chosen negative form.
QString FormatFixed(double value, Args a, std::size_t digitsArg, bool parensDefault, const QString& prefix,
    const QString& suffix)
{
    // -1 stands for an omitted count and may also be passed outright; both give two decimals.
    int digits = Given(a, digitsArg) ? ToLong(a[digitsArg]) : -1;
    if (digits == -1)
        digits = 2;
    if (digits < 0 || digits > 255)
        Throw(ErrInvalidCall);
    const bool leadingZero = Tristate(a, digitsArg + 1, true);
    const bool parens = Tristate(a, digitsArg + 2, parensDefault);
    const bool group = Tristate(a, digitsArg + 3, true);
    // The scale stops at 10^15. With 20 digits the value is rounded at the fifteenth decimal and
    // still printed with 20.
    const double scale = std::pow(10.0, std::min(digits, 15));
    // Past 2^52 a double has no fraction left to round (and scaling it could
    // overflow to infinity).
    const double magnitude = std::fabs(value);
    if (!std::isfinite(magnitude))
        Throw(ErrOverflow);
    const double rounded = magnitude >= 0x1p52 ? magnitude : std::round(magnitude * scale) / scale;
    QString text = QString::number(rounded, 'f', digits);
    if (!leadingZero && text.startsWith(u"0."_s))
        text.remove(0, 1);
    if (group) {
        const qsizetype point = text.indexOf(u'.');
        qsizetype end = point < 0 ? text.size() : point;
        // Working from the right keeps the positions still to come valid: "1234567.89" gets commas
        // at 4 and then at 1, giving "1,234,567.89". Stopping above 0 keeps "123" free of a
        // leading comma.
        for (qsizetype i = end - 3; i > 0; i -= 3)
            text.insert(i, u',');
    }
    text = prefix + text + suffix;
    // A negative value that rounds to zero loses its sign: -0.001 with two digits gives "0.00".
    const bool negative = value < 0 && rounded != 0;
    if (!negative)
        return text;
    return parens ? u'(' + text + u')' : u'-' + text;
}

Value FormatNumber(Interpreter&, Frame&, Args a)
{
    if (a[0].deref().isNull())
        Throw(ErrTypeMismatch);
    return Value::String(FormatFixed(ToDouble(a[0]), a, 1, false, QString(), QString()));
}

Value FormatCurrency(Interpreter&, Frame&, Args a)
{
    if (a[0].deref().isNull())
        Throw(ErrTypeMismatch);
    return Value::String(FormatFixed(ToDouble(a[0]), a, 1, true, u"$"_s, QString()));
}

Value FormatPercent(Interpreter&, Frame&, Args a)
{
    if (a[0].deref().isNull())
        Throw(ErrTypeMismatch);
    return Value::String(FormatFixed(ToDouble(a[0]) * 100.0, a, 1, false, QString(), u"%"_s));
}

Value FormatDateTime(Interpreter&, Frame&, Args a)
{
    if (a[0].deref().isNull())
        Throw(ErrTypeMismatch);
    const double d = ToDate(a[0]);
    const int format = Given(a, 1) ? ToLong(a[1]) : 0;
    switch (format) {
    case 0:
        return Value::String(FormatDate(d));
    case 1:
        return Value::String(FormatDatePart(d, true));
    case 2:
        return Value::String(FormatDatePart(d, false));
    case 3:
        return Value::String(FormatTimePart(d));
    case 4:
        return Value::String(FormatTimePart(d, false, true));
    default:
        Throw(ErrInvalidCall);
    }
}

} // namespace

void AddFormatBuiltins(BuiltinTable& t)
{
    AddFunction(t, u"FormatNumber", &FormatNumber, 1, 5);
    AddFunction(t, u"FormatCurrency", &FormatCurrency, 1, 5);
    AddFunction(t, u"FormatPercent", &FormatPercent, 1, 5);
    AddFunction(t, u"FormatDateTime", &FormatDateTime, 1, 2);
}

} // namespace engines::vbscript
