#pragma once

#include "text/ReservedMemory.h"

#include <cstddef>
#include <memory>
#include <vector>

// The allocator of large arrays that are written end to end as they grow:
// the arrays a Files tab's builder makes for each merge (sort keys, the
// listed labels) and a workspace tree's table of items. From a megabyte on
// such an array is mapped on its own in large pages, since writing fresh
// small pages costs a page fault per 4 KiB, which was most of sorting and
// placing a batch of 10^5 files. Any thread.
template <class T> struct CBulkAllocator {
    using value_type = T;
    static constexpr std::size_t LargeBytes = std::size_t(1) << 20;

    CBulkAllocator() = default;
    template <class U> CBulkAllocator(const CBulkAllocator<U>&) noexcept { }

    T* allocate(std::size_t count)
    {
        if (count * sizeof(T) >= LargeBytes)
            return static_cast<T*>(AllocateLargePages(MappedBytes(count)));
        return std::allocator<T>().allocate(count);
    }
    void deallocate(T* data, std::size_t count) noexcept
    {
        if (count * sizeof(T) >= LargeBytes)
            FreeLargePages(data, MappedBytes(count));
        else
            std::allocator<T>().deallocate(data, count);
    }
    // Whole large pages: the part of one at the end would take small pages.
    static std::size_t MappedBytes(std::size_t count) noexcept
    {
        constexpr std::size_t LargePage = std::size_t(2) << 20;
        return (count * sizeof(T) + LargePage - 1) / LargePage * LargePage;
    }
    template <class U> bool operator==(const CBulkAllocator<U>&) const noexcept { return true; }
};

template <class T> using BulkVector = std::vector<T, CBulkAllocator<T>>;
