// The folder walk on real trees: what it lists on one thread and on
// several is what `find` lists, and a stop of its builder ends it early.

#include "workspace/panel/FolderWalk.h"

#include "support/TestSupport.h"
#include "workspace/tree/BuilderSignals.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <mutex>
#include <set>

using namespace Qt::StringLiterals;
using testsupport::WriteFile;

namespace {

class FolderWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        for (int folder = 0; folder < 12; ++folder)
            for (int file = 0; file < 40; ++file)
                WriteFile(Root() + u"/m%1/deep/er/F%2.txt"_s.arg(folder).arg(file), "x");
        for (const QString& file : { u"top.txt"_s, u".hidden.txt"_s, u".tools/t.txt"_s, u"m0/.h/x.txt"_s,
                 u"no extension"_s, u"m1/\u00E9t\u00E9.txt"_s })
            WriteFile(Root() + u'/' + file, "x");
        QDir(Root()).mkpath(u"empty/inner"_s);
        // A link to a file is listed; links to folders (one a loop) are not followed.
        ASSERT_TRUE(QFile::link(Root() + u"/top.txt"_s, Root() + u"/m2/linked.txt"_s));
        ASSERT_TRUE(QFile::link(Root(), Root() + u"/m3/loop"_s));
        ASSERT_TRUE(QFile::link(Root() + u"/m4"_s, Root() + u"/m5/other"_s));
        ASSERT_TRUE(QFile::link(Root() + u"/gone"_s, Root() + u"/m6/dangling.txt"_s));
    }

    QString Root() const { return m_folder.path(); }

    // The files `find` lists below the root; dot-named ones left out, and
    // dot-named folders unless `hiddenFolders`.
    QStringList Find(bool hiddenFolders, bool subfolders) const
    {
        QStringList arguments { Root(), u"-mindepth"_s, u"1"_s };
        if (!subfolders)
            arguments << u"-maxdepth"_s << u"1"_s;
        if (!hiddenFolders)
            arguments << u"-name"_s << u".*"_s << u"-prune"_s << u"-o"_s;
        arguments << u"-xtype"_s << u"f"_s << u"!"_s << u"-name"_s << u".*"_s << u"-print"_s;
        const std::optional<QByteArray> out = testsupport::RunTool(u"find"_s, arguments);
        EXPECT_TRUE(out.has_value());
        QStringList paths = QString::fromUtf8(out.value_or(QByteArray())).split(u'\n', Qt::SkipEmptyParts);
        paths.sort();
        return paths;
    }

    QTemporaryDir m_folder;
};

// Takes the files as they come, waiting or not; nothing comes after the end.
QStringList WalkAll(CFolderWalk& walk)
{
    QStringList files;
    while (const std::optional<CFolderWalk::Found> found = walk.Next())
        files << found->files << walk.TakeFoundSoFar().files;
    EXPECT_TRUE(walk.TakeFoundSoFar().files.isEmpty());
    files.sort();
    return files;
}

TEST_F(FolderWalk, ListsWhatFindListsOnOneThreadOrMany)
{
    CBuilderSignals builderSignals;
    for (const int threads : { 1, 4 }) {
        for (const bool hiddenFolders : { false, true }) {
            for (const bool subfolders : { true, false }) {
                std::mutex mutex;
                std::multiset<QString> read;
                CFolderWalk walk(
                    Root(), { subfolders, hiddenFolders, threads },
                    [&](const QString& folder) {
                        std::lock_guard lock(mutex);
                        read.insert(QDir::cleanPath(folder));
                    },
                    nullptr, builderSignals);
                const QStringList expected = Find(hiddenFolders, subfolders);
                EXPECT_EQ(WalkAll(walk), expected) << threads << " threads, hidden folders " << hiddenFolders
                                                   << ", subfolders " << subfolders;
                // Each folder was named to the hook once, before it was read.
                EXPECT_EQ(read.count(QDir::cleanPath(Root())), 1u);
                EXPECT_EQ(read.count(Root() + u"/m3/loop"_s), 0u);
                EXPECT_EQ(read.count(Root() + u"/empty/inner"_s), subfolders ? 1u : 0u);
                EXPECT_EQ(read.count(Root() + u"/.tools"_s), hiddenFolders && subfolders ? 1u : 0u);
            }
        }
    }
}

TEST_F(FolderWalk, TheSiftDropsFilesBeforeTheyAreHandedOver)
{
    CBuilderSignals builderSignals;
    const auto keep = [](const QString& path) { return path.endsWith(u"7.txt"_s); };
    CFolderWalk walk(
        Root(), { true, false, 4 }, nullptr,
        [&](QStringList& files) { files.removeIf([&](const QString& path) { return !keep(path); }); },
        builderSignals);
    QStringList expected = Find(false, true);
    expected.removeIf([&](const QString& path) { return !keep(path); });
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(WalkAll(walk), expected);
}

// The stop is made inside the hook under a lock, so every folder named after
// the third is named after the stop: only a walking thread that had already
// taken its next folder may name it, one a thread at most.
TEST_F(FolderWalk, AStoppedBuilderEndsTheWalk)
{
    constexpr int Threads = 4;
    constexpr int StopAt = 3;
    CBuilderSignals builderSignals;
    std::mutex mutex;
    int folders = 0;
    CFolderWalk walk(
        Root(), { true, false, Threads },
        [&](const QString&) {
            std::lock_guard lock(mutex);
            if (++folders == StopAt)
                builderSignals.RequestStop();
        },
        nullptr, builderSignals);
    // The walk ends early instead of listing the whole tree, and never hangs.
    EXPECT_LT(WalkAll(walk).size(), Find(false, true).size());
    std::lock_guard lock(mutex);
    EXPECT_LE(folders, StopAt + Threads - 1);
}

TEST_F(FolderWalk, AMissingRootListsNothing)
{
    CBuilderSignals builderSignals;
    CFolderWalk walk(Root() + u"/gone"_s, { true, false, 3 }, nullptr, nullptr, builderSignals);
    EXPECT_FALSE(walk.Next().has_value());
}

TEST_F(FolderWalk, DestroyedBeforeTheEndJoinsItsThreads)
{
    CBuilderSignals builderSignals;
    for (int round = 0; round < 20; ++round) {
        CFolderWalk walk(Root(), { true, true, 4 }, nullptr, nullptr, builderSignals);
        if (round % 2)
            walk.Next();
    }
}

} // namespace
