#pragma once

#include <QString>
#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

class CBuilderSignals;
class CWatchSet;

// Watches a folder and everything below it, or the folders below it that
// its builder lists (one inotify watch per folder, new folders added as
// they appear), and asks its builder to refresh when anything changes,
// telling it where. Links to folders are not followed: the builder adds the
// folder a link leads to (WatchLinkedFolder) when its listing meets the
// link, and a folder reached twice is watched once. Its
// thread shares the builder's signals and ends at the builder's stop; the
// builder's thread joins it (Join) before it ends itself. A folder that
// cannot be watched is left unwatched; the first such failure is reported
// once in the output panel (naming the tree, as "class view"), unless the
// kind is empty (a tree refreshed by its interval needs no watch); a linked
// folder's failure is reported for each such folder.
class CFolderWatch {
public:
    // What Start watches: the whole tree at once, or nothing until the
    // builder names each folder it is about to list (AddFolder), which
    // spares a walk of the tree the builder walks anyway.
    enum class Scope { WholeTree, FoldersAsListed };

    CFolderWatch(std::shared_ptr<CBuilderSignals> builderSignals, QString folder, QString viewKind);
    ~CFolderWatch();
    CFolderWatch(const CFolderWatch&) = delete;
    CFolderWatch& operator=(const CFolderWatch&) = delete;

    // Returns once the folders of the scope present now are watched, so
    // that a listing made after it misses no change: what changes later
    // wakes the builder.
    void Start(Scope scope = Scope::WholeTree);
    // Watches one folder (not those below it) before the caller lists it,
    // so that any change after the listing wakes the builder. Any thread,
    // after Start; once the watch is given up (see the class), nothing.
    void AddFolder(const QString& folder);
    // Watches the folder a link leads to and everything below it. Builder
    // thread, after Start.
    void WatchLinkedFolder(const QString& folder);
    // Returns once the thread has ended (after the builder's stop).
    void Join();

private:
    void Watch(std::promise<void>& ready, Scope scope);
    // Watches a folder that appeared in a watched one, with its subtree.
    void WatchNewFolder(int parentWatch, const QString& name);
    void ReportFailure(int error);
    static void ReportLinkedFailure(const QString& folder, int error);

    std::shared_ptr<CBuilderSignals> m_signals;
    QString m_folder;
    QString m_viewKind;
    std::atomic<bool> m_reported { false };
    std::mutex m_watchesMutex;
    std::unique_ptr<CWatchSet> m_watches; // guarded by m_watchesMutex; null once the thread ended
    int m_startError = 0; // guarded by m_watchesMutex: why no watch could be made at all, or 0
    std::thread m_thread;
};
