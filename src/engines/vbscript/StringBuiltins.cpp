#include "engines/vbscript/Builtins.h"
#include "engines/vbscript/Coerce.h"
#include "engines/vbscript/Errors.h"
#include "platform/TextCodec.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace engines::vbscript {

namespace {

using Args = std::span<Value>;

// vbBinaryCompare (0, the default) or vbTextCompare (1); any other mode is
// an invalid argument.
Qt::CaseSensitivity CompareMode(Args a, std::size_t i)
{
    if (!Given(a, i))
        return Qt::CaseSensitive;
    const int mode = ToLong(a[i]);
    if (mode != 0 && mode != 1)
        Throw(ErrInvalidCall);
    return mode == 1 ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

int NonNegative(const Value& v)
{
    const int n = ToLong(v);
    if (n < 0)
        Throw(ErrInvalidCall);
    return n;
}

Value Len(Interpreter&, Frame&, Args a)
{
    if (a[0].isNull())
        return Value::Null();
    // A string's length without copying its text, which for a string built
    // in a loop is as long as the loop.
    const Value& value = a[0].deref();
    const qsizetype length = value.isString() ? value.textView().size() : ToString(value).size();
    return Value::Long(static_cast<std::int32_t>(length));
}

// Left, Right and Mid check their counts before they look at the text, so a
// bad count is an error even for Null.
Value Left(Interpreter&, Frame&, Args a)
{
    const int length = NonNegative(a[1]);
    if (a[0].isNull())
        return Value::Null();
    return Value::String(ToString(a[0]).left(length));
}

Value Right(Interpreter&, Frame&, Args a)
{
    const int length = NonNegative(a[1]);
    if (a[0].isNull())
        return Value::Null();
    return Value::String(ToString(a[0]).right(length));
}

Value Mid(Interpreter&, Frame&, Args a)
{
    // A Null length is refused before the start is looked at.
    if (Given(a, 2) && a[2].isNull())
        Throw(ErrInvalidNull);
    const int start = ToLong(a[1]);
    if (start < 1)
        Throw(ErrInvalidCall);
    const int length = Given(a, 2) ? NonNegative(a[2]) : -1;
    if (a[0].isNull())
        return Value::Null();
    return Value::String(ToString(a[0]).mid(start - 1, length));
}

// InStr([start, ]string1, string2[, compare])
Value InStr(Interpreter&, Frame&, Args a)
{
    std::size_t first = 0;
    int start = 1;
    if (a.size() >= 3) {
        if (a[0].isNull())
            Throw(ErrInvalidNull);
        start = ToLong(a[0]);
        if (start < 1)
            Throw(ErrInvalidCall);
        first = 1;
    }
    if (a.size() < first + 2)
        Throw(ErrWrongArgCount, u"InStr"_s);
    const Qt::CaseSensitivity cs = CompareMode(a, first + 2);
    if (a[first].isNull() || a[first + 1].isNull())
        return Value::Null();
    const QString s = ToString(a[first]);
    const QString find = ToString(a[first + 1]);
    if (start > s.size())
        return Value::Long(0);
    if (find.isEmpty())
        return Value::Long(start);
    return Value::Long(static_cast<std::int32_t>(s.indexOf(find, start - 1, cs) + 1));
}

// InStrRev(string1, string2[, start[, compare]]): unlike InStr, a Null text to
// search or to find is an invalid use of Null.
Value InStrRev(Interpreter&, Frame&, Args a)
{
    if (a[0].isNull())
        Throw(ErrInvalidNull);
    const Qt::CaseSensitivity cs = CompareMode(a, 3);
    if (a[1].isNull())
        Throw(ErrInvalidNull);
    const QString s = ToString(a[0]);
    const QString find = ToString(a[1]);
    int start = Given(a, 2) ? ToLong(a[2]) : -1;
    if (start == 0 || start < -1)
        Throw(ErrInvalidCall);
    if (start == -1)
        start = static_cast<int>(s.size());
    if (start > s.size())
        return Value::Long(0);
    if (find.isEmpty())
        return Value::Long(start);
    const int from = start - static_cast<int>(find.size());
    if (from < 0)
        return Value::Long(0);
    return Value::Long(static_cast<std::int32_t>(s.lastIndexOf(find, from, cs) + 1));
}

// Replace(expression, find, replacewith[, start[, count[, compare]]]): the
// result begins at `start`. Unlike most text functions it has no Null result:
// a Null text is an invalid use of Null. The hits are counted first, so a
// result past the cap is refused before it is built.
Value Replace(Interpreter&, Frame&, Args a)
{
    if (a[0].isNull() || a[1].isNull() || a[2].isNull())
        Throw(ErrInvalidNull);
    const QString s = ToString(a[0]);
    const QString find = ToString(a[1]);
    const QString with = ToString(a[2]);
    const int start = Given(a, 3) ? ToLong(a[3]) : 1;
    const int count = Given(a, 4) ? ToLong(a[4]) : -1;
    if (start < 1 || count < -1)
        Throw(ErrInvalidCall);
    const Qt::CaseSensitivity cs = CompareMode(a, 5);
    const QStringView rest = QStringView(s).mid(std::min<qsizetype>(start - 1, s.size()));
    if (find.isEmpty() || count == 0)
        return Value::String(rest.toString());
    // Calls `f` with the offset of each hit that is replaced.
    auto forEachHit = [&](auto&& f) {
        std::int64_t n = 0;
        for (qsizetype hit = rest.indexOf(find, 0, cs); hit >= 0 && (count < 0 || n < count);
             hit = rest.indexOf(find, hit + find.size(), cs), ++n)
            f(hit);
        return n;
    };
    const std::int64_t hits = forEachHit([](qsizetype) {});
    const std::int64_t length = rest.size() + hits * (with.size() - find.size());
    RequireTextLength(length);
    QString out;
    out.reserve(static_cast<qsizetype>(length));
    qsizetype pos = 0;
    forEachHit([&](qsizetype hit) {
        out += rest.mid(pos, hit - pos);
        out += with;
        pos = hit + find.size();
    });
    out += rest.mid(pos);
    return Value::String(out);
}

Value Split(Interpreter&, Frame&, Args a)
{
    if (a[0].isNull())
        Throw(ErrInvalidNull);
    const QString s = ToString(a[0]);
    const QString delimiter = Given(a, 1) ? ToString(a[1]) : u" "_s;
    const int limit = Given(a, 2) ? ToLong(a[2]) : -1;
    if (limit < -1)
        Throw(ErrInvalidCall);
    const Qt::CaseSensitivity cs = CompareMode(a, 3);
    std::vector<Value> parts;
    if (!s.isEmpty() && limit != 0) {
        if (delimiter.isEmpty()) {
            parts.push_back(Value::String(s));
        } else {
            qsizetype pos = 0;
            while (true) {
                if (limit > 0 && static_cast<int>(parts.size()) == limit - 1) {
                    parts.push_back(Value::String(s.mid(pos)));
                    break;
                }
                const qsizetype hit = s.indexOf(delimiter, pos, cs);
                if (hit < 0) {
                    parts.push_back(Value::String(s.mid(pos)));
                    break;
                }
                parts.push_back(Value::String(s.mid(pos, hit - pos)));
                pos = hit + delimiter.size();
            }
        }
    }
    return Value::FromArray(Array::FromValues(std::move(parts)));
}

const Array& OneDimensional(const Value& v)
{
    const Array* array = v.deref().array();
    if (!array)
        Throw(ErrTypeMismatch);
    if (array->Dimensions() != 1)
        Throw(ErrSubscript);
    return *array;
}

// Join(list[, delimiter]): the list must be an array of one dimension
// whose elements all have text (Null has none). The length is known before
// the text is built, so a result past the cap is refused first.
Value Join(Interpreter&, Frame&, Args a)
{
    const Value& list = a[0].deref();
    if (list.isNull())
        Throw(ErrInvalidNull);
    if (list.isObject())
        Throw(ErrNoSuchMember);
    const Array* array = list.array();
    if (!array || array->Dimensions() != 1)
        Throw(ErrTypeMismatch);
    const QString delimiter = Given(a, 1) ? ToString(a[1]) : u" "_s;
    QStringList parts;
    parts.reserve(static_cast<qsizetype>(array->Elements().size()));
    std::int64_t length = 0;
    for (const Value& v : array->Elements()) {
        if (v.isNull())
            Throw(ErrTypeMismatch);
        parts.push_back(ToString(v));
        length += parts.back().size();
    }
    if (!parts.isEmpty())
        length += static_cast<std::int64_t>(parts.size() - 1) * delimiter.size();
    RequireTextLength(length);
    return Value::String(parts.join(delimiter));
}

Value Filter(Interpreter&, Frame&, Args a)
{
    const Array& array = OneDimensional(a[0]);
    if (a[1].isNull())
        Throw(ErrInvalidNull);
    const QString match = ToString(a[1]);
    const bool include = Given(a, 2) ? ToBool(a[2]) : true;
    const Qt::CaseSensitivity cs = CompareMode(a, 3);
    std::vector<Value> out;
    for (const Value& v : array.Elements()) {
        const QString s = v.isNull() ? QString() : ToString(v);
        if (s.contains(match, cs) == include)
            out.push_back(Value::String(s));
    }
    return Value::FromArray(Array::FromValues(std::move(out)));
}

template <int Mode> Value TrimSpaces(Interpreter&, Frame&, Args a)
{
    if (a[0].isNull())
        return Value::Null();
    const QString s = ToString(a[0]);
    qsizetype begin = 0, end = s.size();
    if (Mode != 2)
        while (begin < end && s[begin] == u' ')
            ++begin;
    if (Mode != 1)
        while (end > begin && s[end - 1] == u' ')
            --end;
    return Value::String(s.mid(begin, end - begin));
}

// Character by character, so the text keeps its length ("ß" stays "ß"
// rather than becoming "SS"); characters outside the basic plane stay as they are.
template <bool Upper> Value ChangeCase(Interpreter&, Frame&, Args a)
{
    if (a[0].isNull())
        return Value::Null();
    QString s = ToString(a[0]);
    for (QChar& c : s) {
        if (!c.isSurrogate())
            c = Upper ? c.toUpper() : c.toLower();
    }
    return Value::String(s);
}

Value StrComp(Interpreter&, Frame&, Args a)
{
    if (a[0].isNull() || a[1].isNull())
        return Value::Null();
    const int c = QString::compare(ToString(a[0]), ToString(a[1]), CompareMode(a, 2));
    return Value::Integer(static_cast<std::int16_t>(c < 0 ? -1 : c > 0 ? 1 : 0));
}

Value StringOf(Interpreter&, Frame&, Args a)
{
    const int n = NonNegative(a[0]);
    if (a[1].isNull())
        return Value::Null();
    RequireTextLength(n);
    QChar c;
    if (a[1].isString()) {
        if (a[1].string().isEmpty())
            Throw(ErrInvalidCall);
        c = a[1].string()[0];
    } else {
        c = QChar(static_cast<char16_t>(ToLong(a[1]) & 0xFF));
    }
    return Value::String(QString(n, c));
}

Value Space(Interpreter&, Frame&, Args a)
{
    const int n = NonNegative(a[0]);
    RequireTextLength(n);
    return Value::String(QString(n, u' '));
}

// The first character of the argument; an empty text or Null is an error.
QChar FirstCharacter(Args a)
{
    if (a[0].isNull())
        Throw(ErrInvalidNull);
    const QString s = ToString(a[0]);
    if (s.isEmpty())
        Throw(ErrInvalidCall);
    return s[0];
}

// Asc and Chr work in the ANSI code page, Windows-1252, so that
// Asc(Chr(n)) = n; a character outside it reads as '?', as a conversion to
// that code page gives.
Value Asc(Interpreter&, Frame&, Args a)
{
    const std::optional<QByteArray> ansi = platform::TextCodec::EncodeWindows1252(QString(FirstCharacter(a)));
    return Value::Integer(
        ansi ? static_cast<std::int16_t>(static_cast<quint8>(ansi->at(0))) : std::int16_t(u'?'));
}

Value AscW(Interpreter&, Frame&, Args a)
{
    return Value::Integer(static_cast<std::int16_t>(FirstCharacter(a).unicode()));
}

Value Chr(Interpreter&, Frame&, Args a)
{
    const int code = ToLong(a[0]);
    if (code < 0 || code > 255)
        Throw(ErrInvalidCall);
    // Only 128-159 differ between the Windows code page and Latin-1.
    if (code >= 128 && code < 160) {
        const char byte = static_cast<char>(code);
        return Value::String(platform::TextCodec::DecodeWindows1252(QByteArrayView(&byte, 1)));
    }
    return Value::String(Text::OfCharacter(static_cast<char16_t>(code)));
}

Value ChrW(Interpreter&, Frame&, Args a)
{
    const int code = ToLong(a[0]);
    if (code < -32768 || code > 65535)
        Throw(ErrInvalidCall);
    return Value::String(Text::OfCharacter(static_cast<char16_t>(code & 0xFFFF)));
}

Value StrReverse(Interpreter&, Frame&, Args a)
{
    if (a[0].isNull())
        Throw(ErrInvalidNull);
    QString s = ToString(a[0]);
    std::reverse(s.begin(), s.end());
    return Value::String(s);
}

template <int Base> Value Radix(Interpreter&, Frame&, Args a)
{
    const Value& v = a[0].deref();
    if (v.isNull())
        return Value::Null();
    const std::int32_t n = ToLong(v);
    const bool narrow = v.type() == Type::Integer || v.type() == Type::Byte || v.type() == Type::Boolean
        || v.isEmpty() || (n >= -32768 && n < 0 && v.type() != Type::Long);
    const std::uint32_t bits
        = narrow && n < 0 ? static_cast<std::uint16_t>(n) : static_cast<std::uint32_t>(n);
    return Value::String(QString::number(bits, Base).toUpper());
}

} // namespace

void AddStringBuiltins(BuiltinTable& t)
{
    auto add = [&](const char16_t* name, Builtin::Function f, int min, int max) {
        AddFunction(t, name, f, min, max);
    };
    add(u"Len", &Len, 1, 1);
    add(u"Left", &Left, 2, 2);
    add(u"Right", &Right, 2, 2);
    add(u"Mid", &Mid, 2, 3);
    add(u"InStr", &InStr, 2, 4);
    add(u"InStrRev", &InStrRev, 2, 4);
    add(u"Replace", &Replace, 3, 6);
    add(u"Split", &Split, 1, 4);
    add(u"Join", &Join, 1, 2);
    add(u"Filter", &Filter, 2, 4);
    add(u"Trim", &TrimSpaces<0>, 1, 1);
    add(u"LTrim", &TrimSpaces<1>, 1, 1);
    add(u"RTrim", &TrimSpaces<2>, 1, 1);
    add(u"UCase", &ChangeCase<true>, 1, 1);
    add(u"LCase", &ChangeCase<false>, 1, 1);
    add(u"StrComp", &StrComp, 2, 3);
    add(u"String", &StringOf, 2, 2);
    add(u"Space", &Space, 1, 1);
    add(u"Asc", &Asc, 1, 1);
    add(u"AscB", &Asc, 1, 1);
    add(u"AscW", &AscW, 1, 1);
    add(u"Chr", &Chr, 1, 1);
    add(u"ChrB", &Chr, 1, 1);
    add(u"ChrW", &ChrW, 1, 1);
    add(u"StrReverse", &StrReverse, 1, 1);
    add(u"Hex", &Radix<16>, 1, 1);
    add(u"Oct", &Radix<8>, 1, 1);
}

} // namespace engines::vbscript
