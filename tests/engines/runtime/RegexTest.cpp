// The regular expressions both script engines share: the pattern language,
// JScript's readings of its odd corners, and the limits that keep a search
// from running away.

#include "engines/runtime/Regex.h"

#include "support/QtPrinters.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <thread>

using namespace engines;
using namespace Qt::StringLiterals;

namespace {

// The match and its groups joined by "|" ("-" for a group that took no
// part), or "no match".
QString MatchOf(const QString& pattern, const QString& text, RegexOptions options = {}, qsizetype start = 0,
    const RegexLimits& limits = {})
{
    const RegexCompiled compiled = CompileRegex(pattern, options);
    // A refused pattern answers with its error number, so a failing row shows why instead of
    // passing for a search that found nothing.
    if (!compiled.program)
        return u"refused %1"_s.arg(static_cast<int>(compiled.error));
    std::vector<qsizetype> captures;
    // Any outcome but Match reads as "no match", a search stopped by its limits included.
    if (RegexSearch(*compiled.program, text, start, captures, limits) != RegexOutcome::Match)
        return u"no match"_s;
    QStringList parts;
    // Captures are start and end pairs, the whole match first. For (a)|(b) on "b" the first
    // group's start is negative, which gives "b|-|b". A group that matched an empty text gives an
    // empty part instead of "-".
    for (std::size_t i = 0; i + 1 < captures.size(); i += 2)
        parts << (captures[i] < 0 ? u"-"_s : text.mid(captures[i], captures[i + 1] - captures[i]));
    return parts.join(u'|');
}

} // namespace

TEST(Regex, MatchesThePatternLanguage)
{
    struct Case {
        const char16_t* pattern;
        const char16_t* text;
        const char16_t* expected;
    };
    // In (a*)*b on "aab" the last round takes nothing and still sets the group, hence the empty
    // part after the bar. A back reference to a group that took no part matches the empty text, so
    // (x)?\1y finds "y". A brace without a lower bound, as in a{,2}, is literal text.
    const Case cases[] = {
        { u"b(c)", u"abcd", u"bc|c" },
        { u"a|b|c", u"xcb", u"c" },
        { u"a*?b", u"aaab", u"aaab" },
        { u"a{2,3}", u"aaaa", u"aaa" },
        { u"a{2,}?", u"aaaa", u"aa" },
        { u"x{2}y", u"xxxy", u"xxy" },
        { u"a{,2}", u"a{,2}", u"a{,2}" },
        { u"(a)|(b)", u"b", u"b|-|b" },
        { u"((a)|b)+", u"ab", u"ab|b|a" }, // a group keeps its last match across rounds
        { u"(a*)*b", u"aab", u"aab|" },
        { u"(a*)+$", u"aaa", u"aaa|" },
        { u"(\\w+)\\s\\1", u"say hello hello", u"hello hello|hello" },
        { u"(x)?\\1y", u"y", u"y|-" },
        { u"^\\d+$", u"123", u"123" },
        { u"\\bis\\b", u"this is", u"is" },
        { u"\\Bis", u"this is", u"is" },
        { u"a(?=b)", u"acab", u"a" },
        { u"a(?!b)", u"abac", u"a" },
        { u"(?:ab)+", u"ababa", u"abab" },
        // Rounds that may match nothing stop once nothing more is taken;
        // rounds that always take a character backtrack one round at a time.
        { u"(a|)*b", u"aab", u"aab|" },
        { u"(?:a?)*?b", u"aab", u"aab" },
        { u"(?:ab|a)*?abc", u"ababc", u"ababc" },
        { u"(a{2,})+a", u"aaaaa", u"aaaaa|aaaa" },
        { u"(?:a|c){2,}b", u"acab", u"acab" },
        { u"(?:[ab]c)+c", u"acbcc", u"acbcc" },
        { u"[a-c]+", u"xxcabd", u"cab" },
        { u"[^a-c]+", u"abxyc", u"xy" },
        { u"[\\d.]+", u"v1.25!", u"1.25" },
        { u"[^]", u"\n", u"\n" },
        { u"\\x41\\u0042\\103", u"ABC", u"ABC" },
        { u"\\cJ", u"\n", u"\n" },
        { u".", u"\n\rx", u"x" },
        { u"\\8", u"8", u"8" },
        { u"[\\b]", u"\b", u"\b" },
        { u"\\s+", u"a \t\v\f b", u" \t\v\f " },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchOf(QString::fromUtf16(c.pattern), QString::fromUtf16(c.text)),
            QString::fromUtf16(c.expected))
            << qPrintable(QString::fromUtf16(c.pattern));
    // The first option ignores case, also inside a class range; the second lets ^ and $ match at
    // line ends within the text.
    EXPECT_EQ(MatchOf(u"ABC"_s, u"xabc"_s, { true, false }), u"abc"_s);
    EXPECT_EQ(MatchOf(u"[A-Z]+"_s, u"abc"_s, { true, false }), u"abc"_s);
    EXPECT_EQ(MatchOf(u"^b$"_s, u"a\nb\nc"_s, { false, true }), u"b"_s);
    EXPECT_EQ(MatchOf(u"^b$"_s, u"a\nb\nc"_s), u"no match"_s);
    EXPECT_EQ(MatchOf(u"o"_s, u"foo"_s, {}, 2), u"o"_s);
}

TEST(Regex, RefusesBrokenPatternsWithTheirReason)
{
    // The reason matters as much as the refusal, because scripts see different errors for
    // different reasons. A quantifier needs something to repeat, so one at the start, after
    // another quantifier or after ^ is refused.
    const std::pair<const char16_t*, RegexSyntax> cases[] = {
        { u"(", RegexSyntax::ExpectedParen },
        { u"a)", RegexSyntax::Invalid },
        { u"[abc", RegexSyntax::ExpectedBracket },
        { u"*a", RegexSyntax::UnexpectedQuantifier },
        { u"a**", RegexSyntax::UnexpectedQuantifier },
        { u"^*", RegexSyntax::UnexpectedQuantifier },
        { u"[z-a]", RegexSyntax::InvalidRange },
        { u"a{3,1}", RegexSyntax::Invalid },
        { u"(?<n>a)", RegexSyntax::Invalid },
        { u"\\", RegexSyntax::Invalid },
    };
    for (const auto& [pattern, error] : cases) {
        const RegexCompiled compiled = CompileRegex(QString::fromUtf16(pattern), {});
        EXPECT_FALSE(compiled.program) << qPrintable(QString::fromUtf16(pattern));
        EXPECT_EQ(compiled.error, error) << qPrintable(QString::fromUtf16(pattern));
    }
    // The parentheses balance, so depth alone is the ground for refusing this pattern.
    EXPECT_FALSE(CompileRegex(QString(10000, u'(') + QString(10000, u')'), {}).program)
        << "nesting is bounded";
}

TEST(Regex, LongTextsDoNotReachTheThreadsStack)
{
    // What counts here is the stack, not the time: a loaded machine may take
    // longer than the usual limit, so the limit is out of the way.
    RegexLimits unhurried;
    unhurried.timeLimit = std::chrono::hours(1);
    // Two million rounds: a matcher that recursed once per round would exhaust the thread's stack
    // long before the final b.
    const QString text = QString(2000000, u'a') + u'b';
    EXPECT_EQ(MatchOf(u"(?:a|c)*b"_s, text, {}, 0, unhurried).size(), text.size());
    // The group's last round took one "a", so the joined text is longer than the match by the bar
    // and that letter.
    EXPECT_EQ(MatchOf(u"(a)*b"_s, text, {}, 0, unhurried).size(), text.size() + 2);
}

TEST(Regex, ASearchThatBacktracksForEverStopsOnRequestOrTime)
{
    // Without a b in the text, nested repeats try about 2^39 ways to split forty letters before
    // giving up, so in practice just a limit can end the search.
    const RegexCompiled compiled = CompileRegex(u"(a+)+b"_s, {});
    ASSERT_TRUE(compiled.program);
    const QString text(40, u'a');
    std::vector<qsizetype> captures;
    // Atomic because the stopper thread writes it while the search reads it.
    std::atomic<bool> stop { false };
    RegexLimits limits;
    limits.stop = &stop;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        stop = true;
    });
    // The outcome tells a request to stop from a time limit; the default limit must outlast the
    // stopper's 50 ms for this to hold.
    EXPECT_EQ(RegexSearch(*compiled.program, text, 0, captures, limits), RegexOutcome::Stopped);
    // Joined before the flag and the limits are touched again, since the thread refers to locals
    // of this test.
    stopper.join();
    // The flag is still true from the first search. Left in place it would end the second one as
    // Stopped before its time limit could be seen.
    limits.stop = nullptr;
    limits.timeLimit = std::chrono::milliseconds(50);
    EXPECT_EQ(RegexSearch(*compiled.program, text, 0, captures, limits), RegexOutcome::TooLong);
}
