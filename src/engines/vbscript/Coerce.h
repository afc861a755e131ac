#pragma once

#include "engines/runtime/NumberChars.h"
#include "engines/vbscript/Value.h"

#include <optional>

namespace engines::vbscript {

// The language's conversions between subtypes. Each raises the error the
// language raises: "Invalid use of Null" (94) for Null where a value is needed,
// "Type mismatch" (13) for text that is not a number or date, "Overflow" (6)
// when the result does not fit. Objects are read through their default member.

// The value itself, or the default member's value of an object.
Value Resolve(const Value& v);
// The value of an object's default member for the functions that look through
// an object to its value; empty for Nothing, for an object without one, or
// when reading it fails.
std::optional<Value> DefaultValue(const Value& v);

double ToDouble(const Value& v);
float ToSingle(const Value& v);
// Round half to even, as every integer conversion of the language does.
std::int32_t ToLong(const Value& v);
std::int16_t ToInteger(const Value& v);
std::uint8_t ToByte(const Value& v);
std::int64_t ToCurrency(const Value& v);
bool ToBool(const Value& v);
double ToDate(const Value& v);
QString ToString(const Value& v);
// CStr of a number that is quick to write, written without allocating: a
// Byte, Integer or Long, or a Single or Double holding a whole number of
// fewer digits than it shows. Empty for any other value.
std::optional<NumberChars> QuickNumberChars(const Value& v) noexcept;
// CStr of a double, with the given number of significant digits.
QString NumberToString(double d, int significantDigits = 15);
QString CurrencyToString(std::int64_t scaled);

// Numeric text as the conversions read it: blanks around, a sign, decimal or
// exponent form, &H/&O; thousands separators are allowed before the point.
std::optional<double> ParseNumber(const QString& text);
bool IsNumeric(const Value& v);
// Text that reads as a Boolean: "True", "False", "#TRUE#", "#FALSE#", in any
// case.
std::optional<bool> BooleanText(const QString& text);
bool IsDate(const Value& v);

// Double → Long with overflow check, for callers that already have a number.
std::int32_t RoundToLong(double d);
// An amount in ten-thousandths → Currency, rounded half to even, with the
// overflow check; long double keeps all 64 bits of the largest amounts.
std::int64_t ScaledToCurrency(long double scaled);

} // namespace engines::vbscript
