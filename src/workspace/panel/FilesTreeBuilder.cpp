#include "workspace/panel/FilesTreeBuilder.h"

#include "platform/PathHelpers.h"
#include "workspace/panel/FolderWalk.h"
#include "workspace/panel/LabelKey.h"
#include "workspace/tree/FolderWatch.h"

#include <algorithm>
#include <cstring>
#include <future>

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
// How far a batch may grow past its size with files found meanwhile.
constexpr qsizetype MostBatchGrowth = 4;
// Files per call of the test, so the user-interface thread is never held long.
constexpr qsizetype TestBatch = 2000;

// How many characters two strings share at their start, compared four at a
// time: the labels of one tab often share long runs (the same name in many
// folders, the folder after it).
qsizetype CommonPrefix(const char16_t* a, const char16_t* b, qsizetype length) noexcept
{
    constexpr qsizetype Step = sizeof(std::uint64_t) / sizeof(char16_t);
    qsizetype i = 0;
    for (; i + Step <= length; i += Step) {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        std::memcpy(&x, a + i, sizeof x);
        std::memcpy(&y, b + i, sizeof y);
        if (x != y)
            break;
    }
    while (i < length && a[i] == b[i])
        ++i;
    return i;
}

// Drops the files the mask does not keep (and those past its end).
void KeepShown(QStringList& files, const std::vector<bool>& shown)
{
    qsizetype kept = 0;
    for (qsizetype i = 0; i < files.size() && std::size_t(i) < shown.size(); ++i)
        if (shown[std::size_t(i)])
            files.swapItemsAt(kept++, i);
    files.resize(kept);
}

} // namespace

// QString::compare folds each character through the Unicode tables: sorting
// and merging 10^5 labels spent most of their time there. Equal characters
// fold alike, so the shared start is skipped as raw text (never half of a
// surrogate pair); ASCII folds by itself; from the first other character on
// (which may fold to ASCII) the library compares.
bool CFilesTreeBuilder::LabelBefore(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    const char16_t* left = a.utf16();
    const char16_t* right = b.utf16();
    qsizetype i = CommonPrefix(left, right, common);
    if (i > 0 && QChar::isHighSurrogate(left[i - 1]))
        --i;
    for (; i < common; ++i) {
        char16_t x = left[i];
        char16_t y = right[i];
        if (x >= 0x80 || y >= 0x80)
            return a.sliced(i).compare(b.sliced(i), Qt::CaseInsensitive) < 0;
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

// Most comparisons are settled by the keys, without reading two labels from
// scattered memory.
bool CFilesTreeBuilder::KeyedBefore(const CKeyedRecord& a, const CKeyedRecord& b)
{
    return CLabelKey::Decides(a.key, b.key) ? a.key < b.key : LabelBefore(a.record->label, b.record->label);
}

// With the trailing path every label holds the watched root's folder right
// after the file's name and " - ": the key leaves it out, so the folders
// below it decide between files of one name. Not for a name that holds a
// " - " of its own or ends in " -" (whose " - " then starts with one), since
// the " - " after a shorter name could meet it there, with the root left out
// of one key and not yet of the other: its key never decides.
CLabelKey CFilesTreeBuilder::KeyOf(const CTreeItemRecord& record) const
{
    if (!m_trailingPath)
        return CLabelKey(record.label);
    const QStringView path(record.path);
    const QStringView name = path.sliced(PathHelpers::FindLastSeparator(path) + 1);
    const QString& root = WatchedRoot();
    Q_ASSERT(record.label.size() == path.size() + 3);
    if (name.contains(u" - ") || name.endsWith(u" -") || !path.startsWith(root))
        return CLabelKey();
    return CLabelKey(record.label, name.size() + 3, root.size());
}

CFilesTreeBuilder::CFilesTreeBuilder(
    ITreeTarget& tree, FileTest accept, TestThread testThread, bool walkSubfolders, bool trailingPath)
    : CTreeBuilder(tree)
    , m_accept(std::move(accept))
    , m_testThread(testThread)
    , m_walkSubfolders(walkSubfolders)
    , m_trailingPath(trailingPath)
    , m_makeRecord([trailingPath](const QString& path) { return FileRecord(path, trailingPath); })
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
    QString label(name.size() + Between.size() + folder.size(), Qt::Uninitialized);
    QChar* out = label.data();
    for (const QStringView part : { name, Between, folder })
        out = std::copy(part.begin(), part.end(), out);
    return label;
}

std::shared_ptr<CTreeItemRecord> CFilesTreeBuilder::FileRecord(const QString& path, bool trailingPath)
{
    auto record = std::make_shared<CTreeItemRecord>();
    record->path = path;
    record->label = FileItemLabel(path, trailingPath);
    return record;
}

void CFilesTreeBuilder::Run()
{
    PollWhenOnNetworkFileSystem();
    CFolderWatch watch(Signals(), WatchedRoot(), Interval() > 0 ? QString() : u"files view"_s);
    watch.Start();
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

CFilesTreeBuilder::~CFilesTreeBuilder() = default;

// A batch on its way into the tree. The tree call is made from a thread of
// its own (which waits for the user-interface thread as every tree call
// does), so this thread sorts and takes the next files while the tree
// merges. The records stay here, untouched, until the call answers.
struct CFilesTreeBuilder::PendingMerge {
    std::vector<std::shared_ptr<CTreeItemRecord>> records;
    std::vector<int> places;
    std::future<std::vector<TreeItemHandle>> items; // after `records`: destroyed (waited for) first
};

// The walk reads folders on its own threads while this one tests and sorts
// what it found so far and the tree takes it in. A folder is watched before
// it is read, so a change after its reading wakes the builder, and the walk
// is the watch's only walk of the tree.
void CFilesTreeBuilder::ListAll(CFolderWatch& watch)
{
    BeginPass();
    const CFolderWalk::Options options { m_walkSubfolders, !IgnoresHiddenFolders(),
        CFolderWalk::DefaultThreads() };
    CFolderWalk::FilesHook sift;
    CFolderWalk::PrepareHook prepare;
    if (m_testThread == TestThread::Builder) {
        sift = [this](QStringList& files) { KeepShown(files, m_accept(files)); };
        // The walk's threads look the files up and make the records of
        // those not listed yet, side by side, so the builder takes only the
        // new records.
        prepare = [this, pass = Pass()](CFolderWalk::Found& found) {
            found.records = m_files.Take(found.files, pass, m_makeRecord);
            found.files.clear();
        };
    }
    CFolderWalk walk(
        WatchedRoot(), options, [&watch](const QString& folder) { watch.AddFolder(folder); }, sift,
        *Signals(), std::move(prepare));
    PendingMerge merging;
    CLabelRuns fresh(KeyedBefore);
    qsizetype batch = FirstBatch;
    qsizetype listed = 0;
    while (std::optional<CFolderWalk::Found> found = walk.Next()) {
        TakeFound(*found, fresh);
        if (qsizetype(fresh.Size()) < batch)
            continue;
        // Files the walk found meanwhile join the batch (after the first,
        // which shows at once): when listing takes longer than reading, the
        // tree takes fewer and bigger merges.
        for (CFolderWalk::Found more; listed > 0 && qsizetype(fresh.Size()) < MostBatchGrowth * batch
             && !(more = walk.TakeFoundSoFar()).IsEmpty();)
            TakeFound(more, fresh);
        listed += qsizetype(fresh.Size());
        StartMerge(fresh.Take(), merging);
        batch = std::max(BatchSize, BatchGrowth * listed);
    }
    StartMerge(fresh.Take(), merging);
    FinishMerge(merging);
    // What the pass did not see is pruned from the tree and the list alike.
    std::erase_if(m_listed, [pass = Pass()](const CKeyedRecord& entry) { return entry.record->pass < pass; });
    m_files.ForgetBefore(Pass());
    Prune(RootItem());
}

// A name test ran on the walk's threads already, and they took the files it
// kept; a package's test runs here, a share of the files at a time.
void CFilesTreeBuilder::TakeFound(CFolderWalk::Found& found, CLabelRuns& fresh)
{
    const auto take = [this, &fresh](std::shared_ptr<CTreeItemRecord> record) {
        const CLabelKey key = KeyOf(*record);
        fresh.Add({ key, std::move(record) });
    };
    for (std::shared_ptr<CTreeItemRecord>& record : found.records)
        take(std::move(record));
    fresh.CloseRun();
    const QStringList& files = found.files;
    for (qsizetype start = 0; start < files.size() && KeepRunning(); start += TestBatch) {
        QStringList tested = files.mid(start, TestBatch);
        KeepShown(tested, OnTree<std::vector<bool>>([&](ITreeTarget&) { return m_accept(tested); }));
        for (std::shared_ptr<CTreeItemRecord>& record : m_files.Take(tested, Pass(), m_makeRecord))
            take(std::move(record));
        fresh.CloseRun();
    }
}

void CFilesTreeBuilder::StartMerge(BulkVector<CKeyedRecord> batch, PendingMerge& merging)
{
    if (batch.empty())
        return;
    std::vector<std::shared_ptr<CTreeItemRecord>> records;
    std::vector<int> places = PlaceAmongListed(std::move(batch), records);
    FinishMerge(merging);
    merging.records = std::move(records);
    merging.places = std::move(places);
    merging.items = std::async(std::launch::async, [this, &merging] {
        return OnTree<std::vector<TreeItemHandle>>([&](ITreeTarget& tree) {
            std::vector<TreeItemHandle> made = tree.MergeItems(RootItem(), merging.records, merging.places);
            tree.SetHasChildren(RootItem(), true);
            return made;
        });
    });
}

// The listed labels are kept with their keys in the tree's order, so
// placing a batch is one pass of (mostly) key comparisons here instead of
// label comparisons on the user-interface thread.
std::vector<int> CFilesTreeBuilder::PlaceAmongListed(
    BulkVector<CKeyedRecord> batch, std::vector<std::shared_ptr<CTreeItemRecord>>& records)
{
    std::vector<int> places;
    places.reserve(batch.size());
    records.reserve(records.size() + batch.size());
    BulkVector<CKeyedRecord> listed;
    listed.reserve(m_listed.size() + batch.size());
    std::size_t next = 0;
    for (CKeyedRecord& entry : batch) {
        while (next < m_listed.size() && !KeyedBefore(entry, m_listed[next]))
            listed.push_back(std::move(m_listed[next++]));
        places.push_back(int(next));
        records.push_back(entry.record);
        listed.push_back(std::move(entry));
    }
    std::move(m_listed.begin() + qsizetype(next), m_listed.end(), std::back_inserter(listed));
    m_listed = std::move(listed);
    return places;
}

void CFilesTreeBuilder::FinishMerge(PendingMerge& merging)
{
    if (!merging.items.valid())
        return;
    merging.items.get();
    merging.records.clear();
}
