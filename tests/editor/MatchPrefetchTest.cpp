// Forward searches made ahead, a window of lines at a time on several
// threads, against the same searches made one after another: every plain
// and expression query that keeps its matches in one line, from the top,
// from inside a line and from the last line, over Latin-1 and wider lines
// and long lines kept as pieces; and what happens where they cannot answer.

#include "editor/MatchPrefetch.h"

#include "EditorTestSupport.h"
#include "documents/SourceDoc.h"
#include "text/LineIndex.h"
#include "text/RegexSearch.h"
#include "text/TextLine.h"

#include <random>

using namespace Qt::StringLiterals;

namespace {

class MatchPrefetchTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        std::mt19937 random(7);
        static const char* const words[]
            = { "ab", "abc", "AB", "x", " ", "\xc3\xa9", "\xd0\xb6", "-", "ab_", "aab", "b", "Ab" };
        QByteArray text;
        for (int line = 0; line < LineCount; ++line) {
            const int count = line % 700 == 350 ? 2500 : int(random() % 9);
            for (int i = 0; i < count; ++i)
                text += words[random() % std::size(words)];
            text += '\n';
        }
        m_document = OpenText(text, u"prefetch.txt"_s);
        ASSERT_NE(m_document, nullptr);
        // Long lines that are edited keep their text as pieces, which a
        // search gathers.
        for (int line = 350; line < LineCount; line += 1400)
            m_document->TextModel().InsertInLine(CTextPos(line, 7), u"ab"_s);
        ASSERT_TRUE(m_document->TextModel().GetLine(350)->KeepsPieces());
    }

    // The matches and the last answer of forward searches from `start`,
    // each from where the one before ended.
    template <class Search>
    static std::pair<std::vector<CSearchRange>, SearchStatus> Chain(CTextPos start, Search search)
    {
        std::vector<CSearchRange> found;
        for (CTextPos from = start;;) {
            const CSearchResult result = search(from);
            if (!result)
                return { found, result.status };
            found.push_back(result.range);
            from = result.range.end;
        }
    }

    static constexpr int LineCount = 3000;
    CSourceDoc* m_document = nullptr;
};

} // namespace

TEST_F(MatchPrefetchTest, AnswersAsTheSearchesOneAfterAnotherWould)
{
    const CTextSearch search(m_document->TextModel().LineIndex());
    struct Row {
        QString text;
        CSearchOptions options;
        QString expression; // empty: a plain text
        RegexCase matchCase = RegexCase::Sensitive;
        WholeWord wholeWord = WholeWord::No;
    };
    const Row rows[] = {
        { u"ab"_s, { .matchCase = true }, {} },
        { u"aB"_s, { .matchCase = false }, {} },
        { u"ab"_s, { .matchCase = true, .wholeWord = true }, {} },
        { u"\u00e9\u0436"_s, { .matchCase = true }, {} },
        { {}, {}, u"ab"_s }, // a literal, found without the engine
        { {}, {}, u"aB"_s, RegexCase::Insensitive },
        { {}, {}, u"ab"_s, RegexCase::Sensitive, WholeWord::Yes },
        { {}, {}, u"^ab"_s },
        { {}, {}, u"b$"_s },
        { {}, {}, u"\\bab\\b"_s },
        { {}, {}, u"\\<ab"_s },
        { {}, {}, u"a+b"_s },
        { {}, {}, u"(ab|x)c?"_s },
        { {}, {}, u"\u00e9|\u0436"_s },
        { {}, {}, u"[a-c]+"_s, RegexCase::Insensitive },
    };
    const CTextPos starts[] = { CTextPos(0, 0), CTextPos(1234, 1), CTextPos(LineCount - 40, 3) };
    for (const Row& row : rows) {
        for (const CTextPos start : starts) {
            SCOPED_TRACE((row.expression.isEmpty() ? row.text : row.expression).toStdString() + " from line "
                + std::to_string(start.m_line));
            std::unique_ptr<CRegexSearch> compiled;
            if (!row.expression.isEmpty())
                compiled = CreateRegexSearch(row.expression, row.matchCase, row.wholeWord);
            const CSearchQuery query { row.text, row.options, compiled.get() };
            const auto expected = Chain(start, [&](CTextPos from) { return search.Forward(query, from); });
            ASSERT_TRUE(start != CTextPos(0, 0) || expected.first.size() > 20u);
            auto prefetch = CMatchPrefetch::For(
                search, query, start, CPrefetchShape { .windowLines = 97, .partLines = 13 });
            ASSERT_NE(prefetch, nullptr);
            const auto found = Chain(start, [&](CTextPos from) { return prefetch->Forward(from); });
            EXPECT_EQ(found.second, SearchStatus::NotFound);
            EXPECT_TRUE(found.first == expected.first);
        }
    }
}

TEST_F(MatchPrefetchTest, ElsewhereTheSearchItselfAnswers)
{
    const CTextSearch search(m_document->TextModel().LineIndex());
    // Matches that may span lines cannot be searched a line apart.
    const auto lines = CreateRegexSearch(u"b\\na"_s, RegexCase::Sensitive, WholeWord::No);
    EXPECT_EQ(CMatchPrefetch::For(search, { {}, {}, lines.get() }, CTextPos(0, 0)), nullptr);
    // From a position other than where the last match ended, and on.
    const CSearchQuery query { u"ab"_s, { .matchCase = true }, nullptr };
    auto prefetch = CMatchPrefetch::For(search, query, CTextPos(0, 0), { .windowLines = 40, .partLines = 9 });
    ASSERT_NE(prefetch, nullptr);
    const CSearchResult first = prefetch->Forward(CTextPos(0, 0));
    ASSERT_TRUE(first);
    const CTextPos elsewhere(first.range.end.m_line + 100, 0);
    for (CTextPos from = elsewhere; from.m_line < elsewhere.m_line + 200;) {
        const CSearchResult result = prefetch->Forward(from);
        const CSearchResult own = search.Forward(query, from);
        ASSERT_TRUE(result && own);
        EXPECT_EQ(result.range, own.range);
        from = result.range.end;
    }
    // An expression the engine gives up on in one line: the matches before
    // it are given, then the owner's own search fails there and says why.
    const QString hard = u"(a|aa)+[bc]"_s;
    m_document->TextModel().InsertInLine(CTextPos(2000, 0), QString(40, u'a') + u"x"_s);
    const auto compiled = CreateRegexSearch(hard, RegexCase::Sensitive, WholeWord::No);
    const CSearchQuery failing { {}, {}, compiled.get() };
    const auto expected = Chain(CTextPos(0, 0), [&](CTextPos from) { return search.Forward(failing, from); });
    ASSERT_EQ(expected.second, SearchStatus::Failed);
    ASSERT_GT(expected.first.size(), 100u);
    auto ahead = CMatchPrefetch::For(search, failing, CTextPos(0, 0), { .windowLines = 97, .partLines = 13 });
    ASSERT_NE(ahead, nullptr);
    const auto found = Chain(CTextPos(0, 0), [&](CTextPos from) { return ahead->Forward(from); });
    EXPECT_EQ(found.second, SearchStatus::Failed);
    EXPECT_TRUE(found.first == expected.first);
}
