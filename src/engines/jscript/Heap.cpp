/*
 * Frees script objects, at once when their count falls to zero and by a collection when only a
 * cycle holds them. Each object links itself into its heap's list on construction and out of it on
 * destruction, and that list is what a collection walks. A collection works on copies of the
 * counts, using the Trace of each object to find what is held from outside, then empties the rest
 * and lets the real counts free it.
 */
#include "engines/jscript/Heap.h"

#include <QtGlobal>
#include <algorithm>

namespace engines::jscript {

namespace {

enum GcState : std::uint8_t { Unvisited = 0, Reachable = 1, Garbage = 2 };

// Step 2 of a collection: each reference from one heap object to another
// takes one from the target's working count.
class InternalReferences final : public GcTracer {
public:
    void Visit(GcObject* object) override;
};

// Step 3: marks what an object held from outside reaches.
class Reach final : public GcTracer {
public:
    explicit Reach(std::vector<GcObject*>& work)
        : m_work(work)
    {
    }
    void Visit(GcObject* object) override;

private:
    std::vector<GcObject*>& m_work;
};

} // namespace

// The tracers reach the private working fields through these.
struct GcAccess {
    static std::int32_t& Count(GcObject* o) { return o->m_gcCount; }
    static std::uint8_t& State(GcObject* o) { return o->m_gcState; }
};

namespace {

void InternalReferences::Visit(GcObject* object)
{
    if (object)
        --GcAccess::Count(object);
}

void Reach::Visit(GcObject* object)
{
    // The state test queues an object only once, which also ends the walk around a cycle.
    if (object && GcAccess::State(object) != Reachable) {
        GcAccess::State(object) = Reachable;
        m_work.push_back(object);
    }
}

} // namespace

GcObject::GcObject(Heap& heap)
    : m_heap(&heap)
{
    heap.Link(this);
}

GcObject::~GcObject()
{
    if (m_heap)
        m_heap->Unlink(this);
}

void GcObject::Trace(GcTracer&)
{
}

void GcObject::ClearReferences()
{
}

void GcObject::Unreferenced() noexcept
{
    if (m_heap)
        m_heap->Free(this);
    else
        delete this;
}

Heap::~Heap()
{
    ClearAll();
    // Survivors are still held from outside; cut off from the heap, they later delete themselves
    // without touching it.
    for (GcObject* o = m_first; o; o = o->m_next)
        o->m_heap = nullptr;
}

void Heap::Link(GcObject* object) noexcept
{
    object->m_next = m_first;
    if (m_first)
        m_first->m_previous = object;
    m_first = object;
    ++m_count;
    ++m_madeSinceCollection;
}

void Heap::Unlink(GcObject* object) noexcept
{
    if (object->m_previous)
        object->m_previous->m_next = object->m_next;
    else
        m_first = object->m_next;
    if (object->m_next)
        object->m_next->m_previous = object->m_previous;
    --m_count;
}

void Heap::Free(GcObject* object) noexcept
{
    m_freeing.push_back(object);
    // Deleting an object can release others and re-enter here. Those calls only queue, and the
    // outermost one deletes, so the stack stays flat.
    if (m_draining)
        return;
    m_draining = true;
    while (!m_freeing.empty()) {
        GcObject* next = m_freeing.back();
        m_freeing.pop_back();
        delete next;
    }
    m_draining = false;
}

void Heap::Collect()
{
    m_madeSinceCollection = 0;
    for (GcObject* o = m_first; o; o = o->m_next) {
        o->m_gcCount = o->m_references;
        o->m_gcState = Unvisited;
    }
    InternalReferences internal;
    for (GcObject* o = m_first; o; o = o->m_next)
        o->Trace(internal);
    std::vector<GcObject*> work;
    for (GcObject* o = m_first; o; o = o->m_next) {
        // Two objects that hold only each other have count 1 each and drop to 0. If a variable
        // also holds the first, it keeps 2 - 1 = 1 and starts the walk that reaches the second.
        if (o->m_gcCount > 0 && o->m_gcState != Reachable) {
            o->m_gcState = Reachable;
            work.push_back(o);
        }
    }
    Reach reach(work);
    while (!work.empty()) {
        GcObject* o = work.back();
        work.pop_back();
        o->Trace(reach);
    }
    std::vector<GcObject*> garbage;
    for (GcObject* o = m_first; o; o = o->m_next)
        if (o->m_gcState != Reachable)
            garbage.push_back(o);
    // Held while their references go, so none is freed half-way through.
    for (GcObject* o : garbage)
        o->AddRef();
    for (GcObject* o : garbage)
        o->ClearReferences();
    for (GcObject* o : garbage)
        o->Release();
    // m_count now covers the survivors only: 15000 of them put the next collection after 30000 new
    // objects, 5000 after the minimum of 20000.
    m_threshold = std::max<std::size_t>(20000, m_count * 2);
}

void Heap::ClearAll()
{
    // A separate list is needed because releasing objects unlinks them from the heap's own; the
    // extra count keeps every pointer in it valid until its turn.
    std::vector<GcObject*> all;
    all.reserve(m_count);
    for (GcObject* o = m_first; o; o = o->m_next)
        all.push_back(o);
    for (GcObject* o : all)
        o->AddRef();
    for (GcObject* o : all)
        o->ClearReferences();
    for (GcObject* o : all)
        o->Release();
}

} // namespace engines::jscript
