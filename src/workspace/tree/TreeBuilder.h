#pragma once

#include "workspace/tree/BuilderSignals.h"
#include "workspace/tree/PathHash.h"
#include "workspace/tree/TreeTarget.h"

#include <QHash>
#include <QString>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

// The background filler of one root of a workspace tree: its own thread
// lists folders (or packages, sites) and edits the tree only through the
// tree calls below, each of which runs on the user-interface thread while
// the builder's thread waits for it.
//
// Ownership and shutdown, the one protocol every builder follows:
//   1. The view creates the builder on the user-interface thread, gives it
//      the tree and its root item, and calls Start. The view owns the
//      builder; the builder's thread never deletes anything of the view's.
//   2. Stop (any thread) clears the keep-running flag and then wakes the
//      thread. From that moment no tree call reaches the tree: each answers
//      0 without running, so the thread cannot block on the user-interface
//      thread any more; a listing stops at its next entry.
//   3. Join (user-interface thread) waits for the thread while serving the
//      tree calls already on their way (the wait pumps), then joins it. The
//      thread joins the watcher threads it started before it ends, and they
//      share the builder's signals, so nothing outlives what it uses.
//   4. Only after Join may the view delete the builder, and only after all
//      its builders are joined may it delete the tree.
// The destructor stops and joins a builder that is still running.
class CTreeBuilder {
public:
    explicit CTreeBuilder(ITreeTarget& tree);
    virtual ~CTreeBuilder();
    CTreeBuilder(const CTreeBuilder&) = delete;
    CTreeBuilder& operator=(const CTreeBuilder&) = delete;

    // User-interface thread (it reads the settings profile): registers the
    // root and starts the thread.
    void Start(TreeItemHandle rootItem, const QString& rootPath, const QString& fileFilter = QString());
    virtual void Stop();
    void Join();
    bool IsRunning() const noexcept { return m_thread.joinable() && !m_finished.load(); }

    // The view was shown: the thread begins its work.
    void SignalVisible() { m_signals->SignalVisible(); }
    virtual void Refresh() { m_signals->RequestRefresh(); }
    // Asks for the folder of a (lazy) item to be listed.
    void QueueFolder(TreeItemHandle item);
    // Asks for the item of a path to be found (or built) and selected;
    // false while another request is pending.
    bool RequestSelect(const QString& path);
    // The wait between wake-ups in milliseconds, set before Start: a
    // positive one as given; 0 takes the workspace's "UpdateInterval" at
    // Start; what stays 0 or less means none (but a root on a network file
    // system gets one for 0, never below 0).
    void SetInterval(int milliseconds) noexcept { m_interval = milliseconds; }
    int Interval() const noexcept { return m_interval; }

    const QString& WatchedRoot() const noexcept { return m_watchedRoot; }
    // Whether listings skip hidden (dot-named) folders, as the setting stood at Start.
    bool IgnoresHiddenFolders() const noexcept { return m_ignoreHiddenFolders; }
    const std::shared_ptr<CBuilderSignals>& Signals() const noexcept { return m_signals; }

    // Whether a file is listed: the extension with a final '.' must occur in
    // the filter (".java.class." takes .java and .class files); ".*." takes
    // every extension; a name without extension needs an empty filter.
    static bool AcceptFileByFilter(const QString& path, const QString& filter);
    // The insertion place that keeps siblings sorted by group (as text, so
    // 10 sorts before 2) and then label, without regard to case; equal keys
    // keep their order. User-interface thread.
    static TreeItemHandle SortedPosition(
        const ITreeTarget& tree, TreeItemHandle parent, const QString& label, int group);
    // The text that order compares, case aside.
    static QString SortKey(int group, const QString& label) { return QString::number(group) + label; }

protected:
    // The thread's work after the view has been shown, until it returns.
    virtual void Run() = 0;

    bool KeepRunning() const noexcept { return m_signals->KeepRunning(); }
    CBuilderSignals::Wake WaitForWork();
    TreeItemHandle TakeQueuedFolder();
    // Ends the "work" state when nothing is queued (under the queue's lock, so no request is lost).
    void ClearWorkWhenIdle();
    std::optional<QString> TakeSelectRequest();

    // Runs `call` on the user-interface thread against the tree and waits
    // for it; nothing runs (and the result is the default) once a stop was
    // asked for.
    template <class Result> Result OnTree(const std::function<Result(ITreeTarget&)>& call) const
    {
        Result result {};
        RunOnTree([&](ITreeTarget& tree) { result = call(tree); });
        return result;
    }
    bool RunOnTree(const std::function<void(ITreeTarget&)>& call) const;

    // Inserts a child in its sorted place and registers its path; none after a stop.
    TreeItemHandle InsertSorted(TreeItemHandle parent, std::shared_ptr<CTreeItemRecord> record);
    // Removes every item whose record the current pass did not see (below
    // `item`) and forgets their paths.
    void Prune(TreeItemHandle item);

    // The path map (builder thread only): path -> item and its record.
    void RegisterPath(const QString& path, TreeItemHandle item, std::shared_ptr<CTreeItemRecord> record);
    TreeItemHandle LookupItemByPath(const QString& path) const;
    // The record of a registered path (its pass is stamped by the builder's
    // thread; the user-interface thread reads it only inside tree calls).
    std::shared_ptr<CTreeItemRecord> LookupRecord(const QString& path) const;
    // Forgets the path unless it names another record than `record` (a
    // file's declarations carry the file's path without being its item).
    void ForgetPath(const QString& path, const CTreeItemRecord* record = nullptr);

    // A root on a network file system hears nothing of changes made on
    // other machines: unless the tab chose an interval, the tree is listed
    // again every NetworkFolderRefreshMs, and the user is told once a run.
    // Builder thread, before the watch starts (statfs may wait long for a
    // server).
    void PollWhenOnNetworkFileSystem();

    TreeItemHandle RootItem() const noexcept { return m_rootItem; }
    const QString& FileFilter() const noexcept { return m_fileFilter; }
    std::uint64_t Pass() const noexcept { return m_pass; }
    void BeginPass() noexcept { ++m_pass; }

private:
    void ThreadMain();

    ITreeTarget& m_tree;
    std::shared_ptr<CBuilderSignals> m_signals;
    std::thread m_thread;
    std::atomic<bool> m_finished { false };
    TreeItemHandle m_rootItem = NoTreeItem;
    QString m_watchedRoot;
    QString m_fileFilter;
    bool m_ignoreHiddenFolders = true;
    std::atomic<int> m_interval { 0 };
    std::uint64_t m_pass = 1; // builder thread

    std::mutex m_queueMutex;
    std::deque<TreeItemHandle> m_pendingFolders; // guarded by m_queueMutex
    std::optional<QString> m_selectPath; // guarded by m_queueMutex

    struct PathEntry {
        TreeItemHandle item = NoTreeItem;
        std::shared_ptr<CTreeItemRecord> record;
    };
    std::unordered_map<QString, PathEntry, CPathHash> m_pathMap; // builder thread (the root before Start)
};
