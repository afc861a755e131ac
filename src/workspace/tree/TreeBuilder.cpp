/*
 * Runs the listing of one root on its own thread and gives it the means to change the tree. Start
 * fills the members and launches the thread, which waits to become visible or be stopped before it
 * calls Run. Requests go into a folder queue and a single select slot, both under m_queueMutex,
 * and wake the thread through the signals. Changes travel the other way through RunOnTree, which
 * has the interface thread carry them out. The path map ties registered paths to items and
 * records, and is updated after the tree itself has changed.
 */
#include "workspace/tree/TreeBuilder.h"

#include "base/FileNames.h"
#include "base/SettingsProfile.h"
#include "platform/MessageHub.h"
#include "platform/PathHelpers.h"
#include "platform/Profile.h"
#include "workspace/project/WorkspaceLinks.h"
#include "workspace/tree/NetworkFolders.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// The wait of a builder whose tab chose none: the workspace's
// "UpdateInterval" in milliseconds (0: none).
int UpdateIntervalSetting()
{
    const Profile* profile = SettingsProfile();
    return profile ? profile->GetInt(u"Workspace", u"UpdateInterval", 0) : 0;
}

} // namespace

CTreeBuilder::CTreeBuilder(ITreeTarget& tree)
    : m_tree(tree)
    , m_signals(std::make_shared<CBuilderSignals>())
{
}

CTreeBuilder::~CTreeBuilder()
{
    // Stop has to come first, or Join could wait for a thread that was never told to end.
    Stop();
    Join();
}

void CTreeBuilder::Start(TreeItemHandle rootItem, const QString& rootPath, const QString& fileFilter)
{
    Q_ASSERT(!m_thread.joinable());
    m_rootItem = rootItem;
    m_watchedRoot = PathHelpers::NormalizeSeparators(rootPath);
    m_fileFilter = fileFilter;
    m_ignoreHiddenFolders = IgnoreHiddenFolders();
    // An interval chosen before Start wins over the setting.
    if (m_interval == 0)
        m_interval = UpdateIntervalSetting();
    // The root is registered without a record, so LookupRecord gives null for its path while
    // LookupItemByPath finds its item.
    m_pathMap[m_watchedRoot] = { rootItem, nullptr };
    // The thread starts last, so it sees all the members set above without a lock.
    m_thread = std::thread([this] { ThreadMain(); });
}

void CTreeBuilder::Stop()
{
    m_signals->RequestStop();
}

void CTreeBuilder::Join()
{
    if (!m_thread.joinable())
        return;
    // Tree calls the thread sent before it saw the stop are served meanwhile.
    MessageHub::WaitPumping([this] { return m_finished.load(); });
    // Joining straight away could deadlock: the builder may be waiting for this thread to run a
    // tree call. Once m_finished is set, the thread has nothing left to ask for.
    m_thread.join();
}

void CTreeBuilder::ThreadMain()
{
    try {
        if (m_signals->WaitForVisibleOrStop())
            Run();
    } catch (const std::exception&) {
        // A failed listing ends this builder, never the program.
    }
    // Set after a caught exception too, since Join waits for this flag.
    m_finished = true;
}

void CTreeBuilder::QueueFolder(TreeItemHandle item)
{
    {
        std::lock_guard lock(m_queueMutex);
        m_pendingFolders.push_back(item);
    }
    // The signal follows the push, so a woken thread finds the folder already in the queue.
    m_signals->SignalWork();
}

bool CTreeBuilder::RequestSelect(const QString& path)
{
    {
        std::lock_guard lock(m_queueMutex);
        // One select request is held at a time; another is refused with false until
        // TakeSelectRequest empties the slot.
        if (m_selectPath)
            return false;
        m_selectPath = path;
    }
    m_signals->SignalWork();
    return true;
}

CBuilderSignals::Wake CTreeBuilder::WaitForWork()
{
    const int interval = m_interval;
    // An interval of 500 passes a limit of 500 ms; zero or less passes no limit.
    return m_signals->WaitForWork(
        interval > 0 ? std::optional(std::chrono::milliseconds(interval)) : std::nullopt);
}

void CTreeBuilder::PollWhenOnNetworkFileSystem()
{
    // An interval that is already set is kept, even on a network file system.
    if (m_interval != 0 || !IsOnNetworkFileSystem(m_watchedRoot))
        return;
    WarnOfNetworkFolderOnce();
    m_interval = NetworkFolderRefreshMs;
}

TreeItemHandle CTreeBuilder::TakeQueuedFolder()
{
    std::lock_guard lock(m_queueMutex);
    if (m_pendingFolders.empty())
        return NoTreeItem;
    const TreeItemHandle item = m_pendingFolders.front();
    m_pendingFolders.pop_front();
    return item;
}

void CTreeBuilder::ClearWorkWhenIdle()
{
    // Check and clear share the queue's lock. A folder pushed before it is seen here, and one
    // pushed after it raises its signal after the clear, so no wake-up is lost.
    std::lock_guard lock(m_queueMutex);
    if (m_pendingFolders.empty() && !m_selectPath)
        m_signals->ClearWork();
}

std::optional<QString> CTreeBuilder::TakeSelectRequest()
{
    std::lock_guard lock(m_queueMutex);
    return std::exchange(m_selectPath, std::nullopt);
}

bool CTreeBuilder::RunOnTree(const std::function<void(ITreeTarget&)>& call) const
{
    if (!KeepRunning())
        return false;
    bool ran = false;
    MessageHub::Instance().RunOnUiThread([&] {
        // The stop may have come while this call waited for its turn.
        if (!KeepRunning())
            return;
        call(m_tree);
        ran = true;
    });
    // False means the call did not run, so callers must treat their results as unset.
    return ran;
}

TreeItemHandle CTreeBuilder::InsertSorted(TreeItemHandle parent, std::shared_ptr<CTreeItemRecord> record)
{
    // Copied because the record is moved away in the last step, while the path is still needed as
    // the key.
    const QString path = record->path;
    const TreeItemHandle item = OnTree<TreeItemHandle>([&](ITreeTarget& tree) {
        // Finding the place and inserting happen in one tree call, so no other tree call can shift
        // the siblings in between.
        const TreeItemHandle after = SortedPosition(tree, parent, record->label, record->sortGroup);
        const TreeItemHandle inserted = tree.InsertItem(parent, after, record->label, record);
        if (inserted != NoTreeItem && parent != NoTreeItem)
            tree.SetHasChildren(parent, true);
        return inserted;
    });
    if (item != NoTreeItem)
        RegisterPath(path, item, std::move(record));
    return item;
}

void CTreeBuilder::Prune(TreeItemHandle item)
{
    std::vector<std::shared_ptr<CTreeItemRecord>> forgotten;
    const std::uint64_t pass = m_pass;
    RunOnTree([&](ITreeTarget& tree) {
        std::function<void(TreeItemHandle)> collect = [&](TreeItemHandle below) {
            for (const TreeItemHandle child : tree.Children(below)) {
                collect(child);
                if (auto record = tree.Record(child))
                    forgotten.push_back(std::move(record));
            }
        };
        // Back to front: each removal leaves the rows of the children before it as they were.
        std::function<void(TreeItemHandle)> prune = [&](TreeItemHandle parent) {
            const std::vector<TreeItemHandle> children = tree.Children(parent);
            for (auto it = children.rbegin(); it != children.rend(); ++it) {
                const TreeItemHandle child = *it;
                const auto record = tree.Record(child);
                // With m_pass at 5, a child marked 4 is removed with everything below it, whatever
                // marks those items carry; a child marked 5 stays and is searched in turn. A child
                // without a record stays too.
                if (record && record->pass < pass) {
                    // The records below must be gathered before the deletion, after which their
                    // handles name nothing.
                    collect(child);
                    forgotten.push_back(record);
                    tree.DeleteItem(child);
                    continue;
                }
                prune(child);
            }
            if (parent != NoTreeItem && tree.Children(parent).empty()) {
                const auto record = tree.Record(parent);
                // A lazy item keeps its button although it has no children.
                if (!record || !record->lazy)
                    tree.SetHasChildren(parent, false);
            }
        };
        prune(item);
    });
    // Comparing the record as well as the path spares an entry that has since been registered
    // again with a newer record. If the tree call did not run, the list is empty and the map stays
    // as it was.
    for (const auto& record : forgotten)
        ForgetPath(record->path, record.get());
}

void CTreeBuilder::RegisterPath(
    const QString& path, TreeItemHandle item, std::shared_ptr<CTreeItemRecord> record)
{
    // After a stop the map takes no new entries; before it, an existing entry for the path is
    // replaced.
    if (KeepRunning())
        m_pathMap[path] = { item, std::move(record) };
}

TreeItemHandle CTreeBuilder::LookupItemByPath(const QString& path) const
{
    const auto it = m_pathMap.find(path);
    return it == m_pathMap.end() ? NoTreeItem : it->second.item;
}

std::shared_ptr<CTreeItemRecord> CTreeBuilder::LookupRecord(const QString& path) const
{
    const auto it = m_pathMap.find(path);
    return it == m_pathMap.end() ? nullptr : it->second.record;
}

void CTreeBuilder::ForgetPath(const QString& path, const CTreeItemRecord* record)
{
    const auto it = m_pathMap.find(path);
    // A null record removes the entry whichever record it holds.
    if (it != m_pathMap.end() && (!record || it->second.record.get() == record))
        m_pathMap.erase(it);
}

namespace {

// Whether the filter holds the extension in lower case with a '.' after it.
// A Files tab tests every file of its tree: ASCII extensions (nearly all)
// are matched in place instead of through a lowered copy.
bool FilterHasExtension(QStringView filter, QStringView extension)
{
    const bool ascii
        = std::all_of(extension.begin(), extension.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (!ascii)
        return filter.contains(extension.toString().toLower() + u'.');
    // The extension starts with its '.', as each word of the filter does.
    const qsizetype length = extension.size();
    // For ".H" in ".cpp.h.", the dot at 0 fails because position 2 holds 'p'; the dot at 4 has a
    // dot at 6 and 'h' between them, so it matches. Requiring the closing dot keeps ".h" from
    // matching ".hpp.".
    for (qsizetype at = filter.indexOf(u'.'); at >= 0 && at + length < filter.size();
         at = filter.indexOf(u'.', at + 1)) {
        if (filter[at + length] != u'.')
            continue;
        qsizetype i = 1;
        while (i < length && filter[at + i] == extension[i].toLower())
            ++i;
        if (i == length)
            return true;
    }
    return false;
}

} // namespace

bool CTreeBuilder::AcceptFileByFilter(const QString& path, const QString& filter)
{
    const QString name = PathHelpers::FileName(path);
    const qsizetype dot = FindNameExtension(name);
    // A name without an extension passes only an empty filter.
    if (dot < 0)
        return filter.isEmpty();
    const QStringView extension = QStringView(name).sliced(dot);
    if (extension.contains(u"-template"))
        return true;
    // The filter ".*." admits every extension, but only when it is the whole filter.
    return filter == u".*." || FilterHasExtension(filter, extension);
}

TreeItemHandle CTreeBuilder::SortedPosition(
    const ITreeTarget& tree, TreeItemHandle parent, const QString& label, int group)
{
    const QString key = SortKey(group, label);
    TreeItemHandle previous = InsertFirst;
    for (const TreeItemHandle child : tree.Children(parent)) {
        if (const auto record = tree.Record(child)) {
            const QString childKey = SortKey(record->sortGroup, tree.Label(child));
            // Strictly greater, so a new item goes behind those with an equal key. Between
            // children whose keys sort as a and c, a new b stops at c and returns a's handle; if
            // the first child is already greater, InsertFirst is returned.
            if (childKey.compare(key, Qt::CaseInsensitive) > 0)
                return previous;
        }
        // A child without a record is not compared, yet the new item may be placed right after it.
        previous = child;
    }
    return InsertLast;
}
