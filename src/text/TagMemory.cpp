#include "text/TagMemory.h"

#include "text/PagesAhead.h"
#include "text/TagMemoryUsage.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <new>
#include <sys/mman.h>

namespace {

using TagMemory::Granule;

// One large page: tags fill their chunks densely, and a large page costs one
// page fault where small pages would cost hundreds, which on a large page
// was most of what colouring it from the top cost.
constexpr std::size_t ChunkBytes = 2 * 1024 * 1024;
// Room for some hundred million tags: the address space only.
constexpr std::size_t RangeBytes = std::size_t(8) << 30;
static_assert(RangeBytes / Granule < (std::size_t(1) << 32) - 1, "every index fits in 32 bits");
constexpr std::size_t ChunkCount = RangeBytes / ChunkBytes;
constexpr std::size_t ListedBytes = 4096; // blocks up to this size have a free list in the array
constexpr std::size_t ListCount = ListedBytes / Granule;

struct CFreeBlock {
    CFreeBlock* next;
};

// The reserved range, shared by the threads: each takes whole chunks from it.
class CRange {
public:
    static CRange& Instance()
    {
        // Never destroyed: tags of documents freed late at exit still live here.
        static CRange& range = *new CRange;
        return range;
    }

    // `count` chunks in a row, usable, aligned to a large page.
    std::byte* TakeChunks(std::size_t count)
    {
        const std::size_t first = m_nextChunk.fetch_add(count);
        if (first + count > ChunkCount)
            throw std::bad_alloc();
        m_pages.MakeUsable(first * ChunkBytes, (first + count) * ChunkBytes);
        return m_start + first * ChunkBytes;
    }

private:
    CRange()
        : m_start(Reserve())
        , m_pages(m_start, RangeBytes)
    {
        TagMemory::s_origin = m_start - Granule;
    }

    // Address space only: no page is usable, or costs memory, before its
    // chunk is taken.
    static std::byte* Reserve()
    {
        const std::size_t mappingBytes = RangeBytes + ChunkBytes;
        void* mapping
            = mmap(nullptr, mappingBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (mapping == MAP_FAILED)
            throw std::bad_alloc();
        const auto start = reinterpret_cast<std::uintptr_t>(mapping);
        auto* aligned
            = reinterpret_cast<std::byte*>((start + ChunkBytes - 1) & ~std::uintptr_t(ChunkBytes - 1));
        madvise(aligned, RangeBytes, MADV_HUGEPAGE);
        return aligned;
    }

    std::byte* const m_start; // the first chunk
    CPagesAhead m_pages;
    std::atomic<std::size_t> m_nextChunk { 0 };
};

class CPools {
public:
    void* Allocate(std::size_t size)
    {
        const std::size_t blockSize = (size + Granule - 1) / Granule * Granule;
        m_bytesInUse += blockSize;
        CFreeBlock*& head = FreeList(blockSize);
        if (head) {
            CFreeBlock* block = head;
            head = block->next;
            return block;
        }
        return Carve(blockSize);
    }
    void Free(void* pointer, std::size_t size) noexcept
    {
        const std::size_t blockSize = (size + Granule - 1) / Granule * Granule;
        m_bytesInUse -= blockSize;
        auto* block = static_cast<CFreeBlock*>(pointer);
        CFreeBlock*& head = FreeList(blockSize);
        block->next = head;
        head = block;
    }

    quint64 BytesInUse() const noexcept { return m_bytesInUse; }

private:
    CFreeBlock*& FreeList(std::size_t blockSize)
    {
        if (blockSize <= ListedBytes)
            return m_free[blockSize / Granule - 1];
        return m_largeFree[blockSize];
    }

    // Fresh blocks of every size come from the current chunk in turn, so
    // memory is only written when a tag is made in it.
    void* Carve(std::size_t blockSize)
    {
        if (blockSize > ChunkBytes)
            return CRange::Instance().TakeChunks((blockSize + ChunkBytes - 1) / ChunkBytes);
        if (m_left < blockSize) {
            m_next = CRange::Instance().TakeChunks(1);
            m_left = ChunkBytes;
        }
        void* block = m_next;
        m_next += blockSize;
        m_left -= blockSize;
        return block;
    }

    std::array<CFreeBlock*, ListCount> m_free {};
    std::map<std::size_t, CFreeBlock*> m_largeFree; // blocks past ListedBytes, by size
    std::byte* m_next = nullptr;
    std::size_t m_left = 0;
    quint64 m_bytesInUse = 0;
};

CPools& Pools()
{
    // Never destroyed: tags of documents freed late at exit still come back
    // here. A plain pointer in the thread's static block: every tag and handle
    // asks for it, and a thread-local with an initialiser (or one reached
    // through the dynamic model) would cost a call each time.
    static thread_local CPools* pools __attribute__((tls_model("initial-exec"))) = nullptr;
    if (!pools) [[unlikely]]
        pools = new CPools;
    return *pools;
}

} // namespace

namespace TagMemory {

void* Allocate(std::size_t size)
{
    return Pools().Allocate(size);
}

void Free(void* block, std::size_t size) noexcept
{
    if (block)
        Pools().Free(block, size);
}

quint64 BytesInUse() noexcept
{
    return Pools().BytesInUse();
}

} // namespace TagMemory
