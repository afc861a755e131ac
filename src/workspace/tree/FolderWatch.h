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
// its builder reads (one inotify watch per folder, new folders added as
// they appear), and asks its builder to refresh when anything changes,
// telling it where (under every path the folder was watched by). Links to
// folders are not followed: a builder watches the folder a link leads to
// (WatchLinkedFolder) when its listing meets the link, and a folder reached
// twice is watched once. Its
// thread shares the builder's signals and ends at the builder's stop; the
// builder's thread joins it (Join) before it ends itself. A folder that
// cannot be watched is left unwatched; the first such failure is reported
// once in the output panel (naming the tree, as "class view"), unless the
// kind is empty (a tree refreshed by its interval needs no watch); a linked
// folder's failure is reported for each such folder.
class CFolderWatch {
public:
    CFolderWatch(std::shared_ptr<CBuilderSignals> builderSignals, QString folder, QString viewKind);
    ~CFolderWatch();
    CFolderWatch(const CFolderWatch&) = delete;
    CFolderWatch& operator=(const CFolderWatch&) = delete;

    // Starts the thread; nothing is watched until the builder names each
    // folder it is about to read (AddFolder), which spares a walk of the
    // tree the builder walks anyway, and leaves alone the folders it never
    // reads (those below a folder never expanded).
    void Start();
    // Watches one folder (not those below it) before the caller reads it,
    // so that any change after the reading wakes the builder. Any thread,
    // after Start; once the watch is given up (see the class), nothing.
    void AddFolder(const QString& folder);
    // Watches the folder a link leads to (not those below it, which its
    // builder adds as it reads them); a failure is reported for each such
    // folder. Builder thread, after Start.
    void WatchLinkedFolder(const QString& folder);
    // Returns once the thread has ended (after the builder's stop).
    void Join();

private:
    void Watch(std::promise<void>& ready);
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
