#include "platform/grammar/SyntaxErrorReport.h"

#include <gtest/gtest.h>
#include <string>

using namespace platform::grammar;
using namespace Qt::StringLiterals;

namespace {

// A place described by offsets into the text.
SyntaxErrorReport Report(
    const std::u16string& text, qsizetype lineStart, int line, qsizetype token, int tabWidth)
{
    const SyntaxErrorPlace place { text.c_str(), text.c_str() + lineStart, line, text.c_str() + token };
    return BuildSyntaxErrorReport(u"Syntax error at IDENTIFIER\n", place, tabWidth);
}

} // namespace

TEST(SyntaxErrorReport, ShowsTheLineWithTabsExpandedAndACaretUnderTheToken)
{
    struct Case {
        const char16_t* text;
        qsizetype lineStart;
        int line;
        qsizetype token;
        int tabWidth;
        int expectedLine;
        QString expected;
    };
    const Case cases[] = {
        // The first token of a one-line text.
        { u"foo bar", 0, 7, 4, 4, 7, u"Syntax error at IDENTIFIER\nfoo bar\n----^\n"_s },
        // Two leading tabs at width 4: eight blanks, the caret under "x".
        { u"a\r\n\t\tif x", 3, 2, 8, 4, 2, u"Syntax error at IDENTIFIER\n        if x\n-----------^\n"_s },
        // The line ends at its carriage return.
        { u"one two\r\nthree", 0, 1, 4, 4, 1, u"Syntax error at IDENTIFIER\none two\n----^\n"_s },
        // The scanner counted the next line already: the report walks back.
        { u"a b\r\nc", 5, 2, 2, 4, 1, u"Syntax error at IDENTIFIER\na b\n--^\n"_s },
        // Two lines back, each line after a CR LF pair.
        { u"x\r\ny\r\nz", 6, 3, 0, 4, 1, u"Syntax error at IDENTIFIER\nx\n^\n"_s },
        // A tab width below one counts as one.
        { u"\tq", 0, 1, 1, 0, 1, u"Syntax error at IDENTIFIER\n q\n-^\n"_s },
        // At the end of the text the caret stands after the last character.
        { u"abc", 0, 1, 3, 4, 1, u"Syntax error at IDENTIFIER\nabc\n---^\n"_s },
    };
    for (const Case& c : cases) {
        const SyntaxErrorReport report = Report(c.text, c.lineStart, c.line, c.token, c.tabWidth);
        EXPECT_EQ(report.line, c.expectedLine) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(report.text, c.expected) << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(SyntaxErrorReport, ACaretPastItsLimitLeavesTheCaretLineEmpty)
{
    std::u16string text(253, u'a');
    text += u" b";
    const SyntaxErrorReport atLimit = Report(text, 0, 1, 253, 4);
    EXPECT_TRUE(atLimit.text.endsWith(u"^\n"_s));
    EXPECT_EQ(atLimit.text.section(u'\n', 2, 2).size(), MaxCaretLength);

    const SyntaxErrorReport past = Report(text, 0, 1, 254, 4);
    EXPECT_TRUE(past.text.endsWith(u"a b\n\n"_s));
}
