// The Application members by which scripts talk to each other and to the
// program over time: events that each consumer sees once, notifications
// that run registered scripts, and calls scheduled after a delay.

#include "scripting/objects/application/ApplicationEvents.h"

#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/ScriptArguments.h"
#include "base/ScriptCallRecords.h"
#include "base/ScriptCallback.h"
#include "scripthost/EventScripts.h"
#include "scripthost/ScriptCache.h"
#include "scripting/objects/application/Application.h"
#include "scripting/objects/values/ScriptValues.h"

#include <QHash>
#include <QSet>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// The last value set under one event name, kept after it is read so that other consumers can still
// take it.
struct EventEntry {
    Variant value;
    QSet<QString> consumers; // the consumers that have taken the value
};

struct EventTables {
    std::mutex mutex;
    QHash<QString, EventEntry> events; // guarded by mutex
    QHash<QString, QStringList> notifications; // guarded by mutex; paths in order of registration
};

EventTables& Tables()
{
    static EventTables tables;
    return tables;
}

// The workers of the scheduled calls. Each waits for its delay on one
// condition: `generation` moves on at every killScheduledEvents (waiting
// calls see it and end), and `stopped` ends every call for good.
class Scheduler {
public:
    // Joins the workers, because destroying a std::thread that is still joinable terminates the
    // program.
    ~Scheduler() { Stop(); }

    void Start(std::chrono::milliseconds delay, std::function<void()> call)
    {
        std::lock_guard lock(m_mutex);
        JoinFinished();
        auto done = std::make_shared<std::atomic<bool>>(false);
        // Read under the lock, so the call belongs to the generation current when it was
        // scheduled. If that is 4 and CancelWaiting moves on to 5, this worker ends, while a call
        // started afterwards carries 5 and keeps waiting.
        const quint64 generation = m_generation;
        m_workers.push_back({ std::thread([this, delay, generation, done, call = std::move(call)] {
                                 bool due = false;
                                 {
                                     std::unique_lock wait(m_mutex);
                                     // wait_for returns the condition's value, so false means that
                                     // the delay ran out undisturbed and the call is due. The
                                     // condition is also tested before sleeping, so a cancel that
                                     // comes before the wait begins is not missed.
                                     due = !m_wake.wait_for(wait, delay,
                                         [&] { return m_stopped || m_generation != generation; });
                                     due = due && !m_stopped;
                                 }
                                 // The lock is already released here, so the call can take its
                                 // time without blocking the scheduler.
                                 if (due && !IsScriptingStopped())
                                     call();
                                 *done = true;
                             }),
            done });
    }

    // Does not wait for the workers: they wake, skip their call and stay in the list until the
    // next Start or Stop joins them.
    void CancelWaiting()
    {
        {
            std::lock_guard lock(m_mutex);
            ++m_generation;
        }
        m_wake.notify_all();
    }

    void Stop()
    {
        // The list is moved out so that the joins run without the lock. A woken worker must take
        // m_mutex again to leave its wait, and joining it with the lock held would deadlock.
        std::list<Worker> workers;
        {
            std::lock_guard lock(m_mutex);
            m_stopped = true;
            workers.swap(m_workers);
        }
        m_wake.notify_all();
        for (Worker& worker : workers)
            worker.thread.join();
    }

    // Scheduling works again (a new start of scripting).
    void Restart()
    {
        std::lock_guard lock(m_mutex);
        m_stopped = false;
    }

    bool IsStopped()
    {
        std::lock_guard lock(m_mutex);
        return m_stopped;
    }

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    // Called with m_mutex held.
    void JoinFinished()
    {
        // Joining under the lock is possible here because a worker sets its flag as its last step,
        // after it has finished with m_mutex.
        for (auto it = m_workers.begin(); it != m_workers.end();) {
            if (*it->done) {
                it->thread.join();
                it = m_workers.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    quint64 m_generation = 0; // guarded by m_mutex
    bool m_stopped = false; // guarded by m_mutex
    std::list<Worker> m_workers; // guarded by m_mutex
};

Scheduler& Calls()
{
    static Scheduler scheduler;
    return scheduler;
}

} // namespace

void CXApplication::SetEvent(QString name, Variant value)
{
    // Declared before the lock, so that after the swap the old value is destroyed once the lock is
    // gone; releasing a script object may run other code.
    Variant stored = StoredCopy(value);
    std::lock_guard lock(Tables().mutex);
    EventEntry& entry = Tables().events[name];
    // Makes the event new again for every consumer, even when the same value is set twice.
    entry.consumers.clear();
    std::swap(entry.value, stored);
}

// Each consumer gets a value once per SetEvent: if "a" asks twice it gets the value and then
// empty, while "b" can still take it.
Variant CXApplication::GetEvent(QString name, QString consumer)
{
    std::lock_guard lock(Tables().mutex);
    const auto found = Tables().events.find(name);
    if (found == Tables().events.end() || found->consumers.contains(consumer))
        return {};
    found->consumers.insert(consumer);
    return found->value;
}

// A path registered twice is kept twice and runs twice per notification; UnregisterNotify takes
// off one registration at a time.
bool CXApplication::RegisterNotify(QString scriptPath, Variant notification)
{
    std::lock_guard lock(Tables().mutex);
    Tables().notifications[VariantToString(notification)].append(scriptPath);
    return true;
}

bool CXApplication::UnregisterNotify(QString scriptPath, Variant notification)
{
    std::lock_guard lock(Tables().mutex);
    const auto found = Tables().notifications.find(VariantToString(notification));
    return found != Tables().notifications.end() && found->removeOne(scriptPath);
}

// Takes a function object or the name of a function in scriptPath; any other callback gives false.
// The argument is copied now, because the call runs after this member has returned.
bool CXApplication::Schedule(Variant callback, std::int32_t seconds, Variant argument, Variant scriptPath)
{
    if (IsScriptingStopped() || Calls().IsStopped())
        return false;
    const Variant& resolved = callback.Resolved();
    std::function<void()> call;
    if (resolved.BaseType() == VT_DISPATCH && resolved.DispatchValue()) {
        call = [function = DispatchPtr(resolved.DispatchValue()), copy = StoredCopy(argument)] {
            PostScriptCallback(function, copy);
        };
    } else if (resolved.BaseType() == VT_BSTR) {
        CScriptFunctionCall record { VariantToString(scriptPath), resolved.StringValue(),
            { StoredCopy(argument) }, {}, true };
        // The worker only posts the record; the main window runs the function.
        call = [record] {
            PostMainFrameMessage(WM_IDE_RUN_SCRIPT_FUNCTION, 0, 0, MakeRecord(CScriptFunctionCall(record)));
        };
    } else {
        return false;
    }
    // Widened before multiplying, since 3,000,000 seconds is 3,000,000,000 ms, too much for 32
    // bits. A negative delay counts as 0.
    Calls().Start(std::chrono::milliseconds(std::max<qint64>(0, qint64(seconds) * 1000)), std::move(call));
    return true;
}

void CXApplication::KillScheduledEvents()
{
    Calls().CancelWaiting();
}

void NotifyRegisteredScripts(const QString& name, const Variant& value)
{
    QStringList paths;
    {
        std::lock_guard lock(Tables().mutex);
        // For a name without registrations value() gives an empty list and, unlike operator[],
        // adds no entry.
        paths = Tables().notifications.value(name);
    }
    for (const QString& path : paths) {
        const Variant nameArgument(name);
        NotifyScriptFileArgs(path, &nameArgument, &value);
    }
}

void FreeScriptEventTables()
{
    // Workers are ended first, with the table lock free. The event values are then swapped out and
    // destroyed after the lock is released, as in SetEvent.
    Calls().Stop();
    QHash<QString, EventEntry> events;
    {
        std::lock_guard lock(Tables().mutex);
        events.swap(Tables().events);
        Tables().notifications.clear();
    }
}

void EnableScheduledCalls()
{
    Calls().Restart();
}
