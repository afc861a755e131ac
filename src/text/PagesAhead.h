#pragma once

#include <QtGlobal>
#include <atomic>
#include <cstddef>

// Makes the pages of a reserved range usable and backed with memory as its
// owner fills it from the start, and, while the owner fills it quickly (a
// large page being coloured), backs the next few large pages ahead on a
// thread shared by all such ranges. What the system takes to back a page
// the process never touched (zeroing it; in a virtual machine, the host
// backing the guest's memory the first time, which varies tenfold from one
// run to the next) then overlaps the work that fills the range instead of
// adding to it. Backing ahead only saves work: where the thread has not got
// there yet, the owner backs the pages itself. Any thread may call; the
// range must outlive the object, whose destructor waits until the thread is
// done with it.
class CPagesAhead {
public:
    CPagesAhead(std::byte* base, std::size_t maxBytes) noexcept;
    ~CPagesAhead();
    CPagesAhead(const CPagesAhead&) = delete;
    CPagesAhead& operator=(const CPagesAhead&) = delete;

    // Makes [from, to) readable and writable and backs it, unless the thread
    // already has. Throws std::bad_alloc when the system refuses, the way the
    // general allocator ends an operation.
    void MakeUsable(std::size_t from, std::size_t to);
    // Whether [0, bytes) has been made usable by the thread.
    bool IsBackedAhead(std::size_t bytes) const noexcept
    {
        return m_backedAhead.load(std::memory_order_acquire) >= bytes;
    }

private:
    friend class CPageBacker;
    void AskAhead(std::size_t reached) noexcept;

    std::byte* const m_base;
    const std::size_t m_maxBytes;
    // [0, m_backedAhead) is usable; only the thread raises it, once the
    // stretch from the owner's end up to it is usable and backed.
    std::atomic<std::size_t> m_backedAhead { 0 };
    // Guarded by the thread's mutex: the owner's furthest end, how far the
    // thread is asked to back the range, whether it waits in the thread's
    // queue, and when the owner last reached a new end (steady clock,
    // nanoseconds).
    std::size_t m_reached = 0;
    std::size_t m_asked = 0;
    bool m_queued = false;
    qint64 m_lastReached = 0;
};
