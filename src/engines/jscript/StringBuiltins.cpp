// String and its methods that take no regular expression (match, replace,
// search and split live with RegExp).

#include "engines/jscript/Builtins.h"
#include "engines/jscript/Conversions.h"
#include "engines/jscript/Realm.h"
#include "engines/jscript/StringMethods.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace engines::jscript {

// A string is returned as it is. Null and undefined are replaced by the global object, whose text
// is then used, and other values are converted directly.
Text ThisText(Realm& realm, const Value& thisValue)
{
    if (thisValue.IsString())
        return thisValue.AsText();
    return ToText(realm, thisValue.IsNullish() ? Value::Object(realm.Global()) : thisValue);
}

namespace {

// Clamps ToInteger(v) into [0, length]; `fallback` for undefined.
qsizetype Clamped(Realm& realm, const Value& v, qsizetype length, qsizetype fallback)
{
    if (v.IsUndefined())
        return fallback;
    const double n = ToInteger(realm, v);
    // Clamping happens while the number is still a double, so an infinite or huge value is in
    // range before the cast. For length 5, -3 gives 0 and 12 gives 5.
    return static_cast<qsizetype>(std::clamp<double>(n, 0, static_cast<double>(length)));
}

Value StringCall(Realm& realm, const Value&, Args args)
{
    // The test is on the number of arguments, not their value: no argument gives the empty string,
    // while an explicit undefined is converted to text.
    return args.empty() ? Value::String(Text()) : Value::String(ToText(realm, args[0]));
}

Value StringConstruct(Realm& realm, const Value&, Args args)
{
    // Reuses the conversion of the plain call and wraps its result, so both forms treat a missing
    // argument alike.
    return Value::Object(ToObject(realm, StringCall(realm, Value(), args)));
}

Value FromCharCode(Realm& realm, const Value&, Args args)
{
    // A single character needs no string buffer. The mask keeps the low 16 bits, here and in the
    // loop below: 65601 is 0x10041, which becomes 0x41, the letter A.
    if (args.size() == 1)
        return Value::String(Text::OfCharacter(static_cast<char16_t>(ToUint32(realm, args[0]) & 0xFFFF)));
    QString text;
    text.reserve(static_cast<qsizetype>(args.size()));
    for (const Value& v : args)
        text += QChar(static_cast<char16_t>(ToUint32(realm, v) & 0xFFFF));
    return Value::String(text);
}

// Serves both toString and valueOf. It does not go through ThisText, so another kind of this value
// is not simply turned into text.
Value StringValue(Realm& realm, const Value& thisValue, Args)
{
    return ThisPrimitive(realm, thisValue, Kind::String, ObjectClass::String, JsError::StringExpected);
}

Value CharAt(Realm& realm, const Value& thisValue, Args args)
{
    const Text text = ThisText(realm, thisValue);
    const double at = ToInteger(realm, Arg(args, 0));
    // The range is checked on the double, so an index too large for the cast never reaches it. For
    // "abc", 2 gives "c" and 3 gives the empty string.
    if (at < 0 || at >= static_cast<double>(text.size()))
        return Value::String(Text());
    return Value::String(text.Mid(static_cast<qsizetype>(at), 1));
}

Value CharCodeAt(Realm& realm, const Value& thisValue, Args args)
{
    const Text text = ThisText(realm, thisValue);
    const double at = ToInteger(realm, Arg(args, 0));
    // The same range check as in CharAt, but a position outside the text gives NaN, since no
    // number could stand for a missing character.
    if (at < 0 || at >= static_cast<double>(text.size()))
        return Value::Number(std::nan(""));
    return Value::Number(text.at(static_cast<qsizetype>(at)));
}

// Arguments are converted and appended one at a time from left to right, so script run by a later
// conversion comes after the earlier ones are done.
Value ConcatMethod(Realm& realm, const Value& thisValue, Args args)
{
    Text result = ThisText(realm, thisValue);
    for (const Value& v : args)
        result.Append(ToText(realm, v));
    return Value::String(result);
}

Value IndexOf(Realm& realm, const Value& thisValue, Args args)
{
    const Text text = ThisText(realm, thisValue);
    const Text search = ToText(realm, Arg(args, 0));
    // Qt counts a negative start from the end of the text, so it has to be clamped to 0 first. A
    // start past the end becomes the length, where only an empty search text matches: "abc"
    // searched for "" from 9 gives 3.
    const qsizetype from = Clamped(realm, Arg(args, 1), text.size(), 0);
    return Value::Number(static_cast<double>(text.view().indexOf(search.view(), from)));
}

Value LastIndexOf(Realm& realm, const Value& thisValue, Args args)
{
    const Text text = ThisText(realm, thisValue);
    const Text search = ToText(realm, Arg(args, 0));
    // ToNumber keeps NaN visible, where ToInteger would turn it into 0. A missing or non-numeric
    // position therefore means searching from the end rather than only at the beginning.
    const double position = ToNumber(realm, Arg(args, 1));
    const qsizetype from = std::isnan(position)
        ? text.size()
        : static_cast<qsizetype>(
            std::clamp<double>(std::trunc(position), 0, static_cast<double>(text.size())));
    if (search.size() > text.size())
        return Value::Number(-1);
    // The last place where the search text still fits, which keeps every slice in the loop within
    // the text. For "canal" and "a" the start is 5 - 1 = 4 and the match is at 3; with position 2
    // the match is at 1.
    const qsizetype start = std::min(from, text.size() - search.size());
    for (qsizetype i = start; i >= 0; --i)
        if (text.view().sliced(i, search.size()) == search.view())
            return Value::Number(static_cast<double>(i));
    return Value::Number(-1);
}

Value LocaleCompare(Realm& realm, const Value& thisValue, Args args)
{
    const int c
        = QString::localeAwareCompare(ThisText(realm, thisValue).ToQString(), ToQString(realm, Arg(args, 0)));
    // The comparison promises only a sign, so the result is reduced to -1, 0 or 1.
    return Value::Number(c < 0 ? -1 : c > 0 ? 1 : 0);
}

Value Slice(Realm& realm, const Value& thisValue, Args args)
{
    // Unlike the other methods, slice cuts the text "null" or "undefined".
    const Text text = thisValue.IsNullish() ? ToText(realm, thisValue) : ThisText(realm, thisValue);
    const double length = static_cast<double>(text.size());
    // Turns an argument into an offset within [0, length], counting a negative one from the end.
    // For "hello", -3 gives 2 and -9 gives 0; undefined gives the fallback.
    auto relative = [&](const Value& v, double fallback) {
        if (v.IsUndefined())
            return fallback;
        const double n = ToInteger(realm, v);
        return n < 0 ? std::max(0.0, length + n) : std::min(n, length);
    };
    const double start = relative(Arg(args, 0), 0);
    const double end = relative(Arg(args, 1), length);
    // Crossed bounds give an empty string and are not swapped as in Substring: slice(3, 1) of
    // "hello" is empty.
    if (end <= start)
        return Value::String(Text());
    return Value::String(text.Mid(static_cast<qsizetype>(start), static_cast<qsizetype>(end - start)));
}

Value Substring(Realm& realm, const Value& thisValue, Args args)
{
    const Text text = ThisText(realm, thisValue);
    qsizetype start = Clamped(realm, Arg(args, 0), text.size(), 0);
    qsizetype end = Clamped(realm, Arg(args, 1), text.size(), text.size());
    // Both bounds are already within the text, so swapping them is enough to make the length
    // non-negative: substring(3, 1) of "hello" takes offsets 1 to 3 and gives "el".
    if (start > end)
        std::swap(start, end);
    return Value::String(text.Mid(start, end - start));
}

// JScript reads a negative start as 0, not from the end.
Value Substr(Realm& realm, const Value& thisValue, Args args)
{
    const Text text = ThisText(realm, thisValue);
    const qsizetype start = Clamped(realm, Arg(args, 0), text.size(), 0);
    // The limit is what remains after the start, so start plus count cannot pass the end. For
    // "hello", substr(3, 9) has a count of 2 and gives "lo"; a negative count gives 0.
    const qsizetype count = Clamped(realm, Arg(args, 1), text.size() - start, text.size() - start);
    return Value::String(text.Mid(start, count));
}

// Also serves toLocaleLowerCase: QString::toLower does not depend on the user's locale, so both
// names give the same result.
Value ToLower(Realm& realm, const Value& thisValue, Args)
{
    return Value::String(ThisText(realm, thisValue).ToQString().toLower());
}

Value ToUpper(Realm& realm, const Value& thisValue, Args)
{
    return Value::String(ThisText(realm, thisValue).ToQString().toUpper());
}

// The HTML methods: the text inside a tag, with an attribute for some.
template <const char16_t* Tag, const char16_t* Attribute>
Value Html(Realm& realm, const Value& thisValue, Args args)
{
    const QStringView tag(Tag);
    const QStringView name(Attribute);
    // The argument is converted only for a tag with an attribute, and before the this value, which
    // fixes the order in which script called by the conversions runs.
    const Text value = name.isEmpty() ? Text() : ToText(realm, Arg(args, 0));
    const Text text = ThisText(realm, thisValue);
    // The whole length first: a result past the longest string raises "Out
    // of memory" before any of it is built.
    const qsizetype length
        = 2 * tag.size() + 5 + text.size() + (name.isEmpty() ? 0 : name.size() + value.size() + 4);
    RequireTextLength(length);
    QString out;
    out.reserve(length);
    out += u'<';
    out += tag;
    if (!name.isEmpty()) {
        out += u' ';
        out += name;
        out += u"=\""_s;
        out += value.view();
        out += u'"';
    }
    out += u'>';
    out += text.view();
    out += u"</"_s;
    out += tag;
    out += u'>';
    return Value::String(out);
}

// Named arrays, because a string literal cannot be a template argument and Html takes its tag and
// attribute as pointers.
constexpr char16_t NoAttribute[] = u"";
constexpr char16_t TagA[] = u"A";
constexpr char16_t TagBig[] = u"BIG";
constexpr char16_t TagBlink[] = u"BLINK";
constexpr char16_t TagB[] = u"B";
constexpr char16_t TagTt[] = u"TT";
constexpr char16_t TagFont[] = u"FONT";
constexpr char16_t TagI[] = u"I";
constexpr char16_t TagSmall[] = u"SMALL";
constexpr char16_t TagStrike[] = u"STRIKE";
constexpr char16_t TagSub[] = u"SUB";
constexpr char16_t TagSup[] = u"SUP";
constexpr char16_t AttributeName[] = u"NAME";
constexpr char16_t AttributeColor[] = u"COLOR";
constexpr char16_t AttributeSize[] = u"SIZE";
constexpr char16_t AttributeHref[] = u"HREF";

} // namespace

void InstallStringBuiltins(Realm& realm)
{
    // The prototype must already exist in the realm; this function only fills it and ties it to
    // the constructor.
    JsObject* prototype = realm.Builtins().stringPrototype.get();
    Ref<JsObject> constructor
        = DefineConstructor(realm, u"String"_s, 1, &StringCall, &StringConstruct, prototype);
    // The prototype is the empty string object, length and all.
    prototype->Define(u"length"_s, Value::Number(0), ReadOnly | DontEnum | DontDelete);
    realm.DefineNative(constructor.get(), u"fromCharCode"_s, 1, &FromCharCode);
    struct Method {
        const char16_t* name;
        // The number registered with the method, not a limit on its arguments: slice has 0 here,
        // yet its body reads two.
        int length;
        NativeBody body;
    };
    const Method methods[] = {
        { u"anchor", 1, &Html<TagA, AttributeName> },
        { u"big", 0, &Html<TagBig, NoAttribute> },
        { u"blink", 0, &Html<TagBlink, NoAttribute> },
        { u"bold", 0, &Html<TagB, NoAttribute> },
        { u"charAt", 1, &CharAt },
        { u"charCodeAt", 1, &CharCodeAt },
        { u"concat", 1, &ConcatMethod },
        { u"fixed", 0, &Html<TagTt, NoAttribute> },
        { u"fontcolor", 1, &Html<TagFont, AttributeColor> },
        { u"fontsize", 1, &Html<TagFont, AttributeSize> },
        { u"indexOf", 2, &IndexOf },
        { u"italics", 0, &Html<TagI, NoAttribute> },
        { u"lastIndexOf", 2, &LastIndexOf },
        { u"link", 1, &Html<TagA, AttributeHref> },
        { u"localeCompare", 1, &LocaleCompare },
        { u"slice", 0, &Slice },
        { u"small", 0, &Html<TagSmall, NoAttribute> },
        { u"strike", 0, &Html<TagStrike, NoAttribute> },
        { u"sub", 0, &Html<TagSub, NoAttribute> },
        { u"substr", 2, &Substr },
        { u"substring", 2, &Substring },
        { u"sup", 0, &Html<TagSup, NoAttribute> },
        { u"toLocaleLowerCase", 0, &ToLower },
        { u"toLocaleUpperCase", 0, &ToUpper },
        { u"toLowerCase", 0, &ToLower },
        { u"toString", 0, &StringValue },
        { u"toUpperCase", 0, &ToUpper },
        { u"valueOf", 0, &StringValue },
    };
    // QString::fromUtf16 copies the name, so nothing registered points back into this local table.
    for (const Method& m : methods)
        realm.DefineNative(prototype, QString::fromUtf16(m.name), m.length, m.body);
}

} // namespace engines::jscript
