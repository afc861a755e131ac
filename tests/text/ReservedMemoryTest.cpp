// Giving back part of a reserved range: what is given back reads as zeros,
// what lies outside it keeps its bytes, and a range of large pages gives back
// only large pages it holds whole, so that the next fill of the part it kept
// takes no page faults. A range of large pages holding little takes a small
// page. A buffer in large pages is usable to its last byte and, when it spans
// a large page, starts on one. A range backed ahead is backed as it is
// committed and a little past its end while it fills quickly, never where it
// gave back; a page of a shared range made usable after the pages past it
// were backed ahead is usable too, and so is every page two owners take in
// turn while several threads back the range ahead.

#include "text/ReservedMemory.h"

#include "text/PagesAhead.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

// While set, every allocation on this thread fails, as when the system has no
// memory left: the paths a closing document or a failing load take must
// need none.
static thread_local bool t_reservedMemoryTestAllocationFails = false;

void* operator new(std::size_t size)
{
    if (t_reservedMemoryTestAllocationFails)
        throw std::bad_alloc();
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace {

constexpr std::size_t LargePage = std::size_t(2) << 20;

// Whether the small page holding `at` is in memory.
bool Resident(const void* at)
{
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    unsigned char state = 0;
    if (mincore(reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(at) / page * page), page, &state)
        != 0)
        return false;
    return (state & 1) != 0;
}

bool Resident(const CReservedMemory& memory, std::size_t offset)
{
    return Resident(memory.Base() + offset);
}

// Whether the page at `at` is in memory within a few seconds.
bool BecomesResident(const void* at)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!Resident(at)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool BecomesResident(const CReservedMemory& memory, std::size_t offset)
{
    return BecomesResident(memory.Base() + offset);
}

// Makes the range usable from its third large page on, quickly, until the
// threads have backed two large pages past the owner's end, and answers that
// end (0 when they did not within a few tries). The first two pages stand
// for another owner's, taken but not yet made usable.
std::size_t FillPastTwoPagesUntilBackedAhead(CPagesAhead& pages, std::byte* base)
{
    std::size_t end = 2 * LargePage;
    for (int attempt = 0; attempt < 4; ++attempt) {
        for (int step = 0; step < 2; ++step, end += LargePage)
            pages.MakeUsable(end, end + LargePage);
        // The thread backs the two large pages past the end, the last small page last.
        if (BecomesResident(base + end + 2 * LargePage - 1))
            return end;
    }
    return 0;
}

} // namespace

TEST(CReservedMemory, ZeroGivesBackOnlyTheWholePagesOfItsKind)
{
    struct Case {
        const char* name;
        CReservedMemory::Pages pages;
        std::size_t granule;
    };
    const auto small = std::size_t(sysconf(_SC_PAGESIZE));
    const Case cases[] = {
        { "small pages", CReservedMemory::Pages::Small, small },
        { "large pages", CReservedMemory::Pages::Large, LargePage },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t size = 4 * LargePage;
        CReservedMemory memory(size, c.pages);
        memory.CommitUpTo(size);
        std::memset(memory.Base(), 0x5A, size);
        // From just past the first large page to just short of the last one.
        const std::size_t from = LargePage + 100;
        const std::size_t to = 3 * LargePage - 100;
        memory.Zero(from, to);
        std::vector<std::size_t> probes
            = { 0, from - 1, from, from + small, to - small, to - 1, to, size - 1 };
        for (std::size_t offset = LargePage; offset < 3 * LargePage; offset += LargePage / 8)
            probes.push_back(offset);
        // Given back exactly when its whole page of the range's kind lies
        // inside; asked before any read, which would map a page again.
        for (const std::size_t offset : probes) {
            const std::size_t start = offset / c.granule * c.granule;
            const bool givenBack = start >= from && start + c.granule <= to;
            EXPECT_EQ(Resident(memory, offset), !givenBack) << offset;
        }
        for (const std::size_t offset : probes) {
            const bool zeroed = offset >= from && offset < to;
            EXPECT_EQ(memory.Base()[offset], zeroed ? 0 : 0x5A) << offset;
        }
    }
}

// Pages no longer needed stay in memory, unchanged, until the idle pages go
// back; a part handed out again before that never goes with them, even where
// it shares a page with what does.
TEST(CReservedMemory, IdlePagesStayUntilReleasedButThoseHandedOutAgainNeverGo)
{
    const auto small = std::size_t(sysconf(_SC_PAGESIZE));
    CReservedMemory memory(64 * small);
    memory.CommitUpTo(64 * small);
    std::memset(memory.Base(), 0x5A, 64 * small);
    memory.Idle(0, 32 * small);
    memory.Idle(24 * small, 48 * small);
    memory.Reuse(8 * small + 100, 12 * small);
    memory.Reuse(40 * small, 41 * small);
    for (std::size_t page = 0; page < 64; ++page)
        EXPECT_TRUE(Resident(memory, page * small)) << page;
    memory.ReleaseIdle();
    auto kept = [](std::size_t page) { return (page >= 8 && page < 12) || page == 40 || page >= 48; };
    for (std::size_t page = 0; page < 64; ++page) {
        EXPECT_EQ(Resident(memory, page * small), kept(page)) << page;
        EXPECT_EQ(memory.Base()[page * small + 200], kept(page) ? 0x5A : 0) << page;
    }
}

// Idle ranges that touch go back as one: the large pages lying across their
// borders go too.
TEST(CReservedMemory, IdleRangesThatTouchGoBackAsOne)
{
    CReservedMemory memory(4 * LargePage, CReservedMemory::Pages::Large);
    memory.CommitUpTo(4 * LargePage);
    std::memset(memory.Base(), 0x5A, 4 * LargePage);
    memory.Idle(LargePage + LargePage / 2, 3 * LargePage);
    memory.Idle(0, LargePage / 2);
    memory.Idle(LargePage / 2, LargePage + LargePage / 2);
    memory.ReleaseIdle();
    for (std::size_t page = 0; page < 4; ++page)
        EXPECT_EQ(Resident(memory, page * LargePage + 100), page == 3) << page;
}

// A stretch asked for from a unit on starts there at the earliest, from a
// stretch given back there or from the end; the units skipped to reach it
// stay free for what comes next, and nothing is handed out twice.
TEST(CPoolSpace, AStretchTakenFromAUnitOnLeavesTheUnitsBeforeItFree)
{
    struct Case {
        const char* name;
        quint64 endBefore; // where the pool ends, after a first stretch from 1
        std::pair<quint64, quint64> givenBack; // {start, size}, size 0 for none
        quint64 size;
        quint64 notBefore;
        std::pair<quint64, quint64> expected; // {start, granted}
        quint64 freeBelow; // free units below the stretch afterwards
    };
    const Case cases[] = {
        { "the end lies before the unit", 10, { 0, 0 }, 50, 64, { 64, 50 }, 54 },
        { "the end lies past the unit", 100, { 0, 0 }, 50, 64, { 100, 50 }, 0 },
        { "a stretch given back before the unit is passed over", 100, { 20, 60 }, 50, 64, { 100, 50 }, 60 },
        { "a stretch given back past the unit serves", 200, { 80, 60 }, 50, 64, { 80, 50 }, 0 },
        { "no unit asked for", 100, { 20, 60 }, 50, 0, { 20, 50 }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPoolSpace space(1, 1000);
        space.TakeStretch(c.endBefore - 1);
        if (c.givenBack.second)
            space.Give(c.givenBack.first, c.givenBack.second);
        EXPECT_EQ(space.TakeStretch(c.size, c.notBefore), c.expected);
        // Single units come from the free ones below the stretch before the
        // end moves on, and never from the stretch.
        for (quint64 i = 0; i < c.freeBelow; ++i)
            EXPECT_LT(space.TakeOne(), c.expected.first) << i;
        EXPECT_EQ(space.End(), std::max(c.endBefore, c.expected.first + c.expected.second));
    }
}

// Setting pages aside and handing part of them out again while allocation
// fails: nothing throws (a document closing or a load failing must not end
// the program), a part handed out again keeps its bytes when the idle pages
// go back, and pages that could not be noted as idle go back at once.
TEST(CReservedMemory, IdlePagesAreSetAsideAndHandedOutAgainWithoutMemoryToSpare)
{
    const auto small = std::size_t(sysconf(_SC_PAGESIZE));
    struct CCase {
        const char* name;
        std::function<void(CReservedMemory&)> change; // run while allocation fails
        std::function<bool(std::size_t)> gone; // pages of 0..63 given back after ReleaseIdle
    };
    const CCase cases[] = {
        { "set aside", [&](CReservedMemory& memory) { memory.Idle(32 * small, 48 * small); },
            [](std::size_t page) { return page < 48; } },
        { "a middle part handed out again",
            [&](CReservedMemory& memory) { memory.Reuse(8 * small + 100, 12 * small); },
            [](std::size_t page) { return page < 8; } },
        { "the first part handed out again", [&](CReservedMemory& memory) { memory.Reuse(0, 4 * small); },
            [](std::size_t page) { return page >= 4 && page < 32; } },
        { "the last part handed out again",
            [&](CReservedMemory& memory) { memory.Reuse(28 * small, 40 * small); },
            [](std::size_t page) { return page < 28; } },
    };
    for (const CCase& test : cases) {
        CReservedMemory memory(64 * small);
        memory.CommitUpTo(64 * small);
        std::memset(memory.Base(), 0x5A, 64 * small);
        memory.Idle(0, 32 * small);
        bool threw = false;
        t_reservedMemoryTestAllocationFails = true;
        try {
            test.change(memory);
        } catch (...) {
            threw = true;
        }
        t_reservedMemoryTestAllocationFails = false;
        EXPECT_FALSE(threw) << test.name;
        memory.ReleaseIdle();
        for (std::size_t page = 0; page < 64; ++page) {
            const bool gone = test.gone(page);
            EXPECT_EQ(memory.Base()[page * small + 200], gone ? 0 : 0x5A) << test.name << ", page " << page;
        }
    }
}

// A range of large pages that holds a few records (an empty document) costs
// a small page, not a whole large page zeroed at its first write.
TEST(CReservedMemory, ARangeOfLargePagesHoldingLittleTakesASmallPage)
{
    CReservedMemory memory(64 * LargePage, CReservedMemory::Pages::Large);
    memory.CommitUpTo(100);
    memory.Base()[0] = 0x5A;
    EXPECT_TRUE(Resident(memory, 0));
    EXPECT_FALSE(Resident(memory, LargePage - 1));
}

TEST(AllocateLargePages, ABufferIsWritableToItsEndAndABigOneStartsOnALargePage)
{
    const auto small = std::size_t(sysconf(_SC_PAGESIZE));
    const std::size_t sizes[] = { 100, small, LargePage - 1, LargePage, 3 * LargePage + 12345 };
    for (const std::size_t bytes : sizes) {
        SCOPED_TRACE(bytes);
        auto* data = static_cast<unsigned char*>(AllocateLargePages(bytes));
        ASSERT_NE(data, nullptr);
        if (bytes >= LargePage) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data) % LargePage, 0u);
        }
        std::memset(data, 0xA5, bytes);
        EXPECT_EQ(data[0], 0xA5);
        EXPECT_EQ(data[bytes - 1], 0xA5);
        FreeLargePages(data, bytes);
    }
}

TEST(CReservedMemory, ABackedAheadRangeIsBackedPastItsEndWhileItFillsButNotWhereItGaveBack)
{
    const std::size_t size = 64 * LargePage;
    CReservedMemory memory(size, CReservedMemory::Pages::Large, CReservedMemory::Backing::Ahead);
    // What it commits is backed before anything is written there.
    memory.CommitUpTo(1);
    EXPECT_TRUE(Resident(memory, 0));
    EXPECT_TRUE(Resident(memory, LargePage - 1));
    memory.Zero(0, LargePage);
    ASSERT_FALSE(Resident(memory, 0));
    // Filled a large page at a time in quick succession (twice in a row, in
    // case the machine paused this thread between two of them), the range
    // soon has the page past its end backed by the other thread.
    std::size_t end = LargePage;
    bool backedAhead = false;
    for (int attempt = 0; attempt < 8 && !backedAhead; ++attempt) {
        memory.CommitUpTo(end += LargePage);
        memory.CommitUpTo(end += LargePage);
        backedAhead = BecomesResident(memory, end);
    }
    EXPECT_TRUE(backedAhead);
    EXPECT_LE(end + LargePage, size / 2);
    EXPECT_FALSE(Resident(memory, 0)) << "given back, and not backed again";
    std::memset(memory.Base(), 0x5A, end);
    EXPECT_EQ(memory.Base()[end - 1], 0x5A);
}

TEST(CReservedMemory, ABackedAheadRangeGoesWhileItsPagesAreBeingBacked)
{
    for (int round = 0; round < 20; ++round) {
        CReservedMemory memory(
            16 * LargePage, CReservedMemory::Pages::Large, CReservedMemory::Backing::Ahead);
        for (std::size_t end = LargePage; end <= 4 * LargePage; end += LargePage)
            memory.CommitUpTo(end);
    }
}

// The tag range hands its large pages out to several threads, which make
// them usable in whatever order they run: a page taken first but made usable
// after the range was backed ahead of a later one must not be taken for
// backed.
TEST(CPagesAhead, APageMadeUsableAfterThePagesPastItWereBackedAheadIsUsable)
{
    const std::size_t size = 16 * LargePage;
    void* mapping = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(mapping, MAP_FAILED);
    auto* base = static_cast<std::byte*>(mapping);
    {
        CPagesAhead pages(base, size);
        ASSERT_NE(FillPastTwoPagesUntilBackedAhead(pages, base), 0u);
        pages.MakeUsable(0, 2 * LargePage);
        ASSERT_TRUE(Resident(base));
        ASSERT_TRUE(Resident(base + 2 * LargePage - 1));
        base[2 * LargePage - 1] = std::byte { 0x5A };
        EXPECT_EQ(base[2 * LargePage - 1], std::byte { 0x5A });
    }
    munmap(mapping, size);
}

// A fill that stopped (a whole document coloured) gives back what the threads
// backed past its end, and nothing of what the owners took: neither a page
// written below the end nor a page another owner took first and makes usable
// later. The range fills on as before afterwards.
TEST(CPagesAhead, GivingBackUnusedPagesFreesOnlyWhatLiesPastTheOwnersEnd)
{
    const std::size_t size = 16 * LargePage;
    void* mapping = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(mapping, MAP_FAILED);
    auto* base = static_cast<std::byte*>(mapping);
    {
        CPagesAhead pages(base, size);
        const std::size_t end = FillPastTwoPagesUntilBackedAhead(pages, base);
        ASSERT_NE(end, 0u);
        base[end - 1] = std::byte { 0x5A };

        CPagesAhead::GiveBackUnused();
        EXPECT_FALSE(Resident(base + end));
        EXPECT_FALSE(Resident(base + end + 2 * LargePage - 1));
        EXPECT_EQ(base[end - 1], std::byte { 0x5A });

        pages.MakeUsable(0, 2 * LargePage);
        base[2 * LargePage - 1] = std::byte { 0x33 };
        pages.MakeUsable(end, end + LargePage);
        EXPECT_TRUE(Resident(base + end + LargePage - 1));
        base[end + LargePage - 1] = std::byte { 0x44 };
        EXPECT_EQ(base[2 * LargePage - 1], std::byte { 0x33 });
        EXPECT_EQ(base[end - 1], std::byte { 0x5A });
        EXPECT_EQ(base[end + LargePage - 1], std::byte { 0x44 });
    }
    munmap(mapping, size);
}

// The tag pools of two threads take the pages of one range in turn, quickly
// enough that the range is backed ahead by several threads at once: each
// page an owner takes, whether backed ahead, being backed or not reached by
// them, is writable to its last byte and keeps what its owner wrote.
TEST(CPagesAhead, PagesTakenInTurnByTwoOwnersWhileBackedAheadKeepWhatEachWrote)
{
    const std::size_t pages = 48;
    const std::size_t size = pages * LargePage;
    void* mapping = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(mapping, MAP_FAILED);
    auto* base = static_cast<std::byte*>(mapping);
    {
        CPagesAhead range(base, size);
        std::atomic<std::size_t> next { 0 };
        const auto owner = [&] {
            for (std::size_t page; (page = next.fetch_add(1)) < pages;) {
                range.MakeUsable(page * LargePage, (page + 1) * LargePage);
                std::memset(base + page * LargePage, int(page + 1), LargePage);
            }
        };
        std::thread other(owner);
        owner();
        other.join();
        for (std::size_t page = 0; page < pages; ++page) {
            const std::byte expected { static_cast<unsigned char>(page + 1) };
            EXPECT_EQ(base[page * LargePage], expected) << page;
            EXPECT_EQ(base[(page + 1) * LargePage - 1], expected) << page;
        }
    }
    munmap(mapping, size);
}
