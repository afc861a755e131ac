#include "workspace/panel/FilesTreeBuilder.h"

#include "platform/PathHelpers.h"
#include "workspace/panel/FolderWatch.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// The first files found go in at once; later ones in batches that keep the
// number of merges (each a pass over the listed files and a new layout of
// the view) small: a batch is at least three times what was listed before
// it, so the list grows fourfold a merge and the merges move each item
// about a third of a time in all.
constexpr qsizetype FirstBatch = 256;
constexpr qsizetype BatchSize = 8192;
constexpr qsizetype BatchGrowth = 3;
// Files per call of the test, so the user-interface thread is never held long.
constexpr qsizetype TestBatch = 2000;

} // namespace

// QString::compare folds each character through the Unicode tables: sorting
// and merging 10^5 labels spent most of their time there. ASCII folds by
// itself; from the first other character on (which may fold to ASCII) the
// library compares.
bool CFilesTreeBuilder::LabelBefore(const QString& a, const QString& b)
{
    const qsizetype common = std::min(a.size(), b.size());
    const QChar* left = a.constData();
    const QChar* right = b.constData();
    for (qsizetype i = 0; i < common; ++i) {
        char16_t x = left[i].unicode();
        char16_t y = right[i].unicode();
        if (x >= 0x80 || y >= 0x80)
            return QStringView(a).sliced(i).compare(QStringView(b).sliced(i), Qt::CaseInsensitive) < 0;
        if (x == y)
            continue;
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x + (u'a' - u'A'));
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y + (u'a' - u'A'));
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

CFilesTreeBuilder::CFilesTreeBuilder(
    ITreeTarget& tree, FileTest accept, bool walkSubfolders, bool trailingPath)
    : CTreeBuilder(tree)
    , m_accept(std::move(accept))
    , m_walkSubfolders(walkSubfolders)
    , m_trailingPath(trailingPath)
{
}

// Built in one allocation of the exact size: a tab of 10^5 files keeps a
// label per file, and the growth room of appended strings cost more memory
// (and time in fresh pages) than the text itself.
QString CFilesTreeBuilder::FileItemLabel(const QString& path, bool trailingPath)
{
    const QStringView whole(path);
    const QStringView name = whole.sliced(PathHelpers::FindLastSeparator(whole) + 1);
    if (!trailingPath)
        return name.toString();
    constexpr QStringView Between = u" - ";
    const QStringView folder = whole.first(whole.size() - name.size());
    QString label;
    label.reserve(name.size() + Between.size() + folder.size());
    label.append(name).append(Between).append(folder);
    return label;
}

void CFilesTreeBuilder::Run()
{
    CFolderWatch watch(Signals(), WatchedRoot(), Interval() > 0 ? QString() : u"files view"_s);
    watch.Start(CFolderWatch::Scope::FoldersAsListed);
    ListAll(watch);
    while (KeepRunning()) {
        const CBuilderSignals::Wake wake = WaitForWork();
        if (wake == CBuilderSignals::Wake::Stop)
            break;
        // Every wake-up (a change, a refresh, an expansion, a select request)
        // is served by one full pass.
        while (TakeQueuedFolder() != NoTreeItem) { }
        TakeSelectRequest();
        ListAll(watch);
        ClearWorkWhenIdle();
    }
    watch.Join();
}

// readdir's entry types spare a stat per file, which makes the walk about
// as fast as `find`. Hidden (dot-named) files are left out, hidden folders
// unless the setting asks for them; a link to a file is listed, a link to a
// folder is not followed (so no loop is ever walked twice). A folder is
// watched before it is read, so a change after its reading wakes the
// builder, and the walk is the watch's only walk of the tree.
void CFilesTreeBuilder::Walk(
    const QString& folder, CFolderWatch& watch, const std::function<void(QString)>& found) const
{
    std::vector<QByteArray> folders { QFile::encodeName(folder) };
    while (!folders.empty() && KeepRunning()) {
        QByteArray current = std::move(folders.back());
        folders.pop_back();
        watch.AddFolder(QFile::decodeName(current));
        DIR* listing = opendir(current.constData());
        if (!listing)
            continue;
        if (!current.endsWith('/'))
            current += '/';
        // One buffer for every entry's path: no allocation per entry.
        QByteArray path = current;
        while (const dirent* entry = readdir(listing)) {
            const bool hidden = entry->d_name[0] == '.';
            if (hidden
                && (IgnoresHiddenFolders() || std::strcmp(entry->d_name, ".") == 0
                    || std::strcmp(entry->d_name, "..") == 0))
                continue;
            path.truncate(current.size());
            path.append(entry->d_name);
            unsigned char type = entry->d_type;
            if (type == DT_UNKNOWN || type == DT_LNK) {
                struct stat info { };
                if (stat(path.constData(), &info) != 0)
                    continue;
                const bool link = type == DT_LNK;
                type = S_ISREG(info.st_mode) ? DT_REG : S_ISDIR(info.st_mode) && !link ? DT_DIR : DT_UNKNOWN;
            }
            if (type == DT_REG && !hidden)
                found(QFile::decodeName(path));
            else if (type == DT_DIR && m_walkSubfolders)
                folders.push_back(path);
        }
        closedir(listing);
    }
}

void CFilesTreeBuilder::ListAll(CFolderWatch& watch)
{
    BeginPass();
    QStringList pending;
    qsizetype batch = FirstBatch;
    qsizetype listed = 0;
    Walk(WatchedRoot(), watch, [&](QString path) {
        pending.push_back(std::move(path));
        if (pending.size() < batch)
            return;
        AddFiles(pending);
        listed += pending.size();
        pending.clear();
        batch = std::max(BatchSize, BatchGrowth * listed);
    });
    AddFiles(pending);
    Prune(RootItem());
}

void CFilesTreeBuilder::AddFiles(const QStringList& files)
{
    ReservePaths(files.size());
    std::vector<std::shared_ptr<CTreeItemRecord>> fresh;
    fresh.reserve(std::size_t(files.size()));
    for (qsizetype start = 0; start < files.size() && KeepRunning(); start += TestBatch) {
        const QStringList tested = files.mid(start, TestBatch);
        const std::vector<bool> shown
            = OnTree<std::vector<bool>>([&](ITreeTarget&) { return m_accept(tested); });
        for (qsizetype i = 0; i < tested.size() && std::size_t(i) < shown.size(); ++i) {
            if (!shown[std::size_t(i)])
                continue;
            if (const auto known = LookupRecord(tested[i])) {
                known->pass = Pass();
                continue;
            }
            auto record = std::make_shared<CTreeItemRecord>();
            record->path = tested[i];
            record->label = FileItemLabel(tested[i], m_trailingPath);
            record->pass = Pass();
            fresh.push_back(std::move(record));
        }
    }
    std::sort(fresh.begin(), fresh.end(),
        [](const auto& a, const auto& b) { return LabelBefore(a->label, b->label); });
    InsertBatch(fresh);
}

void CFilesTreeBuilder::InsertBatch(const std::vector<std::shared_ptr<CTreeItemRecord>>& records)
{
    if (records.empty())
        return;
    const std::vector<TreeItemHandle> items = OnTree<std::vector<TreeItemHandle>>([&](ITreeTarget& tree) {
        std::vector<TreeItemHandle> made = tree.MergeItems(RootItem(), records, LabelBefore);
        tree.SetHasChildren(RootItem(), true);
        return made;
    });
    for (std::size_t i = 0; i < items.size() && i < records.size(); ++i)
        if (items[i] != NoTreeItem)
            RegisterPath(records[i]->path, items[i], records[i]);
}
