#pragma once

#include "engines/runtime/NumberChars.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace engines::jscript {

// Number to text as the language writes it: the shortest digits that read
// back as the same number, in plain notation from 1e-6 to below 1e21 and in
// exponent notation ("1e+21", "1.5e-7") outside.
NumberChars NumberToChars(double value) noexcept;
QString NumberToQString(double value);
// In another base (2 to 36), as Number.prototype.toString(radix) writes it.
QString NumberToRadix(double value, int radix);
// Number.prototype.toPrecision with 1 to 21 significant digits.
QString PrecisionText(double value, int precision);

// Text to number as the language reads it (the rules of Number("…")):
// blanks around, decimal with optional exponent, "0x" hexadecimal,
// "Infinity" with a sign; the empty text is 0; anything else NaN.
double TextToNumber(QStringView text);
// parseFloat's reading: the longest decimal prefix after leading blanks.
double ParseFloatPrefix(QStringView text);
// parseInt's reading in `radix` (0: decimal, or hexadecimal after "0x", and
// octal after a leading 0 as JScript reads it).
double ParseIntPrefix(QStringView text, int radix);

} // namespace engines::jscript
