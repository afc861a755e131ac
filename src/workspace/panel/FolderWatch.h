#pragma once

#include <QString>
#include <future>
#include <memory>
#include <thread>

class CBuilderSignals;

// Watches a folder and everything below it (one inotify watch per folder,
// new folders added as they appear, a folder reached twice through links
// watched once) and asks its builder to refresh when anything changes. Its
// thread shares the builder's signals and ends at the builder's stop; the
// builder's thread joins it (Join) before it ends itself. A folder that
// cannot be watched is left unwatched; the first such failure is reported
// once in the output panel (naming the tree, as "class view"), unless the
// kind is empty (a tree refreshed by its interval needs no watch).
class CFolderWatch {
public:
    CFolderWatch(std::shared_ptr<CBuilderSignals> builderSignals, QString folder, QString viewKind);
    ~CFolderWatch();
    CFolderWatch(const CFolderWatch&) = delete;
    CFolderWatch& operator=(const CFolderWatch&) = delete;

    // Returns once the folders present now are watched, so that a listing
    // made after it misses no change: what changes later wakes the builder.
    void Start();
    // Returns once the thread has ended (after the builder's stop).
    void Join();

private:
    void Watch(std::promise<void>& ready);
    void ReportFailure(int error);

    std::shared_ptr<CBuilderSignals> m_signals;
    QString m_folder;
    QString m_viewKind;
    bool m_reported = false; // watch thread
    std::thread m_thread;
};
