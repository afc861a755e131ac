/*
 * Rounds a buffer's start up and its end down to 2 MB boundaries and advises the range between.
 */
#include "platform/LargePages.h"

#include <cstdint>
#include <sys/mman.h>

namespace platform {

void AdviseLargePages(void* data, std::size_t bytes) noexcept
{
    constexpr std::uintptr_t LargePage = std::uintptr_t(2) << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    // A 4 MB buffer starting at 1 MB gives 2 to 4 MB.
    const std::uintptr_t first = (begin + LargePage - 1) / LargePage * LargePage;
    const std::uintptr_t last = (begin + bytes) / LargePage * LargePage;
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

} // namespace platform
