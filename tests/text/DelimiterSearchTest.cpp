// The shared backward bracket search that a re-indent going down a document
// uses: for every line it must answer exactly what the plain search from the
// line's start answers, on text full of the things the search skips.

#include "text/DelimiterSearch.h"

#include "TextStoreTestSupport.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Lines made of brackets, strings with escapes, line comments, block
// comments that open and close on the same or on other lines, and closers
// of comments that never opened.
QStringList RandomSource(QRandomGenerator& random, int count)
{
    static const char16_t* const pieces[] = {
        u"{",
        u"}",
        u"(",
        u")",
        u"[",
        u"]",
        u"x",
        u" ",
        u"\t",
        u"\"a{\"",
        u"'(\\''",
        u"\"\\\"[\"",
        u"// {",
        u"/*",
        u"*/",
        u"/* ] */",
        u"if (a) {",
        u"} else {",
        u"f(g[1]);",
        u"\\",
        u"\"",
        u"'",
    };
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        QString line;
        const int length = int(random.bounded(7));
        for (int j = 0; j < length; ++j)
            line += QString::fromUtf16(pieces[random.bounded(int(std::size(pieces)))]);
        lines << line;
    }
    return lines;
}

} // namespace

TEST(CLineStartBracketCache, AnswersAsThePlainSearchFromEveryLineStart)
{
    QRandomGenerator random(20261214);
    for (int round = 0; round < 40; ++round) {
        CLineIndex index;
        AppendLines(index, RandomSource(random, 60), nullptr);
        CLexicalRules rules;
        if (round % 4 == 3)
            rules.blockCommentOpen.clear(); // a language without block comments
        const QString open = round % 2 ? u"{[("_s : u"{"_s;
        const QString close = round % 2 ? u"}])"_s : u"}"_s;
        CLineStartBracketCache cache(index);
        ASSERT_EQ(CLineStartBracketCache::Active(index), &cache);
        // Asked in order as a re-indent asks, with a few lines skipped.
        for (int line = 0; line <= index.LastLine(); line += 1 + int(random.bounded(2))) {
            SCOPED_TRACE(testing::Message() << "round " << round << " line " << line);
            CTextPos plain(-1, -1), shared(-1, -1);
            int count = 1;
            const bool plainFound
                = FindOpenDelimiterBackward(index, rules, open, close, CTextPos(line, 0), plain, count);
            const bool sharedFound = cache.Find(rules, open, close, line, shared);
            ASSERT_EQ(sharedFound, plainFound);
            if (plainFound) {
                ASSERT_EQ(shared.m_line, plain.m_line);
                ASSERT_EQ(shared.m_char, plain.m_char);
            }
        }
    }
    EXPECT_EQ(CLineStartBracketCache::Active(CLineIndex()), nullptr);
}
