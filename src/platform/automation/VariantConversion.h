#pragma once

#include "platform/automation/Variant.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace platform {

// The automation conversion rules behind Variant::ChangeType, kept apart
// from the value type because they are the part that grows: text to number
// and date, number and date to text, range checks and banker's rounding.
// Pure functions, safe on any thread (an object's default property is read
// through its own Invoke, under that object's thread rules).

// Converts to one of the scalar kinds, VT_BSTR, VT_DISPATCH, VT_NULL,
// VT_EMPTY, VT_ERROR or VT_VARIANT (a plain copy with references looked
// through). Failures: DISP_E_TYPEMISMATCH, DISP_E_OVERFLOW, DISP_E_BADVARTYPE
// for a target kind that is not a value kind.
Converted<Variant> ChangeVariantType(const Variant& value, VarType to);

// Number text as scripts write it: blanks around, a sign, digits with ','
// group separators, one '.', an exponent, or &H / &O for hexadecimal and
// octal (up to 32 bits, read as a signed 32-bit number). None when the text
// is not a number.
std::optional<double> ParseNumberText(QStringView text);

// "True"/"False" (any case) or a number; none otherwise.
std::optional<bool> ParseBoolText(QStringView text);

// Dates as M/D/YYYY or YYYY-MM-DD, optionally followed by a time
// h:mm[:ss] [AM|PM], or a time alone (which lies on 1899-12-30).
std::optional<double> ParseDateText(QStringView text);

// Shortest text: up to 15 significant digits (7 for a float), no trailing
// zeros, "1E+15" / "1E-05" outside the plain range.
QString FormatDouble(double value, int significantDigits = 15);
QString FormatCurrency(std::int64_t scaledValue);
// Date part only when there is no time, time only on 1899-12-30.
QString FormatOleDate(double oleDate);

// Rounds half to even, as automation conversions to integers do (2.5 -> 2).
double RoundHalfEven(double value) noexcept;

} // namespace platform
