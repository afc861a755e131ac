#include "text/PagesAhead.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <thread>
#include <vector>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace {

constexpr std::size_t LargePage = std::size_t(2) << 20;
// Threads that back pages ahead, each a large page at a time: the system
// backed a large page in 7-16 ms on one of them while a scan filled one in
// about 5, and the pages of one range back in parallel. Fewer on a machine
// with fewer processors, where they would only take the scan's.
constexpr unsigned MostThreads = 3;
// How far past the owner's end the threads back: a page for each thread and
// one more, enough to stay ahead of a scan between two of its requests,
// little enough that a range left idle holds only this much it did not ask
// for.
constexpr std::size_t AheadBytes = (MostThreads + 1) * LargePage;
// How far past what is asked a range is made writable at a time. Only a
// writable page that is written costs memory.
constexpr std::size_t WritableStep = 16 * LargePage;
// An owner that reaches a new end within this time of its previous one is
// filling its range quickly; one that takes a page now and then (typing) is
// not, and gets nothing ahead.
constexpr qint64 QuickSuccessionNs = 100'000'000;

unsigned ThreadCount() noexcept
{
    const unsigned processors = std::thread::hardware_concurrency();
    return std::clamp(processors > 1 ? processors - 1 : 1, 1u, MostThreads);
}

qint64 SteadyNs() noexcept
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// The threads that back ranges ahead of their owners, a few for the
// process, started by the first request. Each takes the next large page of
// the range first in the queue and backs it outside the mutex; a range
// stays first until its stretch is all taken, so the threads share it. A
// range's destructor waits until no thread is backing a page of it. At exit
// they stop after the page each is backing, and later requests are ignored.
class CPageBacker {
public:
    static CPageBacker& Instance()
    {
        // Never destroyed: ranges that live until exit may still ask after
        // the threads have stopped.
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
        m_wake.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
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
        if (m_threads.empty() && !StartThreads())
            return; // no thread: the owner backs its pages itself
        range.m_queued = true;
        m_queue.push_back(&range);
        m_wake.notify_one();
    }

    // Whether the threads backed every large page of [from, to), waiting
    // for those they are backing; the pages are the owner's from then on.
    bool TakeBacked(CPagesAhead& range, std::size_t from, std::size_t to) noexcept
    {
        if (from % LargePage != 0 || to % LargePage != 0 || from >= to)
            return false;
        std::unique_lock lock(m_mutex);
        const auto inside
            = [&](const CPagesAhead::CPiece& piece) { return piece.start >= from && piece.start < to; };
        const auto listed = std::count_if(range.m_pieces.begin(), range.m_pieces.end(), inside);
        if (std::size_t(listed) != (to - from) / LargePage)
            return false;
        m_done.wait(lock, [&] {
            return std::none_of(range.m_pieces.begin(), range.m_pieces.end(),
                [&](const CPagesAhead::CPiece& piece) { return inside(piece) && !piece.backed; });
        });
        std::erase_if(range.m_pieces, inside);
        return true;
    }

    void Add(CPagesAhead& range)
    {
        const std::lock_guard lock(m_mutex);
        m_ranges.push_back(&range);
    }

    void Forget(CPagesAhead& range) noexcept
    {
        std::unique_lock lock(m_mutex);
        Settle(range, lock);
        std::erase(m_ranges, &range);
    }

    void GiveBackUnused() noexcept
    {
        std::unique_lock lock(m_mutex);
        for (CPagesAhead* range : m_ranges) {
            Settle(*range, lock);
            // Pieces below the owners' furthest end lie in stretches an
            // owner took (one that backed a stretch itself leaves them
            // listed) and hold its data; those past it are nobody's yet,
            // and an owner that takes one later finds it unlisted and backs
            // it itself.
            std::erase_if(range->m_pieces, [&](const CPagesAhead::CPiece& piece) {
                if (piece.start < range->m_reached)
                    return false;
                madvise(range->m_base + piece.start, LargePage, MADV_DONTNEED);
                return true;
            });
            range->m_taken = range->m_asked = range->m_reached;
            range->m_lastReached = 0;
        }
    }

private:
    CPageBacker() = default;

    // Takes the range out of the queue and waits until no thread backs a
    // page of it.
    void Settle(CPagesAhead& range, std::unique_lock<std::mutex>& lock) noexcept
    {
        std::erase(m_queue, &range);
        range.m_queued = false;
        m_done.wait(lock, [&] { return range.m_busy == 0; });
    }

    // Called with the mutex held; false when not one thread could start.
    bool StartThreads() noexcept
    {
        for (unsigned i = ThreadCount(); i > 0; --i) {
            try {
                m_threads.emplace_back([this] { Run(); });
            } catch (const std::system_error&) {
                break;
            }
        }
        return !m_threads.empty();
    }

    void Run() noexcept
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                return;
            CPagesAhead& range = *m_queue.front();
            // Never below the owner's end: what lies there is the owner's
            // and may have been given back on purpose.
            const std::size_t from = std::max(range.m_taken, range.m_reached);
            const std::size_t to = std::min(range.m_asked, (from / LargePage + 1) * LargePage);
            if (to >= range.m_asked) {
                m_queue.pop_front();
                range.m_queued = false;
            }
            if (!m_queue.empty())
                m_wake.notify_one(); // another thread takes the next page
            if (to <= from)
                continue;
            range.m_taken = to;
            ++range.m_busy;
            // Only whole large pages are listed: the owner takes no less.
            const bool whole = from % LargePage == 0 && to - from == LargePage;
            if (whole)
                range.m_pieces.push_back({ from, false });
            lock.unlock();
            const bool backed = range.Back(from, to);
            lock.lock();
            if (whole) {
                const auto piece = std::find_if(range.m_pieces.begin(), range.m_pieces.end(),
                    [&](const CPagesAhead::CPiece& listed) { return listed.start == from; });
                if (backed)
                    piece->backed = true;
                else
                    range.m_pieces.erase(piece); // the owner backs it itself
            }
            --range.m_busy;
            m_done.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake; // a range was queued, or the threads must stop
    std::condition_variable m_done; // a thread finished a page
    std::deque<CPagesAhead*> m_queue; // guarded by m_mutex; each range at most once
    bool m_stopping = false; // guarded by m_mutex
    std::vector<std::thread> m_threads; // started once, under m_mutex
    std::vector<CPagesAhead*> m_ranges; // guarded by m_mutex; every live range
};

namespace {

// Stops the threads among the last things at exit: constructed when the
// library loads, so destroyed after every static made later.
struct CStopAtExit {
    ~CStopAtExit() { CPageBacker::Instance().Stop(); }
} s_stopAtExit;

} // namespace

CPagesAhead::CPagesAhead(std::byte* base, std::size_t maxBytes)
    : m_base(base)
    , m_maxBytes(maxBytes)
{
    CPageBacker::Instance().Add(*this);
}

CPagesAhead::~CPagesAhead()
{
    CPageBacker::Instance().Forget(*this);
}

void CPagesAhead::MakeUsable(std::size_t from, std::size_t to)
{
    // Owners sharing a range (the tag pools of several threads) take their
    // pages in any order, so how far the threads went says nothing of
    // whether a page below was backed: they list each page they back.
    const bool backed = CPageBacker::Instance().TakeBacked(*this, from, to);
    // The threads start on the pages past `to` while this one backs its own.
    AskAhead(to);
    if (!backed && !Back(from, to))
        throw std::bad_alloc();
}

// Backed by one call rather than by a page fault at each small page the
// first write reaches: where the system gives no large page that is ten
// times cheaper. A system without the call backs the pages at their first
// write instead.
bool CPagesAhead::Back(std::size_t from, std::size_t to) noexcept
{
    if (from >= to)
        return true;
    if (!MakeWritableUpTo(to))
        return false;
    madvise(m_base + from, to - from, MADV_POPULATE_WRITE);
    return true;
}

bool CPagesAhead::MakeWritableUpTo(std::size_t to) noexcept
{
    if (to <= m_writable.load(std::memory_order_acquire))
        return true;
    const std::lock_guard lock(m_writableMutex);
    const std::size_t writable = m_writable.load(std::memory_order_relaxed);
    if (to <= writable)
        return true;
    const std::size_t step = std::min(m_maxBytes, std::max(to, writable + WritableStep));
    const auto protect = [&](std::size_t end) {
        return mprotect(m_base + writable, end - writable, PROT_READ | PROT_WRITE) == 0;
    };
    // Where the system charges writable memory up front, the step may be
    // refused where what is asked is not.
    const std::size_t end = protect(step) ? step : protect(to) ? to : 0;
    if (end == 0)
        return false;
    m_writable.store(end, std::memory_order_release);
    return true;
}

void CPagesAhead::GiveBackUnused() noexcept
{
    CPageBacker::Instance().GiveBackUnused();
}

void CPagesAhead::AskAhead(std::size_t reached) noexcept
{
    CPageBacker::Instance().Ask(*this, reached);
}
