#include "engines/vbscript/RegExpObject.h"

#include "engines/vbscript/Coerce.h"
#include "engines/vbscript/Errors.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace engines::vbscript {

namespace {

enum RegExpMember { Pattern = 1, IgnoreCase, Global, MultiLine, Test, Execute, ReplaceMember };
enum ListMember { Count = 1, Item };
enum MatchMember { MatchValue = 1, FirstIndex, Length, SubMatches };

int Lookup(const QHash<QString, int>& ids, const QString& name)
{
    return ids.value(name.toLower(), UnknownMemberId);
}

void RequireArgs(std::span<Value> args, std::size_t count)
{
    if (args.size() != count)
        Throw(ErrWrongArgCount);
}

// The replacement reaches the object as a plain conversion of the value to
// text, which writes a Boolean as its number: True replaces with "-1".
QString ReplacementText(const Value& v)
{
    const Value value = Resolve(v);
    if (value.type() == Type::Boolean)
        return value.boolean() ? u"-1"_s : u"0"_s;
    return ToString(value);
}

} // namespace

QString TranslatePattern(const QString& pattern, bool multiLine)
{
    QString out;
    out.reserve(pattern.size() + 8);
    bool inClass = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'\\' && i + 1 < pattern.size()) {
            if (pattern[i + 1] == u'u') {
                // \uXXXX names a character by its code; the regex library
                // spells it \x{XXXX} and rejects \u, which alone means "u".
                bool hex = i + 5 < pattern.size();
                for (qsizetype k = i + 2; hex && k < i + 6; ++k) {
                    const char16_t h = pattern[k].unicode();
                    hex = (h >= u'0' && h <= u'9') || (h >= u'a' && h <= u'f') || (h >= u'A' && h <= u'F');
                }
                out += hex ? u"\\x{"_s + pattern.mid(i + 2, 4) + u'}' : u"u"_s;
                i += hex ? 5 : 1;
                continue;
            }
            out += c;
            out += pattern[++i];
            continue;
        }
        if (inClass) {
            if (c == u']')
                inClass = false;
            out += c;
            continue;
        }
        if (c == u'[') {
            // "[^]" is JScript's any-character class.
            if (pattern.mid(i, 3) == u"[^]"_s) {
                out += u"[\\s\\S]"_s;
                i += 2;
                continue;
            }
            inClass = true;
            out += c;
            continue;
        }
        // Line starts and ends: the whole text only, or with MultiLine also
        // around every carriage return as well as every line feed.
        if (c == u'$') {
            out += multiLine ? u"(?:$|(?=\\r))"_s : u"\\z"_s;
            continue;
        }
        if (c == u'^' && multiLine) {
            out += u"(?:^|(?<=\\r))"_s;
            continue;
        }
        out += c;
    }
    return out;
}

QString RegExpObject::TypeName() const
{
    return u"IRegExp2"_s;
}

int RegExpObject::MemberId(const QString& name) const
{
    static const QHash<QString, int> ids = {
        { u"pattern"_s, Pattern },
        { u"ignorecase"_s, IgnoreCase },
        { u"global"_s, Global },
        { u"multiline"_s, MultiLine },
        { u"test"_s, Test },
        { u"execute"_s, Execute },
        { u"replace"_s, ReplaceMember },
    };
    return Lookup(ids, name);
}

const QRegularExpression& RegExpObject::Compiled()
{
    if (m_dirty) {
        QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
        if (m_ignoreCase)
            options |= QRegularExpression::CaseInsensitiveOption;
        if (m_multiLine)
            options |= QRegularExpression::MultilineOption;
        m_compiled = QRegularExpression(TranslatePattern(m_pattern, m_multiLine), options);
        m_dirty = false;
    }
    if (!m_compiled.isValid())
        Throw(ErrRegExpSyntax);
    return m_compiled;
}

void RegExpObject::Invoke(int memberId, InvokeKind kind, std::span<Value> args, Value& result)
{
    const bool put = kind == InvokeKind::Let;
    auto flag = [&](bool& field) {
        if (put) {
            field = ToBool(args.back());
            m_dirty = true;
        } else {
            result = Value::Bool(field);
        }
    };
    switch (memberId) {
    case DefaultMemberId:
    case Pattern:
        if (put) {
            m_pattern = ToString(args.back());
            m_dirty = true;
        } else {
            result = Value::String(m_pattern);
        }
        return;
    case IgnoreCase:
        flag(m_ignoreCase);
        return;
    case Global:
        flag(m_global);
        return;
    case MultiLine:
        flag(m_multiLine);
        return;
    case Test:
        RequireArgs(args, 1);
        result = Value::Bool(Compiled().match(ToString(args[0])).hasMatch());
        return;
    case Execute: {
        RequireArgs(args, 1);
        const QString text = ToString(args[0]);
        std::vector<Value> matches;
        auto it = Compiled().globalMatch(text);
        while (it.hasNext()) {
            matches.push_back(Value::FromObject(new MatchObject(it.next())));
            if (!m_global)
                break;
        }
        result = Value::FromObject(new ListObject(u"IMatchCollection2"_s, std::move(matches)));
        return;
    }
    case ReplaceMember:
        RequireArgs(args, 2);
        result = Value::String(Replace(ToString(args[0]), ReplacementText(args[1])));
        return;
    default:
        Throw(ErrNoSuchMember);
    }
}

// $& the match, $1…$99 groups, $` and $' the text before and after, $$ a dollar.
// Every piece is measured before it is added, so a result past the cap for
// text functions is refused while it is no longer than the cap.
QString RegExpObject::Replace(const QString& text, const QString& replacement)
{
    QString out;
    auto append = [&out](QStringView piece) {
        RequireTextLength(static_cast<std::int64_t>(out.size()) + piece.size());
        out += piece;
    };
    const QStringView whole(text);
    qsizetype last = 0;
    auto it = Compiled().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        append(whole.mid(last, m.capturedStart() - last));
        for (qsizetype i = 0; i < replacement.size(); ++i) {
            const QStringView c = QStringView(replacement).mid(i, 1);
            if (c[0] != u'$' || i + 1 >= replacement.size()) {
                append(c);
                continue;
            }
            const QChar n = replacement[i + 1];
            if (n == u'$') {
                append(c);
                ++i;
            } else if (n == u'&') {
                append(m.capturedView(0));
                ++i;
            } else if (n == u'`') {
                append(whole.left(m.capturedStart()));
                ++i;
            } else if (n == u'\'') {
                append(whole.mid(m.capturedEnd()));
                ++i;
            } else if (n.isDigit()) {
                int group = n.digitValue();
                qsizetype used = 1;
                if (i + 2 < replacement.size() && replacement[i + 2].isDigit()
                    && group * 10 + replacement[i + 2].digitValue() <= m.lastCapturedIndex()) {
                    group = group * 10 + replacement[i + 2].digitValue();
                    used = 2;
                }
                if (group == 0 || group > Compiled().captureCount()) {
                    append(c);
                    continue;
                }
                append(m.capturedView(group));
                i += used;
            } else {
                append(c);
            }
        }
        last = m.capturedEnd();
        if (!m_global)
            break;
    }
    append(whole.mid(last));
    return out;
}

ListObject::ListObject(QString typeName, std::vector<Value> items)
    : m_typeName(std::move(typeName))
    , m_items(std::move(items))
{
}

int ListObject::MemberId(const QString& name) const
{
    static const QHash<QString, int> ids = { { u"count"_s, Count }, { u"item"_s, Item } };
    return Lookup(ids, name);
}

void ListObject::Invoke(int memberId, InvokeKind kind, std::span<Value> args, Value& result)
{
    if (kind == InvokeKind::Let || kind == InvokeKind::Set)
        Throw(ErrNoSuchMember);
    if (memberId == Count) {
        result = Value::Long(static_cast<std::int32_t>(m_items.size()));
        return;
    }
    if (memberId != Item && memberId != DefaultMemberId)
        Throw(ErrNoSuchMember);
    RequireArgs(args, 1);
    const int index = ToLong(args[0]);
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        Throw(ErrInvalidCall);
    result = m_items[static_cast<std::size_t>(index)];
}

bool ListObject::Enumerate(std::vector<Value>& items)
{
    items = m_items;
    return true;
}

MatchObject::MatchObject(const QRegularExpressionMatch& match)
    : m_value(match.captured(0))
    , m_firstIndex(static_cast<int>(match.capturedStart()))
{
    for (int i = 1; i <= match.lastCapturedIndex(); ++i)
        m_subMatches.push_back(match.hasCaptured(i) ? Value::String(match.captured(i)) : Value());
    for (int i = match.lastCapturedIndex() + 1; i <= match.regularExpression().captureCount(); ++i)
        m_subMatches.emplace_back();
}

QString MatchObject::TypeName() const
{
    return u"IMatch2"_s;
}

int MatchObject::MemberId(const QString& name) const
{
    static const QHash<QString, int> ids = {
        { u"value"_s, MatchValue },
        { u"firstindex"_s, FirstIndex },
        { u"length"_s, Length },
        { u"submatches"_s, SubMatches },
    };
    return Lookup(ids, name);
}

void MatchObject::Invoke(int memberId, InvokeKind kind, std::span<Value> args, Value& result)
{
    if (kind == InvokeKind::Let || kind == InvokeKind::Set)
        Throw(ErrNoSuchMember);
    switch (memberId) {
    case DefaultMemberId:
    case MatchValue:
        result = Value::String(m_value);
        return;
    case FirstIndex:
        result = Value::Long(m_firstIndex);
        return;
    case Length:
        result = Value::Long(static_cast<std::int32_t>(m_value.size()));
        return;
    case SubMatches: {
        Value list = Value::FromObject(new ListObject(u"ISubMatches"_s, m_subMatches));
        if (args.empty())
            result = list;
        else
            list.object()->Invoke(DefaultMemberId, InvokeKind::Get, args, result);
        return;
    }
    default:
        Throw(ErrNoSuchMember);
    }
}

} // namespace engines::vbscript
