#pragma once

#include <QtGlobal>
#include <cstddef>

// Memory for syntax tags and their handles: scans make and drop them by the
// thousand, so they come from free lists of blocks of fixed sizes rather
// than from the general allocator. Blocks are kept for reuse and never
// returned before exit. Each thread has its own lists (tags live on the UI
// thread; tests may make them elsewhere).
//
// Every block lies in one range of address space reserved once, so that a
// 32-bit index names it (CTagLink): tags link to each other and to their
// handles by such indexes, and a large page holds a million and a half
// tags, each with four links.
namespace TagMemory {

constexpr std::size_t Granule = 8; // blocks start at multiples of it from the range's start

void* Allocate(std::size_t size);
void Free(void* block, std::size_t size) noexcept;

// Where index 0 would lie: a granule before the range, so that no block has
// index 0, which stands for "none". Null until the first block is handed
// out, when no other index exists yet.
inline std::byte* s_origin = nullptr;

// The index of a block (of memory inside one); 0 for null.
inline quint32 IndexOf(const void* block) noexcept
{
    return block ? quint32((static_cast<const std::byte*>(block) - s_origin) / Granule) : 0;
}
inline void* At(quint32 index) noexcept
{
    return index ? s_origin + std::size_t(index) * Granule : nullptr;
}

} // namespace TagMemory

// A link to a tag or a handle, four bytes instead of a pointer's eight. Reads
// and assigns like the pointer it stands for.
template <typename T> class CTagLink {
public:
    CTagLink() = default;
    explicit CTagLink(T* target) noexcept
        : m_index(TagMemory::IndexOf(target))
    {
    }
    CTagLink& operator=(T* target) noexcept
    {
        m_index = TagMemory::IndexOf(target);
        return *this;
    }
    operator T*() const noexcept { return static_cast<T*>(TagMemory::At(m_index)); }
    T* operator->() const noexcept { return static_cast<T*>(TagMemory::At(m_index)); }
    T* Get() const noexcept { return static_cast<T*>(TagMemory::At(m_index)); }

private:
    quint32 m_index = 0;
};
