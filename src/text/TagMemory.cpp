#include "text/TagMemory.h"

#include <array>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr std::size_t Granule = 16;
constexpr std::size_t LargestPooled = 256; // larger tags use the general allocator
constexpr std::size_t ClassCount = LargestPooled / Granule;
constexpr std::size_t ChunkBytes = 64 * 1024;

struct CFreeBlock {
    CFreeBlock* next;
};

class CPools {
public:
    void* Allocate(std::size_t size)
    {
        const std::size_t index = (size + Granule - 1) / Granule - 1;
        CFreeBlock*& head = m_free[index];
        if (!head)
            Refill(head, (index + 1) * Granule);
        CFreeBlock* block = head;
        head = block->next;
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
    void Refill(CFreeBlock*& head, std::size_t blockSize)
    {
        // The blocks are constructed over when handed out: no need to zero them.
        m_chunks.push_back(std::make_unique_for_overwrite<std::byte[]>(ChunkBytes));
        std::byte* base = m_chunks.back().get();
        for (std::size_t offset = 0; offset + blockSize <= ChunkBytes; offset += blockSize) {
            auto* block = reinterpret_cast<CFreeBlock*>(base + offset);
            block->next = head;
            head = block;
        }
    }

    std::array<CFreeBlock*, ClassCount> m_free {};
    std::vector<std::unique_ptr<std::byte[]>> m_chunks;
};

CPools& Pools()
{
    // Never destroyed: tags of documents freed late at exit still come back here.
    thread_local CPools& pools = *new CPools;
    return pools;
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
