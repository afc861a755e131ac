#pragma once

#include "platform/CountedRef.h"

namespace platform {

class Dispatch;

// Out-of-line reference steps, so that this header and Variant.h need only a
// declaration of Dispatch. Both accept null.
void AddDispatchReference(const Dispatch* object) noexcept;
void ReleaseDispatchReference(const Dispatch* object) noexcept;

// How automation objects are counted: through their common base, whose count
// is atomic.
struct DispatchCounting {
    static void AddRef(const Dispatch* object) noexcept { AddDispatchReference(object); }
    static void Release(const Dispatch* object) noexcept { ReleaseDispatchReference(object); }
};

// A counted reference to an automation object: `DispatchRef<CXArray> a(new CXArray)`.
template <class T> using DispatchRef = CountedRef<T, DispatchCounting>;

using DispatchPtr = DispatchRef<Dispatch>;

} // namespace platform
