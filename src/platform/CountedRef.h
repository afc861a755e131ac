#pragma once

#include <cstddef>
#include <utility>

namespace platform {

// A counted pointer to an object that counts its own references (AddRef and
// Release, the last Release frees it): holding one keeps the object alive.
// Copying adds a reference, moving hands it over. The script engines' values
// and the Java debugger's commands are held this way; automation objects
// have DispatchRef, which goes through their common base.
template <class T> class CountedRef {
public:
    CountedRef() noexcept = default;
    CountedRef(std::nullptr_t) noexcept { }
    CountedRef(T* object) noexcept
        : m_object(object)
    {
        if (m_object)
            m_object->AddRef();
    }
    CountedRef(const CountedRef& other) noexcept
        : CountedRef(other.m_object)
    {
    }
    CountedRef(CountedRef&& other) noexcept
        : m_object(std::exchange(other.m_object, nullptr))
    {
    }
    template <class U>
    CountedRef(const CountedRef<U>& other) noexcept
        : CountedRef(static_cast<T*>(other.get()))
    {
    }
    ~CountedRef()
    {
        if (m_object)
            m_object->Release();
    }
    CountedRef& operator=(CountedRef other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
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
