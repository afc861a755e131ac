#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace platform {

// How a CountedRef counts by default: through the object's own AddRef and
// Release members, which needs the object's class wherever a reference is
// taken or dropped.
struct MemberCounting {
    template <class T> static void AddRef(T* object) noexcept
    {
        if (object)
            object->AddRef();
    }
    template <class T> static void Release(T* object) noexcept
    {
        if (object)
            object->Release();
    }
};

// A counted pointer to an object that counts its own references (the last
// release frees it): holding one keeps the object alive. Copying adds a
// reference, moving hands it over. Safe to copy between threads when the
// object's count is atomic; one CountedRef itself is not meant to be written
// by two threads at once. The script engines' values, the Java debugger's
// commands and the automation objects (DispatchRef, whose counting goes out
// of line so that a declaration of their base is enough) are held this way.
//
// Objects start with no reference: `CountedRef<T> a(new T)` takes the first
// one. `Adopt` takes over a reference that someone already counted.
template <class T, class Counting = MemberCounting> class CountedRef {
public:
    CountedRef() noexcept = default;
    CountedRef(std::nullptr_t) noexcept { }
    CountedRef(T* object) noexcept
        : m_object(object)
    {
        Counting::AddRef(m_object);
    }
    CountedRef(const CountedRef& other) noexcept
        : CountedRef(other.m_object)
    {
    }
    CountedRef(CountedRef&& other) noexcept
        : m_object(std::exchange(other.m_object, nullptr))
    {
    }
    // From a reference to a derived class.
    template <class U>
    requires std::is_convertible_v<U*, T*> CountedRef(const CountedRef<U, Counting>& other)
    noexcept
        : CountedRef(other.get())
    {
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> CountedRef(CountedRef<U, Counting>&& other)
    noexcept
        : m_object(other.Detach())
    {
    }
    ~CountedRef() { Counting::Release(m_object); }

    CountedRef& operator=(CountedRef other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }

    // Takes over one reference the caller already holds (no count added).
    static CountedRef Adopt(T* object) noexcept
    {
        CountedRef ref;
        ref.m_object = object;
        return ref;
    }
    // Gives up the reference without releasing it; the caller now owns it.
    T* Detach() noexcept { return std::exchange(m_object, nullptr); }
    void Reset() noexcept { *this = CountedRef(); }

    T* get() const noexcept { return m_object; }
    T* operator->() const noexcept { return m_object; }
    T& operator*() const noexcept { return *m_object; }
    explicit operator bool() const noexcept { return m_object != nullptr; }
    friend bool operator==(const CountedRef& a, const CountedRef& b) noexcept
    {
        return a.m_object == b.m_object;
    }

private:
    T* m_object = nullptr;
};

} // namespace platform
