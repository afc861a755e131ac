// Tree builders on real folders: they fill a tree lazily, follow files and
// folders created and removed while they run, and stop without hanging.

#include "ModelTree.h"
#include "ScopedPreference.h"
#include "base/FileOperations.h"
#include "base/MountTable.h"
#include "platform/MessageHub.h"
#include "platform/Profile.h"
#include "support/MainFrameStandIn.h"
#include "support/ScopedSettingsProfile.h"
#include "support/TestSupport.h"
#include "workspace/tree/FolderTreeBuilder.h"
#include "workspace/tree/NetworkFolders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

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

// Serves the builders' tree calls until the condition holds (or the time passed).
bool WaitFor(const std::function<bool()>& done, int milliseconds = 30000)
{
    return platform::MessageHub::WaitPumping(done, platform::WaitTime(milliseconds)) || done();
}

std::uint64_t InodeOf(const QString& path)
{
    struct stat status { };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? std::uint64_t(status.st_ino) : 0;
}

// The inodes that this process watches for changes, as the kernel lists
// the watches of each inotify descriptor.
std::set<std::uint64_t> WatchedInodes()
{
    std::set<std::uint64_t> inodes;
    const QStringList descriptors = QDir(u"/proc/self/fd"_s).entryList(QDir::AllEntries | QDir::System);
    for (const QString& descriptor : descriptors) {
        char target[64] = {};
        const QByteArray link = "/proc/self/fd/" + descriptor.toLatin1();
        if (::readlink(link.constData(), target, sizeof target - 1) <= 0
            || QByteArray(target) != "anon_inode:inotify")
            continue;
        QFile info(u"/proc/self/fdinfo/"_s + descriptor);
        if (!info.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : info.readAll().split('\n')) {
            const qsizetype at = line.indexOf(" ino:");
            if (!line.startsWith("inotify ") || at < 0)
                continue;
            const QByteArray number = line.mid(at + 5, line.indexOf(' ', at + 5) - at - 5);
            inodes.insert(number.toULongLong(nullptr, 16));
        }
    }
    return inodes;
}

// Removes a folder as soon as an item of the label goes into the tree, as
// if the folder went at that moment.
class CRemovingTree final : public CModelTree {
public:
    CRemovingTree(QString label, QString folder)
        : m_label(std::move(label))
        , m_folder(std::move(folder))
    {
    }
    TreeItemHandle InsertItem(TreeItemHandle parent, TreeItemHandle after, const QString& label,
        std::shared_ptr<CTreeItemRecord> record) override
    {
        const TreeItemHandle item = CModelTree::InsertItem(parent, after, label, std::move(record));
        if (label == m_label)
            QDir(m_folder).removeRecursively();
        return item;
    }

private:
    QString m_label;
    QString m_folder;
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

TEST_F(TreeBuilder, AFolderReachedThroughALinkIsWatchedOnlyWhileThePreferenceAsks)
{
    QTemporaryDir elsewhere;
    const QString target = elsewhere.path() + u"/target"_s;
    WriteFile(target + u"/inside/t.txt"_s, "x");
    ASSERT_TRUE(QFile::link(target, Root() + u"/link"_s));
    // Listed after the link: once it shows, the link was met.
    WriteFile(Root() + u"/zz.txt"_s, "x");
    for (const bool watch : { false, true }) {
        SCOPED_TRACE(watch);
        ScopedPreference preference(u"Watch shortcut folders for changes"_s, watch, true);
        CModelTree tree;
        const TreeItemHandle root = tree.AddRoot(Root());
        CFolderTreeBuilder builder(tree);
        builder.Start(root, Root(), u".*."_s);
        builder.SignalVisible();
        ASSERT_TRUE(WaitFor([&] { return tree.Child(root, u"zz.txt"_s) != NoTreeItem; }));
        EXPECT_EQ(WatchedInodes().count(InodeOf(Root())), 1u);
        EXPECT_EQ(WatchedInodes().count(InodeOf(target)), watch ? 1u : 0u);
        // Listed through the link, and followed there while the preference asks.
        tree.ExpandLazyFolders(builder);
        ASSERT_TRUE(WaitFor([&] { return tree.Paths(root).contains(Root() + u"/link/inside"_s); }));
        tree.ExpandLazyFolders(builder);
        ASSERT_TRUE(WaitFor([&] { return tree.Paths(root).contains(Root() + u"/link/inside/t.txt"_s); }))
            << tree.Paths(root).join(u'\n').toStdString();
        EXPECT_EQ(WatchedInodes().count(InodeOf(target)), watch ? 1u : 0u);
        EXPECT_EQ(WatchedInodes().count(InodeOf(target + u"/inside"_s)), watch ? 1u : 0u);
        if (watch) {
            WriteFile(target + u"/inside/new.txt"_s, "x");
            EXPECT_TRUE(WaitFor([&] {
                return tree.Paths(root).contains(Root() + u"/link/inside/new.txt"_s);
            })) << tree.Paths(root).join(u'\n').toStdString();
        }
        builder.Stop();
        builder.Join();
    }
}

TEST_F(TreeBuilder, ALinkedFolderThatCannotBeWatchedIsReported)
{
    CMainFrameStandIn frame;
    QTemporaryDir elsewhere;
    const QString target = QFileInfo(elsewhere.path()).canonicalFilePath() + u"/target"_s;
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_TRUE(QFile::link(target, Root() + u"/link"_s));
    ScopedPreference preference(u"Watch shortcut folders for changes"_s, true, true);
    CRemovingTree tree(u"link"_s, target);
    const TreeItemHandle root = tree.AddRoot(Root());
    CFolderTreeBuilder builder(tree);
    builder.Start(root, Root(), u".*."_s);
    builder.SignalVisible();
    const QString expected = u"Warning - watched directory, "_s + target
        + u", failed (error: No such file or directory)\n"_s
        + u"You may want to turn off \"Watch shortcut folders for changes\" in View/Preferences...\n"_s;
    EXPECT_TRUE(WaitFor([&] { return frame.Output() == expected; })) << frame.Output().toStdString();
    builder.Stop();
    builder.Join();
}

// A tree whose tab chose no interval takes the workspace's "UpdateInterval":
// with one set, a change that no watch sees (in a folder reached through a
// link while linked folders are not watched) shows after that period; with
// the setting 0 the builder waits without time-out, and a tab's own
// interval wins over the setting.
TEST_F(TreeBuilder, ATreeWithoutAnIntervalOfItsOwnIsListedAgainOnTheWorkspaceSetting)
{
    QTemporaryDir elsewhere;
    const QString target = elsewhere.path() + u"/target"_s;
    WriteFile(target + u"/t.txt"_s, "x");
    ASSERT_TRUE(QFile::link(target, Root() + u"/link"_s));
    ScopedPreference unwatched(u"Watch shortcut folders for changes"_s, false, true);
    testsupport::CScopedSettingsProfile settings(elsewhere.filePath(u"settings.ini"_s));
    platform::Profile& profile = settings.Profile();

    struct Case {
        int setting;
        int chosenInterval;
        int interval;
    };
    for (const Case& c : { Case { 200, 0, 200 }, Case { 200, 5000, 5000 }, Case { 200, -1, -1 },
             Case { 0, 0, 0 }, Case { 0, 700, 700 } }) {
        SCOPED_TRACE(testing::Message() << c.setting << ' ' << c.chosenInterval);
        profile.WriteInt(u"Workspace", u"UpdateInterval", c.setting);
        CModelTree tree;
        CFolderTreeBuilder builder(tree);
        builder.SetInterval(c.chosenInterval);
        builder.Start(tree.AddRoot(Root()), Root(), u".*."_s);
        EXPECT_EQ(builder.Interval(), c.interval);
    }

    profile.WriteInt(u"Workspace", u"UpdateInterval", 200);
    CModelTree tree;
    const TreeItemHandle root = tree.AddRoot(Root());
    CFolderTreeBuilder builder(tree);
    builder.Start(root, Root(), u".*."_s);
    builder.SignalVisible();
    ASSERT_TRUE(WaitFor([&] {
        tree.ExpandLazyFolders(builder);
        return tree.Paths(root).contains(Root() + u"/link/t.txt"_s);
    }));
    EXPECT_EQ(WatchedInodes().count(InodeOf(target)), 0u);
    WriteFile(target + u"/new.txt"_s, "x");
    EXPECT_TRUE(WaitFor([&] { return tree.Paths(root).contains(Root() + u"/link/new.txt"_s); }))
        << tree.Paths(root).join(u'\n').toStdString();
    builder.Stop();
    builder.Join();
}

// Only a stand-in tells of NFS here; the program asks statfs (see NetworkFolders).
TEST_F(TreeBuilder, ARootOnANetworkFileSystemIsListedAgainOnATimerAndTheUserIsToldOnce)
{
    CMainFrameStandIn frame;
    QTemporaryDir second;
    QTemporaryDir local;
    const QString nfs[] = { Root(), second.path() };
    struct Restore {
        ~Restore()
        {
            SetFileSystemTypeQuery(nullptr);
            ForgetNetworkFolderWarning();
        }
    } restore;
    ForgetNetworkFolderWarning();
    SetFileSystemTypeQuery([&](const QString& folder) -> std::optional<std::int64_t> {
        return folder == local.path() ? EXT4_SUPER_MAGIC : NFS_SUPER_MAGIC;
    });
    struct Case {
        QString folder;
        int chosenInterval;
        int interval;
    };
    const Case roots[] = {
        { nfs[0], 0, NetworkFolderRefreshMs },
        { nfs[1], 0, NetworkFolderRefreshMs },
        { nfs[1], 5000, 5000 },
        { local.path(), 0, 0 },
    };
    for (const Case& r : roots) {
        SCOPED_TRACE(r.folder.toStdString());
        WriteFile(r.folder + u"/a.txt"_s, "x");
        CModelTree tree;
        const TreeItemHandle item = tree.AddRoot(r.folder);
        CFolderTreeBuilder builder(tree);
        builder.SetInterval(r.chosenInterval);
        builder.Start(item, r.folder, u".*."_s);
        builder.SignalVisible();
        ASSERT_TRUE(WaitFor([&] { return tree.Child(item, u"a.txt"_s) != NoTreeItem; }));
        EXPECT_EQ(builder.Interval(), r.interval);
        builder.Stop();
        builder.Join();
    }
    WaitFor([] { return false; }, 100);
    EXPECT_EQ(frame.OutputTexts(),
        (QStringList { u"Warning: Wait for directory change is not working on your remote directory"_s,
            u"You should define an update interval - see Documents/Ide/How to/Add a new tools tab"_s,
            u"A default temporary value of 30000 milliseconds has been set."_s }));
}

TEST(NetworkFolders, TheTypeIsTheOneStatfsTells)
{
    QTemporaryDir folder;
    const std::optional<QByteArray> out
        = testsupport::RunTool(u"stat"_s, { u"-f"_s, u"-c"_s, u"%t"_s, folder.path() });
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(
        FileSystemType(folder.path()), std::optional<std::int64_t>(out->trimmed().toLongLong(nullptr, 16)));
    EXPECT_FALSE(IsOnNetworkFileSystem(folder.path()));
    EXPECT_EQ(FileSystemType(folder.path() + u"/missing"_s), std::nullopt);
    struct Type {
        std::int64_t type;
        bool network;
    };
    // FUSE serves local disks too: its type alone tells nothing, its mount does (below).
    for (const Type& t :
        { Type { NFS_SUPER_MAGIC, true }, Type { SMB_SUPER_MAGIC, true }, Type { 0xFF534D42, true },
            Type { 0xFE534D42, true }, Type { 0x65735546, false }, Type { EXT4_SUPER_MAGIC, false },
            Type { TMPFS_MAGIC, false }, Type { BTRFS_SUPER_MAGIC, false } })
        EXPECT_EQ(IsNetworkFileSystemType(t.type), t.network) << std::hex << t.type;
}

// statfs tells only that a folder is on FUSE, which serves local disks as
// well as remote stores: a FUSE folder whose mount is no network store is
// local, and its tree waits for changes.
TEST(NetworkFolders, AFuseFolderOnALocalMountIsNotRemote)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    SetFileSystemTypeQuery([](const QString&) -> std::optional<std::int64_t> { return FUSE_SUPER_MAGIC; });
    const bool remote = IsOnNetworkFileSystem(folder.path());
    SetFileSystemTypeQuery(nullptr);
    EXPECT_FALSE(remote) << "the mount table holds no network store over " << folder.path().toStdString();
    // The mount table read is the one findmnt reads. In a chroot the mount
    // that holds the folder lies outside the process's view of the table:
    // findmnt then fails, and the program finds no mount either.
    const std::optional<QByteArray> type
        = testsupport::RunTool(u"findmnt"_s, { u"-n"_s, u"-o"_s, u"FSTYPE"_s, u"-T"_s, folder.path() });
    EXPECT_EQ(FolderMountType(folder.path()), type ? QString::fromLatin1(type->trimmed()) : QString());
}

// The mount of a folder is the one with the longest mount point that holds
// it; FUSE mounts of remote stores are network folders, those of local
// disks and local folders are not.
TEST(NetworkFolders, TheMountTableTellsLocalFromNetworkFuse)
{
    const QByteArray table
        = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
          "30 22 0:40 / /home/ann/server rw,nosuid shared:5 - fuse.sshfs ann@host:/srv rw\n"
          "31 30 0:41 / /home/ann/server/inner rw - fuse.gocryptfs /home/ann/.c rw\n"
          "32 22 8:2 / /media/ann/Windows\\040Disk rw,relatime shared:7 - fuseblk /dev/sda2 rw\n"
          "33 22 0:42 / /home/ann/cloud rw master:3 - fuse.rclone drive: rw\n"
          "34 22 0:43 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw\n"
          "35 22 0:44 / /mnt/bucket rw - fuse.s3fs s3fs rw\n"
          "36 22 0:45 / /mnt/ntfs rw - fuse.ntfs-3g /dev/sdb1 rw\n"
          "37 22 0:46 / /home/ann/secret rw - fuse.encfs encfs rw\n"
          "38 22 0:47 / /srv/bound rw - fuse.bindfs /data rw\n"
          "39 22 0:48 / /srv/pool rw - fuse.mergerfs a:b rw\n"
          "40 22 0:49 / /home/ann/serv rw - fuse.sshfs other:/ rw\n"
          "41 22 0:50 / /srv/pool rw - fuse.sshfs later:/ rw\n"
          "42 22 0:51 / /srv/tab\\011and\\134back rw - fuse.rclone x: rw\n";
    struct Case {
        QString folder;
        QString type;
        bool network;
    };
    const Case cases[] = {
        { u"/home/ann/src"_s, u"ext4"_s, false },
        { u"/home/ann/server"_s, u"fuse.sshfs"_s, true },
        { u"/home/ann/server/www/site"_s, u"fuse.sshfs"_s, true },
        { u"/home/ann/server/inner/notes"_s, u"fuse.gocryptfs"_s, false }, // nested: the longest
        { u"/home/ann/serverless"_s, u"ext4"_s, false }, // a name that only begins like a mount point
        { u"/home/ann/serv/x"_s, u"fuse.sshfs"_s, true },
        { u"/media/ann/Windows Disk/Projects"_s, u"fuseblk"_s, false },
        { u"/media/ann/Windows"_s, u"ext4"_s, false },
        { u"/home/ann/cloud/docs"_s, u"fuse.rclone"_s, true },
        { u"/run/user/1000/gvfs/smb-share:server=nas,share=web"_s, u"fuse.gvfsd-fuse"_s, true },
        { u"/mnt/bucket"_s, u"fuse.s3fs"_s, true },
        { u"/mnt/ntfs/work"_s, u"fuse.ntfs-3g"_s, false },
        { u"/home/ann/secret"_s, u"fuse.encfs"_s, false },
        { u"/srv/bound/a"_s, u"fuse.bindfs"_s, false },
        { u"/srv/pool/b"_s, u"fuse.sshfs"_s, true }, // the later of two on one point
        { u"/srv/tab\tand\\back/x"_s, u"fuse.rclone"_s, true },
        { u"relative/path"_s, QString(), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        const QString type = MountTypeOf(table, c.folder);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(IsNetworkFuseType(type), c.network);
    }
    EXPECT_EQ(MountTypeOf("", u"/home"_s), QString());
    EXPECT_EQ(MountTypeOf("broken line\n", u"/home"_s), QString());
    EXPECT_FALSE(IsNetworkFuseType(u"fuse"));
    EXPECT_FALSE(IsNetworkFuseType(u"sshfs")) << "no FUSE type";
}

// The script's drive kind and the tree builders ask the same question: a
// FUSE folder counts as the network's only when its mount is a network store.
TEST(NetworkFolders, AFolderOnFuseIsTheNetworksOnlyByItsMount)
{
    constexpr std::int64_t Fuse = 0x65735546;
    constexpr std::int64_t Nfs = 0x6969;
    // The root of this machine is no network store, whatever statfs says.
    EXPECT_FALSE(IsNetworkFileSystem(Fuse, u"/"_s));
    EXPECT_TRUE(IsNetworkFileSystem(Nfs, u"/"_s));
    EXPECT_NE(DriveKind(u"/"_s), u"network"_s);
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
