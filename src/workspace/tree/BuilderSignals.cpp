/*
 * Turns requests from other threads into wake-ups of one builder thread. A request sets its flag
 * under m_mutex and notifies after letting go of it; WaitForWork tests the flags, takes a refresh
 * but leaves work set, then passes the pause gate. The gate is shared by the whole program and has
 * a mutex of its own, which is not held together with m_mutex.
 */
#include "workspace/tree/BuilderSignals.h"

#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>

namespace {

struct PauseGate {
    std::mutex mutex;
    std::condition_variable opened;
    bool paused = false; // guarded by mutex
};

PauseGate& Gate()
{
    static PauseGate gate;
    return gate;
}

} // namespace

CBuilderSignals::CBuilderSignals()
    : m_stopDescriptor(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

CBuilderSignals::~CBuilderSignals()
{
    if (m_stopDescriptor >= 0)
        ::close(m_stopDescriptor);
}

void CBuilderSignals::RequestStop()
{
    if (!m_keepRunning.exchange(false))
        return;
    {
        // The flag is changed outside the mutex, so a waiter may have just tested it and be about
        // to sleep. Passing through the mutex puts the notification after that sleep has begun;
        // without it the wake-up could be lost.
        std::lock_guard lock(m_mutex);
    }
    m_changed.notify_all();
    if (m_stopDescriptor >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_stopDescriptor, &one, sizeof one);
    }
    // A thread waiting at the pause gate must see the stop too.
    std::lock_guard gateLock(Gate().mutex);
    Gate().opened.notify_all();
}

void CBuilderSignals::RequestRefresh()
{
    {
        std::lock_guard lock(m_mutex);
        m_refresh = true;
        m_changedAnywhere = true;
        m_changedPaths.clear();
    }
    m_changed.notify_all();
}

void CBuilderSignals::RequestRefreshOf(const QStringList& changedPaths)
{
    // Past this many the paths cost more to sort out than a change anywhere.
    constexpr qsizetype MostPaths = 10000;
    {
        std::lock_guard lock(m_mutex);
        m_refresh = true;
        if (!m_changedAnywhere)
            m_changedPaths += changedPaths;
        // With 9,990 paths held and 20 more added, the 10,010 give way to a change anywhere, and
        // later paths are dropped until TakeChanges resets the flag.
        if (m_changedPaths.size() > MostPaths) {
            m_changedAnywhere = true;
            m_changedPaths.clear();
        }
    }
    m_changed.notify_all();
}

std::optional<QStringList> CBuilderSignals::TakeChanges()
{
    std::lock_guard lock(m_mutex);
    QStringList paths = std::exchange(m_changedPaths, QStringList());
    // No value means a change anywhere; an empty list means nothing changed on disk.
    if (std::exchange(m_changedAnywhere, false))
        return std::nullopt;
    return paths;
}

void CBuilderSignals::SignalWork()
{
    {
        std::lock_guard lock(m_mutex);
        m_work = true;
    }
    m_changed.notify_all();
}

void CBuilderSignals::ClearWork()
{
    std::lock_guard lock(m_mutex);
    m_work = false;
}

void CBuilderSignals::SignalVisible()
{
    {
        std::lock_guard lock(m_mutex);
        m_visible = true;
    }
    m_changed.notify_all();
}

bool CBuilderSignals::WaitForVisibleOrStop()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_visible || !KeepRunning(); });
    return KeepRunning();
}

CBuilderSignals::Wake CBuilderSignals::WaitForWork(std::optional<std::chrono::milliseconds> timeout)
{
    Wake wake = Wake::TimeOut;
    {
        std::unique_lock lock(m_mutex);
        const auto ready = [this] { return !KeepRunning() || m_refresh || m_work; };
        if (timeout)
            m_changed.wait_for(lock, *timeout, ready);
        else
            m_changed.wait(lock, ready);
        if (!KeepRunning())
            return Wake::Stop;
        // A refresh goes before work; m_work stays set, so the next wait returns at once for it
        // unless ClearWork came between.
        if (m_refresh) {
            m_refresh = false;
            wake = Wake::Refresh;
        } else if (m_work) {
            wake = Wake::Work;
        }
    }
    // m_mutex is free by now, so requests still get in while the builder is paused.
    WaitWhileBuildersPaused(this);
    return KeepRunning() ? wake : Wake::Stop;
}

void SetBuildersPaused(bool paused)
{
    {
        std::lock_guard lock(Gate().mutex);
        Gate().paused = paused;
    }
    Gate().opened.notify_all();
}

bool BuildersPaused()
{
    std::lock_guard lock(Gate().mutex);
    return Gate().paused;
}

void WaitWhileBuildersPaused(const CBuilderSignals* builderSignals)
{
    std::unique_lock lock(Gate().mutex);
    Gate().opened.wait(lock,
        [builderSignals] { return !Gate().paused || (builderSignals && !builderSignals->KeepRunning()); });
}
