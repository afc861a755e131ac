/*
 * Runs a compiled regular expression over script text and hands the results back as script
 * objects. Test, Execute and Replace go through Search, which gets its program from Program,
 * compiled on first need and kept until the pattern or an option behind it changes. Execute and
 * Replace share the loop in ForEachMatch and differ in the callback they give it. Execute wraps
 * its findings as MatchObject values inside a ListObject, and SubMatches builds a further
 * ListObject on request.
 */
#include "engines/vbscript/RegExpObject.h"

#include "engines/runtime/RegexReplacement.h"
#include "engines/vbscript/Coerce.h"
#include "engines/vbscript/Errors.h"

using namespace Qt::StringLiterals;

namespace engines::vbscript {

namespace {

// The replacement reaches the object as a plain conversion of the value to
// text, which writes a Boolean as its number: True replaces with "-1".
QString ReplacementText(const Value& v)
{
    const Value value = Resolve(v);
    if (value.type() == Type::Boolean)
        return value.boolean() ? u"-1"_s : u"0"_s;
    return ToString(value);
}

// Where the next search starts: past an empty match by one.
qsizetype NextStart(const std::vector<qsizetype>& captures)
{
    // Captures holds start and end pairs, the whole match first. A match {3, 5} resumes at 5,
    // while an empty one {3, 3} resumes at 4; resuming at 3 would find the same empty match
    // forever.
    return captures[1] == captures[0] ? captures[1] + 1 : captures[1];
}

} // namespace

RegExpObject::RegExpObject(std::shared_ptr<const std::atomic<bool>> stop)
    : m_stop(std::move(stop))
{
}

QString RegExpObject::TypeName() const
{
    return u"IRegExp2"_s;
}

const BuiltinMemberTable& RegExpObject::Members()
{
    static const BuiltinMemberTable table {
        Property<&RegExpObject::Pattern, &RegExpObject::SetPattern>(u"Pattern").Default(),
        Property<&RegExpObject::IgnoreCase, &RegExpObject::SetIgnoreCase>(u"IgnoreCase"),
        Property<&RegExpObject::Global, &RegExpObject::SetGlobal>(u"Global"),
        Property<&RegExpObject::MultiLine, &RegExpObject::SetMultiLine>(u"MultiLine"),
        Method<&RegExpObject::Test>(u"Test"),
        Method<&RegExpObject::Execute>(u"Execute"),
        Method<&RegExpObject::Replace>(u"Replace"),
    };
    return table;
}

void RegExpObject::SetPattern(const QString& pattern)
{
    m_pattern = pattern;
    // Dropping the program defers compilation, so a bad pattern raises its error at the next Test,
    // Execute or Replace and not at the assignment. SetGlobal needs no such reset, because the
    // flag is read by ForEachMatch and is not part of the compiled options.
    m_program.reset();
}

void RegExpObject::SetIgnoreCase(bool on)
{
    m_options.ignoreCase = on;
    m_program.reset();
}

void RegExpObject::SetMultiLine(bool on)
{
    m_options.multiline = on;
    m_program.reset();
}

const RegexProgram& RegExpObject::Program()
{
    // A failed compilation leaves m_program null, so the next use compiles again and reports the
    // error again.
    if (!m_program) {
        RegexCompiled compiled = CompileRegex(m_pattern, m_options);
        if (!compiled.program)
            Throw(compiled.error == RegexSyntax::OutOfStack ? ErrOutOfStack : ErrRegExpSyntax);
        m_program = std::move(compiled.program);
    }
    return *m_program;
}

bool RegExpObject::Search(QStringView text, qsizetype start, std::vector<qsizetype>& captures)
{
    RegexLimits limits;
    limits.stop = m_stop.get();
    // Interruption and exceeded limits leave as exceptions, so a false result tells callers that
    // the text has no match and not that the search was cut short.
    switch (RegexSearch(Program(), text, start, captures, limits)) {
    case RegexOutcome::Match:
        return true;
    case RegexOutcome::NoMatch:
        return false;
    case RegexOutcome::Stopped:
        throw InterruptException();
    case RegexOutcome::TooLong:
        Throw(ErrOutOfStack);
    case RegexOutcome::TooLarge:
        Throw(ErrOutOfMemory);
    }
    return false;
}

template <class Each> void RegExpObject::ForEachMatch(QStringView text, Each each)
{
    std::vector<qsizetype> captures;
    // The bound is inclusive so that an empty match at the very end is found: x* on "ab" matches
    // at 0, 1 and 2, then start becomes 3 and the loop ends.
    for (qsizetype start = 0; start <= text.size() && Search(text, start, captures);
         start = NextStart(captures)) {
        each(captures);
        if (!m_global)
            break;
    }
}

bool RegExpObject::Test(const QString& text)
{
    // Global has no effect here: one search from the start of the text settles the answer.
    std::vector<qsizetype> captures;
    return Search(text, 0, captures);
}

Value RegExpObject::Execute(const QString& text)
{
    std::vector<Value> matches;
    ForEachMatch(text, [&](const std::vector<qsizetype>& captures) {
        std::vector<Value> groups;
        // Pair 0 is the whole match, so groups begin at index 2. For (a)(b)? on "a" the second
        // group has a negative start and becomes an empty Value, which keeps later groups at their
        // own positions.
        for (std::size_t i = 2; i + 1 < captures.size(); i += 2) {
            if (captures[i] < 0)
                groups.emplace_back();
            else
                groups.push_back(Value::String(text.sliced(captures[i], captures[i + 1] - captures[i])));
        }
        matches.push_back(
            Value::FromObject(new MatchObject(text.sliced(captures[0], captures[1] - captures[0]),
                static_cast<std::int32_t>(captures[0]), std::move(groups))));
    });
    return Value::FromObject(new ListObject(u"IMatchCollection2"_s, std::move(matches)));
}

// A result past the cap for texts is refused as "Out of memory" while it is
// built, not after.
Value RegExpObject::Replace(const QString& text, const Value& replacement)
{
    const QString with = ReplacementText(replacement);
    try {
        Text out;
        // End of the last match already handled. Replacing \d+ with "#" in "a1b22c" under Global
        // appends "a", "#", "b", "#", and the final append adds "c". Without a match, copied stays
        // 0 and the whole text comes back.
        qsizetype copied = 0;
        ForEachMatch(text, [&](const std::vector<qsizetype>& captures) {
            out.Append(QStringView(text).sliced(copied, captures[0] - copied));
            AppendRegexReplacement(out, with, text, captures);
            copied = captures[1];
        });
        out.Append(QStringView(text).sliced(copied));
        return Value::String(std::move(out));
    } catch (const TextTooLong&) {
        Throw(ErrOutOfMemory);
    }
}

ListObject::ListObject(QString typeName, std::vector<Value> items)
    : m_typeName(std::move(typeName))
    , m_items(std::move(items))
{
}

const BuiltinMemberTable& ListObject::Members()
{
    static const BuiltinMemberTable table {
        Method<&ListObject::Count>(u"Count"),
        Method<&ListObject::Item>(u"Item").Default(),
    };
    return table;
}

Value ListObject::Item(std::int32_t index) const
{
    // Indexes are zero-based: a list of three accepts 0 to 2, and 3 or -1 raises the error.
    if (index < 0 || index >= Count())
        Throw(ErrInvalidCall);
    return m_items[static_cast<std::size_t>(index)];
}

bool ListObject::Enumerate(std::vector<Value>& items)
{
    items = m_items;
    return true;
}

MatchObject::MatchObject(QString value, std::int32_t firstIndex, std::vector<Value> subMatches)
    : m_value(std::move(value))
    , m_firstIndex(firstIndex)
    , m_subMatches(std::move(subMatches))
{
}

QString MatchObject::TypeName() const
{
    return u"IMatch2"_s;
}

const BuiltinMemberTable& MatchObject::Members()
{
    static const BuiltinMemberTable table {
        Method<&MatchObject::MatchValue>(u"Value").Default(),
        Method<&MatchObject::FirstIndex>(u"FirstIndex"),
        Method<&MatchObject::Length>(u"Length"),
        Method<&MatchObject::SubMatches>(u"SubMatches"),
    };
    return table;
}

Value MatchObject::SubMatches(std::span<Value> args)
{
    // Each call builds a new list from a copy of the groups. An index goes through that list's
    // default member, Item, so the range check there covers match.SubMatches(i) too.
    Value list = Value::FromObject(new ListObject(u"ISubMatches"_s, m_subMatches));
    if (args.empty())
        return list;
    Value item;
    list.object()->Invoke(DefaultMemberId, InvokeKind::Get, args, item);
    return item;
}

} // namespace engines::vbscript
