#include "text/PagesAhead.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <thread>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace {

constexpr std::size_t LargePage = std::size_t(2) << 20;
// How far past the owner's end the thread backs: enough to stay ahead of a
// scan between two of its requests, little enough that a range left idle
// holds only this much it did not ask for.
constexpr std::size_t AheadBytes = 2 * LargePage;
// An owner that reaches a new end within this time of its previous one is
// filling its range quickly; one that takes a page now and then (typing) is
// not, and gets nothing ahead.
constexpr qint64 QuickSuccessionNs = 100'000'000;

qint64 SteadyNs() noexcept
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Readable and writable, and backed by one call rather than by a page fault
// at each small page the first write reaches: where the system gives no
// large page that is ten times cheaper. A system without the call backs the
// pages at their first write instead.
bool Back(std::byte* start, std::size_t bytes) noexcept
{
    if (bytes == 0)
        return true;
    if (mprotect(start, bytes, PROT_READ | PROT_WRITE) != 0)
        return false;
    madvise(start, bytes, MADV_POPULATE_WRITE);
    return true;
}

} // namespace

// The thread that backs ranges ahead of their owners, one for the process,
// started by the first request. It works on one range at a time, outside its
// mutex; a range's destructor waits until it is done with that range. At
// exit it stops after the stretch it is backing (a few large pages), and
// later requests are ignored.
class CPageBacker {
public:
    static CPageBacker& Instance()
    {
        // Never destroyed: ranges that live until exit may still ask after
        // the thread has stopped.
        static CPageBacker& backer = *new CPageBacker;
        return backer;
    }

    // Called once, at exit.
    void Stop() noexcept
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
            m_queue.clear();
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }

    void Ask(CPagesAhead& range, std::size_t reached) noexcept
    {
        const qint64 now = SteadyNs();
        const std::lock_guard lock(m_mutex);
        const bool quick = range.m_lastReached != 0 && now - range.m_lastReached < QuickSuccessionNs;
        range.m_lastReached = now;
        range.m_reached = std::max(range.m_reached, reached);
        const std::size_t target = std::min(range.m_maxBytes, reached + AheadBytes);
        if (!quick || m_stopping || target <= range.m_asked)
            return;
        range.m_asked = target;
        if (range.m_queued)
            return;
        if (!m_thread.joinable()) {
            try {
                m_thread = std::thread([this] { Run(); });
            } catch (const std::system_error&) {
                return; // no thread: the owner backs its pages itself
            }
        }
        range.m_queued = true;
        m_queue.push_back(&range);
        m_wake.notify_one();
    }

    void Forget(CPagesAhead& range) noexcept
    {
        std::unique_lock lock(m_mutex);
        std::erase(m_queue, &range);
        m_done.wait(lock, [&] { return m_busy != &range; });
    }

private:
    CPageBacker() = default;

    void Run() noexcept
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                return;
            CPagesAhead& range = *m_queue.front();
            m_queue.pop_front();
            range.m_queued = false;
            // Never below the owner's end: what lies there is the owner's
            // and may have been given back on purpose.
            const std::size_t from = std::max(range.m_backedAhead, range.m_reached);
            const std::size_t to = range.m_asked;
            m_busy = &range;
            lock.unlock();
            if (to > from && Back(range.m_base + from, to - from))
                range.m_backedAhead = to;
            lock.lock();
            m_busy = nullptr;
            m_done.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake; // a range was queued, or the thread must stop
    std::condition_variable m_done; // the thread finished a stretch
    std::deque<CPagesAhead*> m_queue; // guarded by m_mutex; each range at most once
    CPagesAhead* m_busy = nullptr; // guarded by m_mutex: the range being backed outside it
    bool m_stopping = false; // guarded by m_mutex
    std::thread m_thread;
};

namespace {

// Stops the thread among the last things at exit: constructed when the
// library loads, so destroyed after every static made later.
struct CStopAtExit {
    ~CStopAtExit() { CPageBacker::Instance().Stop(); }
} s_stopAtExit;

} // namespace

CPagesAhead::CPagesAhead(std::byte* base, std::size_t maxBytes) noexcept
    : m_base(base)
    , m_maxBytes(maxBytes)
{
}

CPagesAhead::~CPagesAhead()
{
    CPageBacker::Instance().Forget(*this);
}

void CPagesAhead::MakeUsable(std::size_t from, std::size_t to)
{
    // Always, even where the thread has been: owners sharing a range (the
    // tag pools of several threads) make their pages usable in any order, so
    // a mark past `to` says nothing of the pages below it. Where the pages
    // are backed already the call costs a walk of their page tables.
    if (!Back(m_base + from, to - from))
        throw std::bad_alloc();
    AskAhead(to);
}

void CPagesAhead::AskAhead(std::size_t reached) noexcept
{
    CPageBacker::Instance().Ask(*this, reached);
}
