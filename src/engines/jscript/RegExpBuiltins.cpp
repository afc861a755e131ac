// RegExp, its constructor's record of the last match, and the String
// methods that take a regular expression (match, replace, search, split),
// with JScript's rules: lastIndex moves past an empty match, groups that did
// not take part read as "", and split by an expression leaves out empty
// pieces and groups.

#include "engines/jscript/RegExpBuiltins.h"

#include "engines/jscript/ArrayObject.h"
#include "engines/jscript/Builtins.h"
#include "engines/jscript/Conversions.h"
#include "engines/jscript/Functions.h"
#include "engines/jscript/Realm.h"
#include "engines/jscript/RegExpState.h"
#include "engines/jscript/StringMethods.h"
#include "engines/runtime/RegexReplacement.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace engines::jscript {

namespace {

// The key is built on the first call and then shared, so the matching methods don't make it again
// for each read or write of lastIndex.
const PropertyKey& LastIndexKey()
{
    static const PropertyKey key(u"lastIndex"_s);
    return key;
}

// Maps a pattern's compile error to the script error that Compile throws. Syntax errors without a
// case of their own share the general RegExpSyntax error.
JsError ErrorOf(RegexSyntax syntax)
{
    switch (syntax) {
    case RegexSyntax::UnexpectedQuantifier:
        return JsError::UnexpectedQuantifier;
    case RegexSyntax::ExpectedBracket:
        return JsError::ExpectedRegExpBracket;
    case RegexSyntax::InvalidRange:
        return JsError::InvalidRange;
    case RegexSyntax::OutOfStack:
        return JsError::OutOfStack;
    default:
        return JsError::RegExpSyntax;
    }
}

// One match: the captures and the text they index.
struct Found {
    // Holds pairs: captures[2n] is the start and captures[2n + 1] the end of group n, with group 0
    // the whole match. A negative start marks a group that took no part. Read it only when ok is
    // true.
    std::vector<qsizetype> captures;
    bool ok = false;
};

// Runs a search and turns a stop, a time-out or a too large search into the
// script's errors.
Found Search(Realm& realm, const RegExpObject& re, QStringView text, qsizetype start)
{
    Found found;
    RegexLimits limits;
    // The search watches the realm's interrupt flag itself, so RequestInterrupt can end a long
    // search while it is running. CheckInterrupt between statements would not be reached until the
    // search was over.
    limits.stop = &realm.InterruptFlag();
    switch (RegexSearch(re.Program(), text, start, found.captures, limits)) {
    case RegexOutcome::Match:
        found.ok = true;
        break;
    // No match is an ordinary result, not an error: ok stays false and each caller decides what
    // that means (null, -1 or the unchanged text).
    case RegexOutcome::NoMatch:
        break;
    case RegexOutcome::Stopped:
        // A stop leaves as InterruptException, the same way CheckInterrupt raises it, and not as a
        // script error made by Throw.
        throw InterruptException();
    case RegexOutcome::TooLong:
        // Throw does not return, so this case can't fall into the next one.
        realm.Throw(JsError::OutOfStack);
    case RegexOutcome::TooLarge:
        realm.Throw(JsError::OutOfMemory);
    }
    return found;
}

// Overwrites the realm's record, which the RegExp.$1 family reads. Call it only with a successful
// match: those getters index captures[0] and captures[1] as soon as matched is true. The input is
// stored beside the positions because they mean nothing without the text they index.
void Remember(Realm& realm, const Text& input, const Found& found)
{
    RegExpState& state = realm.RegExpStatics();
    state.input = input;
    state.captures = found.captures;
    state.matched = true;
}

// The text of group n, or an empty text when the expression has no such group or the group took no
// part. With captures { 0, 3, -1, -1 }, group 0 is the first three characters, group 1 is empty
// for its negative start, and group 5 is empty because 11 is past the four entries.
Text Group(const Text& input, const std::vector<qsizetype>& captures, std::size_t n)
{
    if (2 * n + 1 >= captures.size() || captures[2 * n] < 0)
        return {};
    return input.Mid(captures[2 * n], captures[2 * n + 1] - captures[2 * n]);
}

// The cast relies on ThisOf having checked the object's class, so methods that work on `this`
// should get their RegExpObject here and not cast it themselves.
RegExpObject* ThisRegExp(Realm& realm, const Value& thisValue)
{
    return static_cast<RegExpObject*>(ThisOf(realm, thisValue, ObjectClass::RegExp, JsError::RegExpExpected));
}

// exec's array: the match and its groups ("" for a group that took no part),
// with index, input and lastIndex.
Value MatchArray(Realm& realm, const Text& input, const Found& found)
{
    Ref<ArrayObject> array = realm.NewArray();
    const std::size_t groups = found.captures.size() / 2;
    for (std::size_t i = 0; i < groups; ++i)
        array->SetIndex(static_cast<std::uint32_t>(i), Value::String(Group(input, found.captures, i)));
    // These three are defined after the numbered elements and with no attributes. The lastIndex
    // here is the true end of the match, while the expression's own lastIndex may be one further:
    // an empty match at 2 gives 2 here and 3 there.
    array->Define(u"index"_s, Value::Number(static_cast<double>(found.captures[0])), 0);
    array->Define(u"input"_s, Value::String(input), 0);
    array->Define(u"lastIndex"_s, Value::Number(static_cast<double>(found.captures[1])), 0);
    return Value::Object(array);
}

// The next position after a match: past an empty match by one.
qsizetype NextStart(const Found& found)
{
    // Without the extra step a loop over an empty match would find the same place for ever.
    // Captures { 2, 5 } give 5, and { 2, 2 } give 3. The result can be one more than the text's
    // length, so callers test it before they search again.
    return found.captures[1] == found.captures[0] ? found.captures[1] + 1 : found.captures[1];
}

// exec for the methods: from lastIndex when global, else from 0; lastIndex
// set past the match, or to 0 when there is none. The caller remembers the
// match (see ExecAt).
Found FindAt(Realm& realm, RegExpObject& re, const Text& input)
{
    qsizetype start = 0;
    // The property is read even for an expression that isn't global, but its value is used only
    // for a global one.
    const Value lastIndex = re.Get(realm, LastIndexKey());
    // JScript reads no number out of an object there: the search starts at 0.
    if (re.Global() && !lastIndex.IsObject()) {
        const double last = ToInteger(realm, lastIndex);
        // A lastIndex equal to the text's length is still allowed, since an expression may match
        // empty text at the end. Anything outside the text counts as no match without a search,
        // and resets lastIndex so that the next call starts over.
        if (last < 0 || last > static_cast<double>(input.size())) {
            re.Put(realm, LastIndexKey(), Value::Number(0));
            return {};
        }
        // The cast comes after the range check, so a lastIndex such as 1e300 never reaches it.
        start = static_cast<qsizetype>(last);
    }
    Found found = Search(realm, re, input.view(), start);
    if (!found.ok) {
        // This reset is what ends a script's exec loop and makes the expression ready for the next
        // one. For /a/g on "aba", the calls match at 0 and 2 and leave lastIndex at 1 and 3; the
        // third finds nothing from 3, sets 0 and reports no match.
        re.Put(realm, LastIndexKey(), Value::Number(0));
        return found;
    }
    // Written for expressions that aren't global too, although their next search starts at 0
    // anyway.
    re.Put(realm, LastIndexKey(), Value::Number(static_cast<double>(NextStart(found))));
    return found;
}

// FindAt, with the match remembered for RegExp's properties.
Found ExecAt(Realm& realm, RegExpObject& re, const Text& input)
{
    // A failed search leaves the realm's record alone, so RegExp.$1 goes on reporting the last
    // match that succeeded.
    Found found = FindAt(realm, re, input);
    if (found.ok)
        Remember(realm, input, found);
    return found;
}

Value Exec(Realm& realm, const Value& thisValue, Args args)
{
    RegExpObject* re = ThisRegExp(realm, thisValue);
    // Called with no argument at all, exec searches the text of the last remembered match again.
    // An undefined passed explicitly is an argument and is converted to text like any other value.
    const Text input = args.empty() ? realm.RegExpStatics().input : ToText(realm, args[0]);
    const Found found = ExecAt(realm, *re, input);
    return found.ok ? MatchArray(realm, input, found) : Value::Null();
}

Value Test(Realm& realm, const Value& thisValue, Args args)
{
    // Shares ExecAt with exec, so test also moves lastIndex and updates RegExp.$1. Repeated calls
    // on a global expression walk through the text and do not keep giving the same answer. Unlike
    // exec, it does not fall back to the last input when it gets no argument.
    RegExpObject* re = ThisRegExp(realm, thisValue);
    const Text input = ToText(realm, Arg(args, 0));
    return Value::Boolean(ExecAt(realm, *re, input).ok);
}

Value RegExpToString(Realm& realm, const Value& thisValue, Args)
{
    RegExpObject* re = ThisRegExp(realm, thisValue);
    // The flags follow in the order i, g, m, whatever order the script gave them in, so /a/gi
    // reads "/a/ig".
    QString text = u'/' + re->Source().ToQString() + u'/';
    if (re->IgnoreCase())
        text += u'i';
    if (re->Global())
        text += u'g';
    if (re->Multiline())
        text += u'm';
    return Value::String(text);
}

// Gives an existing expression a new pattern in place, so other references to the object see the
// change. Another RegExp as the first argument is copied with its flags, and a second argument is
// then ignored here; RegExpCall rejects that pair before it gets this far.
Value CompileMethod(Realm& realm, const Value& thisValue, Args args)
{
    RegExpObject* re = ThisRegExp(realm, thisValue);
    const Value& pattern = Arg(args, 0);
    if (pattern.IsObject() && pattern.AsObject()->Class() == ObjectClass::RegExp) {
        auto* other = static_cast<RegExpObject*>(pattern.AsObject());
        // Compile takes its flags as text, so they are spelled out again from the other object's
        // state.
        QString flags;
        if (other->Global())
            flags += u'g';
        if (other->IgnoreCase())
            flags += u'i';
        if (other->Multiline())
            flags += u'm';
        re->Compile(realm, other->Source(), Text(flags));
    } else {
        // An undefined pattern or flags argument means empty text, not the text "undefined".
        re->Compile(realm, pattern.IsUndefined() ? Text() : ToText(realm, pattern),
            Arg(args, 1).IsUndefined() ? Text() : ToText(realm, Arg(args, 1)));
    }
    return {};
}

// Serves both RegExp(...) and new RegExp(...). Given an expression and no flags, it returns that
// same object and not a copy, so the two share one lastIndex.
Value RegExpCall(Realm& realm, const Value&, Args args)
{
    const Value& pattern = Arg(args, 0);
    if (pattern.IsObject() && pattern.AsObject()->Class() == ObjectClass::RegExp) {
        // An expression brings its own flags; others beside it are an error.
        if (!Arg(args, 1).IsUndefined())
            realm.ThrowValue(realm.NewError(JsErrorKind::RegExpError, JsErrorNumber(JsError::RegExpSyntax),
                JsErrorText(JsError::RegExpSyntax)));
        return pattern;
    }
    // The object starts as a compiled empty expression and then takes the arguments through
    // CompileMethod, which keeps the handling of undefined in one place. If the pattern is wrong,
    // the error leaves before the script gets the object.
    const Value self = NewRegExp(realm, Text(), Text());
    CompileMethod(realm, self, args);
    return self;
}

// ---- The constructor's record of the last match.

template <int N> Value GroupStatic(Realm& realm, const Value&, Args)
{
    // The group number is a template argument because a native is a plain function pointer and
    // can't carry a number of its own. Before any match the result is empty text, as it is for a
    // group the last expression did not have.
    const RegExpState& s = realm.RegExpStatics();
    return Value::String(s.matched ? Group(s.input, s.captures, N) : Text());
}

Value LastParen(Realm& realm, const Value&, Args)
{
    const RegExpState& s = realm.RegExpStatics();
    const std::size_t groups = s.captures.size() / 2;
    // Group 0 is the whole match, so there is a last group only when more than one pair was
    // captured. If that group took no part, the result is empty, not the group before it.
    return Value::String(s.matched && groups > 1 ? Group(s.input, s.captures, groups - 1) : Text());
}

Value LeftContext(Realm& realm, const Value&, Args)
{
    const RegExpState& s = realm.RegExpStatics();
    // The matched test must come first: captures is empty until something has matched.
    return Value::String(s.matched ? s.input.Mid(0, s.captures[0]) : Text());
}

Value RightContext(Realm& realm, const Value&, Args)
{
    const RegExpState& s = realm.RegExpStatics();
    return Value::String(s.matched ? s.input.Mid(s.captures[1]) : Text());
}

Value InputStatic(Realm& realm, const Value&, Args)
{
    return Value::String(realm.RegExpStatics().input);
}

// RegExp.index and RegExp.lastIndex: -1 until something matched.
Value IndexStatic(Realm& realm, const Value&, Args)
{
    const RegExpState& s = realm.RegExpStatics();
    return Value::Number(s.matched ? static_cast<double>(s.captures[0]) : -1);
}

Value LastIndexStatic(Realm& realm, const Value&, Args)
{
    const RegExpState& s = realm.RegExpStatics();
    // The true end of the match, even for an empty one, so it can be one less than the lastIndex
    // that exec leaves on the expression.
    return Value::Number(s.matched ? static_cast<double>(s.captures[1]) : -1);
}

// ---- String methods.

// A replacement for text found as it is: JScript expands "$$" and "$`" there
// but copies "$&", "$'" and group numbers as they stand.
void AppendTextPatternReplacement(Text& out, QStringView replacement, QStringView before)
{
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement[i];
        // Past the end this is a null character, which equals neither "$" nor "`", so a single "$"
        // at the end of the replacement is copied as it is.
        const QChar next = i + 1 < replacement.size() ? replacement[i + 1] : QChar();
        if (c == u'$' && next == u'$') {
            out.Append(u"$");
            // Skips the second character of the pair. Otherwise the second "$" of "$$" could start
            // a pair with whatever follows it.
            ++i;
        } else if (c == u'$' && next == u'`') {
            out.Append(before);
            ++i;
        } else {
            out.Append(replacement.sliced(i, 1));
        }
    }
}

// Returns a reference that owns the object, because an expression made here from text has no other
// holder: callers must keep it for as long as they use the RegExpObject pointer inside. Text
// becomes a pattern without flags, so such an expression is never global. An undefined pattern
// becomes the empty expression.
Ref<JsObject> AsRegExp(Realm& realm, const Value& pattern)
{
    if (pattern.IsObject() && pattern.AsObject()->Class() == ObjectClass::RegExp)
        return Ref<JsObject>(pattern.AsObject());
    return Ref<JsObject>(
        NewRegExp(realm, pattern.IsUndefined() ? Text() : ToText(realm, pattern), Text()).AsObject());
}

Value Match(Realm& realm, const Value& thisValue, Args args)
{
    const Text input = ThisText(realm, thisValue);
    // With no argument JScript looks for the text "undefined".
    const Ref<JsObject> object = AsRegExp(realm, args.empty() ? Value::String(u"undefined"_s) : args[0]);
    auto* re = static_cast<RegExpObject*>(object.get());
    // Without the global flag, match is exec: the same array with groups, and the same effect on
    // lastIndex.
    if (!re->Global()) {
        const Found found = ExecAt(realm, *re, input);
        return found.ok ? MatchArray(realm, input, found) : Value::Null();
    }
    Ref<ArrayObject> matches = realm.NewArray();
    Found last;
    qsizetype start = 0;
    while (start <= input.size()) {
        Found found = Search(realm, *re, input.view(), start);
        if (!found.ok)
            break;
        Remember(realm, input, found);
        // A global match lists whole matches only, so the groups are reachable just for the last
        // one, through RegExp.$1 and the others.
        matches->Push(Value::String(Group(input, found.captures, 0)));
        // Must come before the move below, which takes the captures away from found.
        start = NextStart(found);
        last = std::move(found);
    }
    // The loop keeps its own position and neither reads nor moves lastIndex, so a value left by an
    // earlier exec has no effect and is cleared here.
    re->Put(realm, LastIndexKey(), Value::Number(0));
    if (matches->Length() == 0)
        return Value::Null();
    // The list tells where its last match was, as exec's array does.
    matches->Define(u"index"_s, Value::Number(static_cast<double>(last.captures[0])), 0);
    matches->Define(u"input"_s, Value::String(input), 0);
    matches->Define(u"lastIndex"_s, Value::Number(static_cast<double>(last.captures[1])), 0);
    return Value::Object(matches);
}

// JScript's search answers null when given nothing to look for, and leaves
// the expression's lastIndex at the end of the match (0 when none).
Value SearchMethod(Realm& realm, const Value& thisValue, Args args)
{
    const Text input = ThisText(realm, thisValue);
    if (args.empty())
        return Value::Null();
    const Ref<JsObject> object = AsRegExp(realm, args[0]);
    // Starts at 0 whatever the flags and lastIndex say, so it calls Search directly and not
    // FindAt.
    const Found found = Search(realm, *static_cast<RegExpObject*>(object.get()), input.view(), 0);
    object->Put(realm, LastIndexKey(), Value::Number(found.ok ? static_cast<double>(found.captures[1]) : 0));
    if (!found.ok)
        return Value::Number(-1);
    Remember(realm, input, found);
    return Value::Number(static_cast<double>(found.captures[0]));
}

Value Replace(Realm& realm, const Value& thisValue, Args args)
{
    const Text input = ThisText(realm, thisValue);
    const Value& pattern = Arg(args, 0);
    const Value& replacement = Arg(args, 1);
    // Only a callable object is run for each match. Any other replacement, objects included, is
    // converted to text once, before the pattern is converted or searched for.
    const bool function = replacement.IsObject() && replacement.AsObject()->IsCallable();
    const Text replacementText = function ? Text() : ToText(realm, replacement);
    // Appends what stands in for one match. The text form expands its group references; the
    // function form is called and its result converted to text.
    auto substitute = [&](Text& out, const Found& found) {
        if (!function) {
            AppendRegexReplacement(out, replacementText.view(), input.view(), found.captures);
            return;
        }
        // The function gets the match, each group, the position and the whole text. For "ab" and
        // /(b)/ that is "b", "b", 1, "ab". A group that took no part arrives as empty text.
        std::vector<Value> callArgs;
        for (std::size_t i = 0; i < found.captures.size() / 2; ++i)
            callArgs.push_back(Value::String(Group(input, found.captures, i)));
        callArgs.push_back(Value::Number(static_cast<double>(found.captures[0])));
        callArgs.push_back(Value::String(input));
        out.Append(ToText(realm, realm.Call(replacement, Value::Object(realm.Global()), callArgs)));
    };
    if (!(pattern.IsObject() && pattern.AsObject()->Class() == ObjectClass::RegExp)) {
        // Text is found as it is, once.
        const Text search = ToText(realm, pattern);
        // Only the first place is replaced, and the realm's record is not touched: a text pattern
        // leaves RegExp.$1 as it was.
        const qsizetype at = input.view().indexOf(search.view());
        if (at < 0)
            return Value::String(input);
        // A match made by hand, with the whole match as its only pair, lets a replacement function
        // take the same path as for an expression.
        Found found;
        found.ok = true;
        found.captures = { at, at + search.size() };
        Text out = input.Mid(0, at);
        if (function)
            substitute(out, found);
        else
            AppendTextPatternReplacement(out, replacementText.view(), input.view().first(at));
        out.Append(input.view().sliced(at + search.size()));
        return Value::String(out);
    }
    auto* re = static_cast<RegExpObject*>(pattern.AsObject());
    Text out;
    // Two positions are needed: copied is where the text not yet written out begins, and start is
    // where the next search begins. They differ after an empty match, whose following character
    // must be skipped by the search but still copied.
    qsizetype copied = 0;
    qsizetype start = 0;
    Found last;
    while (start <= input.size()) {
        // A global replace searches from its own position and ignores lastIndex. A single one uses
        // FindAt, which updates lastIndex, and not ExecAt, which would already record the match
        // before the replacement function runs.
        Found found = re->Global() ? Search(realm, *re, input.view(), start) : FindAt(realm, *re, input);
        if (!found.ok)
            break;
        out.Append(input.view().sliced(copied, found.captures[0] - copied));
        substitute(out, found);
        copied = found.captures[1];
        // Read from found before the move on the next line empties it.
        start = NextStart(found);
        last = std::move(found);
        if (!re->Global())
            break;
    }
    // JScript's RegExp properties take the replace's last match only when
    // it ends: a replacement function still sees the match before it.
    if (last.ok)
        Remember(realm, input, last);
    // A global replace leaves lastIndex at the end of its last match.
    if (re->Global())
        re->Put(realm, LastIndexKey(), Value::Number(static_cast<double>(last.ok ? last.captures[1] : 0)));
    // What follows the last match; when nothing matched, copied is still 0 and this is the whole
    // text.
    out.Append(input.view().sliced(std::min(copied, input.size())));
    return Value::String(out);
}

Value Split(Realm& realm, const Value& thisValue, Args args)
{
    const Text input = ThisText(realm, thisValue);
    const Value& separator = Arg(args, 0);
    // A missing limit is the largest 32-bit number, so the comparisons below need no separate case
    // for it.
    const std::uint32_t limit = Arg(args, 1).IsUndefined() ? 0xFFFFFFFFu : ToUint32(realm, Arg(args, 1));
    Ref<ArrayObject> pieces = realm.NewArray();
    // The limit is checked here as well as in the loops, so the last piece, added after a loop has
    // ended, can't go past it.
    auto add = [&](Text piece) {
        if (pieces->Length() < limit)
            pieces->Push(Value::String(std::move(piece)));
    };
    if (limit == 0)
        return Value::Object(pieces);
    // Only a missing separator keeps the text whole; undefined given as one
    // is the text "undefined".
    if (args.empty()) {
        add(input);
        return Value::Object(pieces);
    }
    if (separator.IsObject() && separator.AsObject()->Class() == ObjectClass::RegExp) {
        auto* re = static_cast<RegExpObject*>(separator.AsObject());
        // Handled apart because the loop below does not run for an empty text. This search changes
        // neither the realm's record nor lastIndex.
        if (input.isEmpty()) {
            // An empty text is one empty piece unless the expression matches
            // empty text.
            if (!Search(realm, *re, input.view(), 0).ok)
                add(input);
            return Value::Object(pieces);
        }
        qsizetype pieceStart = 0;
        qsizetype start = 0;
        // Stops before the end of the text, so an empty match there makes no piece. The limit test
        // also spares searches whose pieces would be dropped.
        while (start < input.size() && pieces->Length() < limit) {
            const Found found = Search(realm, *re, input.view(), start);
            if (!found.ok)
                break;
            Remember(realm, input, found);
            // A separator at the very start, or right after another one, makes no piece. "1a22b"
            // split by /\d/ gives "a" and "b", where a text separator would give empty pieces too.
            if (found.captures[0] > pieceStart)
                add(input.Mid(pieceStart, found.captures[0] - pieceStart));
            // An empty match moves pieceStart only up to itself, while start goes one further.
            // "abc" split by an empty expression therefore yields "a" at position 1 and "b" at 2,
            // and the rest, "c", after the loop.
            pieceStart = std::max(pieceStart, found.captures[1]);
            start = NextStart(found);
        }
        if (pieceStart < input.size())
            add(input.Mid(pieceStart));
        // JScript leaves lastIndex at the end of the last separator.
        re->Put(realm, LastIndexKey(), Value::Number(static_cast<double>(pieceStart)));
        return Value::Object(pieces);
    }
    const Text sep = ToText(realm, separator);
    // Searching for empty text would find the same place again and never advance, so each 16-bit
    // unit becomes a piece directly.
    if (sep.isEmpty()) {
        for (qsizetype i = 0; i < input.size() && pieces->Length() < limit; ++i)
            add(input.Mid(i, 1));
        return Value::Object(pieces);
    }
    qsizetype from = 0;
    for (;;) {
        // Empty pieces are kept here: "a,,b" split by "," gives "a", "" and "b". The text after
        // the last separator is added below, even when it is empty, so "a," gives "a" and "".
        const qsizetype at = input.view().indexOf(sep.view(), from);
        if (at < 0 || pieces->Length() >= limit)
            break;
        add(input.Mid(from, at - from));
        from = at + sep.size();
    }
    add(input.Mid(from));
    return Value::Object(pieces);
}

} // namespace

// Leaves the object without a program, which Program() dereferences. Compile must succeed before
// the object is searched with; NewRegExp sees to that.
RegExpObject::RegExpObject(Heap& heap, JsObject* prototype)
    : JsObject(heap, prototype, ObjectClass::RegExp)
{
}

// Everything that can fail comes first. The members change only after the pattern has compiled, so
// a wrong pattern or flag given to compile() leaves the old expression whole and usable.
void RegExpObject::Compile(Realm& realm, const Text& pattern, const Text& flags)
{
    bool global = false, ignoreCase = false, multiline = false;
    for (QChar f : flags.view()) {
        // Picks the variable for this letter, with any other letter landing on multiline. The test
        // on the next line throws for such a letter before the variable is set, and also for a
        // letter given twice, as in "gg".
        bool& flag = f == u'g' ? global : f == u'i' ? ignoreCase : multiline;
        if ((f != u'g' && f != u'i' && f != u'm') || flag)
            realm.Throw(JsError::RegExpSyntax);
        flag = true;
    }
    RegexCompiled compiled = CompileRegex(pattern.view(), { ignoreCase, multiline });
    if (!compiled.program)
        realm.Throw(ErrorOf(compiled.error));
    m_program = std::move(compiled.program);
    m_source = pattern;
    m_global = global;
    m_ignoreCase = ignoreCase;
    m_multiline = multiline;
    const std::uint8_t fixed = ReadOnly | DontEnum | DontDelete;
    // The script's view of the state in the members. Both are set here together, since the methods
    // read the members and scripts read the properties.
    Define(u"source"_s, Value::String(pattern), fixed);
    Define(u"global"_s, Value::Boolean(global), fixed);
    Define(u"ignoreCase"_s, Value::Boolean(ignoreCase), fixed);
    Define(u"multiline"_s, Value::Boolean(multiline), fixed);
    // Unlike the others it stays writable, because scripts set it to choose where a global search
    // starts. Each compile puts it back to 0.
    Define(LastIndexKey(), Value::Number(0), DontEnum | DontDelete);
}

Value NewRegExp(Realm& realm, const Text& pattern, const Text& flags)
{
    Ref<RegExpObject> re = realm.GetHeap().New<RegExpObject>(realm.Builtins().regExpPrototype.get());
    // The reference above holds the new object while Compile runs, and lets it go if Compile
    // throws.
    re->Compile(realm, pattern, flags);
    return Value::Object(re);
}

void InstallRegExpBuiltins(Realm& realm)
{
    JsObject* prototype = realm.Builtins().regExpPrototype.get();
    // Calling RegExp and constructing with it run the same function, so `new` makes no difference
    // to the result.
    Ref<JsObject> constructor = DefineConstructor(realm, u"RegExp"_s, 2, &RegExpCall, &RegExpCall, prototype);
    realm.Builtins().regExpConstructor = constructor;
    // The prototype holds an empty expression's own members.
    prototype->Define(u"source"_s, Value::String(QString()), ReadOnly | DontEnum | DontDelete);
    prototype->Define(LastIndexKey(), Value::Number(0), DontEnum | DontDelete);
    realm.DefineNative(prototype, u"exec"_s, 1, &Exec);
    realm.DefineNative(prototype, u"test"_s, 1, &Test);
    realm.DefineNative(prototype, u"toString"_s, 0, &RegExpToString);
    realm.DefineNative(prototype, u"compile"_s, 2, &CompileMethod);
    struct Static {
        // Most of these properties have a long name and a short one, or just one; a null entry
        // means there is no second name.
        const char16_t* names[2];
        NativeBody getter;
    };
    const Static statics[] = {
        { { u"$1", nullptr }, &GroupStatic<1> },
        { { u"$2", nullptr }, &GroupStatic<2> },
        { { u"$3", nullptr }, &GroupStatic<3> },
        { { u"$4", nullptr }, &GroupStatic<4> },
        { { u"$5", nullptr }, &GroupStatic<5> },
        { { u"$6", nullptr }, &GroupStatic<6> },
        { { u"$7", nullptr }, &GroupStatic<7> },
        { { u"$8", nullptr }, &GroupStatic<8> },
        { { u"$9", nullptr }, &GroupStatic<9> },
        { { u"lastMatch", u"$&" }, &GroupStatic<0> },
        { { u"lastParen", u"$+" }, &LastParen },
        { { u"leftContext", u"$`" }, &LeftContext },
        { { u"rightContext", u"$'" }, &RightContext },
        { { u"input", u"$_" }, &InputStatic },
        { { u"index", nullptr }, &IndexStatic },
        { { u"lastIndex", nullptr }, &LastIndexStatic },
    };
    for (const Static& s : statics) {
        for (const char16_t* name : s.names) {
            if (!name)
                continue;
            const QString text = QString::fromUtf16(name);
            // Each name gets a function object of its own, named after the property. Accessor
            // marks it as a getter: a read gives the match recorded at that time, not the one at
            // installation. ReadOnly keeps scripts from replacing it.
            constructor->Define(
                text, Value::Object(realm.NewNative(text, 0, s.getter)), DontEnum | Accessor | ReadOnly);
        }
    }
    // These four live here and not with the other String methods because they share Search,
    // Remember and the last-match record with RegExp's own.
    JsObject* strings = realm.Builtins().stringPrototype.get();
    realm.DefineNative(strings, u"match"_s, 1, &Match);
    realm.DefineNative(strings, u"replace"_s, 1, &Replace);
    realm.DefineNative(strings, u"search"_s, 0, &SearchMethod);
    realm.DefineNative(strings, u"split"_s, 2, &Split);
}

} // namespace engines::jscript
