#include "text/RegexSearch.h"

#include "SearchTestSupport.h"
#include "text/SearchText.h"

#include <QRandomGenerator>
#include <boost/regex/icu.hpp>
#include <gtest/gtest.h>
#include <iterator>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

std::unique_ptr<CRegexSearch> Search(
    const QString& pattern, WholeWord wholeWord = WholeWord::No, RegexCase matchCase = RegexCase::Sensitive)
{
    auto search = CreateRegexSearch(pattern, matchCase, wholeWord);
    EXPECT_TRUE(search) << pattern.toStdString();
    return search;
}

CSearchRange Range(int line, int start, int endLine, int end)
{
    return { { line, start }, { endLine, end } };
}

// Every match from the start, each search going on from the end of the last.
std::vector<CSearchRange> AllMatches(CRegexSearch& search, const CSearchSite& site)
{
    std::vector<CSearchRange> found;
    CTextPos from { 0, 0 };
    while (const CSearchResult result = search.FindNextInLinesToEnd(site, from)) {
        found.push_back(result.range);
        from = result.range.end;
    }
    return found;
}

} // namespace

TEST(CRegexSearch, FindsForwardOverTheLineStore)
{
    const struct {
        QString pattern;
        QStringList lines;
        CTextPos from;
        std::optional<CSearchRange> expected;
    } rows[] = {
        { u"a\\nb"_s, { u"xxa"_s, u"bcd"_s }, { 0, 0 }, Range(0, 2, 1, 1) },
        { u"x*"_s, { u"abc"_s, u"x"_s }, { 0, 0 }, Range(1, 0, 1, 1) },
        { u"c$"_s, { u"abc"_s, u"c"_s }, { 0, 0 }, Range(0, 2, 0, 3) },
        { u"^b"_s, { u"ab"_s, u"bb"_s }, { 0, 1 }, Range(0, 1, 0, 2) },
        { u"caf\u00E9"_s, { u"un caf\u00E9"_s }, { 0, 0 }, Range(0, 3, 0, 7) },
        { u"\u03B2+"_s, { u"\u03B1\u03B2\u03B2\u03B3"_s }, { 0, 0 }, Range(0, 1, 0, 3) },
        { u"x.y"_s, { u"ax\U0001F600y"_s }, { 0, 0 }, Range(0, 1, 0, 5) },
        { u"CAF\u00C9"_s, { u"caf\u00E9"_s }, { 0, 0 }, std::nullopt },
        { u"b+"_s, { u"abb"_s }, { 0, 3 }, std::nullopt },
        { u"d"_s, { u"abc"_s }, { 5, 0 }, std::nullopt },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pattern.toStdString());
        CTestSearchSite site(row.lines);
        auto search = Search(row.pattern);
        const CSearchResult result = search->FindNextInLinesToEnd(site, row.from);
        EXPECT_NE(result.status, SearchStatus::Failed);
        if (!row.expected) {
            EXPECT_FALSE(result);
            continue;
        }
        ASSERT_TRUE(result);
        EXPECT_EQ(result.range, *row.expected);
    }
}

TEST(CRegexSearch, CaseInsensitiveFoldsUnicode)
{
    CTestSearchSite site({ u"Stra\u00DFe CAF\u00C9"_s });
    auto search = Search(u"caf\u00E9"_s, WholeWord::No, RegexCase::Insensitive);
    const CSearchResult result = search->FindFirstInLines(site, { 0, 0 });
    ASSERT_TRUE(result);
    EXPECT_EQ(result.range, Range(0, 7, 0, 11));
}

TEST(CRegexSearch, WholeWordFirstStopsWhereNextGoesOn)
{
    CTestSearchSite site({ u"concat and cat"_s });
    auto search = Search(u"cat"_s, WholeWord::Yes);
    EXPECT_FALSE(search->FindFirstInLines(site, { 0, 0 }));
    const CSearchResult next = search->FindNextInLines(site, { 0, 0 }, { 0, 14 });
    ASSERT_TRUE(next);
    EXPECT_EQ(next.range, Range(0, 11, 0, 14));
    // A match that spans lines is never a whole word.
    CTestSearchSite spanning({ u"a"_s, u"b"_s });
    EXPECT_FALSE(Search(u"a\\nb"_s, WholeWord::Yes)->FindNextInLinesToEnd(spanning, { 0, 0 }));
}

TEST(CRegexSearch, RowsSkipFoldedLinesThatLinesSee)
{
    // Line 1 is folded over lines 2 and 3.
    CTestSearchSite site({ u"top"_s, u"fold"_s, u"hidden needle"_s, u"hidden"_s, u"shown needle"_s },
        { 0, 0, 1, 1, 0 }, { 1 });
    auto search = Search(u"needle"_s);
    const CSearchResult inLines = search->FindNextInLinesToEnd(site, { 0, 0 });
    ASSERT_TRUE(inLines);
    EXPECT_EQ(inLines.range, Range(2, 7, 2, 13));
    const CSearchResult inRows = search->FindNextInRowsToEnd(site, { 0, 0 });
    ASSERT_TRUE(inRows);
    EXPECT_EQ(inRows.range, Range(2, 6, 2, 12)); // row 2 is line 4

    // The distance between the same two places counts what each walk passes.
    CSearchText rows(site.index, SearchUnits::Rows, CSearchText::DefaultTimeLimit);
    CSearchText lines(site.index, SearchUnits::Lines, CSearchText::DefaultTimeLimit);
    EXPECT_EQ(std::distance(CTextBufferIterator(rows, { 0, 1 }), CTextBufferIterator(rows, { 2, 3 })),
        (3 - 1) + 1 + (4 + 1) + 3);
    EXPECT_EQ(std::distance(CTextBufferIterator(lines, { 0, 1 }), CTextBufferIterator(lines, { 4, 3 })),
        (3 - 1) + 1 + (4 + 1) + (13 + 1) + (6 + 1) + 3);
}

TEST(CRegexSearch, SubmatchesAndReplacementFollowTheLastMatch)
{
    CTestSearchSite site({ u"mail: someone@example.com"_s, u"x"_s });
    auto search = Search(u"(\\w+)@(\\w+)"_s);
    ASSERT_TRUE(search->FindNextInLinesToEnd(site, { 0, 0 }));
    EXPECT_EQ(search->GetSubmatch(1), Range(0, 6, 0, 13));
    EXPECT_EQ(search->GetSubmatch(2), Range(0, 14, 0, 21));
    EXPECT_EQ(search->GetSubmatch(3), std::nullopt);
    EXPECT_EQ(search->FormatReplacementInLines(site, { 0, 6 }, u"$2 at $1"_s), u"example at someone"_s);
    EXPECT_EQ(search->FormatReplacementInLines(site, { 0, 6 }, QString()), std::nullopt);
    EXPECT_FALSE(search->FindNextInLinesToEnd(site, { 1, 0 }));
    EXPECT_EQ(search->GetSubmatch(0), std::nullopt);
}

TEST(CRegexSearch, ReplacementFormatsTheMatchTheSearchFound)
{
    // The replacement is built from the very match the search found: one cut
    // short by the end of the searched range, one at a search start that sees
    // nothing before it, and ones that look at the line break after them.
    const struct {
        QString pattern;
        QStringList lines;
        CTextPos from;
        std::optional<CTextPos> to; // none: the first-match search from `from`
        QString expected; // the replacement for "<$0>"
    } rows[] = {
        { u"\\w+"_s, { u"hello world"_s }, { 0, 0 }, CTextPos { 0, 3 }, u"<hel>"_s },
        { u"(\\w+) (\\w+)"_s, { u"ab cdef"_s, u"x"_s }, { 0, 0 }, CTextPos { 0, 5 }, u"<ab cd>"_s },
        { u"^b"_s, { u"ab"_s }, { 0, 1 }, std::nullopt, u"<b>"_s },
        { u"\\.\\B"_s, { u"a."_s, u"b"_s }, { 0, 0 }, std::nullopt, u"<.>"_s },
        { u"\\B\\."_s, { u"x"_s, u".a"_s }, { 0, 0 }, std::nullopt, u"<.>"_s },
        { u"a(?=\\nb)"_s, { u"a"_s, u"b"_s }, { 0, 0 }, std::nullopt, u"<a>"_s },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pattern.toStdString());
        CTestSearchSite site(row.lines);
        auto search = Search(row.pattern);
        const CSearchResult result = row.to ? search->FindNextInLines(site, row.from, *row.to)
                                            : search->FindFirstInLines(site, row.from);
        ASSERT_TRUE(result);
        EXPECT_EQ(search->FormatReplacementInLines(site, result.range.start, u"<$0>"_s), row.expected);
    }
}

TEST(CRegexSearch, BadExpressionIsRefused)
{
    EXPECT_EQ(CreateRegexSearch(u"(ab"_s, RegexCase::Sensitive, WholeWord::No), nullptr);
    EXPECT_EQ(CreateRegexSearch(u"[z-a]"_s, RegexCase::Sensitive, WholeWord::No), nullptr);
}

TEST(CRegexSearch, UnfinishedFormsAtThePatternEndAreRefused)
{
    // The library looks one character past these forms before it refuses
    // them; the same forms finished compile and find.
    for (const QString& pattern :
        { u"[\\"_s, u"[a\\"_s, u"(?1"_s, u"a(?1"_s, u"(?+1"_s, u"(?R"_s, u"x(?R"_s })
        EXPECT_EQ(CreateRegexSearch(pattern, RegexCase::Insensitive, WholeWord::No), nullptr)
            << pattern.toStdString();
    CTestSearchSite site({ u"a\\b aa"_s });
    EXPECT_EQ(Search(u"[\\\\]"_s)->FindNextInLinesToEnd(site, { 0, 0 }).range, Range(0, 1, 0, 2));
    EXPECT_EQ(Search(u"(a)(?1)"_s)->FindNextInLinesToEnd(site, { 0, 0 }).range, Range(0, 4, 0, 6));
    EXPECT_EQ(CreateRegexSearch(QChar(0xD800) + u"a"_s, RegexCase::Sensitive, WholeWord::No), nullptr)
        << "a lone surrogate stays refused";
}

TEST(CRegexSearch, CatastrophicPatternStopsAtTheTimeLimit)
{
    // Where the matcher walks the store iterator (patterns that may span
    // lines, lines with characters beyond the Basic Multilingual Plane) it
    // cannot tell how long the text is, and only the clock stops it. Each
    // line holds a "b", so none can be skipped without trying the expression.
    const struct {
        QString pattern;
        QString line;
    } rows[] = {
        { u"(a+)+b"_s, QString(40, u'a') + u"cb\U0001F600"_s },
        { u"(a+)+\\nb"_s, QString(40, u'a') },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pattern.toStdString());
        CTestSearchSite site(QStringList(200, row.line) << u"c"_s);
        auto search = Search(row.pattern);
        search->SetTimeLimit(200ms);
        QElapsedTimer clock;
        clock.start();
        const CSearchResult result = search->FindNextInLinesToEnd(site, { 0, 0 });
        EXPECT_EQ(result.status, SearchStatus::Failed);
        EXPECT_EQ(result.error, u"timeout"_s);
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_EQ(search->GetSubmatch(0), std::nullopt);
    }
}

// A range whose end (or start) falls between the two halves of a character
// beyond the Basic Multilingual Plane, as a selection or a script's range
// may, ends at that character's start; no search runs past it.
TEST(CRegexSearch, ARangeThatSplitsACharacterEndsAtItsStart)
{
    CTestSearchSite site({ u"ab\U0001F600c"_s });
    const struct {
        QString pattern;
        CTextPos from;
        CTextPos to;
        std::optional<CSearchRange> expected;
    } cases[] = {
        { u"^"_s, { 0, 0 }, { 0, 3 }, std::nullopt },
        { u"$"_s, { 0, 0 }, { 0, 3 }, std::nullopt },
        { u"^^"_s, { 0, 0 }, { 0, 3 }, std::nullopt },
        { u"\\S+"_s, { 0, 0 }, { 0, 3 }, Range(0, 0, 0, 2) },
        { u"\U0001F600"_s, { 0, 0 }, { 0, 3 }, std::nullopt },
        { u"(?s)b."_s, { 0, 0 }, { 0, 3 }, std::nullopt },
        { u"\U0001F600c"_s, { 0, 3 }, { 0, 5 }, Range(0, 2, 0, 5) },
        { u"c$"_s, { 0, 3 }, { 0, 5 }, Range(0, 4, 0, 5) },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.pattern.toStdString() + " to " + std::to_string(test.to.m_char));
        auto search = Search(test.pattern);
        search->SetTimeLimit(2s);
        for (const CSearchResult& result : { search->FindNextInLines(site, test.from, test.to),
                 search->FindNextInRows(site, test.from, test.to) }) {
            EXPECT_NE(result.status, SearchStatus::Failed) << result.error.toStdString();
            EXPECT_EQ(bool(result), test.expected.has_value());
            if (result && test.expected) {
                EXPECT_EQ(result.range, *test.expected);
            }
        }
    }
    for (const QString& pattern : { u"^"_s, u"$"_s, u"^^"_s }) {
        auto search = Search(pattern);
        search->SetTimeLimit(2s);
        EXPECT_EQ(search->FindPreviousInLines(site, { 0, 3 }).status, SearchStatus::NotFound);
        EXPECT_EQ(search->FindFirstInLines(site, { 0, 3 }).status, SearchStatus::NotFound);
    }
}

// An iterator stepped past the end of the text, as an engine does that never
// meets its end, still runs on the search's clock.
TEST(CRegexSearch, StepsPastTheEndOfTheTextRunOnTheClock)
{
    CTestSearchSite site({ u"ab"_s });
    CSearchText text(site.index, SearchUnits::Lines, 1ms);
    CTextBufferIterator at(text, text.End());
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(
        {
            for (;;)
                ++at;
        },
        CSearchTimeout);
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST(CRegexSearch, CatastrophicPatternOnShortLatin1LinesFailsAtOnce)
{
    // Searched one line at a time through a line of known length, the engine
    // gives up by its own bound long before the clock would.
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QString(40, u'a') + u"cb"_s;
    CTestSearchSite site(lines);
    auto search = Search(u"(a+)+b"_s);
    const CSearchResult result = search->FindNextInLinesToEnd(site, { 0, 0 });
    EXPECT_EQ(result.status, SearchStatus::Failed);
    EXPECT_NE(result.error, u"timeout"_s);
    EXPECT_FALSE(result.error.isEmpty());
}

TEST(CRegexSearch, EngineLimitsEndTheSearchLikeTheTimeLimit)
{
    // Each pass of the group leaves a state behind; on a very long line the
    // engine's backtracking memory runs out and it throws.
    CTestSearchSite site({ u"ab"_s.repeated(400'000) });
    auto search = Search(u"(a|b)*[de]"_s); // no literal to skip the line by
    const CSearchResult result = search->FindNextInLinesToEnd(site, { 0, 0 });
    EXPECT_EQ(result.status, SearchStatus::Failed);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_NE(result.error, u"timeout"_s);
}

TEST(CRegexSearch, FindPreviousTakesTheEarliestStartOfTheNearestEnd)
{
    CTestSearchSite site({ u"abbb"_s });
    const CSearchResult result = Search(u"ab+"_s)->FindPreviousInLines(site, { 0, 4 });
    ASSERT_TRUE(result);
    EXPECT_EQ(result.range, Range(0, 0, 0, 4));
}

TEST(CRegexSearch, FindPreviousInRowsSkipsFoldedLines)
{
    CTestSearchSite site(
        { u"needle one"_s, u"fold"_s, u"hidden needle"_s, u"last"_s }, { 0, 0, 1, 0 }, { 1 });
    auto search = Search(u"needle"_s);
    const CSearchResult inRows = search->FindPreviousInRows(site, { 2, 4 }); // row 2 is line 3
    ASSERT_TRUE(inRows);
    EXPECT_EQ(inRows.range, Range(0, 0, 0, 6));
    EXPECT_EQ(search->FormatReplacementInRows(site, { 0, 0 }, u"[$&]"_s), u"[needle]"_s);
    const CSearchResult inLines = search->FindPreviousInLines(site, { 3, 4 });
    ASSERT_TRUE(inLines);
    EXPECT_EQ(inLines.range, Range(2, 7, 2, 13));
}

TEST(CRegexSearch, FindPreviousKeepsOneClockForTheWholeSearch)
{
    QStringList lines;
    for (int i = 0; i < 2000; ++i)
        lines << QString(30, u'a') + u"cb\U0001F600"_s;
    CTestSearchSite site(lines);
    auto search = Search(u"(a+)+b"_s);
    search->SetTimeLimit(200ms);
    QElapsedTimer clock;
    clock.start();
    const CSearchResult result = search->FindPreviousInLines(site, { 1999, 34 });
    EXPECT_EQ(result.status, SearchStatus::Failed);
    EXPECT_EQ(result.error, u"timeout"_s);
    EXPECT_LT(clock.elapsed(), 5000);
}

namespace {

// Plain models over the text joined into one string, searched by the same
// expression engine without the line store.
struct JoinedText {
    explicit JoinedText(const QStringList& lines)
        : lines(lines)
        , text(lines.join(u'\n'))
    {
    }
    const UChar* At(qsizetype offset) const { return reinterpret_cast<const UChar*>(text.utf16()) + offset; }
    qsizetype Offset(const UChar* at) const { return at - At(0); }
    qsizetype StepBack(qsizetype offset) const
    {
        return offset >= 2 && text[offset - 1].isLowSurrogate() && text[offset - 2].isHighSurrogate()
            ? offset - 2
            : offset - 1;
    }
    std::optional<std::pair<qsizetype, qsizetype>> Search(
        const boost::u32regex& re, qsizetype from, qsizetype to, bool previousAvailable) const
    {
        boost::match_results<const UChar*> m;
        auto flags = boost::regex_constants::match_not_null;
        if (previousAvailable)
            flags |= boost::regex_constants::match_prev_avail;
        if (!boost::u32regex_search(At(from), At(to), m, re, flags, At(from)))
            return std::nullopt;
        return std::pair { Offset(m[0].first), Offset(m[0].second) };
    }
    // The candidate walk: step back from the start until a match is found,
    // keep stepping while matches share its end, take the earliest of them.
    std::optional<std::pair<qsizetype, qsizetype>> Previous(const boost::u32regex& re, qsizetype from) const
    {
        std::optional<std::pair<qsizetype, qsizetype>> recorded;
        for (qsizetype candidate = StepBack(from); candidate >= 0; candidate = StepBack(candidate)) {
            const auto match = Search(re, candidate, from, candidate > 0);
            if (!recorded) {
                recorded = match;
            } else if (match && match->second == recorded->second) {
                recorded = match;
            } else {
                return recorded;
            }
        }
        return recorded;
    }
    QStringList lines;
    QString text;
};

boost::u32regex Expression(const QString& pattern, RegexCase matchCase)
{
    const auto* units = reinterpret_cast<const UChar*>(pattern.utf16());
    return boost::make_u32regex(units, units + pattern.size(),
        matchCase == RegexCase::Insensitive
            ? boost::regex_constants::perl | boost::regex_constants::no_mod_s | boost::regex_constants::icase
            : boost::regex_constants::perl | boost::regex_constants::no_mod_s);
}

CTextPos PositionOf(const QStringList& lines, qsizetype offset)
{
    int line = 0;
    while (offset > lines[line].size()) {
        offset -= lines[line].size() + 1;
        ++line;
    }
    return { line, int(offset) };
}

QStringList RandomLines(QRandomGenerator& random)
{
    // The Kelvin sign and the long s fold onto ASCII letters when case is ignored.
    const QString pieces[] = { u"a"_s, u"b"_s, u"c"_s, u" "_s, u"ab"_s, u"\u00E9"_s, u"\U0001F600"_s, u"A"_s,
        u"B"_s, u"\u00C9"_s, u"k"_s, u"\u212A"_s, u"s"_s, u"\u017F"_s };
    QStringList lines;
    for (int n = int(random.bounded(1, 12)); n > 0; --n) {
        QString line;
        for (int k = int(random.bounded(10)); k > 0; --k)
            line += pieces[random.bounded(int(std::size(pieces)))];
        lines << line;
    }
    return lines;
}

const QString RandomPatterns[] = { u"a"_s, u"ab"_s, u"a+b"_s, u"b*c"_s, u"(a|b)c"_s, u"a\\nb"_s, u"c$"_s,
    u"\\bab\\b"_s, u"[ab]+"_s, u"a.c"_s, u"\u00E9+"_s, u"\U0001F600a"_s, u"b\\s+a"_s, u"(ab)+"_s, u"ab+"_s,
    u"ca?b"_s, u"b c"_s, u"\\w+"_s, u"^a"_s, u"^b c"_s, u"c\\n^a"_s, u"Ab"_s, u"ks"_s, u"aK+"_s, u"ab|c$"_s,
    u"^b|ca"_s, u"\\b[a-c]{2}\\b"_s };

CTextPos RandomPosition(QRandomGenerator& random, const JoinedText& joined)
{
    qsizetype offset = random.bounded(int(joined.text.size()) + 1);
    if (offset > 0 && offset < joined.text.size() && joined.text[offset].isLowSurrogate())
        --offset;
    return PositionOf(joined.lines, offset);
}

} // namespace

TEST(CRegexSearch, ForwardSearchEqualsTheJoinedTextModel)
{
    QRandomGenerator random(20261213);
    for (int round = 0; round < 600; ++round) {
        const JoinedText joined(RandomLines(random));
        CTestSearchSite site(joined.lines);
        const QString& pattern = RandomPatterns[random.bounded(int(std::size(RandomPatterns)))];
        const RegexCase matchCase = random.bounded(2) ? RegexCase::Insensitive : RegexCase::Sensitive;
        const CTextPos from = RandomPosition(random, joined);
        SCOPED_TRACE((pattern + u" in ["_s + joined.text + u"] from "_s + QString::number(from.m_line)
            + u","_s + QString::number(from.m_char)
            + (matchCase == RegexCase::Insensitive ? u" ignoring case"_s : QString()))
                         .toStdString());
        auto search = Search(pattern, WholeWord::No, matchCase);
        // The first search does not look at the character before its start.
        const auto expected = joined.Search(
            Expression(pattern, matchCase), JoinedOffset(joined.lines, from), joined.text.size(), false);
        const CSearchResult result = search->FindNextInLinesToEnd(site, from);
        ASSERT_EQ(bool(result), expected.has_value());
        if (result) {
            EXPECT_EQ(JoinedOffset(joined.lines, result.range.start), expected->first);
            EXPECT_EQ(JoinedOffset(joined.lines, result.range.end), expected->second);
        }
    }
}

TEST(CRegexSearch, FindPreviousEqualsTheCandidateWalk)
{
    QRandomGenerator random(1213);
    for (int round = 0; round < 600; ++round) {
        QStringList lines = RandomLines(random);
        // Long documents make the search widen its window of lines.
        if (round % 10 == 0)
            for (int i = 0; i < 300; ++i)
                lines.insert(0, i % 7 == 0 ? u"ab c"_s : u"c"_s);
        const JoinedText joined(lines);
        CTestSearchSite site(joined.lines);
        const QString& pattern = RandomPatterns[random.bounded(int(std::size(RandomPatterns)))];
        const RegexCase matchCase = random.bounded(2) ? RegexCase::Insensitive : RegexCase::Sensitive;
        const CTextPos from
            = round % 10 == 0 ? PositionOf(lines, joined.text.size()) : RandomPosition(random, joined);
        SCOPED_TRACE(
            (pattern + u" from "_s + QString::number(from.m_line) + u","_s + QString::number(from.m_char)
                + (matchCase == RegexCase::Insensitive ? u" ignoring case"_s : QString()))
                .toStdString());
        const auto expected
            = joined.Previous(Expression(pattern, matchCase), JoinedOffset(joined.lines, from));
        const CSearchResult result
            = Search(pattern, WholeWord::No, matchCase)->FindPreviousInLines(site, from);
        ASSERT_EQ(bool(result), expected.has_value());
        if (result) {
            EXPECT_EQ(JoinedOffset(joined.lines, result.range.start), expected->first);
            EXPECT_EQ(JoinedOffset(joined.lines, result.range.end), expected->second);
        }
    }
}

namespace {

// A random pattern from the pieces that the line-by-line search treats
// specially: literals, sets, \d \w \b, groups, alternation and repeats.
QString RandomPattern(QRandomGenerator& random, int depth = 0)
{
    const QString atoms[] = { u"a"_s, u"b"_s, u"ab"_s, u"A"_s, u"1"_s, u" "_s, u"[a-c]"_s, u"[0-9]"_s,
        u"\\d"_s, u"\\w"_s, u"\\b"_s, u"_"_s, u"\\."_s };
    const QString repeats[] = { QString(), QString(), u"?"_s, u"*"_s, u"+"_s, u"{1,2}"_s, u"+?"_s };
    QString pattern;
    for (int n = int(random.bounded(1, 4)); n > 0; --n) {
        QString atom;
        if (depth < 2 && random.bounded(5) == 0) {
            atom = u"("_s + RandomPattern(random, depth + 1) + u"|"_s + RandomPattern(random, depth + 1)
                + u")"_s;
        } else {
            atom = atoms[random.bounded(int(std::size(atoms)))];
        }
        pattern += atom;
        if (atom != u"\\b"_s)
            pattern += repeats[random.bounded(int(std::size(repeats)))];
    }
    if (depth == 0 && random.bounded(6) == 0)
        pattern += u"|"_s + RandomPattern(random, 1);
    return pattern;
}

QStringList RandomAsciiLines(QRandomGenerator& random)
{
    const QString pieces[] = { u"a"_s, u"b"_s, u"c"_s, u"A"_s, u"B"_s, u" "_s, u"1"_s, u"2"_s, u"_"_s, u"."_s,
        u"ab"_s, u"\u00E9"_s, u"\u20AC"_s };
    QStringList lines;
    for (int n = int(random.bounded(1, 8)); n > 0; --n) {
        QString line;
        for (int k = int(random.bounded(12)); k > 0; --k)
            line += pieces[random.bounded(int(std::size(pieces)))];
        lines << line;
    }
    return lines;
}

} // namespace

TEST(CRegexSearch, GeneratedPatternsEqualTheJoinedTextModel)
{
    // Every match, search after search, equals what the expression finds in
    // the joined text, ignoring case or not; lines are plain ASCII, Latin-1
    // or UTF-16, so each way of reading a line is compared.
    QRandomGenerator random(4242);
    int givenUp = 0; // rounds where an engine gave up by its own limits, which differ by path
    for (int round = 0; round < 1500; ++round) {
        const JoinedText joined(RandomAsciiLines(random));
        CTestSearchSite site(joined.lines);
        const QString pattern = RandomPattern(random);
        const RegexCase matchCase = random.bounded(3) == 0 ? RegexCase::Insensitive : RegexCase::Sensitive;
        SCOPED_TRACE((pattern + u" in ["_s + joined.text + u"]"_s
            + (matchCase == RegexCase::Insensitive ? u" ignoring case"_s : QString()))
                         .toStdString());
        auto search = CreateRegexSearch(pattern, matchCase, WholeWord::No);
        ASSERT_TRUE(search);
        const boost::u32regex re = Expression(pattern, matchCase);
        qsizetype from = 0;
        CTextPos position { 0, 0 };
        // Each search looks at nothing before its start, like the first
        // search of a Find Next.
        for (bool first = true;; first = false) {
            std::optional<std::pair<qsizetype, qsizetype>> expected;
            try {
                expected = joined.Search(re, from, joined.text.size(), false);
            } catch (const std::exception&) {
                ++givenUp;
                break;
            }
            const CSearchResult result = first
                ? search->FindNextInLinesToEnd(site, position)
                : search->FindNextInLines(site, position, PositionOf(joined.lines, joined.text.size()));
            if (result.status == SearchStatus::Failed) {
                ++givenUp;
                break;
            }
            ASSERT_EQ(bool(result), expected.has_value()) << "from " << from;
            if (!result)
                break;
            ASSERT_EQ(JoinedOffset(joined.lines, result.range.start), expected->first);
            ASSERT_EQ(JoinedOffset(joined.lines, result.range.end), expected->second);
            from = expected->second;
            position = result.range.end;
        }
        // And Find Previous from the end against the candidate walk.
        std::optional<std::pair<qsizetype, qsizetype>> previous;
        try {
            previous = joined.Previous(re, joined.text.size());
        } catch (const std::exception&) {
            ++givenUp;
            continue;
        }
        const CSearchResult result
            = search->FindPreviousInLines(site, PositionOf(joined.lines, joined.text.size()));
        if (result.status == SearchStatus::Failed) {
            ++givenUp;
            continue;
        }
        ASSERT_EQ(bool(result), previous.has_value());
        if (result) {
            EXPECT_EQ(JoinedOffset(joined.lines, result.range.start), previous->first);
            EXPECT_EQ(JoinedOffset(joined.lines, result.range.end), previous->second);
        }
    }
    EXPECT_LT(givenUp, 30);
}

TEST(CRegexSearch, LineByLineSearchEqualsTheJoinedTextModel)
{
    // Patterns whose meaning depends on what lies beyond a line or before
    // the search's start: the line-by-line search must not take them for
    // plain literals or for patterns that stay inside one line.
    const struct {
        QString pattern;
        QStringList lines;
        RegexCase matchCase = RegexCase::Sensitive;
        // Find Previous is compared too, except where a search from each
        // candidate start would see the start of the text there, or be cut
        // short by an earlier failed commit, unlike one pass over the text.
        bool previous = true;
    } rows[] = {
        { u"\\<cat"_s, { u"the cat"_s, u"concat cat"_s } }, // start of a word
        { u"cat\\>"_s, { u"cats"_s, u"a cat"_s } }, // end of a word
        { u"\\`ab"_s, { u"ab"_s, u"ab"_s }, RegexCase::Sensitive, false }, // start of the text only
        { u"ab\\'"_s, { u"ab"_s, u"ab"_s } }, // end of the text only
        { u"x{a\\nb}"_s, { u"x{a"_s, u"b}"_s } }, // a brace that repeats nothing is a literal
        { u"a.b"_s, { u"a"_s, u"b"_s, u"axb"_s } }, // "." stops at a line break, as in Perl
        { u"(?s)a.b"_s, { u"a"_s, u"b"_s } }, // unless the pattern asks otherwise
        { u"x{1,2}y{q"_s, { u"xy{q"_s } },
        { u"a(*COMMIT)b"_s, { u"ac"_s, u"ab"_s }, RegexCase::Sensitive,
            false }, // a failed commit ends the search
        { u"a[\n]b"_s, { u"a"_s, u"b"_s } }, // a set that holds a line break
        { u"^ab$"_s, { u"ab"_s, u"xab"_s, u"ab"_s } },
        { u"\\bab\\b"_s, { u"ab"_s, u"cab"_s, u"ab_"_s, u"ab"_s } },
        { u"\\.\\B"_s, { u"a."_s, u"b.c"_s } }, // not within a word before the line break
        { u"K"_s, { u"\u212A\u017F"_s, u"k"_s }, RegexCase::Insensitive },
        { u"st"_s, { u"\u017Ft \u00DFt"_s, u"ST"_s }, RegexCase::Insensitive },
        { u"[A-c]+"_s, { u"Zz_`[d"_s, u"xC^"_s }, RegexCase::Insensitive },
        { u"[_-z]+"_s, { u"Zz_`[A"_s }, RegexCase::Insensitive },
        { u"x*"_s, { u""_s, u"ax"_s, u""_s } },
        { u"(?<=b)\\w"_s, { u"abb_"_s } }, // looks behind the place where the last match started
        // Patterns that are only a literal are found without the engine.
        { u"aba"_s, { u"ababa abaaba"_s, u"\u0436aba"_s, u"ab"_s } },
        { u"aBa"_s, { u"ABA aba\u212Aaba"_s, u"xAbAbA"_s }, RegexCase::Insensitive },
        { u"a-b = c;"_s, { u"a-b = c; a-b = c;"_s, u"a-b  = c;"_s } },
        { u"#x"_s, { u"##x #x"_s } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE((row.pattern + u" in ["_s + row.lines.join(u'\n') + u"]"_s
            + (row.matchCase == RegexCase::Insensitive ? u" ignoring case"_s : QString()))
                         .toStdString());
        const JoinedText joined(row.lines);
        CTestSearchSite site(joined.lines);
        auto search = Search(row.pattern, WholeWord::No, row.matchCase);
        ASSERT_TRUE(search);
        const boost::u32regex re = Expression(row.pattern, row.matchCase);
        std::vector<std::pair<qsizetype, qsizetype>> expected;
        for (qsizetype from = 0;;) {
            const auto match = joined.Search(re, from, joined.text.size(), false);
            if (!match)
                break;
            expected.push_back(*match);
            from = match->second;
        }
        std::vector<std::pair<qsizetype, qsizetype>> found;
        for (const CSearchRange& match : AllMatches(*search, site))
            found.emplace_back(
                JoinedOffset(joined.lines, match.start), JoinedOffset(joined.lines, match.end));
        EXPECT_EQ(found, expected);
        if (!row.previous)
            continue;
        const auto previous = joined.Previous(re, joined.text.size());
        const CSearchResult result
            = search->FindPreviousInLines(site, PositionOf(joined.lines, joined.text.size()));
        EXPECT_EQ(bool(result), previous.has_value());
        if (result && previous) {
            EXPECT_EQ(JoinedOffset(joined.lines, result.range.start), previous->first);
            EXPECT_EQ(JoinedOffset(joined.lines, result.range.end), previous->second);
        }
    }
}
