#include "workspace/ftp/FtpTreeBuilder.h"

#include "base/OutputWriter.h"
#include "tools/FtpMessages.h"
#include "tools/FtpSites.h"
#include "workspace/tree/FileLabelAndImage.h"

using namespace Qt::StringLiterals;
using namespace platform::inet;

namespace {

bool IsSeparator(QChar c)
{
    return c == u'/' || c == u'\\';
}

} // namespace

CFtpTreeBuilder::CFtpTreeBuilder(ITreeTarget& tree, const QString& siteName)
    : CTreeBuilder(tree)
    , m_siteName(siteName)
{
}

CFtpTreeBuilder::~CFtpTreeBuilder()
{
    // The thread uses this class's members: it must end before they go.
    Stop();
    Join();
}

void CFtpTreeBuilder::Stop()
{
    CTreeBuilder::Stop();
    m_connection.Abort();
}

QString CFtpTreeBuilder::RootLabel(const QString& siteName, const QString& remotePath)
{
    QString site = siteName;
    if (!site.isEmpty() && IsSeparator(site.back()))
        site.chop(1);
    QString path = remotePath;
    if (!path.isEmpty() && IsSeparator(path.front()))
        path.remove(0, 1);
    return site + u'/' + path;
}

QString CFtpTreeBuilder::JoinRemote(const QString& folder, const QString& name)
{
    if (folder.isEmpty() || IsSeparator(folder.back()))
        return folder + name;
    return folder + u'/' + name;
}

void CFtpTreeBuilder::Run()
{
    if (LogOn()) {
        ListAgain();
        while (KeepRunning()) {
            if (WaitForWork() == CBuilderSignals::Wake::Stop || !KeepRunning() || !KeepAlive())
                break;
            if (!ListQueuedFolders())
                ListAgain();
            ClearWorkWhenIdle();
        }
    }
    if (!KeepRunning()) {
        m_connection.Abort();
        return;
    }
    // The site could not be reached: the tab loses its root and says so.
    m_connection.Close();
    const TreeItemHandle root = RootItem();
    RunOnTree([root](ITreeTarget& tree) { tree.DeleteItem(root); });
}

// Logs on and enters the site's initial folder; the folder's absolute name
// keeps later paths independent of where the connection stands.
bool CFtpTreeBuilder::LogOn()
{
    const CFtpSiteLogOn logOn = LogOnToFtpSite(m_connection, m_siteName);
    if (!KeepRunning())
        return false;
    if (!logOn.ok) {
        PostFtpOutputText(logOn.errorText, OUTPUT_APPEND_LINE);
        return false;
    }
    if (!logOn.initialFolder.isEmpty() && !m_connection.SetCurrentDirectory(logOn.initialFolder))
        PostFtpOutputText(u"Directory could not be set to %1"_s.arg(logOn.initialFolder), OUTPUT_APPEND_LINE);
    const std::optional<QString> folder = m_connection.CurrentDirectory();
    if (!folder) {
        PostFtpOutputText(m_connection.Error().text, OUTPUT_APPEND_LINE);
        return false;
    }
    m_folder = *folder;
    return true;
}

// "NOOP" on the control connection; a connection the server dropped (or that
// failed otherwise) is logged on again once.
bool CFtpTreeBuilder::KeepAlive()
{
    if (m_connection.Noop())
        return true;
    if (!KeepRunning())
        return false;
    m_connection.Close();
    return LogOn();
}

bool CFtpTreeBuilder::ListQueuedFolders()
{
    bool any = false;
    for (TreeItemHandle item = TakeQueuedFolder(); item != NoTreeItem && KeepRunning();
         item = TakeQueuedFolder()) {
        any = true;
        const auto record = OnTree<std::shared_ptr<CTreeItemRecord>>(
            [item](ITreeTarget& tree) { return tree.Record(item); });
        if (!record || !record->isFolder)
            continue;
        record->pass = Pass();
        ListFolder(item, record->path);
        EndBusy(item);
    }
    return any;
}

// The root and every folder expanded so far, under a new pass; what the pass
// did not see goes, unless a listing failed (then nothing is known to be gone).
void CFtpTreeBuilder::ListAgain()
{
    BeginPass();
    m_listingFailed = false;
    ListFolder(RootItem(), m_folder);
    if (!m_listingFailed && KeepRunning())
        Prune(RootItem());
}

void CFtpTreeBuilder::ListFolder(TreeItemHandle item, const QString& folder)
{
    std::optional<std::vector<FtpEntry>> entries;
    if (m_connection.SetCurrentDirectory(folder))
        entries = m_connection.List();
    if (!entries) {
        m_listingFailed = true;
        return;
    }
    std::vector<Descent> descents;
    QStringList unknown;
    for (const FtpEntry& entry : *entries) {
        if (!KeepRunning())
            return;
        const QString path = JoinRemote(folder, entry.name);
        if (entry.kind == FtpEntry::Kind::Folder)
            AddFolder(item, path, entry.name, false, descents);
        else if (entry.kind == FtpEntry::Kind::File)
            AddFile(item, path, entry);
        else
            unknown.append(entry.name);
    }
    // An entry of no known kind is a folder when it can be entered, else a
    // file when asking for it alone finds it, else nothing.
    for (const QString& name : std::as_const(unknown)) {
        if (!KeepRunning() || !m_connection.IsOpen())
            return;
        const QString path = JoinRemote(folder, name);
        if (m_connection.SetCurrentDirectory(path)) {
            if (!m_connection.SetCurrentDirectory(folder))
                return;
            AddFolder(item, path, name, true, descents);
        } else if (const auto found = m_connection.List(name); found && !found->empty()) {
            AddFile(item, path, found->front());
        }
    }
    for (const Descent& descent : descents) {
        if (!KeepRunning())
            return;
        ListFolder(descent.item, descent.path);
    }
}

void CFtpTreeBuilder::AddFolder(TreeItemHandle parent, const QString& path, const QString& name, bool linked,
    std::vector<Descent>& descents)
{
    if (const auto known = LookupRecord(path)) {
        known->pass = Pass();
        // A folder the user expanded before is listed again with its parent.
        const bool expanded = OnTree<bool>([&known](ITreeTarget&) { return !known->lazy; });
        if (expanded)
            descents.push_back({ LookupItemByPath(path), path });
        return;
    }
    auto record = std::make_shared<CFtpItemRecord>();
    record->label = name;
    record->path = path;
    record->pass = Pass();
    record->sortGroup = 1;
    record->isFolder = true;
    record->lazy = true;
    record->linked = linked;
    const TreeItemHandle item = InsertSorted(parent, std::move(record));
    if (item != NoTreeItem)
        RunOnTree([item](ITreeTarget& tree) { tree.SetHasChildren(item, true); });
}

void CFtpTreeBuilder::AddFile(TreeItemHandle parent, const QString& path, const FtpEntry& entry)
{
    if (const auto known = LookupRecord(path)) {
        // The user-interface thread shows size and time: they change in a tree call.
        RunOnTree([&](ITreeTarget&) {
            known->pass = Pass();
            if (auto* file = dynamic_cast<CFtpItemRecord*>(known.get())) {
                file->size = entry.size;
                file->lastWriteTime = entry.lastWrite;
            }
        });
        return;
    }
    auto record = std::make_shared<CFtpItemRecord>();
    FileLabelAndImage(entry.name, record->label);
    record->path = path;
    record->pass = Pass();
    record->sortGroup = 0;
    record->size = entry.size;
    record->lastWriteTime = entry.lastWrite;
    InsertSorted(parent, std::move(record));
}

// A queued folder has been listed: it opens (its label loses the busy mark),
// and without children it loses its button.
void CFtpTreeBuilder::EndBusy(TreeItemHandle item)
{
    RunOnTree([item](ITreeTarget& tree) {
        tree.Expand(item);
        if (tree.Children(item).empty())
            tree.SetHasChildren(item, false);
    });
}
