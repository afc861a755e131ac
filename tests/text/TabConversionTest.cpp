/*
 * Checks the conversions between tabs and spaces, mostly against the system's expand program,
 * which must be installed. Generated lines go through both and are compared line by line, for
 * whole lines, for lines that start at a later column and for the indent alone. What expand cannot
 * judge, such as indent levels, surrogate pairs and turning spaces into tabs, is checked with
 * tables and by converting there and back.
 */
#include "text/TabConversion.h"

#include "TextStoreTestSupport.h"
#include "text/LineIndex.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Lines of letters, spaces and tabs, the characters on which coreutils expand
// and our expansion must agree.
QStringList GeneratedLines(quint32 seed, int count)
{
    // The fixed seed makes the same lines in each run, so the line number in a failure message can
    // be looked up again.
    QRandomGenerator random(seed);
    // Five of the eight characters are white space, so runs that mix spaces and tabs are common.
    const QString alphabet = u"ab  \t\t x"_s;
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        QString line;
        // 0 to 39 characters: empty lines occur too.
        const int length = int(random.bounded(40));
        for (int c = 0; c < length; ++c)
            line.append(alphabet[int(random.bounded(alphabet.size()))]);
        lines.append(line);
    }
    return lines;
}

QStringList RunExpand(const QStringList& arguments, const QStringList& lines)
{
    QProcess expand;
    expand.start(QStandardPaths::findExecutable(u"expand"_s), arguments);
    EXPECT_TRUE(expand.waitForStarted());
    expand.write((lines.join(u'\n') + u'\n').toLatin1());
    // expand reads until its input ends. With the channel left open it would go on waiting and not
    // finish.
    expand.closeWriteChannel();
    EXPECT_TRUE(expand.waitForFinished());
    QStringList result = QString::fromLatin1(expand.readAllStandardOutput()).split(u'\n');
    // The output ends with a line end, so the split leaves an empty item after the last line.
    result.removeLast();
    return result;
}

} // namespace

TEST(TabConversion, ExpandTabsAgreesWithCoreutilsExpand)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(u"expand"_s).isEmpty());
    const QStringList lines = GeneratedLines(20261213, 400);
    for (const int width : { 1, 2, 3, 4, 8 }) {
        const QStringList expected = RunExpand({ u"-t"_s, QString::number(width) }, lines);
        // The loop indexes both lists by line, so a differing count has to stop the test first.
        ASSERT_EQ(expected.size(), lines.size());
        for (int i = 0; i < lines.size(); ++i)
            ASSERT_EQ(ExpandTabs(lines[i], width), expected[i]) << "width " << width << " line " << i;
    }
}

TEST(TabConversion, ExpandTabsFromAColumnAgreesWithExpandOfAPrefixedLine)
{
    const QStringList lines = GeneratedLines(7, 200);
    QStringList prefixed;
    // Prefixes of 0 to 6 letters give start columns on both sides of the tab stop at 4. After five
    // letters a leading tab fills columns 5 to 7, three spaces. The prefix has no tabs, so cutting
    // it off again leaves the expanded line.
    for (int i = 0; i < lines.size(); ++i)
        prefixed.append(QString(i % 7, u'p') + lines[i]);
    const QStringList expected = RunExpand({ u"-t"_s, u"4"_s }, prefixed);
    ASSERT_EQ(expected.size(), lines.size());
    for (int i = 0; i < lines.size(); ++i)
        ASSERT_EQ(ExpandTabs(lines[i], 4, i % 7), expected[i].mid(i % 7)) << "line " << i;
}

TEST(TabConversion, ExpandingTheIndentAgreesWithExpandInitial)
{
    const QStringList lines = GeneratedLines(99, 400);
    for (const int width : { 2, 4, 8 }) {
        const QStringList expected = RunExpand({ u"-i"_s, u"-t"_s, QString::number(width) }, lines);
        ASSERT_EQ(expected.size(), lines.size());
        for (int i = 0; i < lines.size(); ++i) {
            // With -i expand converts just the tabs before the first other character, so here the
            // indent alone is expanded and the rest is appended as it was.
            const int indent = LeadingWhiteSpaceLength(lines[i]);
            const QString ours
                = ExpandTabs(QStringView(lines[i]).first(indent), width) + lines[i].mid(indent);
            ASSERT_EQ(ours, expected[i]) << "width " << width << " line " << i;
        }
    }
}

TEST(TabConversion, ExpandTabsCountsASurrogatePairAsOneColumn)
{
    // The pair takes column 0, so the tab fills columns 1 to 3. Counted as two columns it would
    // leave two spaces.
    EXPECT_EQ(ExpandTabs(u"\U0001F600\tx", 4), u"\U0001F600   x"_s);
    EXPECT_EQ(ExpandTabs(u"ab\tc", 0), u"ab c"_s); // a width below 1 takes one column
    EXPECT_EQ(ExpandTabs(QStringView(u"a\0\tb", 4), 4), u"a"_s); // the text ends at a NUL
}

TEST(TabConversion, IndentColumns)
{
    struct Case {
        const char16_t* text;
        int width;
        bool tabsAsSpaces;
        int level;
        bool canonical;
    };
    // A started step counts as a whole level: a tab and two spaces are 6 columns, level 2 at width
    // 4, and three spaces are level 1. An indent is canonical when it ends on a full step and is
    // made of the wanted kind, spaces or tabs.
    const Case cases[] = {
        { u"\t  x", 4, false, 2, false },
        { u"    x", 4, true, 1, true },
        { u"    x", 4, false, 1, false },
        { u"\t\tx", 4, false, 2, true },
        { u"\t\tx", 4, true, 2, false },
        { u"   x", 4, true, 1, false },
        { u"x", 4, true, 0, true },
    };
    for (const Case& c : cases) {
        // Starts as the opposite of what is expected, so the check fails if the function does not
        // write it.
        bool canonical = !c.canonical;
        EXPECT_EQ(IndentColumns(c.text, &canonical, c.width, c.tabsAsSpaces), c.level)
            << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(canonical, c.canonical) << QString::fromUtf16(c.text).toStdString();
    }
    // Read in place from a line (Latin-1 and UTF-16 texts), the level is the
    // same as from the line's text with tabs not as spaces.
    QStringList texts;
    // Each text goes in twice. U+3000 does not fit Latin-1, so the second copy covers the UTF-16
    // reading; texts 2k and 2k + 1 both belong to case k, hence i / 2 below.
    for (const Case& c : cases)
        texts << QString::fromUtf16(c.text) << QString::fromUtf16(c.text) + QChar(0x3000);
    CLineIndex index;
    FillIndex(index, texts);
    for (int i = 0; i < int(texts.size()); ++i) {
        const int width = cases[i / 2].width;
        EXPECT_EQ(IndentColumns(*index.GetLine(i), width), IndentColumns(texts[i], nullptr, width, false))
            << texts[i].toStdString();
    }
    index.FreeAllLines();
}

TEST(TabConversion, SpacesToTabs)
{
    struct Case {
        const char16_t* text;
        int width;
        ConvertScope scope;
        const char16_t* result;
    };
    // In the fourth case x stands at column 2 and the spaces fill 3 to 7. The one at 3 reaches the
    // stop at 4 alone and stays a space; 4 to 5 and 6 to 7 become tabs. Widths 1 and 9 leave the
    // text as it is.
    const Case cases[] = {
        { u"        x", 4, ConvertScope::LeadingWhiteSpace, u"\t\tx" },
        // The existing tab counts one column, so the four spaces start at column 4.
        { u"   \t    x", 4, ConvertScope::LeadingWhiteSpace, u"   \t\tx" },
        { u"  x     y", 2, ConvertScope::LeadingWhiteSpace, u"\tx     y" },
        { u"  x     y", 2, ConvertScope::WholeLine, u"\tx \t\ty" },
        { u"        x", 1, ConvertScope::WholeLine, u"        x" },
        { u"        x", 9, ConvertScope::WholeLine, u"        x" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpacesToTabs(c.text, c.width, c.scope), QString::fromUtf16(c.result))
            << QString::fromUtf16(c.text).toStdString();
}

TEST(TabConversion, SpacesToTabsIsUndoneByExpandTabsOnLinesWithoutTabs)
{
    QRandomGenerator random(42);
    for (int i = 0; i < 500; ++i) {
        QString line;
        const int length = int(random.bounded(50));
        // About two of three characters are spaces, which gives long runs. No tab is put in, since
        // it would come back as spaces and the line would differ.
        for (int c = 0; c < length; ++c)
            line.append(random.bounded(3) ? u' ' : QChar(u'a' + int(random.bounded(3))));
        for (int width = 2; width <= 8; ++width) {
            for (const auto scope : { ConvertScope::LeadingWhiteSpace, ConvertScope::WholeLine })
                ASSERT_EQ(ExpandTabs(SpacesToTabs(line, width, scope), width), line) << line.toStdString();
        }
    }
}
