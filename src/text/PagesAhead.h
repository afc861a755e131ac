#pragma once

#include <QtGlobal>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

// Makes the pages of a reserved range usable and backed with memory as its
// owner fills it from the start, and, while the owner fills it quickly (a
// large page being coloured), backs the next few large pages ahead on a few
// threads shared by all such ranges, a large page each at a time. What the
// system takes to back a page the process never touched (zeroing it; in a
// virtual machine, the host backing the guest's memory the first time,
// which varies tenfold from one run to the next) then overlaps the work
// that fills the range instead of adding to it; one thread backed a large
// page more slowly than a scan fills one, so several share the stretch.
// Backing ahead only saves work: the owner backs every page itself that no
// thread has. Any thread may call; the range must outlive the object, whose
// destructor waits until every thread is done with it.
class CPagesAhead {
public:
    CPagesAhead(std::byte* base, std::size_t maxBytes);
    ~CPagesAhead();
    CPagesAhead(const CPagesAhead&) = delete;
    CPagesAhead& operator=(const CPagesAhead&) = delete;

    // Makes [from, to) readable and writable and backs it, unless a thread
    // has backed it (or is backing it: the call then waits for it). Throws
    // std::bad_alloc when the system refuses, the way the general allocator
    // ends an operation.
    void MakeUsable(std::size_t from, std::size_t to);

    // Gives back what the threads backed past the owners' ends of every
    // range, once they are done with it: a fill that has stopped (a whole
    // document coloured) then holds no memory it did not use, about 8 MB a
    // range otherwise. The threads back pages ahead again when an owner
    // next fills its range quickly. UI thread; waits for pages in flight.
    static void GiveBackUnused() noexcept;

private:
    friend class CPageBacker;
    void AskAhead(std::size_t reached) noexcept;
    // Makes [from, to) readable and writable and backs it; false when the
    // system refuses.
    bool Back(std::size_t from, std::size_t to) noexcept;
    bool MakeWritableUpTo(std::size_t to) noexcept;

    std::byte* const m_base;
    const std::size_t m_maxBytes;
    // [0, m_writable) is readable and writable. Changing the protection
    // takes the system's lock of the process's mappings for writing, which
    // waits for every backing in flight on any thread and holds up every
    // page fault of the process meanwhile, so the range becomes writable in
    // long steps rather than a page at a time. Raised under m_writableMutex.
    std::atomic<std::size_t> m_writable = 0;
    std::mutex m_writableMutex;
    // Guarded by the threads' mutex: how far the threads have taken the
    // range to back (where the next piece starts unless the owner's end is
    // past it), the owner's furthest end, how far the threads are asked to
    // back the range, whether it waits in their queue, how many threads are
    // backing a piece of it, and when the owner last reached a new end
    // (steady clock, nanoseconds).
    std::size_t m_taken = 0;
    std::size_t m_reached = 0;
    std::size_t m_asked = 0;
    bool m_queued = false;
    int m_busy = 0;
    qint64 m_lastReached = 0;
    // Also guarded by it: the large pages a thread took and the owner has
    // not taken yet, with whether they are backed, so that the owner neither
    // backs a page again nor zeroes one a second time beside the thread.
    struct CPiece {
        std::size_t start;
        bool backed;
    };
    std::vector<CPiece> m_pieces;
};
