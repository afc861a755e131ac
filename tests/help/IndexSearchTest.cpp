// The search pane's matching: the phonetic codes, wild cards without
// backtracking, expressions, the subset and the cap on targets.

#include "help/IndexSearch.h"

#include "HelpIndexFixture.h"
#include "base/ScriptArguments.h"
#include "help/HelpIndexBuild.h"
#include "scripting/objects/values/Association.h"
#include "scripting/objects/values/List.h"
#include "stores/MapFile.h"
#include "stores/MapFileStore.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// Unpacks a code into text, lowest byte first, and stops once the remaining bits are zero. "R163"
// is therefore stored as 0x33363152, with the letter in the lowest byte, and a code of 0 gives an
// empty text.
QString CodeText(std::uint32_t code)
{
    QString text;
    for (; code; code >>= 8)
        text.append(QChar(char16_t(code & 0xFF)));
    return text;
}

// The codes are not padded with zeros, so "Lee" is just "L". In "Tymczak" the c, z and k all code
// as 2 and leave a single 2, even with a vowel between z and k. In "Pfister" the f still gives its
// 1 although P belongs to the same group. Characters before the first letter are skipped, and a
// text without letters has code 0.
TEST(IndexSearchMatching, SoundexCodes)
{
    const struct {
        QString text;
        QString code;
    } rows[] = {
        { u"Robert"_s, u"R163"_s },
        { u"Rupert"_s, u"R163"_s },
        { u"Ashcraft"_s, u"A261"_s },
        { u"Pfister"_s, u"P123"_s },
        { u"Tymczak"_s, u"T52"_s },
        { u"Lee"_s, u"L"_s },
        { u"  12-lee"_s, u"L"_s },
        { u"12345"_s, QString() },
        { QString(), QString() },
    };
    for (const auto& row : rows)
        EXPECT_EQ(CodeText(SoundexCode(row.text)), row.code) << row.text.toStdString();
}

TEST(IndexSearchMatching, WildCards)
{
    // The pattern must cover the whole text, case aside. A star settles on the first place where
    // the following text fits and is not tried again: "*page" takes the first "page" of
    // "pagepage", is left with the second and fails. In "a*b*c" the first star takes nothing and
    // the second skips "xb". A star may match nothing at the end of "Help", yet "**" does not
    // match an empty text.
    const struct {
        QString pattern;
        QString text;
        bool matches;
    } rows[] = {
        { u"help*"_s, u"Help"_s, true },
        { u"help*"_s, u"Helpful"_s, true },
        { u"h?lp"_s, u"HALP"_s, true },
        { u"*page"_s, u"homepage"_s, true },
        { u"*page"_s, u"pagepage"_s, false },
        { u"a*b*c"_s, u"abxbc"_s, true },
        { u"*?"_s, u"x"_s, false },
        { u"**"_s, u"anything"_s, true },
        { u"**"_s, QString(), false },
        { QString(), QString(), true },
        { QString(), u"x"_s, false },
        { u"abc"_s, u"ab"_s, false },
        { u"ab"_s, u"abc"_s, false },
    };
    for (const auto& row : rows)
        EXPECT_EQ(WildcardMatch(row.text, row.pattern), row.matches)
            << row.pattern.toStdString() << " " << row.text.toStdString();
}

// Fixture for searches over whole indexes: the files are written first, then built into an index,
// and Search returns the labels of the targets found. Since a label equals its keyword here, the
// results read as the list of matched keywords.
class IndexSearch : public ::testing::Test, public HelpIndexFixture {
protected:
    // An index whose every keyword has one target labelled with the keyword.
    void WriteSearchIndex(const QString& name, const QString& title, const std::vector<QString>& keywords)
    {
        std::vector<Variant> items;
        std::vector<std::pair<QString, Variant>> map;
        // Items and keywords run in parallel: item i is labelled with keyword i, and that keyword
        // refers to item i alone. The item value "0" is the number of the only file.
        for (std::size_t i = 0; i < keywords.size(); ++i) {
            items.push_back(Pair(Variant(keywords[i]), Variant(u"0"_s)));
            map.emplace_back(keywords[i], IntList({ int(i) }));
        }
        WriteIndex(name, title, &keywords,
            { { u"Labels"_s, StringArray({}) }, { u"Files"_s, StringArray({ u"/p.html"_s }) },
                { u"Items"_s, ArrayOf(std::move(items)) }, { u"Keywords"_s, MapOf(map) } });
        GetMapFile(false, u"HelpPaths.map"_s, true)->Add(title, Variant(u"/help"_s));
    }

    QStringList Search(const CHelpIndex& index, const QString& text, IndexSearchMethod method,
        std::chrono::milliseconds timeLimit = std::chrono::milliseconds(10000))
    {
        // The default limit of ten seconds is meant to stay out of the way; only the backtracking
        // test passes a short one.
        DispatchRef<CXList> results(new CXList);
        SearchIndex(index, text, method, *results, nullptr, timeLimit);
        QStringList keys;
        for (const Variant& value : results->Values())
            keys.append(VariantToObjectOf<CXAssociation>(value, CXAssociation::classCXAssociation)
                            ->GetKey()
                            .StringValue());
        return keys;
    }

    CHelpIndex Build() { return BuildHelpIndex({ DocumentsFolder(), MasterIndexFile() }); }
};

TEST_F(IndexSearch, EachMethodFindsItsKeywordsInTheSubset)
{
    WriteSearchIndex(u"A.index"_s, u"A"_s, { u"Help"_s, u"helpful"_s, u"Robert"_s });
    WriteSearchIndex(u"B.index"_s, u"B"_s, { u"homepage"_s, u"Rupert"_s });
    CHelpIndex index = Build();
    EXPECT_EQ(
        Search(index, u"help*"_s, IndexSearchMethod::Wildcards), (QStringList { u"Help"_s, u"helpful"_s }));
    // "rubert" codes as R163, the same as "Robert" and "Rupert", so it finds both although neither
    // is spelled that way. The results follow the order of the index files.
    EXPECT_EQ(
        Search(index, u"rubert"_s, IndexSearchMethod::Soundex), (QStringList { u"Robert"_s, u"Rupert"_s }));
    // Without letters the code is 0, which has to count as no match instead of as a code to
    // compare.
    EXPECT_EQ(Search(index, u"123"_s, IndexSearchMethod::Soundex), QStringList());
    // Expressions may match a part of the keyword: "homepage" is found through "homep". The
    // case-sensitive method below loses only "Help", for its capital H.
    EXPECT_EQ(Search(index, u"^h.*p"_s, IndexSearchMethod::Expression),
        (QStringList { u"Help"_s, u"helpful"_s, u"homepage"_s }));
    EXPECT_EQ(Search(index, u"^h.*p"_s, IndexSearchMethod::ExpressionCaseSensitive),
        (QStringList { u"helpful"_s, u"homepage"_s }));
    // An expression that does not compile gives an empty result, with no entry to report it.
    EXPECT_EQ(Search(index, u"(unclosed"_s, IndexSearchMethod::Expression), QStringList());
    index.SelectSubset(2);
    EXPECT_EQ(
        Search(index, u"*"_s, IndexSearchMethod::Wildcards), (QStringList { u"homepage"_s, u"Rupert"_s }));
}

TEST_F(IndexSearch, AnExpressionThatBacktracksEndsWithoutAMatch)
{
    // Neither keyword contains the "c" that the expression requires. Both branches of (a|a) match
    // the same letter, so the ways to try double with each of the forty, and the search has to
    // give up instead of trying them all.
    WriteSearchIndex(u"A.index"_s, u"A"_s, { QString(40, u'a'), u"ab"_s });
    const CHelpIndex index = Build();
    EXPECT_EQ(Search(index, u"^(a|a)*(a|a)*(a|a)*c"_s, IndexSearchMethod::Expression,
                  std::chrono::milliseconds(200)),
        QStringList());
}

TEST_F(IndexSearch, TooManyTargetsStopTheSearchWithANoteFirst)
{
    std::vector<QString> keywords;
    // Padding to four digits, k0000 to k0599, makes alphabetical and numerical order agree, so the
    // first target is predictable.
    for (int i = 0; i < 600; ++i)
        keywords.push_back(u"k%1"_s.arg(i, 4, 10, QChar(u'0')));
    WriteSearchIndex(u"A.index"_s, u"A"_s, keywords);
    const QStringList found = Search(Build(), u"k*"_s, IndexSearchMethod::Wildcards);
    // 502 is the note plus 501 targets: the search stops once a target beyond the 500 has been
    // added, and the note then goes in at the front.
    ASSERT_EQ(found.size(), 502);
    EXPECT_EQ(found.front(), u"More than 500 items matched - stopping search"_s);
    EXPECT_EQ(found[1], u"k0000"_s);
}

} // namespace
