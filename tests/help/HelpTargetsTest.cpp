// Help targets: labels with their references, the addresses of items with
// their anchors and help paths, the targets of keywords across index files
// and subsets, and the target-list script that receives them.

#include "help/HelpTargets.h"

#include "HelpIndexFixture.h"
#include "base/ScriptArguments.h"
#include "help/HelpIndexBuild.h"
#include "scripting/objects/values/Association.h"
#include "scripting/objects/values/List.h"
#include "stores/IndexFile.h"
#include "stores/MapFile.h"
#include "stores/MapFileStore.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// Ref1 and Ref2 bracket a number inside a label. Expanding the label replaces all three with the
// "Labels" entry at that zero-based position, so Ref1 "1" Ref2 becomes "the" in the list written
// below.
const QString Ref1 = QString(QChar(1));
const QString Ref2 = QString(QChar(2));

// Fixture for the path from index files to targets: a test writes its files, builds an index from
// the documents folder, then collects the targets of a keyword as label and address pairs. An
// address joins the help path stored in HelpPaths.map under the index's title, the page from
// "Files" and an optional anchor.
class HelpTargets : public ::testing::Test, public HelpIndexFixture {
protected:
    HelpTargets()
    {
        m_paths = GetMapFile(false, u"HelpPaths.map"_s, true);
        // This path ends in a slash and the page names start with a backslash, yet the addresses
        // come out with a single forward slash between them. The "/other" path further down has no
        // final slash and joins the same way.
        m_paths->Add(u"Guide"_s, Variant(u"/usr/share/doc/guide/"_s));
    }

    // The "Guide" index: labels, files and items whose references point at them.
    void WriteGuide(const QString& name = u"Guide.index"_s, const QString& title = u"Guide"_s,
        const std::vector<QString>& keywords = { u"open"_s })
    {
        // The title and "Book" are separate: "Book" prefixes the labels, while the title selects
        // the help path. Item values start with a zero-based file number, so 3 is pages/page.html
        // and 1 is b.html. After "#", character 3 gives the anchor "intro", character 4 gives "
        // intro" and character 1 takes "Labels" entry 2, "anchor". A plain integer uses the whole
        // label as its anchor. File 9 and item 17 do not exist, so seven item numbers yield five
        // targets.
        WriteIndex(name, title, &keywords,
            {
                { u"Book"_s, Variant(u"Guide"_s) },
                { u"Labels"_s, StringArray({ u"zero"_s, u"the"_s, u"anchor"_s }) },
                { u"Files"_s,
                    StringArray({ u"a.html"_s, u"\\b.html"_s, u"c.html"_s, u"\\pages\\page.html"_s }) },
                { u"Items"_s,
                    ArrayOf({
                        Pair(Variant(u"Open "_s + Ref1 + u"1"_s + Ref2 + u" file"_s),
                            Variant(u"3#"_s + QChar(3) + u"intro"_s)),
                        Pair(Variant(u"Spaced"_s), Variant(u"3#"_s + QChar(4) + u"intro"_s)),
                        Pair(Variant(u"Numbered"_s), Variant(std::int32_t(3))),
                        Pair(Variant(u"Labelled"_s), Variant(u"3#"_s + QChar(1) + u"2"_s)),
                        Pair(Variant(u"Plain"_s), Variant(u"1"_s)),
                        Pair(Variant(u"Nowhere"_s), Variant(u"9"_s)),
                    }) },
                { u"Keywords"_s, MapOf({ { u"open"_s, IntList({ 0, 1, 2, 3, 4, 5, 17 }) } }) },
            });
    }

    CHelpIndex Build() { return BuildHelpIndex({ DocumentsFolder(), MasterIndexFile() }); }

    // Renders each target as "label -> address", in list order, so that one comparison covers
    // content and order. The list must hold only CXAssociation values, because the cast result is
    // used directly.
    static QStringList Pairs(CXList& targets)
    {
        QStringList pairs;
        for (const Variant& value : targets.Values()) {
            const auto* target = VariantToObjectOf<CXAssociation>(value, CXAssociation::classCXAssociation);
            pairs.append(target->GetKey().StringValue() + u" -> "_s + target->GetValue().StringValue());
        }
        return pairs;
    }

    // Kept so that a test can change help paths after the index is built.
    std::shared_ptr<CMapFile> m_paths;
};

TEST_F(HelpTargets, LabelsExpandTheirReferences)
{
    WriteGuide();
    CIndexFile file;
    // The label expansion works on a single opened index file; no CHelpIndex is built here. The
    // rows cannot be checked without the file, hence the assertion.
    ASSERT_TRUE(file.OpenExisting(DocumentsFolder() + u"/Guide.index"_s));
    const struct {
        QString source;
        bool withBook;
        QString label;
    } rows[] = {
        { u"Open "_s + Ref1 + u"1"_s + Ref2 + u" file"_s, false, u"Open the file"_s },
        { u"Open "_s + Ref1 + u"1"_s + Ref2 + u" file"_s, true, u"Guide: Open the file"_s },
        { Ref1 + u"0"_s + Ref2, false, u"zero"_s },
        { u"a"_s + Ref1 + u"x"_s + Ref2 + u"b"_s, false, u"ab"_s }, // not a number: nothing
        { u"a"_s + Ref1 + u"7"_s + Ref2 + u"b"_s, false, u"ab"_s }, // outside "Labels": nothing
        { u"a"_s + Ref1 + u"1"_s, false, u"a1"_s }, // no end byte: the text stays
    };
    for (const auto& row : rows)
        EXPECT_EQ(ExpandIndexLabel(row.source, file, row.withBook), row.label) << row.label.toStdString();
}

TEST_F(HelpTargets, KeywordTargetsCarryAddressesWithAnchors)
{
    WriteGuide();
    const CHelpIndex index = Build();
    DispatchRef<CXList> targets(new CXList);
    // The capitals show that keywords compare without regard to case. The result counts the index
    // files that had the keyword, not the targets: it is 1 here although five targets follow.
    EXPECT_EQ(CollectKeywordTargets(index, u"OPEN"_s, *targets), 1);
    EXPECT_EQ(Pairs(*targets),
        (QStringList {
            u"Guide: Open the file -> /usr/share/doc/guide/pages/page.html#intro"_s,
            u"Guide: Spaced -> /usr/share/doc/guide/pages/page.html# intro"_s,
            u"Guide: Numbered -> /usr/share/doc/guide/pages/page.html#Guide: Numbered"_s,
            u"Guide: Labelled -> /usr/share/doc/guide/pages/page.html#anchor"_s,
            u"Guide: Plain -> /usr/share/doc/guide/b.html"_s,
        }));
}

TEST_F(HelpTargets, AddressesFollowTheHelpPath)
{
    WriteGuide();
    // Built once, before the paths change. The rows hold only because an address takes its help
    // path when the targets are collected, not when the index is built.
    const CHelpIndex index = Build();
    // The value "undefined" replaces the whole address with a sentence naming the index, page and
    // anchor included. A missing value leaves the path part empty, so the address starts at
    // "/pages".
    const struct {
        QString path; // none: no value in the map
        QString firstAddress;
    } rows[] = {
        { u"http://example.test/help/"_s, u"http://example.test/help/pages/page.html#intro"_s },
        { u"undefined"_s, u"Help path for Guide is undefined"_s },
        { QString(), u"/pages/page.html#intro"_s },
    };
    for (const auto& row : rows) {
        // Tests for null rather than empty: a null path stands for a missing entry, which has to
        // be removed because the constructor and the earlier rows have set one.
        if (row.path.isNull())
            m_paths->Remove(u"Guide"_s);
        else
            m_paths->Add(u"Guide"_s, Variant(row.path));
        DispatchRef<CXList> targets(new CXList);
        CollectKeywordTargets(index, u"open"_s, *targets);
        // Guards the next line, since front() must not be called on an empty list.
        ASSERT_FALSE(Pairs(*targets).isEmpty());
        EXPECT_EQ(Pairs(*targets).front(), u"Guide: Open the file -> "_s + row.firstAddress);
    }
}

TEST_F(HelpTargets, AKeywordOfTwoIndexesGivesBothUnlessASubsetIsChosen)
{
    WriteGuide();
    // Same items under another title, with "open" as the second keyword instead of the first, so
    // its position differs between the two files.
    WriteGuide(u"Other.index"_s, u"Other"_s, { u"close"_s, u"open"_s });
    m_paths->Add(u"Other"_s, Variant(u"/other"_s));
    CHelpIndex index = Build();
    DispatchRef<CXList> both(new CXList);
    EXPECT_EQ(CollectKeywordTargets(index, u"open"_s, *both), 2);
    EXPECT_EQ(both->GetCount(), 10);
    // Subset 2 is the second index, "Other". Its label still starts with "Guide:" because "Book"
    // is unchanged, while the address uses the path stored for "Other".
    index.SelectSubset(2);
    DispatchRef<CXList> one(new CXList);
    EXPECT_EQ(CollectKeywordTargets(index, u"open"_s, *one), 1);
    EXPECT_EQ(Pairs(*one).front(), u"Guide: Open the file -> /other/pages/page.html#intro"_s);
    DispatchRef<CXList> none(new CXList);
    // "opening" begins with the keyword "open" but finds nothing: the whole keyword has to match.
    EXPECT_EQ(CollectKeywordTargets(index, u"opening"_s, *none), 0);
}

TEST_F(HelpTargets, TheTargetListScriptReceivesTheTargets)
{
    WriteGuide();
    const CHelpIndex index = Build();
    // Without the script nothing is shown.
    EXPECT_EQ(ShowKeywordTargets(index, u"open"_s, QString()), 1);
    // This has to run before the script is written below; with no script the result is an empty
    // value.
    EXPECT_TRUE(RunTargetListScript(DispatchRef<CXList>(new CXList), u"x"_s).IsEmpty());

    // The script returns what it was given, joined by "|": the text, the number of targets, and
    // the key and value of the first one. That makes both its arguments and its return value
    // visible to the test.
    WriteTargetListScript(u"!!script\n"
                          u"function OnEvent(list, text) {\n"
                          u"  var a = list.item(0);\n"
                          u"  return text + '|' + list.count + '|' + a.key + '|' + a.value;\n"
                          u"}\n"
                          u"!!/script\n"_s);
    DispatchRef<CXList> targets(new CXList);
    CollectKeywordTargets(index, u"open"_s, *targets);
    EXPECT_EQ(RunTargetListScript(targets, u"open"_s).StringValue(),
        u"open|5|Guide: Open the file|/usr/share/doc/guide/pages/page.html#intro"_s);
    EXPECT_EQ(ShowKeywordTargets(index, u"nothing"_s, QString()), 0);
}

// The program's own target-list script shows a lone target in the help view
// (the page, and the address with its anchor) and hands it back for the
// history; an address that says its index has no help path is told, not opened.
TEST_F(HelpTargets, TheShippedTargetListScriptShowsALoneTarget)
{
    UseShippedTargetListScript();
    // Builds a list with a single target, the case in which the shipped script opens the page
    // without further choice.
    const auto lone = [](const QString& label, const QString& address) {
        DispatchRef<CXList> targets(new CXList);
        targets->AddTailVariant(Variant(
            DispatchPtr(DispatchRef<CXAssociation>(new CXAssociation(Variant(label), Variant(address))))));
        return targets;
    };
    const Variant shown
        = RunTargetListScript(lone(u"Guide: Open"_s, u"/doc/guide/page.html#intro"_s), u"open"_s);
    const auto* target = VariantToObjectOf<CXAssociation>(shown, CXAssociation::classCXAssociation);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetKey().StringValue(), u"Guide: Open"_s);
    // Each recorded entry is the page without its anchor, then "|", then the full address.
    EXPECT_EQ(OpenedUrls(), QStringList { u"/doc/guide/page.html|/doc/guide/page.html#intro"_s });

    RunTargetListScript(lone(u"Lost: Page"_s, u"Help path for Lost is undefined"_s), u"page"_s);
    // The one entry is left over from the first run, so an unchanged size proves that the second
    // run opened nothing.
    EXPECT_EQ(OpenedUrls().size(), 1) << "nothing more was opened";
    EXPECT_TRUE(MessageBoxes().join(u'\n').contains(u"Help path for Lost is undefined"_s))
        << MessageBoxes().join(u'\n').toStdString();
}

} // namespace
