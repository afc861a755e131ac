/*
 * Checks how keyword files on disk become colour classes and keyword map entries, and how a word
 * leads to a context script. The fixture gives each test an empty folder laid out like the tools
 * folder and a colour class table of its own. A test writes files there, passes the folder to the
 * loader and then asks the map, whose entries point at classes in that table.
 */
#include "languages/KeywordFiles.h"

#include "languages/ColorClassTable.h"
#include "languages/KeywordMap.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class KeywordFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The override outlives the fixture object, so TearDown has to drop it or later tests
        // would get these colours too.
        CSystemColors::Override(CSystemColors {});
        ASSERT_TRUE(m_tools.isValid());
    }
    void TearDown() override { CSystemColors::Override(std::nullopt); }

    // A failed assertion here leaves only this helper: the test counts as failed, but its body
    // runs on.
    void Write(const QString& relative, const QByteArray& bytes)
    {
        ASSERT_TRUE(testsupport::WriteFile(m_tools.filePath(relative), bytes));
    }

    QTemporaryDir m_tools;
    CColorClassTable m_table;
};

} // namespace

TEST_F(KeywordFilesTest, LinesEndAtAnyBreakAndAreCutAtControlCharacters)
{
    struct Case {
        QByteArray bytes;
        QStringList words;
    };
    // Empty lines give no word, but a line of blanks does: the second case yields two blanks and
    // x. A control character drops the rest of its line, and one at the start leaves nothing to
    // add. The byte order mark has a literal of its own because a hex escape takes in the hex
    // digits after it, and the f of first is one.
    const Case cases[] = {
        { "if\nelse\r\nwhile\rfor", { u"if"_s, u"else"_s, u"while"_s, u"for"_s } },
        { "\n\n  \r\n\r\rx\n", { u"  "_s, u"x"_s } },
        { "end if\nselect case\n", { u"end if"_s, u"select case"_s } },
        { "word\tcomment\nnext\x01tail\n\x7Fgone", { u"word"_s, u"next"_s } },
        { "caf\xC3\xA9\n", { u"caf\u00e9"_s } }, // UTF-8
        { "caf\xE9\n\x80uro", { u"caf\u00e9"_s, u"\u20acuro"_s } }, // not UTF-8: Windows-1252
        { "\xEF\xBB\xBF"
          "first\n",
            { u"first"_s } },
        { "", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadKeywordLines(c.bytes), c.words) << c.bytes.toHex().toStdString();
}

TEST_F(KeywordFilesTest, LongLinesSplitAfter259Characters)
{
    // The 300 characters make one word of 259 and one of 41: the rest is kept as a word, not
    // dropped.
    const QStringList words = ReadKeywordLines(QByteArray(300, 'a') + "\nb");
    ASSERT_EQ(words.size(), 3);
    EXPECT_EQ(words[0].size(), 259);
    EXPECT_EQ(words[1].size(), 41);
    EXPECT_EQ(words[2], u"b"_s);
}

TEST_F(KeywordFilesTest, EachFileIsAClassWithKindsCyclingFromOne)
{
    for (int i = 0; i < 7; ++i)
        Write(u"Data/Keywords/lang/k%1.data"_s.arg(i), "word" + QByteArray::number(i) + "\n");
    Write(u"Data/Keywords/lang/notes.txt"_s, "ignored\n");
    CKeywordMap map;
    EXPECT_EQ(LoadKeywordClasses(u"lang", map, KeywordCase::Sensitive, m_table, m_tools.path()), 7);
    // The kind is 1 shifted left by the file's index modulo 6, in name order, so k5 gets 32 and k6
    // starts again at 1.
    const quint32 kinds[] = { 1, 2, 4, 8, 16, 32, 1 };
    for (int i = 0; i < 7; ++i) {
        CColorClass* found = map.Find(u"word%1"_s.arg(i));
        ASSERT_NE(found, nullptr) << i;
        EXPECT_EQ(found->m_name, u"lang k%1"_s.arg(i));
        EXPECT_EQ(found->m_text, u"lang\\k%1"_s.arg(i));
        EXPECT_EQ(found->m_kind, kinds[i]) << i;
        EXPECT_TRUE(found->m_active);
    }
    EXPECT_EQ(map.Find(u"ignored"), nullptr);
    // The seventh file is blue like the first.
    EXPECT_EQ(map.Find(u"word6")->m_color, map.Find(u"word0")->m_color);
}

TEST_F(KeywordFilesTest, FolderSpellingAndCaseFoldingOfWords)
{
    Write(u"Data/Keywords/vbscript/keywords.data"_s, "Dim\r\nEnd If\r\n");
    CKeywordMap exact;
    EXPECT_EQ(LoadKeywordClasses(u"VBScript", exact, KeywordCase::Sensitive, m_table, m_tools.path()), 1);
    EXPECT_NE(exact.Find(u"Dim"), nullptr);
    EXPECT_EQ(exact.Find(u"dim"), nullptr);
    // The name has the folder in lower case, while the text keeps the spelling the caller passed.
    EXPECT_EQ(exact.Find(u"Dim")->m_name, u"vbscript keywords"_s);
    EXPECT_EQ(exact.Find(u"Dim")->m_text, u"VBScript\\keywords"_s);

    CKeywordMap folded;
    // Words are folded to lower case on loading while Find still compares exactly, so the caller
    // must fold the word it looks up.
    LoadKeywordClasses(u"vbscript", folded, KeywordCase::Insensitive, m_table, m_tools.path());
    EXPECT_NE(folded.Find(u"dim"), nullptr);
    EXPECT_NE(folded.Find(u"end if"), nullptr);
    EXPECT_EQ(folded.Find(u"Dim"), nullptr);

    CKeywordMap none;
    EXPECT_EQ(LoadKeywordClasses(u"nosuch", none, KeywordCase::Sensitive, m_table, m_tools.path()), 0);
    EXPECT_TRUE(none.IsEmpty());
}

TEST_F(KeywordFilesTest, LaterFilesTakeOverAWordAndLargeFilesLoad)
{
    Write(u"Data/Keywords/x/a.data"_s, "shared\n");
    QByteArray many;
    for (int i = 0; i < 100000; ++i)
        many += "w" + QByteArray::number(i) + "\r\n";
    Write(u"Data/Keywords/x/b.data"_s, many + "shared\n");
    CKeywordMap map;
    LoadKeywordClasses(u"x", map, KeywordCase::Sensitive, m_table, m_tools.path());
    EXPECT_EQ(map.Size(), 100001);
    EXPECT_EQ(map.Find(u"shared")->m_name, u"x b"_s);
    EXPECT_NE(map.Find(u"w99999"), nullptr);
}

TEST_F(KeywordFilesTest, OneFileIntoAMapWithAValue)
{
    Write(u"Data/Keywords/html/velocity.data"_s, "#if\n#foreach\n");
    CKeywordMap map;
    CColorClass* target = m_table.DefineColorClass(32, u"velocity keywords", u"Velocity\\keywords");
    EXPECT_TRUE(LoadKeywordFile(u"HTML\\velocity.data", map, target, KeywordCase::Sensitive, m_tools.path()));
    EXPECT_EQ(map.Find(u"#foreach"), target);
    EXPECT_FALSE(LoadKeywordFile(u"html/missing.data", map, target, KeywordCase::Sensitive, m_tools.path()));
}

TEST_F(KeywordFilesTest, ContextScriptsArePickedByWordThenByClass)
{
    CColorClass* keywords = m_table.DefineColorClass(1, u"javascript keywords", u"javascript\\keywords");
    Write(u"Data/Keywords/javascript/keywords.data"_s, "function\n");
    EXPECT_FALSE(KeywordContextScriptPath(u"function", *keywords, m_tools.path()));
    keywords->m_scriptable = true;
    EXPECT_FALSE(KeywordContextScriptPath(u"function", *keywords, m_tools.path()));
    Write(u"EventHandlers/Keywords/javascript/keywords/onKeywordContext.script"_s, "");
    Write(u"EventHandlers/Keywords/javascript/keywords/onfunction.script"_s, "");
    // Slashes and dots are dropped before the word becomes part of a file name, so func/../tion
    // asks for onfunction.script.
    const auto own = KeywordContextScriptPath(u"func/../tion", *keywords, m_tools.path());
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->endsWith(u"keywords/onfunction.script"_s)) << own->toStdString();
    // There is no onvar.script, so the class's general script is the answer.
    const auto general = KeywordContextScriptPath(u"var", *keywords, m_tools.path());
    ASSERT_TRUE(general);
    EXPECT_TRUE(general->endsWith(u"onKeywordContext.script"_s));
    EXPECT_TRUE(KeywordFilePath(*keywords, m_tools.path()));

    // A class text that climbs out of the keyword folders never picks a script.
    keywords->m_text = u"..\\..\\elsewhere"_s;
    EXPECT_FALSE(KeywordContextScriptPath(u"var", *keywords, m_tools.path()));
}
