#pragma once

#include "platform/CountedRef.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engines::jscript {

class GcObject;
class Heap;

// Walks the references one object holds (see GcObject::Trace).
class GcTracer {
public:
    virtual ~GcTracer() = default;
    virtual void Visit(GcObject* object) = 0;
};

// Base of everything a script value may point at: objects, functions,
// scopes. Reference counted without atomics, since only the engine's thread
// touches them (the program's handles on script objects hand their releases
// back to that thread). The count frees an object as soon as nothing holds it;
// the heap's cycle collection (see Heap) frees what only a cycle holds. A
// class reports every counted reference it holds in Trace and drops them in
// ClearReferences; a reference it does not report only keeps its target
// alive longer, one it reports but does not count would free it too early.
class GcObject {
public:
    GcObject(const GcObject&) = delete;
    GcObject& operator=(const GcObject&) = delete;

    void AddRef() noexcept { ++m_references; }
    void Release() noexcept
    {
        if (--m_references == 0)
            Unreferenced();
    }
    std::int32_t ReferenceCount() const noexcept { return m_references; }
    Heap& OwnerHeap() const noexcept { return *m_heap; }

    virtual void Trace(GcTracer& tracer);
    virtual void ClearReferences();

protected:
    explicit GcObject(Heap& heap);
    virtual ~GcObject();

private:
    friend class Heap;
    friend struct GcAccess;
    void Unreferenced() noexcept;

    Heap* m_heap;
    GcObject* m_previous = nullptr;
    GcObject* m_next = nullptr;
    std::int32_t m_references = 0;
    // Working count and state of a cycle collection.
    std::int32_t m_gcCount = 0;
    std::uint8_t m_gcState = 0;
};

// Counted pointer to a GcObject.
template <class T> using Ref = platform::CountedRef<T>;

// Every GcObject of one engine. Objects whose count falls to zero are freed
// through a queue, so that dropping a long chain of objects never recurses.
// Collect() frees the objects that only cycles keep alive: an object counted
// more often than the heap's own objects refer to it is held from outside
// (a variable of the running code, the engine, the program), and whatever it
// reaches stays; the rest is garbage, whose references are dropped so that
// the counts free it. Engine thread only.
class Heap {
public:
    Heap() = default;
    Heap(const Heap&) = delete;
    Heap& operator=(const Heap&) = delete;
    ~Heap();

    template <class T, class... A> Ref<T> New(A&&... arguments)
    {
        return Ref<T>(new T(*this, std::forward<A>(arguments)...));
    }

    // Whether enough objects were made since the last collection to make
    // another worth its time.
    bool WantsCollection() const noexcept { return m_madeSinceCollection > m_threshold; }
    void Collect();
    // Drops every reference of every object, then frees them all: the end of
    // the engine. An object something outside still holds stays allocated,
    // emptied, until it is let go, and then no longer needs the heap.
    void ClearAll();
    std::size_t ObjectCount() const noexcept { return m_count; }

private:
    friend class GcObject;
    void Link(GcObject* object) noexcept;
    void Unlink(GcObject* object) noexcept;
    void Free(GcObject* object) noexcept;

    GcObject* m_first = nullptr;
    std::size_t m_count = 0;
    std::size_t m_madeSinceCollection = 0;
    std::size_t m_threshold = 20000;
    std::vector<GcObject*> m_freeing;
    bool m_draining = false;
};

} // namespace engines::jscript
