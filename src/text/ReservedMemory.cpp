#include "text/ReservedMemory.h"

#include "text/PagesAhead.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace {

std::size_t PageSize()
{
    static const std::size_t size = std::size_t(sysconf(_SC_PAGESIZE));
    return size;
}

std::size_t RoundUpToPage(std::size_t bytes)
{
    const std::size_t page = PageSize();
    return (bytes + page - 1) / page * page;
}

constexpr std::size_t LargePage = std::size_t(2) << 20;

} // namespace

CReservedMemory::CReservedMemory(std::size_t maxBytes, Pages pages, Backing backing)
    : m_maxBytes(RoundUpToPage(maxBytes))
    , m_pages(pages)
{
    // PROT_NONE keeps the reservation out of the commit charge until pages are
    // made writable in CommitUpTo.
    m_mappingBytes = m_maxBytes + (pages == Pages::Large ? LargePage : 0);
    void* mapping
        = mmap(nullptr, m_mappingBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapping == MAP_FAILED)
        throw std::bad_alloc();
    m_mapping = static_cast<char*>(mapping);
    m_base = m_mapping;
    if (pages == Pages::Large) {
        const auto address = reinterpret_cast<std::uintptr_t>(m_mapping);
        m_base = m_mapping + ((LargePage - address % LargePage) % LargePage);
        // The first large page's worth keeps small pages: most ranges hold a
        // few records (an empty document, the output panel's first line), and
        // a large page there would be zeroed whole at the first write, which
        // cost an empty window 4 MB and a twentieth of its start. A large load
        // or output starts past them (TakeStretch). Without transparent
        // large pages the advice fails and small pages serve.
        if (m_maxBytes > LargePage)
            madvise(m_base + LargePage, m_maxBytes - LargePage, MADV_HUGEPAGE);
    }
    if (backing == Backing::Ahead)
        m_ahead = std::make_unique<CPagesAhead>(reinterpret_cast<std::byte*>(m_base), m_maxBytes);
}

CReservedMemory::~CReservedMemory()
{
    m_idleTimer.reset();
    m_ahead.reset(); // waits until no page of the range is being backed
    munmap(m_mapping, m_mappingBytes);
}

std::size_t CReservedMemory::SmallPagesAtStart() const noexcept
{
    return m_pages == Pages::Large && m_maxBytes > LargePage ? LargePage : 0;
}

std::size_t CReservedMemory::Granule() const noexcept
{
    return m_pages == Pages::Large ? LargePage : PageSize();
}

void CReservedMemory::CommitUpTo(std::size_t bytes)
{
    if (bytes <= m_committed)
        return;
    // A large page is used only where the whole of it is usable.
    const std::size_t granule = Granule();
    const std::size_t target = std::min(m_maxBytes, (bytes + granule - 1) / granule * granule);
    if (bytes > m_maxBytes)
        throw std::bad_alloc();
    if (m_ahead)
        m_ahead->MakeUsable(m_committed, target);
    else if (mprotect(m_base + m_committed, target - m_committed, PROT_READ | PROT_WRITE) != 0)
        throw std::bad_alloc();
    m_committed = target;
}

void CReservedMemory::Discard(std::size_t from, std::size_t to) noexcept
{
    const std::size_t page = Granule();
    from = (from + page - 1) / page * page;
    to = std::min(to / page * page, m_committed);
    if (from < to)
        madvise(m_base + from, to - from, MADV_DONTNEED);
}

void CReservedMemory::Zero(std::size_t from, std::size_t to) noexcept
{
    to = std::min(to, m_committed);
    if (from >= to)
        return;
    const std::size_t page = Granule();
    const std::size_t firstWhole = (from + page - 1) / page * page;
    const std::size_t endWhole = to / page * page;
    if (firstWhole >= endWhole) {
        std::memset(m_base + from, 0, to - from);
        return;
    }
    std::memset(m_base + from, 0, firstWhole - from);
    std::memset(m_base + endWhole, 0, to - endWhole);
    madvise(m_base + firstWhole, endWhole - firstWhole, MADV_DONTNEED);
}

void CReservedMemory::Idle(std::size_t from, std::size_t to)
{
    if (from >= to)
        return;
    KeepFromIdle(from, to);
    // A range that touches another joins it, so that a large page lying
    // across their border goes back with them.
    auto next = m_idle.lower_bound(from);
    if (next != m_idle.end() && next->first == to) {
        to = next->second;
        next = m_idle.erase(next);
    }
    try {
        if (next != m_idle.begin() && std::prev(next)->second == from)
            std::prev(next)->second = to;
        else
            m_idle.emplace_hint(next, from, to);
        // Without an event loop (a tool run without one) the pages wait for
        // the next hand-out or the end of the program.
        if (!QCoreApplication::instance())
            return;
        // Each call restarts the wait: pages of a document closed just now
        // may serve the one opened next.
        m_idleTimer = std::make_unique<QObject>();
        QTimer::singleShot(IdleSeconds * 1000, m_idleTimer.get(), [this] {
            ReleaseIdle();
            m_idleTimer.release()->deleteLater();
        });
    } catch (const std::bad_alloc&) {
        // No memory to note the pages or to time their wait (a document
        // closed, or a load failed, as memory ran out): they go back now.
        Discard(from, to);
        ReleaseIdle();
    }
}

void CReservedMemory::KeepFromIdle(std::size_t from, std::size_t to) noexcept
{
    // Each idle range that meets [from, to) keeps only what lies outside it,
    // in its own entry. Only a range cut in two needs a new entry; without
    // memory for one, the part after [from, to) stays in use (pages kept
    // longer cost memory; pages given back under a text lose it).
    auto it = m_idle.upper_bound(from);
    if (it != m_idle.begin())
        --it;
    while (it != m_idle.end() && it->first < to) {
        const auto [start, end] = *it;
        if (end <= from) {
            ++it;
            continue;
        }
        if (start < from) {
            it->second = from;
            if (end > to) {
                try {
                    m_idle.emplace_hint(std::next(it), to, end);
                } catch (const std::bad_alloc&) {
                }
            }
            ++it;
            continue;
        }
        auto entry = m_idle.extract(it++);
        if (end > to) {
            entry.key() = to;
            m_idle.insert(std::move(entry));
        }
    }
}

void CReservedMemory::ReleaseIdle() noexcept
{
    for (const auto& [from, to] : m_idle)
        Discard(from, to);
    m_idle.clear();
}

std::pair<quint64, quint64> CPoolSpace::TakeStretch(quint64 size, quint64 notBefore)
{
    size = std::max<quint64>(size, 1);
    for (auto it = m_free.lower_bound(notBefore); it != m_free.end(); ++it) {
        if (it->second >= size) {
            const auto [start, length] = *it;
            m_free.erase(it);
            // Only what the load leaves unused goes back.
            Give(start + size, length - size);
            return { start, size };
        }
    }
    const quint64 start = std::max(m_end, notBefore);
    const quint64 granted = start < m_limit ? std::min(size, m_limit - start) : 0;
    if (granted == 0)
        throw std::bad_alloc();
    const quint64 skipped = m_end;
    m_end = start + granted;
    Give(skipped, start - skipped);
    return { start, granted };
}

quint64 CPoolSpace::TakeOne()
{
    if (m_free.empty())
        return TakeAtEnd(1);
    const auto it = m_free.begin();
    const auto [start, length] = *it;
    m_free.erase(it);
    if (length > 1)
        m_free.emplace(start + 1, length - 1);
    return start;
}

quint64 CPoolSpace::TakeAtEnd(quint64 size)
{
    if (size > m_limit - m_end)
        throw std::bad_alloc();
    const quint64 start = m_end;
    m_end += size;
    return start;
}

void CPoolSpace::Give(quint64 start, quint64 size) noexcept
{
    if (size == 0)
        return;
    auto next = m_free.lower_bound(start);
    if (next != m_free.begin()) {
        auto previous = std::prev(next);
        if (previous->first + previous->second == start) {
            start = previous->first;
            size += previous->second;
            m_free.erase(previous);
        }
    }
    if (next != m_free.end() && start + size == next->first) {
        size += next->second;
        m_free.erase(next);
    }
    if (start + size == m_end)
        m_end = start;
    else
        m_free.emplace(start, size);
}

std::pair<quint64, quint64> TakeStretch(
    CPoolSpace& space, CReservedMemory& memory, quint64 size, const CStretchPlace& place, std::size_t unit)
{
    const bool large = place.large || size * unit >= LargePage;
    const quint64 notBefore = place.after ? place.after : large ? memory.SmallPagesAtStart() / unit : 0;
    const auto [first, granted] = space.TakeStretch(size, notBefore);
    memory.Reuse(std::size_t(first) * unit, std::size_t(first + granted) * unit);
    return { first, granted };
}

void* AllocateLargePages(std::size_t bytes)
{
    // The system backs the large pages wholly inside the mapping with large
    // pages and the rest with small ones, so nothing is rounded up; the start
    // is put on a large page (the room mapped around it to find one is given
    // back), else a buffer of a few large pages would get one fewer.
    const std::size_t length = RoundUpToPage(bytes);
    const std::size_t slack = length >= LargePage ? LargePage - PageSize() : 0;
    void* mapping = mmap(nullptr, length + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        throw std::bad_alloc();
    char* const first = static_cast<char*>(mapping);
    char* const start = slack > 0
        ? reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(first) + slack) / LargePage * LargePage)
        : first;
    if (start > first)
        munmap(first, std::size_t(start - first));
    if (char* const end = start + length; end < first + length + slack)
        munmap(end, std::size_t(first + length + slack - end));
    madvise(start, length, MADV_HUGEPAGE);
    return start;
}

void FreeLargePages(void* data, std::size_t bytes) noexcept
{
    munmap(data, RoundUpToPage(bytes));
}
