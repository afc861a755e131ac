#pragma once

#include <QStringList>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

// The wake-up signals of one builder, shared (by shared pointer) with the
// threads that wake it (its watchers) so that none of them can outlive them:
// a stop request (also readable as a file descriptor, so a thread that polls
// files wakes for it), a refresh request with the paths where the changes
// were seen when the waker knows them, and the "work queued" state. Any
// thread.
class CBuilderSignals {
public:
    enum class Wake { Stop, Refresh, Work, TimeOut };

    CBuilderSignals();
    ~CBuilderSignals();
    CBuilderSignals(const CBuilderSignals&) = delete;
    CBuilderSignals& operator=(const CBuilderSignals&) = delete;

    // Clears the keep-running flag first, then wakes every waiter.
    void RequestStop();
    bool KeepRunning() const noexcept { return m_keepRunning.load(); }
    // A refresh for a change that may have been anywhere.
    void RequestRefresh();
    // A refresh for changes seen at these paths (folders, or entries of
    // folders); with none, a refresh for nothing changed on disk.
    void RequestRefreshOf(const QStringList& changedPaths);
    // The paths changed since the last call; none when a change may have
    // been anywhere since.
    std::optional<QStringList> TakeChanges();
    // Work stays signalled until ClearWorkWhenIdle finds the queue empty.
    void SignalWork();
    void ClearWork();
    // Wakes when the view has been shown (or at a stop).
    void SignalVisible();
    bool WaitForVisibleOrStop();
    // Waits for a stop, a refresh (taken) or work, up to `timeout` (none:
    // without time-out). After the wake-up a paused builder waits at the
    // program-wide pause gate (a stop still passes it).
    Wake WaitForWork(std::optional<std::chrono::milliseconds> timeout);
    // Readable once a stop was requested.
    int StopDescriptor() const noexcept { return m_stopDescriptor; }

private:
    std::atomic<bool> m_keepRunning { true };
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_refresh = false; // guarded by m_mutex; taken by a wait
    bool m_work = false; // guarded by m_mutex
    bool m_visible = false; // guarded by m_mutex
    QStringList m_changedPaths; // guarded by m_mutex
    bool m_changedAnywhere = false; // guarded by m_mutex
    int m_stopDescriptor = -1; // an eventfd written once at the stop
};

// The program-wide pause gate of the workspace's background threads (set by
// the script method that locks the workspace panel's updates): a paused
// thread blocks after its next wake-up until the gate opens or it is told
// to stop.
void SetBuildersPaused(bool paused);
bool BuildersPaused();
// Blocks while paused; returns at once when `signals` (if any) asks to stop.
void WaitWhileBuildersPaused(const CBuilderSignals* builderSignals);
