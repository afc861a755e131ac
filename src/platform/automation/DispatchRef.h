#pragma once

#include <cstddef>
#include <utility>

namespace platform {

class Dispatch;

// Out-of-line reference steps, so that this header and Variant.h need only a
// declaration of Dispatch. Both accept null.
void AddDispatchReference(const Dispatch* object) noexcept;
void ReleaseDispatchReference(const Dispatch* object) noexcept;

// A counted reference to an automation object: holding one keeps the object
// alive, the last one to go deletes it. Copying adds a reference, moving hands
// it over. Safe to copy between threads (the count is atomic); one DispatchRef
// instance itself is not meant to be written by two threads at once.
//
// Objects start with no reference: `DispatchRef<CXArray> a(new CXArray)` takes
// the first one. `Adopt` takes over a reference that someone already counted.
template <class T> class DispatchRef {
public:
    DispatchRef() noexcept = default;
    DispatchRef(std::nullptr_t) noexcept { }
    DispatchRef(T* object) noexcept
        : m_object(object)
    {
        AddDispatchReference(AsBase(m_object));
    }
    DispatchRef(const DispatchRef& other) noexcept
        : DispatchRef(other.m_object)
    {
    }
    DispatchRef(DispatchRef&& other) noexcept
        : m_object(std::exchange(other.m_object, nullptr))
    {
    }
    template <class U>
    DispatchRef(const DispatchRef<U>& other) noexcept
        : DispatchRef(other.get())
    {
    }
    template <class U>
    DispatchRef(DispatchRef<U>&& other) noexcept
        : m_object(other.Detach())
    {
    }
    ~DispatchRef() { ReleaseDispatchReference(AsBase(m_object)); }

    DispatchRef& operator=(DispatchRef other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }

    // Takes over one reference the caller already holds (no count added).
    static DispatchRef Adopt(T* object) noexcept
    {
        DispatchRef ref;
        ref.m_object = object;
        return ref;
    }
    // Gives up the reference without releasing it; the caller now owns it.
    T* Detach() noexcept { return std::exchange(m_object, nullptr); }
    void Reset() noexcept { *this = DispatchRef(); }

    T* get() const noexcept { return m_object; }
    T* operator->() const noexcept { return m_object; }
    T& operator*() const noexcept { return *m_object; }
    explicit operator bool() const noexcept { return m_object != nullptr; }
    friend bool operator==(const DispatchRef& a, const DispatchRef& b) noexcept
    {
        return a.m_object == b.m_object;
    }

private:
    static const Dispatch* AsBase(T* object) noexcept { return object; }

    T* m_object = nullptr;
};

using DispatchPtr = DispatchRef<Dispatch>;

} // namespace platform
