#pragma once

#include <QtGlobal>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>

class CPagesAhead;
class QObject;

// A range of address space reserved once and made usable from its start as it
// fills. The line, run and text pools live in such ranges so that a record never
// moves: a 32-bit index turns into a pointer by one addition and back by one
// subtraction, which is what lets the per-line structures hold 32-bit links
// instead of 64-bit pointers. Reserving costs no memory, and neither does a
// usable page before it is first written. Owned by one pool; the pools are
// used on the UI thread only.
class CReservedMemory {
public:
    // Large pages suit a range that fills densely (line records, text): a
    // large file then costs a few hundred page faults instead of tens of
    // thousands, which is most of what loading it would cost otherwise. Side
    // arrays written here and there keep small pages.
    enum class Pages { Small, Large };

    // A range that fills quickly from its start (colour runs) has its next
    // pages backed ahead of it, on another thread, while it fills.
    enum class Backing { OnFirstWrite, Ahead };

    explicit CReservedMemory(
        std::size_t maxBytes, Pages pages = Pages::Small, Backing backing = Backing::OnFirstWrite);
    ~CReservedMemory();
    CReservedMemory(const CReservedMemory&) = delete;
    CReservedMemory& operator=(const CReservedMemory&) = delete;

    char* Base() const noexcept { return m_base; }
    // The bytes a range of large pages keeps in small pages at its start
    // (see the constructor); 0 for a range of small pages.
    std::size_t SmallPagesAtStart() const noexcept;
    std::size_t Committed() const noexcept { return m_committed; }
    std::size_t MaxBytes() const noexcept { return m_maxBytes; }

    // Makes the first `bytes` bytes usable (zero-filled when new). Throws
    // std::bad_alloc past the reservation or when the system refuses, the way
    // the general allocator ends an operation.
    void CommitUpTo(std::size_t bytes);
    // Gives the pages that lie wholly inside [from, to) back to the system;
    // they stay usable and read as zeros afterwards. In a range of large
    // pages only whole large pages go back: giving back part of one would
    // split it, and refilling that part (the next output in a cleared tab)
    // would take a page fault per small page.
    void Discard(std::size_t from, std::size_t to) noexcept;
    // Zeroes [from, to): the whole pages (as Discard counts them) by giving
    // them back, the rest by hand.
    void Zero(std::size_t from, std::size_t to) noexcept;
    // [from, to) is no longer needed, but its pages stay a while for the next
    // use of that part of the range (a document closed and opened again, a
    // file reloaded): backing fresh pages is most of what loading a large
    // file costs on some machines. They go back to the system IdleSeconds
    // after the last such call, unless handed out again first (Reuse). The
    // contents stay as they were.
    void Idle(std::size_t from, std::size_t to);
    // [from, to) is handed out again: none of it goes back with the idle pages.
    void Reuse(std::size_t from, std::size_t to) noexcept
    {
        if (!m_idle.empty())
            KeepFromIdle(from, to);
    }
    // Gives every idle page back now.
    void ReleaseIdle() noexcept;

    static constexpr int IdleSeconds = 5;

private:
    std::size_t Granule() const noexcept;
    void KeepFromIdle(std::size_t from, std::size_t to) noexcept;

    char* m_mapping = nullptr;
    std::size_t m_mappingBytes = 0;
    char* m_base = nullptr; // aligned to a large page when the range asks for them
    std::size_t m_maxBytes = 0;
    Pages m_pages = Pages::Small;
    std::size_t m_committed = 0; // always a multiple of the page size
    std::unique_ptr<CPagesAhead> m_ahead; // with Backing::Ahead only
    std::map<std::size_t, std::size_t> m_idle; // from -> to, apart from one another
    std::unique_ptr<QObject> m_idleTimer; // while a release of the idle pages is due
};

// The units of a pool that have been handed out: everything from its first
// unit up to End(), but the stretches given back (the lines and text of a
// closed document), kept sorted and merged with their neighbours so that the
// next large load finds them again, and merged into the end when they reach
// it. UI thread only, like its pool.
class CPoolSpace {
public:
    CPoolSpace(quint64 first, quint64 limit) noexcept
        : m_end(first)
        , m_limit(limit)
    {
    }

    // Room for a load of up to `size` units, as much of it as the pool has,
    // from `notBefore` on: the first stretch given back there that holds it
    // all, else the end (the units skipped to reach `notBefore` stay free).
    // The start and the size granted; throws std::bad_alloc when the pool
    // is full.
    std::pair<quint64, quint64> TakeStretch(quint64 size, quint64 notBefore = 0);
    // One unit, from a stretch given back when there is one.
    quint64 TakeOne();
    // `size` units at the end; throws std::bad_alloc past the limit.
    quint64 TakeAtEnd(quint64 size);
    void Give(quint64 start, quint64 size) noexcept;
    quint64 End() const noexcept { return m_end; }

private:
    std::map<quint64, quint64> m_free; // start -> size; never touching each other or the end
    quint64 m_end;
    quint64 m_limit;
};

// Where a pool's stretch for a load goes, in the pool's units.
struct CStretchPlace {
    // The end of the stretch that this one goes on from (lines appended to a
    // text): the stretch starts there when the pool has room there, so that
    // the lines follow on in record order (their rows then need no slots
    // written) and their text in order. 0: none.
    quint64 after = 0;
    // Past the small pages whatever its size: the first piece of an output
    // that comes fast, with more to follow in the same stretch.
    bool large = false;
};

// A pool's stretch for a load: up to `size` units of `unit` bytes from
// `space`, placed as `place` says, none of whose pages go back with the idle
// ones. It starts where the stretch it goes on from ends; else, when large
// (the first big load or output of the program), past the small pages the
// range begins with for documents of a few lines, so that it takes large
// pages from its first line on instead of hundreds of small page faults;
// else anywhere. The start and the size granted; throws std::bad_alloc when
// the pool is full.
std::pair<quint64, quint64> TakeStretch(
    CPoolSpace& space, CReservedMemory& memory, quint64 size, const CStretchPlace& place, std::size_t unit);

// Storage for a large buffer that is filled from end to end once (the bytes
// of a file being read): mapped on its own, mostly in large pages, so that
// filling it costs a handful of page faults instead of one per 4 KiB.
void* AllocateLargePages(std::size_t bytes);
void FreeLargePages(void* data, std::size_t bytes) noexcept;
