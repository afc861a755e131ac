// Tree builders on real folders: they fill a tree lazily, follow files and
// folders created and removed while they run, and stop without hanging.

#include "ModelTree.h"
#include "platform/MessageHub.h"
#include "support/TestSupport.h"
#include "workspace/tree/FolderTreeBuilder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <thread>

using namespace Qt::StringLiterals;
using testsupport::WriteFile;

namespace {

class TreeBuilder : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QString Root() const { return m_folder.path(); }

    // Every file and folder below the root, as `find` lists them.
    QStringList Find() const
    {
        const std::optional<QByteArray> out
            = testsupport::RunTool(u"find"_s, { Root(), u"-mindepth"_s, u"1"_s });
        EXPECT_TRUE(out.has_value());
        QStringList paths = QString::fromUtf8(out.value_or(QByteArray())).split(u'\n', Qt::SkipEmptyParts);
        paths.sort();
        return paths;
    }

    // Waits (serving the builder's tree calls) until the whole tree, expanded
    // as it fills, shows what `find` sees.
    bool WaitUntilTreeMatchesDisk(CModelTree& tree, CTreeBuilder& builder, TreeItemHandle root)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000) {
            tree.ExpandLazyFolders(builder);
            platform::MessageHub::WaitPumping([] { return false; }, platform::WaitTime(50));
            if (tree.Paths(root) == Find())
                return true;
        }
        return false;
    }

    QTemporaryDir m_folder;
};

TEST_F(TreeBuilder, FollowsATreeChangedByAnotherThreadWhileItRuns)
{
    for (int folder = 0; folder < 20; ++folder)
        for (int file = 0; file < 10; ++file)
            WriteFile(Root() + u"/d%1/sub/f%2.txt"_s.arg(folder).arg(file), "x");
    CModelTree tree;
    const TreeItemHandle root = tree.AddRoot(Root());
    CFolderTreeBuilder builder(tree);
    builder.Start(root, Root(), u".*."_s);
    builder.SignalVisible();

    std::thread changer([this] {
        for (int round = 0; round < 20; ++round) {
            QFile::remove(Root() + u"/d%1/sub/f0.txt"_s.arg(round));
            WriteFile(Root() + u"/d%1/new%1.txt"_s.arg(round), "y");
            QDir(Root()).mkpath(u"added%1/inner"_s.arg(round));
            if (round % 5 == 0)
                QDir(Root() + u"/d%1"_s.arg(19 - round)).removeRecursively();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    tree.ExpandLazyFolders(builder);
    changer.join();
    EXPECT_TRUE(WaitUntilTreeMatchesDisk(tree, builder, root)) << tree.Paths(root).join(u'\n').toStdString();

    // Removing a listed folder under the running builder prunes it.
    ASSERT_TRUE(QDir(Root() + u"/d1"_s).removeRecursively());
    EXPECT_TRUE(WaitUntilTreeMatchesDisk(tree, builder, root));
    builder.Stop();
    builder.Join();
}

TEST_F(TreeBuilder, StopDuringAListingSendsNothingMore)
{
    for (int file = 0; file < 3000; ++file)
        WriteFile(Root() + u"/f%1.txt"_s.arg(file, 4, 10, QChar(u'0')), "x");
    CModelTree tree;
    const TreeItemHandle root = tree.AddRoot(Root());
    CFolderTreeBuilder builder(tree);
    builder.Start(root, Root(), u".*."_s);
    builder.SignalVisible();
    platform::MessageHub::WaitPumping([&] { return tree.Inserts() > 10; }, platform::WaitTime(30000));
    builder.Stop();
    builder.Join();
    const int inserted = tree.Inserts();
    EXPECT_LT(inserted, 3001);
    platform::MessageHub::WaitPumping([] { return false; }, platform::WaitTime(100));
    EXPECT_EQ(tree.Inserts(), inserted);
}

// A builder whose view is never shown, and one held at the pause gate, both
// end at a stop.
TEST_F(TreeBuilder, StopReachesWaitingAndPausedBuilders)
{
    WriteFile(Root() + u"/a.txt"_s, "x");
    CModelTree tree;
    const TreeItemHandle root = tree.AddRoot(Root());
    CFolderTreeBuilder hidden(tree);
    hidden.Start(root, Root(), u".*."_s);

    CModelTree pausedTree;
    const TreeItemHandle pausedRoot = pausedTree.AddRoot(Root());
    CFolderTreeBuilder paused(pausedTree);
    paused.Start(pausedRoot, Root(), u".*."_s);
    paused.SignalVisible();
    platform::MessageHub::WaitPumping([&] { return pausedTree.Inserts() > 1; }, platform::WaitTime(30000));
    SetBuildersPaused(true);
    WriteFile(Root() + u"/b.txt"_s, "x");
    paused.Refresh();

    hidden.Stop();
    hidden.Join();
    paused.Stop();
    paused.Join();
    SetBuildersPaused(false);
    EXPECT_EQ(tree.Inserts(), 1);
}

TEST_F(TreeBuilder, SelectListsTheFoldersOnTheWay)
{
    WriteFile(Root() + u"/x/y/z.txt"_s, "x");
    CModelTree tree;
    const TreeItemHandle root = tree.AddRoot(Root());
    CFolderTreeBuilder builder(tree);
    builder.Start(root, Root(), u".*."_s);
    builder.SignalVisible();
    ASSERT_TRUE(builder.RequestSelect(Root() + u"/x/y/z.txt"_s));
    ASSERT_TRUE(platform::MessageHub::WaitPumping(
        [&] { return tree.Selected() != NoTreeItem; }, platform::WaitTime(30000)));
    EXPECT_EQ(tree.Record(tree.Selected())->path, Root() + u"/x/y/z.txt"_s);
}

TEST(TreeBuilderRules, FileFilterAndSortedPosition)
{
    struct FilterCase {
        QString file;
        QString filter;
        bool accepted;
    };
    const FilterCase filters[] = {
        { u"/a/B.java"_s, u".javascript."_s, false },
        { u"/a/B.java"_s, u".java.class."_s, true },
        { u"/a/B.JAVA"_s, u".java.class."_s, true },
        { u"/a/README"_s, QString(), true },
        { u"/a/README"_s, u".*."_s, false },
        { u"/a/x.htm"_s, u".*."_s, true },
        { u"/a/x.htm-template"_s, u".java."_s, true },
        { u"/a/x.ht"_s, u".htm."_s, false },
        { u"/a/x.tm"_s, u".htm."_s, false },
        { u"/a/x.HTM"_s, u".java.htm."_s, true },
        { u"/a/x.h"_s, u".htm.h."_s, true },
        { u"/a/x."_s, u".htm.."_s, true },
        { u"/a/x."_s, u".htm."_s, false },
        { u"/a/x.\u00C9t\u00E9"_s, u".java.\u00E9t\u00E9."_s, true },
        { u"/a/x.\u00C9t"_s, u".java.\u00E9t\u00E9."_s, false },
    };
    for (const FilterCase& c : filters)
        EXPECT_EQ(CTreeBuilder::AcceptFileByFilter(c.file, c.filter), c.accepted)
            << c.file.toStdString() << " " << c.filter.toStdString();
    // A listed file keeps its extension when the current folder holds a folder of its name.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir(elsewhere.path()).mkdir(u"x.htm"_s));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    const bool accepted = CTreeBuilder::AcceptFileByFilter(u"/a/x.htm"_s, u".htm."_s);
    QDir::setCurrent(previous);
    EXPECT_TRUE(accepted);

    CModelTree tree;
    const TreeItemHandle root = tree.AddRoot(u"/r"_s);
    const auto add = [&](const QString& label, int group) {
        auto record = std::make_shared<CTreeItemRecord>();
        record->sortGroup = group;
        record->path = label;
        tree.InsertItem(root, CTreeBuilder::SortedPosition(tree, root, label, group), label, record);
    };
    add(u"b"_s, 1);
    add(u"a"_s, 1);
    add(u"z"_s, 0);
    add(u"ten"_s, 10);
    add(u"two"_s, 2);
    add(u"B"_s, 1);
    QStringList order;
    for (const TreeItemHandle child : tree.Children(root))
        order.append(tree.Label(child));
    // Keys compare as text: "10ten" sorts before "1a".
    EXPECT_EQ(order, (QStringList { u"z"_s, u"ten"_s, u"a"_s, u"b"_s, u"B"_s, u"two"_s }));
}

} // namespace
