#pragma once

#include <QtGlobal>
#include <cstddef>

// Makes the pages of a reserved range usable and backed with memory as its
// owner fills it from the start, and, while the owner fills it quickly (a
// large page being coloured), backs the next few large pages ahead on a
// thread shared by all such ranges. What the system takes to back a page
// the process never touched (zeroing it; in a virtual machine, the host
// backing the guest's memory the first time, which varies tenfold from one
// run to the next) then overlaps the work that fills the range instead of
// adding to it. Backing ahead only saves work: the owner still makes every
// page it takes usable itself, which costs little where the thread has been. Any thread may call; the
// range must outlive the object, whose destructor waits until the thread is
// done with it.
class CPagesAhead {
public:
    CPagesAhead(std::byte* base, std::size_t maxBytes) noexcept;
    ~CPagesAhead();
    CPagesAhead(const CPagesAhead&) = delete;
    CPagesAhead& operator=(const CPagesAhead&) = delete;

    // Makes [from, to) readable and writable and backs it. Throws
    // std::bad_alloc when the system refuses, the way the general allocator
    // ends an operation.
    void MakeUsable(std::size_t from, std::size_t to);

private:
    friend class CPageBacker;
    void AskAhead(std::size_t reached) noexcept;

    std::byte* const m_base;
    const std::size_t m_maxBytes;
    // How far the thread has backed the range, where its next stretch
    // starts unless the owner's end is past it. Only the thread uses it.
    std::size_t m_backedAhead = 0;
    // Guarded by the thread's mutex: the owner's furthest end, how far the
    // thread is asked to back the range, whether it waits in the thread's
    // queue, and when the owner last reached a new end (steady clock,
    // nanoseconds).
    std::size_t m_reached = 0;
    std::size_t m_asked = 0;
    bool m_queued = false;
    qint64 m_lastReached = 0;
};
