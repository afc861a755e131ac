/*
 * Tests the classic regex search on small sets of lines, then the filter that derives literals
 * from a pattern. For a search test, ClassicSearch compiles the pattern and hands the program to a
 * new search object, a CTestSearchSite supplies the lines, and groups and replacements are read
 * from the same search object after a find. The filter test is made of tables of patterns with the
 * literals expected from them and runs no search.
 */
#include "text/ClassicRegexSearch.h"

#include "SearchTestSupport.h"
#include "text/SearchLiteralFilter.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A pattern that does not compile marks the test as failed but does not end it, as EXPECT_TRUE
// lets the function go on and return a search.
std::unique_ptr<CClassicRegexSearch> ClassicSearch(
    const QString& pattern, RegexCase matchCase = RegexCase::Sensitive, WholeWord wholeWord = WholeWord::No)
{
    CRegexCompileResult compiled = RegexCompile(pattern, matchCase);
    EXPECT_TRUE(compiled) << compiled.error.toStdString();
    return std::make_unique<CClassicRegexSearch>(pattern, std::move(compiled.program), matchCase, wholeWord);
}

} // namespace

TEST(CClassicRegexSearch, FindsForwardRowByRow)
{
    const struct {
        QString pattern;
        RegexCase matchCase;
        WholeWord wholeWord;
        CTextPos from;
        std::optional<CSearchRange> expected;
    } rows[] = {
        { u"b+"_s, RegexCase::Sensitive, WholeWord::No, { 0, 0 }, CSearchRange { { 0, 1 }, { 0, 3 } } },
        { u"b+"_s, RegexCase::Sensitive, WholeWord::No, { 0, 3 }, CSearchRange { { 2, 4 }, { 2, 5 } } },
        { u"^c"_s, RegexCase::Sensitive, WholeWord::No, { 1, 1 }, CSearchRange { { 2, 0 }, { 2, 1 } } },
        { u"x*"_s, RegexCase::Sensitive, WholeWord::No, { 0, 0 },
            std::nullopt }, // empty matches do not count
        { u"CAT"_s, RegexCase::Insensitive, WholeWord::No, { 0, 0 }, CSearchRange { { 1, 3 }, { 1, 6 } } },
        { u"cat"_s, RegexCase::Sensitive, WholeWord::Yes, { 0, 0 }, CSearchRange { { 2, 0 }, { 2, 3 } } },
        { u"hat"_s, RegexCase::Sensitive, WholeWord::No, { 0, 0 }, std::nullopt },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pattern.toStdString());
        // Line 1 is folded over line 2, so rows are lines 0, 1, 3, 4.
        CTestSearchSite site(
            { u"abbc"_s, u"conCat"_s, u"hat"_s, u"cat b"_s, u"c"_s }, { 0, 0, 1, 0, 0 }, { 1 });
        // Each table row gets a new site and a new search, so no state carries over from the row
        // before.
        auto search = ClassicSearch(row.pattern, row.matchCase, row.wholeWord);
        const CSearchResult result = search->FindNextInRowsToEnd(site, row.from);
        if (!row.expected) {
            EXPECT_FALSE(result);
            continue;
        }
        // Ends the test here when there is no match, before the range is compared.
        ASSERT_TRUE(result);
        EXPECT_EQ(result.range, *row.expected);
    }
}

TEST(CClassicRegexSearch, GroupsAndDigitReplacements)
{
    CTestSearchSite site({ u"let total = sum;"_s });
    auto search = ClassicSearch(u"([a-z]+) = ([a-z]+)"_s);
    // Starting at column 1, "et" cannot match because " t" follows it, not " = ". The match
    // therefore begins at column 4, with "total" in columns 4 to 9 and "sum" in 12 to 15.
    ASSERT_TRUE(search->FindNextInRowsToEnd(site, { 0, 1 }));
    EXPECT_EQ(search->GetSubmatch(1), (CSearchRange { { 0, 4 }, { 0, 9 } }));
    EXPECT_EQ(search->GetSubmatch(2), (CSearchRange { { 0, 12 }, { 0, 15 } }));
    EXPECT_EQ(search->GetSubmatch(3), std::nullopt);
    // The position passed is where the match starts, column 4, not column 1 where the search
    // began.
    EXPECT_EQ(search->FormatReplacementInRows(site, { 0, 4 }, u"\\2 := \\1"_s), u"sum := total"_s);
    EXPECT_EQ(search->FormatReplacementInRows(site, { 0, 4 }, u"no groups"_s), std::nullopt);
    // Only the digits 0 to 9 name groups; other decimal digits are copied.
    EXPECT_EQ(search->FormatReplacementInRows(site, { 0, 4 }, u"\\1 \\\u0662"_s), u"total \\\u0662"_s);
}

TEST(CClassicRegexSearch, ASearchStopsAtItsTimeLimitWithTheRegexSearchReport)
{
    // One clock for the whole search: each row alone would end in time.
    CTestSearchSite site(QStringList(400, QString(18, u'a')));
    // No row holds an x or y, so no match exists, but the nested repeats let a backtracking
    // matcher split 18 letters in 2^17 = 131072 ways before it gives up on the first column.
    auto search = ClassicSearch(u"(.*.)+[xy]"_s);
    search->SetTimeLimit(std::chrono::milliseconds(200));
    QElapsedTimer clock;
    clock.start();
    const CSearchResult result = search->FindNextInRowsToEnd(site, { 0, 0 });
    EXPECT_EQ(result.status, SearchStatus::Failed);
    EXPECT_EQ(result.error, u"timeout"_s);
    // The bound is 25 times the limit, which leaves room for a slow machine and still catches a
    // search that runs on.
    EXPECT_LT(clock.elapsed(), 5000);
    // After a failed search not even group 0, the whole match, may be read.
    EXPECT_EQ(search->GetSubmatch(0), std::nullopt);
}

TEST(CClassicRegexSearch, OffersOnlyTheForwardRowSearch)
{
    CTestSearchSite site({ u"abc"_s });
    auto search = ClassicSearch(u"b"_s);
    // The b at column 1 is within reach of the calls below, so their false results show that those
    // kinds of search are not offered, not that the text is missing.
    EXPECT_EQ(search->SecondCapability(), 0);
    EXPECT_FALSE(search->FindFirstInLines(site, { 0, 0 }));
    EXPECT_FALSE(search->FindNextInLines(site, { 0, 0 }, { 0, 3 }));
    EXPECT_FALSE(search->FindPreviousInRows(site, { 0, 3 }));
    EXPECT_TRUE(search->FindNextInRowsToEnd(site, { 0, 0 }));
}

TEST(CSearchLiteralFilter, KeepsOnlyLiteralsEveryMatchContains)
{
    // A quantifier applies to the last character alone: "abcd?" keeps "abc" because d may be
    // absent, "ab+c" keeps "ab" because b occurs at least once, and "ab{2,3}c" keeps "a". Between
    // runs of equal length the first is expected, so "foo" wins over "bar".
    const struct {
        QString pattern;
        bool singleLine;
        QString literal;
    } rows[] = {
        { u"foo[0-9]+bar"_s, true, u"foo"_s }, { u"id_[0-9]{3}"_s, true, u"id_"_s },
        { u"abcd?"_s, true, u"abc"_s }, { u"ab+c"_s, true, u"ab"_s }, { u"x(abcdef)?y"_s, true, u"x"_s },
        { u"\\bword\\b"_s, true, u"word"_s }, { u"a\\.b"_s, true, u"a.b"_s },
        { u"ab|cd"_s, true, QString() }, // alternation at the top level
        { u"[0-9]+"_s, true, QString() }, { u"a.b"_s, false, QString() }, // "." may match a line break
        { u"ab\\sc"_s, false, QString() }, { u"x[^y]z"_s, false, QString() },
        { u"(?i)abc"_s, false, QString() }, { u"a\\nb"_s, false, QString() },
        { u"\\<cat\\>"_s, true, u"cat"_s }, // word start and end, not literals
        { u"\\`ab"_s, false, QString() }, // the start and end of the whole text
        { u"ab\\'"_s, false, QString() }, { u"x{a.b}"_s, false, QString() }, // a literal brace, then "."
        { u"ab{2,3}c"_s, true, u"a"_s }, { u"a(*COMMIT)b"_s, false, QString() },
        { u"ab\\B"_s, false, QString() }, { u"a[\n]b"_s, false, QString() },
        { u"\\p{Ll}+_at_\\p{L*}"_s, true, u"_at_"_s }, // letter categories never hold a line break
        { u"ab\\p{Cc}"_s, false, QString() }, // control characters do
        { u"ab\\P{Lu}"_s, false, QString() }, // and so does "not an upper-case letter"
        { u"ab\\p{S}"_s, false, QString() }, // the engine's own space class
    };
    for (const auto& row : rows) {
        const auto filter = CSearchLiteralFilter::ForPattern(row.pattern, RegexCase::Sensitive);
        EXPECT_EQ(filter.IsSingleLine(), row.singleLine) << row.pattern.toStdString();
        // Each row whose matches may span lines expects an empty literal here; what such patterns
        // still require is tested through RequiredLiterals below.
        EXPECT_EQ(filter.Literal(), row.literal) << row.pattern.toStdString();
    }
    // What every match holds, also where matches may span lines.
    const struct {
        QString pattern;
        QStringList required;
    } requiredRows[] = {
        { u"#define\\s+[A-Z_]+_MAX\\b"_s, { u"#define"_s, u"_MAX"_s } },
        { u"foo[0-9]+bar"_s, { u"foo"_s, u"bar"_s } },
        { u"a.b(cd)?e*f"_s, { u"a"_s, u"b"_s, u"f"_s } },
        { u"x[^]y]z\\nw"_s, { u"x"_s, u"z"_s, u"w"_s } },
        { u"ab|cd"_s, {} }, // alternation at the top level
        { u"(?s)ab"_s, {} }, // flags: nothing is read
        { u"a[\\]]b"_s, {} }, // an escape in a class: nothing is read
        { u"a\\x41b"_s, {} },
    };
    // The literals come in pattern order, and optional parts are left out: "a.b(cd)?e*f" requires
    // a, b and f. In "x[^]y]z\nw" the first "]" belongs to the class, which ends at the second. An
    // empty list requires nothing, so it rules out no text.
    for (const auto& row : requiredRows) {
        EXPECT_EQ(CSearchLiteralFilter::ForPattern(row.pattern, RegexCase::Sensitive).RequiredLiterals(),
            row.required)
            << row.pattern.toStdString();
    }
    // Ignoring case, only ASCII literals are kept.
    EXPECT_EQ(CSearchLiteralFilter::ForPattern(u"Foo[0-9]"_s, RegexCase::Insensitive).Literal(), u"Foo"_s);
    // One letter beyond ASCII drops the whole literal; it is not cut down to "caf". The "Foo"
    // above keeps the case it has in the pattern.
    EXPECT_EQ(CSearchLiteralFilter::ForPattern(u"caf\u00E9"_s, RegexCase::Insensitive).Literal(), QString());
}
