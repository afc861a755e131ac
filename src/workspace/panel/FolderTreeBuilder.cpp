/*
 * Keeps a tree of one folder in step with the disk, reading a subfolder only when it is queued for
 * expansion or lies on the way to a path to select. A loop sleeps until work arrives, then lists
 * queued folders, lists known folders again or serves a selection. Listed folders are remembered
 * with their items in a map, and each record carries the number of the pass that last saw it,
 * which is how a repeated listing tells what has gone.
 */
#include "workspace/panel/FolderTreeBuilder.h"

#include "platform/PathHelpers.h"
#include "workspace/panel/FolderWatch.h"

#include <QDir>

using namespace Qt::StringLiterals;
using namespace platform;

void CFolderTreeBuilder::Run()
{
    // Watching first: a change during the first listing then asks for another.
    CFolderWatch watch(Signals(), WatchedRoot());
    // The root is entered by hand because it has no parent listing to add it; without this entry a
    // repeated listing would skip the root's own files.
    watch.Start();
    m_listed[WatchedRoot()] = RootItem();
    ListFolder(RootItem(), WatchedRoot());
    while (KeepRunning()) {
        const CBuilderSignals::Wake wake = WaitForWork();
        if (wake == CBuilderSignals::Wake::Stop)
            break;
        if (wake == CBuilderSignals::Wake::Refresh || wake == CBuilderSignals::Wake::TimeOut)
            ListAgain();
        // Both are looked at after each wake but Stop, whatever its kind.
        ListQueuedFolders();
        if (const std::optional<QString> select = TakeSelectRequest())
            ServeSelect(*select);
        ClearWorkWhenIdle();
    }
    watch.Join();
}

void CFolderTreeBuilder::ListQueuedFolders()
{
    for (TreeItemHandle item = TakeQueuedFolder(); item != NoTreeItem && KeepRunning();
         item = TakeQueuedFolder()) {
        const auto record = OnTree<std::shared_ptr<CTreeItemRecord>>(
            [item](ITreeTarget& tree) { return tree.Record(item); });
        // The item may have gone between being queued and being served, so a missing record is
        // skipped.
        if (!record || !record->isFolder)
            continue;
        m_listed[record->path] = item;
        ListFolder(item, record->path);
        // A folder is given its expander unread; one that turns out empty, or holds only entries
        // that are not accepted, loses it here.
        RunOnTree([item](ITreeTarget& tree) {
            tree.Expand(item);
            if (tree.Children(item).empty())
                tree.SetHasChildren(item, false);
        });
    }
}

// Every listed folder again under a new pass; what the pass did not see goes.
void CFolderTreeBuilder::ListAgain()
{
    BeginPass();
    const std::map<QString, TreeItemHandle> listed = m_listed;
    for (const auto& [folder, item] : listed) {
        // Leaving before Prune matters: folders not reached yet still carry the old pass and would
        // be taken for deleted.
        if (!KeepRunning())
            return;
        // A folder whose path now leads to another item, or to none, is not listed under its old
        // handle.
        if (item == RootItem() || LookupItemByPath(folder) == item)
            ListFolder(item, folder);
    }
    Prune(RootItem());
    // Forgetting removed folders lets ServeSelect list them afresh if they come back.
    std::erase_if(m_listed, [this](const auto& entry) {
        return entry.second != RootItem() && LookupItemByPath(entry.first) != entry.second;
    });
}

void CFolderTreeBuilder::ListFolder(TreeItemHandle item, const QString& folder)
{
    const QFileInfoList entries
        = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (!KeepRunning())
            return;
        const QString path = folder + u'/' + entry.fileName();
        const bool isFolder = entry.isDir();
        if (isFolder ? !AcceptFolder(path) : !AcceptFile(path))
            continue;
        // A known path keeps its item and only gets the new stamp, so listing a folder twice adds
        // no duplicates.
        if (const auto known = LookupRecord(path)) {
            known->pass = Pass();
            continue;
        }
        auto record = std::make_shared<CTreeItemRecord>();
        record->label = isFolder ? entry.fileName() : FileLabel(path);
        record->path = path;
        record->pass = Pass();
        record->isFolder = isFolder;
        record->lazy = isFolder;
        record->sortGroup = SortGroup(isFolder);
        const TreeItemHandle inserted = InsertSorted(item, record);
        if (isFolder && inserted != NoTreeItem)
            RunOnTree([inserted](ITreeTarget& tree) { tree.SetHasChildren(inserted, true); });
    }
}

// Lists the folders on the way to the path, then selects its item.
void CFolderTreeBuilder::ServeSelect(const QString& path)
{
    const QString target = PathHelpers::NormalizeSeparators(path);
    if (!target.startsWith(WatchedRoot() + u'/'))
        return;
    const QStringList parts = target.mid(WatchedRoot().size() + 1).split(u'/', Qt::SkipEmptyParts);
    QString folder = WatchedRoot();
    // The last part is the target itself and is not listed: for root /p and /p/a/b.txt only /p/a
    // is listed, then b.txt is looked up. A folder without an item ends the search.
    for (qsizetype i = 0; i + 1 < parts.size() && KeepRunning(); ++i) {
        folder += u'/' + parts[i];
        const TreeItemHandle item = LookupItemByPath(folder);
        if (item == NoTreeItem)
            return;
        if (!m_listed.contains(folder)) {
            m_listed[folder] = item;
            ListFolder(item, folder);
        }
    }
    if (const TreeItemHandle item = LookupItemByPath(target); item != NoTreeItem)
        RunOnTree([item](ITreeTarget& tree) { tree.Select(item); });
}

QString CFolderTreeBuilder::FileLabel(const QString& path) const
{
    return PathHelpers::FileName(path);
}
