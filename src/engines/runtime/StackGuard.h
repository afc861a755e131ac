#pragma once

#include <cstdint>

namespace engines {

// Room left on a thread's stack for what a call needs before it checks again.
inline constexpr std::uintptr_t StackReserve = 256 * 1024;

// The lowest stack address the calling thread may use with the reserve kept,
// or 0 when the stack's extent is unknown. Asked once per thread.
std::uintptr_t StackLimitOfThisThread();

// Whether the calling thread's stack has come down to its reserve: the
// interpreters and parsers, which recurse with the script's nesting, stop
// with "Out of stack space" there instead of running off the stack's end.
inline bool StackNearlyFull() noexcept
{
    const char probe = 0;
    return reinterpret_cast<std::uintptr_t>(&probe) < StackLimitOfThisThread();
}

} // namespace engines
