// The global object's own functions and values, and JScript's functions
// about itself.

#include "engines/jscript/Builtins.h"
#include "engines/jscript/Conversions.h"
#include "engines/jscript/Functions.h"
#include "engines/jscript/Interpreter.h"
#include "engines/jscript/NumberFormat.h"
#include "engines/jscript/Parser.h"
#include "engines/jscript/Realm.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace engines::jscript {

namespace {

// Text given to eval runs in the scope of the code that called it, however
// it reached the function: JScript has no indirect eval of its own.
Value Eval(Realm& realm, const Value&, Args args)
{
    const Value& text = Arg(args, 0);
    // Only a string is compiled; eval(5) gives back 5.
    if (!text.IsString())
        return text;
    ScriptPtr script;
    try {
        // The parser reports errors as a C++ exception of its own, which is turned into a script
        // error here so that a `try` in the script can catch it.
        script = Parser::Compile(text.AsText().ToQString(), CodeKind::Eval, 0, 0);
    } catch (const SyntaxError& e) {
        realm.Throw(e.error);
    }
    Interpreter& interpreter = realm.Interp();
    Frame* caller = interpreter.Top();
    // No script code is running, so there is no scope to borrow: the text runs with the global
    // object as `this`.
    if (!caller)
        return interpreter.RunCode(
            script, *script->Program(), nullptr, Value::Object(realm.Global()), nullptr);
    Ref<Scope> scope = interpreter.ScopeForEval(*caller);
    Scope* variables = interpreter.VariablesForEval(*caller);
    // A call's `this` is never null or undefined: it is the global object
    // the call left out (see Interpreter::RunFunction).
    Value thisValue = caller->thisValue.IsNullish() ? Value::Object(realm.Global()) : caller->thisValue;
    return interpreter.RunCode(script, *script->Program(), std::move(scope), std::move(thisValue), variables);
}

Value ParseInt(Realm& realm, const Value&, Args args)
{
    // The text is converted before the radix, an order script can observe through its own
    // conversion methods.
    const Text text = ToText(realm, Arg(args, 0));
    const double radix = ToInteger(realm, Arg(args, 1));
    // A missing radix converts to 0 and is let through to ParseIntPrefix; 1 or 37 gives NaN. The
    // range check comes before the cast to int, which would be undefined for a huge double.
    if (radix != 0 && (radix < 2 || radix > 36))
        return Value::Number(std::nan(""));
    return Value::Number(ParseIntPrefix(text.view(), static_cast<int>(radix)));
}

Value ParseFloat(Realm& realm, const Value&, Args args)
{
    return Value::Number(ParseFloatPrefix(ToText(realm, Arg(args, 0)).view()));
}

Value IsNaN(Realm& realm, const Value&, Args args)
{
    // The argument is converted first, so isNaN("abc") is true and isNaN("12") is false.
    return Value::Boolean(std::isnan(ToNumber(realm, Arg(args, 0))));
}

Value IsFinite(Realm& realm, const Value&, Args args)
{
    return Value::Boolean(std::isfinite(ToNumber(realm, Arg(args, 0))));
}

// Appends `value` as `digits` upper-case hexadecimal digits.
void AppendHex(QString& out, unsigned value, int digits)
{
    // Goes from the highest digit down: 0xE9 with two digits uses shifts 4 and 0 and appends "E9".
    // Bits above the requested digits are dropped.
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += QChar(u"0123456789ABCDEF"[(value >> shift) & 0xF]);
}

// Called for each character of the loops below: every 4096 characters a
// stop ends the loop, which may run over a text of 2^27 characters.
void CheckStop(Realm& realm, qsizetype i)
{
    // The mask is also zero at index 0, so even a short text checks once.
    if ((i & 0xFFF) == 0)
        realm.CheckInterrupt();
}

// The text escape and the encode functions make of `text`, which may be up
// to six times as long: its length is found first, so a result past the
// longest string raises "Out of memory" before any of it is made.
// `escaped(c)` is the length of what character c becomes.
template <class Escaped> QString Reserved(QStringView text, Escaped escaped)
{
    std::int64_t length = 0;
    for (const QChar c : text)
        length += escaped(c.unicode());
    // Must come before the cast and the reservation below, which rely on a length within the
    // limit.
    RequireTextLength(length);
    QString out;
    out.reserve(static_cast<qsizetype>(length));
    return out;
}

bool KeptByEscape(char16_t c)
{
    // Only ASCII letters and digits count here, so an accented letter is escaped.
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')
        || QStringView(u"@*_+-./").contains(QChar(c));
}

Value Escape(Realm& realm, const Value&, Args args)
{
    const Text text = ToText(realm, Arg(args, 0));
    const QStringView v = text.view();
    // These lengths mirror the three branches of the loop and must change with them. The four
    // characters "a é€" need 1 + 3 + 3 + 6 = 13, for "a%20%E9%u20AC".
    QString out = Reserved(v, [](char16_t c) { return KeptByEscape(c) ? 1 : c < 256 ? 3 : 6; });
    for (qsizetype i = 0; i < v.size(); ++i) {
        CheckStop(realm, i);
        const QChar c = v[i];
        const char16_t u = c.unicode();
        if (KeptByEscape(u)) {
            out += c;
        } else if (u < 256) {
            out += u'%';
            AppendHex(out, u, 2);
        } else {
            out += u"%u"_s;
            AppendHex(out, u, 4);
        }
    }
    return Value::String(out);
}

// Gives -1 when the text ends too soon or does not convert, which callers can tell from a real
// code 0. The bounds test must come first, since sliced() requires a range inside the text.
int HexDigits(QStringView text, qsizetype at, int count)
{
    if (at + count > text.size())
        return -1;
    bool ok = false;
    const int value = text.sliced(at, count).toInt(&ok, 16);
    return ok ? value : -1;
}

Value Unescape(Realm& realm, const Value&, Args args)
{
    const Text text = ToText(realm, Arg(args, 0));
    const QStringView v = text.view();
    QString out;
    // Each escape shrinks to one character, so the result is never longer than the input.
    out.reserve(v.size());
    for (qsizetype i = 0; i < v.size(); ++i) {
        CheckStop(realm, i);
        if (v[i] == u'%') {
            int code = -1;
            // The six-character form "%uXXXX" is tried first; when it fails, the two-digit form
            // gets its turn.
            if (i + 1 < v.size() && v[i + 1] == u'u' && (code = HexDigits(v, i + 2, 4)) >= 0) {
                out += QChar(static_cast<char16_t>(code));
                // Five here and one from the loop step over all six characters.
                i += 5;
                continue;
            }
            if ((code = HexDigits(v, i + 1, 2)) >= 0) {
                out += QChar(static_cast<char16_t>(code));
                i += 2;
                continue;
            }
        }
        // A "%" that starts no valid escape is copied as it is, so "%zz" stays "%zz"; Decode
        // raises an error for the same text.
        out += v[i];
    }
    return Value::String(out);
}

// encodeURI and encodeURIComponent: what they leave as it is.
constexpr char16_t UriMarks[] = u"-_.!~*'()";
// Kept by encodeURI but not by encodeURIComponent: "/" stays "/" in the first and becomes "%2F" in
// the second. Decode uses the same list in reverse.
constexpr char16_t UriReserved[] = u";/?:@&=+$,#";

template <bool Component> bool KeptByEncode(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')
        || QStringView(UriMarks).contains(QChar(c))
        || (!Component && QStringView(UriReserved).contains(QChar(c)));
}

template <bool Component> Value Encode(Realm& realm, const Value&, Args args)
{
    const Text text = ToText(realm, Arg(args, 0));
    const QStringView v = text.view();
    // "%XX" a UTF-8 byte; a surrogate is half of a four-byte character.
    QString out = Reserved(v, [](char16_t c) {
        // Three output characters for each UTF-8 byte: "€" takes three bytes and so 9, while each
        // half of a surrogate pair counts 6, together the 12 of a four-byte character.
        return KeptByEncode<Component>(c) ? 1 : c < 0x80 ? 3 : c < 0x800 || QChar::isSurrogate(c) ? 6 : 9;
    });
    for (qsizetype i = 0; i < v.size(); ++i) {
        CheckStop(realm, i);
        const char16_t c = v[i].unicode();
        if (KeptByEncode<Component>(c)) {
            out += QChar(c);
            continue;
        }
        char32_t code = c;
        // A valid pair consumes its low half further down, so a low surrogate met here has no high
        // one before it.
        if (QChar::isLowSurrogate(c))
            realm.Throw(JsError::UriInvalidCharacter);
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= v.size() || !v[i + 1].isLowSurrogate())
                realm.Throw(JsError::UriInvalidCharacter);
            // Joins the pair and steps past the low half: D83D DE00 becomes U+1F600.
            code = QChar::surrogateToUcs4(c, v[++i].unicode());
        }
        // UTF-8: the lead byte, then six bits a byte.
        const int tail = code < 0x80 ? 0 : code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
        // Shifts the marker bits of the lead byte into place: one tail byte gives 0xC0, two give
        // 0xE0, three give 0xF0. A single ASCII byte has no marker.
        const unsigned lead = tail == 0 ? 0 : (0xFF00u >> (tail + 1)) & 0xFF;
        out += u'%';
        // For "€" (U+20AC, two tail bytes) the lead is 0xE0 | 2 = E2, and the loop then adds 82
        // and AC, making "%E2%82%AC".
        AppendHex(out, lead | (code >> (6 * tail)), 2);
        for (int k = tail - 1; k >= 0; --k) {
            out += u'%';
            AppendHex(out, 0x80 | ((code >> (6 * k)) & 0x3F), 2);
        }
    }
    return Value::String(out);
}

template <bool Component> Value Decode(Realm& realm, const Value&, Args args)
{
    const Text text = ToText(realm, Arg(args, 0));
    const QStringView v = text.view();
    QString out;
    out.reserve(v.size());
    for (qsizetype i = 0; i < v.size(); ++i) {
        CheckStop(realm, i);
        if (v[i] != u'%') {
            out += v[i];
            continue;
        }
        const int first = HexDigits(v, i + 1, 2);
        if (first < 0)
            realm.Throw(JsError::UriInvalidEncoding);
        if (first < 0x80) {
            const QChar c(static_cast<char16_t>(first));
            // decodeURI leaves an escaped reserved character encoded, since "%2F" turned into "/"
            // would change how the URI splits. The three original characters are copied, so the
            // case of the digits survives.
            if (!Component && QStringView(UriReserved).contains(c))
                out += v.sliced(i, 3);
            else
                out += c;
            i += 2;
            continue;
        }
        // The high bits of the lead byte give the length of the sequence. A tail byte on its own
        // (0x80 to 0xBF) or a value from 0xF8 up matches none and is an error.
        const int count = (first & 0xE0) == 0xC0 ? 2
            : (first & 0xF0) == 0xE0             ? 3
            : (first & 0xF8) == 0xF0             ? 4
                                                 : 0;
        if (count == 0)
            realm.Throw(JsError::UriInvalidEncoding);
        QByteArray bytes(1, static_cast<char>(first));
        for (int k = 1; k < count; ++k) {
            // Each byte takes three characters, so byte k starts 3 * k after the first "%".
            const qsizetype at = i + 3 * k;
            const int b = at < v.size() && v[at] == u'%' ? HexDigits(v, at + 1, 2) : -1;
            // Tail bytes must have the form 10xxxxxx; a missing or unreadable escape arrives as -1
            // and fails as well.
            if (b < 0 || (b & 0xC0) != 0x80)
                realm.Throw(JsError::UriInvalidEncoding);
            bytes += static_cast<char>(b);
        }
        const QString decoded = QString::fromUtf8(bytes);
        // Some sequences have the right shape but are not valid UTF-8, such as the overlong
        // "%C0%80". fromUtf8 puts the replacement character in their place, which shows up here.
        if (decoded.isEmpty() || decoded.contains(QChar::ReplacementCharacter))
            realm.Throw(JsError::UriInvalidEncoding);
        out += decoded;
        // One less than the characters used, as the loop adds the last: three bytes are 9
        // characters, so 8 here.
        i += 3 * count - 1;
    }
    return Value::String(out);
}

Value EngineName(Realm&, const Value&, Args)
{
    return Value::String(u"JScript"_s);
}

Value MajorVersion(Realm&, const Value&, Args)
{
    return Value::Number(5);
}

Value MinorVersion(Realm&, const Value&, Args)
{
    return Value::Number(8);
}

Value BuildVersion(Realm&, const Value&, Args)
{
    return Value::Number(1);
}

Value CollectGarbage(Realm& realm, const Value&, Args)
{
    // Runs at once, without asking WantsCollection(). Objects the running code holds are counted
    // from outside the heap and survive.
    realm.GetHeap().Collect();
    return {};
}

} // namespace

void InstallGlobalBuiltins(Realm& realm)
{
    JsObject* global = realm.Global();
    // These three are hidden from enumeration and cannot be deleted, but they are not marked
    // ReadOnly.
    global->Define(u"NaN"_s, Value::Number(std::nan("")), DontEnum | DontDelete);
    global->Define(u"Infinity"_s, Value::Number(HUGE_VAL), DontEnum | DontDelete);
    global->Define(u"undefined"_s, Value(), DontEnum | DontDelete);
    Ref<NativeFunction> eval = realm.NewNative(u"eval"_s, 1, &Eval);
    // Held apart from the global property, so the engine keeps the built-in function even when
    // script assigns over `eval` or deletes it.
    realm.Builtins().evalFunction = Ref<JsObject>(eval.get());
    global->Define(u"eval"_s, Value::Object(eval), DontEnum);
    struct Function {
        const char16_t* name;
        int length;
        NativeBody body;
    };
    // `length` is what script reads as the function's `length` property. The URI functions share
    // two templates, with `true` for the Component variants.
    const Function functions[] = {
        { u"parseInt", 2, &ParseInt },
        { u"parseFloat", 1, &ParseFloat },
        { u"isNaN", 1, &IsNaN },
        { u"isFinite", 1, &IsFinite },
        { u"escape", 1, &Escape },
        { u"unescape", 1, &Unescape },
        { u"encodeURI", 1, &Encode<false> },
        { u"encodeURIComponent", 1, &Encode<true> },
        { u"decodeURI", 1, &Decode<false> },
        { u"decodeURIComponent", 1, &Decode<true> },
        { u"ScriptEngine", 0, &EngineName },
        { u"ScriptEngineMajorVersion", 0, &MajorVersion },
        { u"ScriptEngineMinorVersion", 0, &MinorVersion },
        { u"ScriptEngineBuildVersion", 0, &BuildVersion },
        { u"CollectGarbage", 0, &CollectGarbage },
    };
    for (const Function& f : functions)
        realm.DefineNative(global, QString::fromUtf16(f.name), f.length, f.body);
}

} // namespace engines::jscript
