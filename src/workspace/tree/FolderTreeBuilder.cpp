#include "workspace/tree/FolderTreeBuilder.h"

#include "platform/PathHelpers.h"
#include "workspace/project/Package.h"
#include "workspace/tree/FolderWatch.h"

#include <QDir>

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

void CFolderTreeBuilder::Run()
{
    // Watching first: a change during the first listing then asks for another.
    // A tree refreshed by its interval does without the watch's warning.
    CFolderWatch watch(Signals(), WatchedRoot(), Interval() > 0 ? QString() : ViewKind());
    watch.Start();
    m_listed[WatchedRoot()] = RootItem();
    ListFolder(RootItem(), WatchedRoot());
    while (KeepRunning()) {
        const CBuilderSignals::Wake wake = WaitForWork();
        if (wake == CBuilderSignals::Wake::Stop)
            break;
        if (wake == CBuilderSignals::Wake::Refresh || wake == CBuilderSignals::Wake::TimeOut)
            ListAgain();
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
    const std::map<QString, TreeItemHandle> listed = m_listed;
    m_listedInPass.clear();
    for (const auto& [folder, item] : listed) {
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
    // Hidden files are left out; hidden folders unless the setting asks for them.
    const QDir::Filters hidden = IgnoresHiddenFolders() ? QDir::Filters() : QDir::Hidden;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | hidden, QDir::Name);
    m_listedInPass.insert(folder);
    std::vector<std::pair<TreeItemHandle, QString>> below; // the whole tree's next levels
    for (const QFileInfo& entry : entries) {
        if (!KeepRunning())
            return;
        const QString path = folder + u'/' + entry.fileName();
        if (!entry.isDir()) {
            if (!entry.isHidden() && AcceptFile(path))
                ListFile(item, entry);
            continue;
        }
        if (!AcceptFolder(path))
            continue;
        auto record = std::make_shared<CTreeItemRecord>();
        record->label = entry.fileName();
        record->path = path;
        record->isFolder = true;
        const bool descend = m_wholeTree && !entry.isSymLink();
        record->lazy = !descend;
        record->sortGroup = SortGroup(true);
        bool inserted = false;
        const TreeItemHandle folderItem = StampOrInsert(item, std::move(record), &inserted);
        if (inserted && folderItem != NoTreeItem)
            RunOnTree([folderItem](ITreeTarget& tree) { tree.SetHasChildren(folderItem, true); });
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
    TreeItemHandle parent, std::shared_ptr<CTreeItemRecord> record, bool* inserted)
{
    if (const auto known = LookupRecord(record->path)) {
        known->pass = Pass();
        return LookupItemByPath(record->path);
    }
    record->pass = Pass();
    if (inserted)
        *inserted = true;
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

QString CFolderTreeBuilder::FileLabel(const QString& path) const
{
    return PathHelpers::FileName(path);
}
