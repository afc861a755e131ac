#include "workspace/panel/FilesTreeBuilder.h"

#include "platform/PathHelpers.h"
#include "workspace/panel/FolderWatch.h"

#include <QDir>
#include <QDirIterator>
#include <algorithm>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// Files per tree call: big enough that a tree of 10^5 files costs few round
// trips, small enough that the user-interface thread stays responsive.
constexpr qsizetype BatchSize = 2000;

} // namespace

CFilesTreeBuilder::CFilesTreeBuilder(
    ITreeTarget& tree, FileTest accept, bool walkSubfolders, bool trailingPath)
    : CTreeBuilder(tree)
    , m_accept(std::move(accept))
    , m_walkSubfolders(walkSubfolders)
    , m_trailingPath(trailingPath)
{
}

QString CFilesTreeBuilder::FileItemLabel(const QString& path, bool trailingPath)
{
    const QString name = PathHelpers::FileName(path);
    if (!trailingPath)
        return name;
    return name + u" - "_s + path.left(path.size() - name.size());
}

void CFilesTreeBuilder::Run()
{
    CFolderWatch watch(Signals(), WatchedRoot());
    watch.Start();
    ListAll();
    while (KeepRunning()) {
        const CBuilderSignals::Wake wake = WaitForWork();
        if (wake == CBuilderSignals::Wake::Stop)
            break;
        // Every wake-up (a change, a refresh, an expansion, a select request)
        // is served by one full pass.
        while (TakeQueuedFolder() != NoTreeItem) { }
        TakeSelectRequest();
        ListAll();
        ClearWorkWhenIdle();
    }
    watch.Join();
}

void CFilesTreeBuilder::Walk(const QString& folder, QStringList& files) const
{
    // Hidden files and folders are left out; links to folders already walked
    // are not followed again (the iterator follows no links to folders).
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot,
        m_walkSubfolders ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext() && KeepRunning())
        files.push_back(it.next());
}

void CFilesTreeBuilder::ListAll()
{
    BeginPass();
    QStringList found;
    Walk(WatchedRoot(), found);
    std::vector<std::shared_ptr<CTreeItemRecord>> fresh;
    for (qsizetype start = 0; start < found.size() && KeepRunning(); start += BatchSize) {
        const QStringList batch = found.mid(start, BatchSize);
        const std::vector<bool> shown
            = OnTree<std::vector<bool>>([&](ITreeTarget&) { return m_accept(batch); });
        for (qsizetype i = 0; i < batch.size() && std::size_t(i) < shown.size(); ++i) {
            if (!shown[std::size_t(i)])
                continue;
            if (const auto known = LookupRecord(batch[i])) {
                known->pass = Pass();
                continue;
            }
            auto record = std::make_shared<CTreeItemRecord>();
            record->path = batch[i];
            record->label = FileItemLabel(batch[i], m_trailingPath);
            record->pass = Pass();
            fresh.push_back(std::move(record));
        }
    }
    std::sort(fresh.begin(), fresh.end(),
        [](const auto& a, const auto& b) { return a->label.compare(b->label, Qt::CaseInsensitive) < 0; });
    for (std::size_t start = 0; start < fresh.size() && KeepRunning(); start += std::size_t(BatchSize))
        InsertBatch({ fresh.begin() + qsizetype(start),
            fresh.begin() + qsizetype(std::min(fresh.size(), start + std::size_t(BatchSize))) });
    Prune(RootItem());
}

// Sorted records go in one tree call; each finds its place by walking on from
// where the previous one went, so a batch costs one pass over the siblings.
void CFilesTreeBuilder::InsertBatch(const std::vector<std::shared_ptr<CTreeItemRecord>>& records)
{
    std::vector<TreeItemHandle> items(records.size(), NoTreeItem);
    RunOnTree([&](ITreeTarget& tree) {
        const std::vector<TreeItemHandle> children = tree.Children(RootItem());
        std::size_t next = 0;
        TreeItemHandle after = InsertFirst;
        for (std::size_t i = 0; i < records.size(); ++i) {
            while (next < children.size()
                && tree.Label(children[next]).compare(records[i]->label, Qt::CaseInsensitive) <= 0)
                after = children[next++];
            after = tree.InsertItem(RootItem(), after, records[i]->label, records[i]);
            items[i] = after;
        }
        if (!records.empty())
            tree.SetHasChildren(RootItem(), true);
    });
    for (std::size_t i = 0; i < records.size(); ++i)
        if (items[i] != NoTreeItem)
            RegisterPath(records[i]->path, items[i], records[i]);
}
