#pragma once

#include "engines/jscript/Object.h"

#include <QString>

namespace engines::jscript {

// The language's conversions and comparisons (ES3 sections 9, 11.8, 11.9).
bool ToBoolean(const Value& value) noexcept;
double ToNumber(Realm& realm, const Value& value);
Text ToText(Realm& realm, const Value& value);
// A number's text, as ToText gives it.
Text NumberToText(double number);
QString ToQString(Realm& realm, const Value& value);
Value ToPrimitive(Realm& realm, const Value& value, Hint hint = Hint::None);
// An object for the value; undefined and null raise "Object expected".
Ref<JsObject> ToObject(Realm& realm, const Value& value);
double ToInteger(Realm& realm, const Value& value);
std::int32_t ToInt32(Realm& realm, const Value& value);
std::uint32_t ToUint32(Realm& realm, const Value& value);
PropertyKey ToPropertyKey(Realm& realm, const Value& value);

bool StrictEquals(const Value& a, const Value& b);
bool LooseEquals(Realm& realm, const Value& a, const Value& b);
// a < b: true, false, or undefined (NaN involved) as ES3's comparison gives it.
enum class Ordering : std::uint8_t { Less, NotLess, Undefined };
Ordering Compare(Realm& realm, const Value& a, const Value& b);

QString TypeOf(const Value& value);
// a + b for any values: text when either primitive is text.
Value Add(Realm& realm, const Value& a, const Value& b);

} // namespace engines::jscript
