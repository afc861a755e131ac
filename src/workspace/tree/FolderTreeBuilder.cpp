/*
 * Lists folders from disk into a tree and keeps the tree in step with the disk. Run lists the
 * root, then serves each wake-up: a refresh or time-out first drops outdated content answers, then
 * lists the folders in m_listed again, stamping what is still there with the pass number before
 * Prune; after that come queued folders and a selection. m_listed holds the folders read so far
 * with their items, and m_links the links met on the way, which help decide what is watched.
 */
#include "workspace/tree/FolderTreeBuilder.h"

#include "base/HelperPreferences.h"
#include "platform/PathHelpers.h"
#include "workspace/project/Package.h"
#include "workspace/tree/FolderWatch.h"

#include <QDir>
#include <algorithm>

using namespace Qt::StringLiterals;
using namespace platform;

CFolderTreeBuilder::CFolderTreeBuilder(ITreeTarget& tree, CXPackage* package, bool filesFirst)
    : CTreeBuilder(tree)
    , m_package(package)
    , m_filesFirst(filesFirst)
{
}

// A package's tests run on the user-interface thread, where the package lives.
bool CFolderTreeBuilder::AcceptFile(const QString& path) const
{
    if (!m_package)
        return AcceptFileByFilter(path, FileFilter());
    return OnTree<bool>([&](ITreeTarget&) { return m_package->IsShownFile(path); });
}

bool CFolderTreeBuilder::AcceptFolder(const QString& path) const
{
    return !m_package || OnTree<bool>([&](ITreeTarget&) {
        return m_package->GetIncludeSubdirectories() && !m_package->IsExcludedFolder(path);
    });
}

std::vector<bool> CFolderTreeBuilder::AcceptedFolders(const QStringList& folders) const
{
    if (!m_package)
        return std::vector<bool>(std::size_t(folders.size()), true);
    // One trip through OnTree answers for all the folders, instead of one trip each.
    std::vector<bool> accepted = OnTree<std::vector<bool>>([&](ITreeTarget&) {
        std::vector<bool> answers;
        answers.reserve(std::size_t(folders.size()));
        for (const QString& folder : folders)
            answers.push_back(m_package->GetIncludeSubdirectories() && !m_package->IsExcludedFolder(folder));
        return answers;
    });
    accepted.resize(std::size_t(folders.size())); // none after a stop
    return accepted;
}

bool CFolderTreeBuilder::ShowsAnyFile(const QStringList& files)
{
    if (!m_package)
        return std::any_of(
            files.begin(), files.end(), [this](const QString& path) { return AcceptFile(path); });
    // Asks the package directly, since AcceptFile would go through OnTree a second time from
    // inside this call.
    return OnTree<bool>([&](ITreeTarget&) {
        return std::any_of(
            files.begin(), files.end(), [this](const QString& path) { return m_package->IsShownFile(path); });
    });
}

CFolderContent& CFolderTreeBuilder::Content()
{
    if (!m_content) {
        m_content.emplace(
            CFolderContent::Tests { [this](const QStringList& files) { return ShowsAnyFile(files); },
                [this](const QStringList& folders) { return AcceptedFolders(folders); },
                [this] { return KeepRunning(); }, !IgnoresHiddenFolders(),
                [this](const QString& folder, bool behindLink) { WatchFolder(folder, behindLink); } });
    }
    return *m_content;
}

namespace {

bool IncludesEmptyFolders()
{
    return GetNamedPreference(u"Include empty folders in project views"_s, false);
}

bool WatchesLinkedFolders()
{
    return GetNamedPreference(u"Watch shortcut folders for changes"_s, true);
}

// Whether the path, or a folder above it that lies below the root, is one of the paths.
bool HoldsPathOrFolderAbove(const QSet<QString>& paths, const QString& path, const QString& root)
{
    if (paths.isEmpty())
        return false;
    // With the root "/w", the path "/w/a/b" tries "/w/a/b" and "/w/a" and stops at "/w", which is
    // not tested. The lengths alone end the loop, so the path has to lie at or below the root.
    for (QString at = path; at.size() > root.size(); at.truncate(at.lastIndexOf(u'/'))) {
        if (paths.contains(at))
            return true;
    }
    return false;
}

} // namespace

bool CFolderTreeBuilder::IsBehindLink(const QString& folder) const
{
    return HoldsPathOrFolderAbove(m_links, folder, WatchedRoot());
}

// Answers only for the running pass: BeginContentPass fills the set and Run empties it after
// ListAgain. When a change may have been anywhere the set is empty too, so false does not mean
// that nothing changed.
bool CFolderTreeBuilder::ChangeReportedAt(const QString& path) const
{
    return HoldsPathOrFolderAbove(m_reportedChanges, path, WatchedRoot());
}

void CFolderTreeBuilder::WatchFolder(const QString& folder, bool behindLink)
{
    if (m_watch && (!behindLink || WatchesLinkedFolders()))
        m_watch->AddFolder(folder);
}

void CFolderTreeBuilder::BeginContentPass(bool timedOut)
{
    const std::optional<QStringList> changed = Signals()->TakeChanges();
    m_reportedChanges = changed ? QSet<QString>(changed->begin(), changed->end()) : QSet<QString>();
    if (m_content) {
        // After a time-out no report tells what changed, so no answer can be kept. Otherwise only
        // the reported branches go: a change at "/w/a/b" drops the answers of that path, of
        // everything below it, of "/w/a" and of "/w", while "/w/c" keeps its own.
        if (!changed || timedOut) {
            m_content->ForgetAll();
        } else {
            for (const QString& path : *changed)
                m_content->Forget(path);
            m_content->ForgetLinked();
        }
    }
    const bool include = IncludesEmptyFolders();
    // True just for the pass in which the preference has gone from on to off: folders listed while
    // it was on went in without a content test.
    m_recheckListedFolders = m_includedEmptyFolders && !include;
    m_includedEmptyFolders = include;
}

void CFolderTreeBuilder::StartFolderWatch(const QString& folder, const QString& linkPath)
{
    // Keyed by the link's target, so two links to one folder share a watch. An empty path is a
    // target that could not be resolved.
    if (!m_watch || folder.isEmpty() || m_watchedFolders.contains(folder))
        return;
    // While the preference is off nothing is kept, so a listing after it is
    // turned on watches the folder.
    if (!WatchesLinkedFolders())
        return;
    m_watchedFolders.insert(folder, linkPath);
    m_watch->WatchLinkedFolder(folder);
}

void CFolderTreeBuilder::Run()
{
    PollWhenOnNetworkFileSystem();
    // Each folder is watched just before it is read: a change during a
    // listing then asks for another. A tree refreshed by its interval does
    // without the watch's warning.
    CFolderWatch watch(Signals(), WatchedRoot(), Interval() > 0 ? QString() : ViewKind());
    watch.Start();
    m_watch = &watch;
    m_includedEmptyFolders = IncludesEmptyFolders();
    m_listed[WatchedRoot()] = RootItem();
    ListFolder(RootItem(), WatchedRoot());
    while (KeepRunning()) {
        const CBuilderSignals::Wake wake = WaitForWork();
        if (wake == CBuilderSignals::Wake::Stop)
            break;
        if (wake == CBuilderSignals::Wake::Refresh || wake == CBuilderSignals::Wake::TimeOut) {
            // Old content answers have to go before ListAgain asks for them, or a folder that was
            // filled or emptied would be judged by its former state.
            BeginContentPass(wake == CBuilderSignals::Wake::TimeOut);
            ListAgain();
            m_recheckListedFolders = false;
            m_reportedChanges.clear();
        }
        ListQueuedFolders();
        if (const std::optional<QString> select = TakeSelectRequest())
            ServeSelect(*select);
        // The wait does not clear SignalWork's flag; left set with an empty queue, it would make
        // each later WaitForWork return at once.
        ClearWorkWhenIdle();
    }
    m_watch = nullptr;
    watch.Join();
}

void CFolderTreeBuilder::ListQueuedFolders()
{
    for (TreeItemHandle item = TakeQueuedFolder(); item != NoTreeItem && KeepRunning();
         item = TakeQueuedFolder()) {
        const auto record = OnTree<std::shared_ptr<CTreeItemRecord>>(
            [item](ITreeTarget& tree) { return tree.Record(item); });
        if (!record || !record->isFolder)
            continue;
        m_listed[record->path] = item;
        ListFolder(item, record->path);
        RunOnTree([item](ITreeTarget& tree) {
            tree.Expand(item);
            if (tree.Children(item).empty())
                tree.SetHasChildren(item, false);
        });
    }
}

void CFolderTreeBuilder::ListAgain()
{
    BeginPass();
    // A copy, because ListFolder adds to m_listed in whole-tree mode. The paths come sorted, so a
    // folder is listed before those below it.
    const std::map<QString, TreeItemHandle> listed = m_listed;
    m_listedInPass.clear();
    for (const auto& [folder, item] : listed) {
        // A pass cut short must not reach Prune: items it did not get to lack the new stamp and
        // would look gone.
        if (!KeepRunning())
            return;
        // A folder the whole tree's walk listed already in this pass is not listed twice.
        if (!m_listedInPass.contains(folder) && (item == RootItem() || LookupItemByPath(folder) == item))
            ListFolder(item, folder);
    }
    Prune(RootItem());
    std::erase_if(m_listed, [this](const auto& entry) {
        return entry.second != RootItem() && LookupItemByPath(entry.first) != entry.second;
    });
}

void CFolderTreeBuilder::ListFolder(TreeItemHandle item, const QString& folder)
{
    // Watched before it is read: a change after the reading wakes the builder.
    const bool behindLink = IsBehindLink(folder);
    WatchFolder(folder, behindLink);
    // Hidden files are left out; hidden folders unless the setting asks for them.
    const QDir::Filters hidden = IgnoresHiddenFolders() ? QDir::Filters() : QDir::Hidden;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | hidden, QDir::Name);
    m_listedInPass.insert(folder);
    const bool hidesEmpty = HidesFoldersWithoutContent() && !IncludesEmptyFolders();
    std::vector<std::pair<TreeItemHandle, QString>> below; // the whole tree's next levels
    for (const QFileInfo& entry : entries) {
        if (!KeepRunning())
            return;
        const QString path = folder + u'/' + entry.fileName();
        if (!entry.isDir()) {
            // Hidden files come along when hidden folders are asked for, so they are sorted out
            // here. isDir follows links, so a dangling link lands here as a file.
            if (!entry.isHidden() && AcceptFile(path))
                ListFile(item, entry);
            continue;
        }
        if (!AcceptFolder(path))
            continue;
        // A link shows whatever lies behind it: the user made it to be seen.
        const bool link = entry.isSymLink();
        // A real folder that has taken a link's place leaves m_links, or all below it would still
        // count as behind a link.
        if (link)
            m_links.insert(path);
        else if (!m_links.isEmpty())
            m_links.remove(path);
        // The cheap tests come first, since HasContent may read a whole branch. A folder left out
        // here gets no stamp, so an item it had from an earlier pass is left to Prune.
        if (!link && hidesEmpty && TestsContent(LookupRecord(path) != nullptr)
            && !Content().HasContent(path, behindLink))
            continue;
        const QString linked = link ? entry.canonicalFilePath() : QString();
        auto record = std::make_shared<CTreeItemRecord>();
        record->label = entry.fileName();
        record->path = path;
        record->isFolder = true;
        // A link is not walked even in whole-tree mode, where one leading back up would never end;
        // its item stays lazy instead.
        const bool descend = m_wholeTree && !link;
        record->lazy = !descend;
        record->sortGroup = SortGroup(true);
        const TreeItemHandle folderItem = StampOrInsert(item, std::move(record));
        if (link && folderItem != NoTreeItem)
            StartFolderWatch(linked, path);
        if (descend && folderItem != NoTreeItem)
            below.emplace_back(folderItem, path);
    }
    for (const auto& [folderItem, path] : below) {
        m_listed[path] = folderItem;
        ListFolder(folderItem, path);
    }
}

void CFolderTreeBuilder::ListFile(TreeItemHandle item, const QFileInfo& file)
{
    auto record = std::make_shared<CTreeItemRecord>();
    record->path = file.path() + u'/' + file.fileName();
    record->label = FileLabel(record->path);
    record->sortGroup = SortGroup(false);
    StampOrInsert(item, std::move(record));
}

TreeItemHandle CFolderTreeBuilder::StampOrInsert(
    TreeItemHandle parent, std::shared_ptr<CTreeItemRecord> record)
{
    // An item already there keeps its handle and its record; only the pass number is renewed, and
    // the new record is dropped.
    if (const auto known = LookupRecord(record->path)) {
        known->pass = Pass();
        return LookupItemByPath(record->path);
    }
    record->pass = Pass();
    return InsertSorted(parent, std::move(record));
}

// Lists the folders on the way to the path, then selects its item, or the
// first item that stands for it in its folder.
void CFolderTreeBuilder::ServeSelect(const QString& path)
{
    const QString target = PathHelpers::NormalizeSeparators(path);
    if (!target.startsWith(WatchedRoot() + u'/'))
        return;
    const TreeItemHandle folder = ListFoldersTo(target);
    TreeItemHandle item = LookupItemByPath(target);
    if (item == NoTreeItem && folder != NoTreeItem)
        item = ChildStandingFor(folder, target);
    if (item != NoTreeItem)
        RunOnTree([item](ITreeTarget& tree) { tree.Select(item); });
}

TreeItemHandle CFolderTreeBuilder::ListFoldersTo(const QString& path)
{
    const QStringList parts = path.mid(WatchedRoot().size() + 1).split(u'/', Qt::SkipEmptyParts);
    QString folder = WatchedRoot();
    TreeItemHandle item = RootItem();
    // For "/w/a/b/c.txt" under "/w" the loop lists "/w/a" and "/w/a/b", leaves out the last part
    // and returns the item of "/w/a/b". A file directly in the root gives the root's item.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        folder += u'/' + parts[i];
        item = LookupItemByPath(folder);
        if (item == NoTreeItem || !KeepRunning())
            return NoTreeItem;
        if (!m_listed.contains(folder)) {
            m_listed[folder] = item;
            ListFolder(item, folder);
        }
    }
    return item;
}

TreeItemHandle CFolderTreeBuilder::ChildStandingFor(TreeItemHandle folder, const QString& path) const
{
    // Letter case is ignored here, so "/w/Read.txt" finds an item for "/w/read.txt" when the exact
    // lookup did not.
    return OnTree<TreeItemHandle>([&](ITreeTarget& tree) {
        for (const TreeItemHandle child : tree.Children(folder))
            if (const auto record = tree.Record(child);
                record && record->path.compare(path, Qt::CaseInsensitive) == 0)
                return child;
        return NoTreeItem;
    });
}

QString CFolderTreeBuilder::ViewKind() const
{
    return m_package ? u"package view"_s : u"tools view"_s;
}

// Keeps the extension, where FileLabelAndImage drops it for some kinds.
QString CFolderTreeBuilder::FileLabel(const QString& path) const
{
    return PathHelpers::FileName(path);
}
