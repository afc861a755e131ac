// Whether a file a view shows lies below a folder, on real folder trees with
// links: the answers, the folders a package leaves out, loops, and that no
// folder is read twice until a change is reported at it.

#include "workspace/tree/FolderContent.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using testsupport::WriteFile;

namespace {

class FolderContent : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QString Path(const QString& relative) const { return m_folder.path() + u'/' + relative; }
    void MakeFolder(const QString& relative) const { ASSERT_TRUE(QDir().mkpath(Path(relative))); }
    void Link(const QString& target, const QString& link) const
    {
        ASSERT_TRUE(QFile::link(Path(target), Path(link)));
    }

    // Shows ".htm" files; searches every folder but those named "excluded".
    CFolderContent::Tests HtmlTests(bool hiddenFolders = false) const
    {
        return { [](const QStringList& files) {
                    return std::any_of(files.begin(), files.end(),
                        [](const QString& file) { return file.endsWith(u".htm"_s); });
                },
            [](const QStringList& folders) {
                std::vector<bool> searched;
                for (const QString& folder : folders)
                    searched.push_back(!folder.endsWith(u"/excluded"_s));
                return searched;
            },
            [] { return true; }, hiddenFolders };
    }

    QTemporaryDir m_folder;
};

} // namespace

TEST_F(FolderContent, AnswersByTheFilesBelowThroughLinksAndAroundLoops)
{
    WriteFile(Path(u"shown/a.htm"_s), "x");
    WriteFile(Path(u"deep/x/y/z/b.htm"_s), "x");
    WriteFile(Path(u"other/readme.bin"_s), "x");
    MakeFolder(u"empty"_s);
    WriteFile(Path(u"hiddenFile/.c.htm"_s), "x");
    WriteFile(Path(u"hiddenFolder/.dot/d.htm"_s), "x");
    WriteFile(Path(u"gate/excluded/e.htm"_s), "x");
    WriteFile(Path(u"gateWithLink/excluded/e.htm"_s), "x");
    Link(u"shown"_s, u"gateWithLink/toShown"_s);
    Link(u"empty"_s, u"linkToEmpty"_s);
    MakeFolder(u"loop/inner"_s);
    Link(u"loop"_s, u"loop/inner/back"_s);
    // A loop cut in one search must not make a later answer "no": below
    // "cycle/a" the link leads back to "cycle", whose "b" shows a file.
    MakeFolder(u"cycle/a"_s);
    Link(u"cycle"_s, u"cycle/a/back"_s);
    WriteFile(Path(u"cycle/b/f.htm"_s), "x");
    MakeFolder(u"dangling"_s);
    Link(u"gone"_s, u"dangling/link.htm"_s);

    struct Case {
        QString folder;
        bool hiddenFolders;
        bool hasContent;
    };
    const Case cases[] = {
        { u"shown"_s, false, true },
        { u"deep"_s, false, true },
        { u"other"_s, false, false },
        { u"empty"_s, false, false },
        { u"hiddenFile"_s, false, false },
        { u"hiddenFolder"_s, false, false },
        { u"hiddenFolder"_s, true, true },
        { u"gate"_s, false, false },
        { u"gate/excluded"_s, false, true },
        { u"gateWithLink"_s, false, true },
        { u"linkToEmpty"_s, false, false },
        { u"loop"_s, false, false },
        { u"loop/inner/back"_s, false, false },
        { u"cycle"_s, false, true },
        { u"cycle/a"_s, false, true },
        { u"dangling"_s, false, true }, // a dangling link lists as a file
        { u"missing"_s, false, false },
    };
    // One answerer for every case in turn, as a builder asks, and a fresh one each.
    CFolderContent shared(HtmlTests());
    for (const Case& c : cases) {
        CFolderContent fresh(HtmlTests(c.hiddenFolders));
        EXPECT_EQ(fresh.HasContent(Path(c.folder)), c.hasContent) << c.folder.toStdString();
        if (!c.hiddenFolders)
            EXPECT_EQ(shared.HasContent(Path(c.folder)), c.hasContent)
                << c.folder.toStdString() << " (shared)";
    }
}

TEST_F(FolderContent, NoFolderIsReadTwiceUntilAChangeIsReportedAtIt)
{
    // 1 + 3 + 9 + 27 folders, and not one file the view shows.
    QStringList levelOne;
    QStringList levelTwo;
    for (int i = 0; i < 3; ++i) {
        levelOne << u"big/a%1"_s.arg(i);
        for (int j = 0; j < 3; ++j) {
            levelTwo << u"big/a%1/b%2"_s.arg(i).arg(j);
            for (int k = 0; k < 3; ++k)
                WriteFile(Path(u"big/a%1/b%2/c%3/data.bin"_s.arg(i).arg(j).arg(k)), "x");
        }
    }
    CFolderContent content(HtmlTests());
    EXPECT_FALSE(content.HasContent(Path(u"big"_s)));
    EXPECT_EQ(content.FoldersRead(), 40u);
    // The user expands level after level: every answer is known.
    for (const QStringList& level : { levelOne, levelTwo })
        for (const QString& folder : level)
            EXPECT_FALSE(content.HasContent(Path(folder)));
    EXPECT_EQ(content.FoldersRead(), 40u);

    // A shown file arrives deep down: the folders on its way are read again, no other.
    WriteFile(Path(u"big/a1/b2/c0/page.htm"_s), "x");
    content.Forget(Path(u"big/a1/b2/c0/page.htm"_s));
    EXPECT_TRUE(content.HasContent(Path(u"big"_s)));
    EXPECT_TRUE(content.HasContent(Path(u"big/a1"_s)));
    EXPECT_TRUE(content.HasContent(Path(u"big/a1/b2"_s)));
    EXPECT_FALSE(content.HasContent(Path(u"big/a0"_s)));
    EXPECT_FALSE(content.HasContent(Path(u"big/a1/b1"_s)));
    EXPECT_EQ(content.FoldersRead(), 40u + 4u) << "the way down, and no sibling passed on it";

    // A folder that went and came back with other content is read again.
    ASSERT_TRUE(QDir(Path(u"big/a0"_s)).removeRecursively());
    WriteFile(Path(u"big/a0/new.htm"_s), "x");
    content.Forget(Path(u"big/a0"_s));
    EXPECT_TRUE(content.HasContent(Path(u"big/a0"_s)));

    // After everything is forgotten the tree is read again.
    const std::uint64_t before = content.FoldersRead();
    content.ForgetAll();
    EXPECT_TRUE(content.HasContent(Path(u"big/a1/b2"_s)));
    EXPECT_GT(content.FoldersRead(), before);
}

TEST_F(FolderContent, AnswersBehindALinkLastOnePass)
{
    MakeFolder(u"target"_s);
    MakeFolder(u"root"_s);
    Link(u"target"_s, u"root/link"_s);
    CFolderContent content(HtmlTests());
    EXPECT_FALSE(content.HasContent(Path(u"root"_s)));
    // The change is seen under the target's path, which the tree's paths never name.
    WriteFile(Path(u"target/page.htm"_s), "x");
    content.Forget(Path(u"target/page.htm"_s));
    EXPECT_FALSE(content.HasContent(Path(u"root"_s))) << "still the answer of this pass";
    content.ForgetLinked();
    EXPECT_TRUE(content.HasContent(Path(u"root"_s)));
    EXPECT_TRUE(content.HasContent(Path(u"root/link"_s)));
}

TEST_F(FolderContent, AStoppedSearchKeepsNoAnswer)
{
    WriteFile(Path(u"root/a/page.bin"_s), "x");
    bool running = true;
    CFolderContent::Tests tests = HtmlTests();
    tests.keepRunning = [&running] { return running; };
    CFolderContent content(tests);
    running = false;
    EXPECT_FALSE(content.HasContent(Path(u"root"_s)));
    WriteFile(Path(u"root/a/page.htm"_s), "x");
    running = true;
    EXPECT_TRUE(content.HasContent(Path(u"root"_s))) << "the stopped search's answer was not kept";
}
