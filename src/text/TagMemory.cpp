#include "text/TagMemory.h"

#include <array>
#include <cstdint>
#include <new>
#include <sys/mman.h>

namespace {

constexpr std::size_t Granule = 16;
constexpr std::size_t LargestPooled = 256; // larger tags use the general allocator
constexpr std::size_t ClassCount = LargestPooled / Granule;
// One large page: tags fill their chunks densely, and a large page costs one
// page fault where small pages would cost hundreds, which on a large page
// was most of what colouring it from the top cost.
constexpr std::size_t ChunkBytes = 2 * 1024 * 1024;

struct CFreeBlock {
    CFreeBlock* next;
};

class CPools {
public:
    void* Allocate(std::size_t size)
    {
        const std::size_t index = (size + Granule - 1) / Granule - 1;
        CFreeBlock*& head = m_free[index];
        if (head) {
            CFreeBlock* block = head;
            head = block->next;
            return block;
        }
        // Fresh blocks of every size come from the current chunk in turn, so
        // memory is only written when a tag is made in it.
        const std::size_t blockSize = (index + 1) * Granule;
        if (m_left < blockSize) {
            m_next = NewChunk();
            m_left = ChunkBytes;
        }
        void* block = m_next;
        m_next += blockSize;
        m_left -= blockSize;
        return block;
    }
    void Free(void* pointer, std::size_t size) noexcept
    {
        const std::size_t index = (size + Granule - 1) / Granule - 1;
        auto* block = static_cast<CFreeBlock*>(pointer);
        block->next = m_free[index];
        m_free[index] = block;
    }

private:
    // A chunk aligned to a large page, which the system is asked to back
    // with one. Chunks are never given back.
    static std::byte* NewChunk()
    {
        const std::size_t mappingBytes = 2 * ChunkBytes;
        void* mapping
            = mmap(nullptr, mappingBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED)
            throw std::bad_alloc();
        const auto start = reinterpret_cast<std::uintptr_t>(mapping);
        const std::uintptr_t aligned = (start + ChunkBytes - 1) & ~std::uintptr_t(ChunkBytes - 1);
        if (aligned > start)
            munmap(mapping, aligned - start);
        if (const std::uintptr_t tail = start + mappingBytes - (aligned + ChunkBytes))
            munmap(reinterpret_cast<void*>(aligned + ChunkBytes), tail);
        madvise(reinterpret_cast<void*>(aligned), ChunkBytes, MADV_HUGEPAGE);
        return reinterpret_cast<std::byte*>(aligned);
    }

    std::array<CFreeBlock*, ClassCount> m_free {};
    std::byte* m_next = nullptr;
    std::size_t m_left = 0;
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
    if (size == 0 || size > LargestPooled)
        return ::operator new(size);
    return Pools().Allocate(size);
}

void Free(void* block, std::size_t size) noexcept
{
    if (!block)
        return;
    if (size == 0 || size > LargestPooled) {
        ::operator delete(block);
        return;
    }
    Pools().Free(block, size);
}

} // namespace TagMemory
