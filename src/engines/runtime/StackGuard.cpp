/*
 * Asks pthreads once per thread where the stack lies and caches the lowest address that still
 * leaves the reserve free.
 */
#include "engines/runtime/StackGuard.h"

#include <pthread.h>

namespace engines {

namespace {

std::uintptr_t MeasureStackLimit()
{
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0)
        return 0;
    void* base = nullptr;
    std::size_t size = 0;
    const bool known = pthread_attr_getstack(&attr, &base, &size) == 0;
    pthread_attr_destroy(&attr);
    // A stack of at most twice the reserve gives 0, which makes StackNearlyFull false there.
    if (!known || size <= 2 * StackReserve)
        return 0;
    return reinterpret_cast<std::uintptr_t>(base) + StackReserve;
}

} // namespace

std::uintptr_t StackLimitOfThisThread()
{
    thread_local const std::uintptr_t limit = MeasureStackLimit();
    return limit;
}

} // namespace engines
