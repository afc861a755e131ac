/*
 * Implements the language's implicit conversions and the operators built on them: equality,
 * ordering, addition and typeof. Objects first become primitives through ToPrimitive, which asks
 * the object's DefaultValue with a hint; ToNumber and ToText then finish the job. The operators
 * try the cases that need no conversion first and fall back to these steps. Converting an object
 * can run script code, so the order of conversions is visible to scripts.
 */
#include "engines/jscript/Conversions.h"

#include "engines/jscript/HostObjects.h"
#include "engines/jscript/NumberConversion.h"
#include "engines/jscript/NumberFormat.h"
#include "engines/jscript/Realm.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace engines::jscript {

bool ToBoolean(const Value& value) noexcept
{
    switch (value.kind()) {
    case Kind::Boolean:
        return value.AsBoolean();
    case Kind::Number:
        // NaN differs from 0, so it needs its own test to come out false; -0 equals 0 and is false
        // already.
        return value.AsNumber() != 0 && !std::isnan(value.AsNumber());
    case Kind::String:
        return value.TextSize() > 0;
    case Kind::Object:
        return true;
    default:
        return false;
    }
}

Value ToPrimitive(Realm& realm, const Value& value, Hint hint)
{
    if (!value.IsObject())
        return value;
    return value.AsObject()->DefaultValue(realm, hint);
}

double ToNumber(Realm& realm, const Value& value)
{
    switch (value.kind()) {
    case Kind::Number:
        return value.AsNumber();
    case Kind::Boolean:
        return value.AsBoolean() ? 1 : 0;
    case Kind::Null:
        return 0;
    case Kind::String:
        return TextToNumber(value.AsView());
    case Kind::Object:
        // The recursion ends once DefaultValue has given a primitive: an object whose value is
        // "12" takes the String case next and yields 12.
        return ToNumber(realm, ToPrimitive(realm, value, Hint::Number));
    default:
        return std::nan("");
    }
}

Text ToText(Realm& realm, const Value& value)
{
    static const Text undefinedText(u"undefined"_s), nullText(u"null"_s), trueText(u"true"_s),
        falseText(u"false"_s);
    switch (value.kind()) {
    case Kind::String:
        return value.AsText();
    case Kind::Number:
        return NumberToText(value.AsNumber());
    case Kind::Boolean:
        return value.AsBoolean() ? trueText : falseText;
    case Kind::Null:
        return nullText;
    case Kind::Object:
        return ToText(realm, ToPrimitive(realm, value, Hint::String));
    default:
        return undefinedText;
    }
}

QString ToQString(Realm& realm, const Value& value)
{
    return ToText(realm, value).ToQString();
}

// An object comes back as itself, so changes made through the result reach it. A primitive gets a
// new wrapper on each call, so properties set on that are lost with it.
Ref<JsObject> ToObject(Realm& realm, const Value& value)
{
    Intrinsics& builtins = realm.Builtins();
    JsObject* prototype = nullptr;
    ObjectClass objectClass = ObjectClass::Object;
    switch (value.kind()) {
    case Kind::Object:
        return Ref<JsObject>(value.AsObject());
    case Kind::Boolean:
        prototype = builtins.booleanPrototype.get();
        objectClass = ObjectClass::Boolean;
        break;
    case Kind::Number:
        prototype = builtins.numberPrototype.get();
        objectClass = ObjectClass::Number;
        break;
    case Kind::String:
        prototype = builtins.stringPrototype.get();
        objectClass = ObjectClass::String;
        break;
    default:
        // Undefined and null have no wrapper. Throw must not return, or a wrapper without a
        // prototype would be made below.
        realm.Throw(JsError::ObjectExpected);
    }
    Ref<JsObject> wrapper = realm.GetHeap().New<JsObject>(prototype, objectClass);
    // The wrapper keeps the primitive, which ThisPrimitive reads back when a method is called on
    // it.
    wrapper->SetPrimitive(value);
    // Only strings carry a `length` of their own; it is fixed because the wrapped text can't
    // change.
    if (value.IsString())
        wrapper->Define(u"length"_s, Value::Number(static_cast<double>(value.TextSize())),
            DontEnum | DontDelete | ReadOnly);
    return wrapper;
}

double ToInteger(Realm& realm, const Value& value)
{
    return ToIntegerValue(ToNumber(realm, value));
}

std::int32_t ToInt32(Realm& realm, const Value& value)
{
    if (value.IsNumber())
        return jscript::ToInt32(value.AsNumber());
    return jscript::ToInt32(ToNumber(realm, value));
}

std::uint32_t ToUint32(Realm& realm, const Value& value)
{
    return jscript::ToUint32(ToNumber(realm, value));
}

PropertyKey ToPropertyKey(Realm& realm, const Value& value)
{
    // A number that is an array index becomes a key without its text being made. Other numbers go
    // through their text, so 1.5 is the name "1.5".
    if (value.IsNumber()) {
        if (const std::optional<std::uint32_t> index = PropertyKey::IndexOf(value.AsNumber()))
            return PropertyKey::FromIndex(*index);
    }
    return PropertyKey(ToText(realm, value));
}

bool StrictEquals(const Value& a, const Value& b)
{
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    case Kind::Undefined:
    case Kind::Null:
        return true;
    case Kind::Number:
        // Comparing as doubles makes NaN unequal to itself and 0 equal to -0.
        return a.AsNumber() == b.AsNumber();
    case Kind::String:
        return a.SameText(b) || a.AsView() == b.AsView();
    case Kind::Boolean:
        return a.AsBoolean() == b.AsBoolean();
    case Kind::Object:
        // Two different objects may still stand for the same program object, so unequal pointers
        // don't settle it.
        return a.AsObject() == b.AsObject() || IsSameProgramObject(a.AsObject(), b.AsObject());
    default:
        return false;
    }
}

bool LooseEquals(Realm& realm, const Value& a, const Value& b)
{
    if (a.kind() == b.kind())
        return StrictEquals(a, b);
    if (a.IsNullish() && b.IsNullish())
        return true;
    // This must come before the numeric steps: ToNumber turns null into 0, which would make `null
    // == 0` true.
    if (a.IsNullish() || b.IsNullish())
        return false;
    if (a.IsNumber() && b.IsString())
        return a.AsNumber() == ToNumber(realm, b);
    if (a.IsString() && b.IsNumber())
        return ToNumber(realm, a) == b.AsNumber();
    // A boolean becomes a number and the comparison starts again. `true == "1"` goes on as 1
    // against "1" and is true; `true == "true"` compares 1 with NaN and is false.
    if (a.IsBoolean())
        return LooseEquals(realm, Value::Number(a.AsBoolean() ? 1 : 0), b);
    if (b.IsBoolean())
        return LooseEquals(realm, a, Value::Number(b.AsBoolean() ? 1 : 0));
    // No hint is given, so the object uses its default conversion. Two objects never get here,
    // since equal kinds were handled at the top.
    if ((a.IsString() || a.IsNumber()) && b.IsObject())
        return LooseEquals(realm, a, ToPrimitive(realm, b));
    if (a.IsObject() && (b.IsString() || b.IsNumber()))
        return LooseEquals(realm, ToPrimitive(realm, a), b);
    return false;
}

// NotLess covers equal and greater, so 2 against 2 gives NotLess. Undefined is kept apart for NaN,
// so that a caller deriving `>=` from "not less" can still answer false.
Ordering Compare(Realm& realm, const Value& a, const Value& b)
{
    if (a.IsNumber() && b.IsNumber()) {
        const double x = a.AsNumber();
        const double y = b.AsNumber();
        if (std::isnan(x) || std::isnan(y))
            return Ordering::Undefined;
        return x < y ? Ordering::Less : Ordering::NotLess;
    }
    // Both sides are converted before either is looked at, the first argument first.
    const Value pa = ToPrimitive(realm, a, Hint::Number);
    const Value pb = ToPrimitive(realm, b, Hint::Number);
    // Only two strings compare as text: "10" is less than "9" because '1' sorts before '9'. With a
    // number on one side, "10" against 9 compares 10 with 9 and is not less.
    if (pa.IsString() && pb.IsString())
        return pa.AsView().compare(pb.AsView()) < 0 ? Ordering::Less : Ordering::NotLess;
    const double x = ToNumber(realm, pa);
    const double y = ToNumber(realm, pb);
    if (std::isnan(x) || std::isnan(y))
        return Ordering::Undefined;
    return x < y ? Ordering::Less : Ordering::NotLess;
}

QString TypeOf(const Value& value)
{
    switch (value.kind()) {
    case Kind::Boolean:
        return u"boolean"_s;
    case Kind::Number:
        return u"number"_s;
    case Kind::String:
        return u"string"_s;
    case Kind::Null:
        // Null reports "object", as the language defines it, though it has a kind of its own here.
        return u"object"_s;
    case Kind::Object:
        return value.AsObject()->TypeOf();
    default:
        return u"undefined"_s;
    }
}

Value Add(Realm& realm, const Value& a, const Value& b)
{
    if (a.IsNumber() && b.IsNumber())
        return Value::Number(a.AsNumber() + b.AsNumber());
    if (a.IsString() && b.IsString())
        return Value::String(Text::Concat(a.Borrow(), b.AsView()));
    // Text and a number, the commonest mixed sum: the number's text is
    // appended from the stack.
    if (a.IsString() && b.IsNumber())
        return Value::String(Text::Concat(a.Borrow(), NumberToChars(b.AsNumber()).view()));
    // One string among the primitives is enough to join texts: 1 + "2" gives "12". Otherwise both
    // become numbers, so true + null gives 1 and undefined + 1 gives NaN.
    const Value pa = ToPrimitive(realm, a);
    const Value pb = ToPrimitive(realm, b);
    if (pa.IsString() || pb.IsString())
        return Value::String(Text::Concat(ToText(realm, pa), ToText(realm, pb)));
    return Value::Number(ToNumber(realm, pa) + ToNumber(realm, pb));
}

Text NumberToText(double number)
{
    const NumberChars chars = NumberToChars(number);
    // One digit, as a loop counter often is: a shared text.
    if (chars.view().size() == 1)
        return Text::OfCharacter(chars.view().front().unicode());
    return Text(chars.view());
}

} // namespace engines::jscript
