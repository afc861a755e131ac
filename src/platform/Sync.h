#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace platform {

// Waits in this layer take a millisecond time-out; Infinite waits for ever.
using WaitTime = std::chrono::milliseconds;
inline constexpr WaitTime Infinite = WaitTime::max();

enum class EventReset { Auto, Manual };

// An event object with the two classic reset kinds: an auto-reset event
// releases exactly one waiter per Set and clears itself; a manual-reset event
// stays set until Reset. Any thread may set, reset or wait on it. A UI-thread
// wait must go through WaitPumping (MessageHub.h) so worker sends are served.
class Event {
public:
    explicit Event(EventReset reset, bool initiallySet = false) noexcept
        : m_manual(reset == EventReset::Manual)
        , m_set(initiallySet)
    {
    }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set()
    {
        {
            std::lock_guard lock(m_mutex);
            m_set = true;
        }
        if (m_manual)
            m_changed.notify_all();
        else
            m_changed.notify_one();
    }

    void Reset()
    {
        std::lock_guard lock(m_mutex);
        m_set = false;
    }

    bool IsSet() const
    {
        std::lock_guard lock(m_mutex);
        return m_set;
    }

    // Takes the signal without blocking; true when the event was set. No
    // wait at all: a pumping wait asks this between events, and even a wait
    // that times out at once gives up the processor.
    bool TryWait()
    {
        std::lock_guard lock(m_mutex);
        if (!m_set)
            return false;
        if (!m_manual)
            m_set = false;
        return true;
    }

    // True when the event was (or became) set within the time-out; an
    // auto-reset event is cleared by the waiter that took it.
    bool Wait(WaitTime timeout = Infinite)
    {
        std::unique_lock lock(m_mutex);
        const auto isSet = [this] { return m_set; };
        if (timeout == Infinite)
            m_changed.wait(lock, isSet);
        else if (!m_changed.wait_for(lock, timeout, isSet))
            return false;
        if (!m_manual)
            m_set = false;
        return true;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    const bool m_manual;
    bool m_set; // guarded by m_mutex
};

// A recursive lock, as the program's shared lists expect: the owner may lock
// it again from a callback. Usable with std::scoped_lock through the lower-case
// names, or with SingleLock.
class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }
    bool TryLock() { return m_mutex.try_lock(); }

    void lock() { Lock(); }
    void unlock() { Unlock(); }
    bool try_lock() { return TryLock(); }

private:
    std::recursive_mutex m_mutex;
};

// Holds a CriticalSection for the lifetime of the object.
class SingleLock {
public:
    explicit SingleLock(CriticalSection& section)
        : m_section(section)
    {
        m_section.Lock();
    }
    ~SingleLock() { m_section.Unlock(); }
    SingleLock(const SingleLock&) = delete;
    SingleLock& operator=(const SingleLock&) = delete;

private:
    CriticalSection& m_section;
};

// A value that one thread sets and others read, such as a hook that a window
// registers and workers call: readers get a copy, so they never hold the lock
// while they use it (a hook may well set the value again). Any thread.
template <class T> class Guarded {
public:
    Guarded() = default;
    explicit Guarded(T value)
        : m_value(std::move(value))
    {
    }
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;

    void Set(T value)
    {
        std::lock_guard lock(m_mutex);
        m_value = std::move(value);
    }

    // Sets the value and returns the one it replaces.
    T Exchange(T value)
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_value, std::move(value));
    }

    T Get() const
    {
        std::lock_guard lock(m_mutex);
        return m_value;
    }

private:
    mutable std::mutex m_mutex;
    T m_value {}; // guarded by m_mutex
};

} // namespace platform
