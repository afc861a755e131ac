#pragma once

#include "platform/script/ScriptEngine.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Interrupts the engine it watches once a run has taken longer than its
// limit, from a thread of its own (Interrupt is the one engine call allowed
// from any thread). Watch(nullptr) ends the watch before the engine goes.
// Used by tests and fuzz targets that run scripts which may never end.
class CScriptWatchdog {
public:
    explicit CScriptWatchdog(std::chrono::milliseconds limit)
        : m_limit(limit)
        , m_thread([this] { Loop(); })
    {
    }
    ~CScriptWatchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    CScriptWatchdog(const CScriptWatchdog&) = delete;
    CScriptWatchdog& operator=(const CScriptWatchdog&) = delete;

    // Starts a new watch of the engine (null: none).
    void Watch(platform::ScriptEngine* engine)
    {
        std::lock_guard lock(m_mutex);
        m_engine = engine;
        m_started = std::chrono::steady_clock::now();
    }

private:
    void Loop()
    {
        std::unique_lock lock(m_mutex);
        while (!m_quit) {
            m_wake.wait_for(lock, std::chrono::milliseconds(5));
            if (m_engine && std::chrono::steady_clock::now() - m_started > m_limit)
                m_engine->Interrupt();
        }
    }

    const std::chrono::milliseconds m_limit;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    platform::ScriptEngine* m_engine = nullptr; // guarded by m_mutex
    std::chrono::steady_clock::time_point m_started; // guarded by m_mutex
    bool m_quit = false; // guarded by m_mutex
    std::thread m_thread; // last: it starts once the members above exist
};
