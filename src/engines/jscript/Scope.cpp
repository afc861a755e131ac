/*
 * Finds variables by name in one link of a scope chain and adds the ones eval declares while a
 * function runs. Function and frame scopes search the numbered slots of the function's code first,
 * then an extra object that is created with the first declaration no slot can hold. A with scope
 * stores no variables and passes declarations to its parent. Find hands out pointers into this
 * storage, so callers read and write variables in place. Trace reports what a scope refers to, and
 * ClearReferences lets go of it.
 */
#include "engines/jscript/Scope.h"

#include "engines/jscript/Realm.h"

namespace engines::jscript {

// The hash comparison rejects most names cheaply, and the text comparison settles equal hashes.
// With names a, b, a in slots 0, 1 and 2, a search for a gives 2.
std::int32_t SlotOf(const FunctionCode& code, const PropertyKey& name)
{
    // Later slots first: a parameter named twice answers to its last slot.
    for (std::size_t i = code.slotNames.size(); i-- > 0;) {
        const PropertyKey& slotName = *code.slotNames[i];
        if (slotName.Hash() == name.Hash() && slotName.View() == name.View())
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

namespace {

// Eval's declarations in a function: plain properties of an object of their own.
Value* FindExtra(Realm& realm, Ref<JsObject>& extra, const PropertyKey& name)
{
    // No object means eval has added nothing here, so a lookup allocates nothing.
    if (!extra)
        return nullptr;
    PropertyMap::Entry* entry = extra->Properties().Find(name.View(), name.Hash());
    (void)realm;
    return entry ? &entry->value : nullptr;
}

void DeclareExtra(Realm& realm, Ref<JsObject>& extra, const PropertyKey& name, Value value)
{
    if (!extra)
        extra = realm.GetHeap().New<JsObject>(nullptr);
    if (!extra->Properties().Find(name.View(), name.Hash()))
        extra->Properties().Add(name.Name(), name.Hash(), std::move(value), 0);
}

} // namespace

Scope::Scope(Heap& heap, Kind kind, Ref<Scope> parent)
    : GcObject(heap)
    , m_kind(kind)
    , m_parent(std::move(parent))
{
}

void Scope::Trace(GcTracer& tracer)
{
    if (m_parent)
        tracer.Visit(m_parent.get());
}

void Scope::ClearReferences()
{
    m_parent = nullptr;
}

// The slots get their full number here and the vector never grows, so pointers into it stay valid
// while the scope lives. The code is held by a plain pointer and must outlive the scope.
FunctionScope::FunctionScope(Heap& heap, const FunctionCode* code, Ref<Scope> parent)
    : Scope(heap, Kind::Function, std::move(parent))
    , m_code(code)
    , m_slots(code->slotCount)
{
}

Value* FunctionScope::Find(Realm& realm, const PropertyKey& name)
{
    const std::int32_t slot = SlotOf(*m_code, name);
    if (slot >= 0 && static_cast<std::size_t>(slot) < m_slots.size())
        return &m_slots[static_cast<std::size_t>(slot)];
    return FindExtra(realm, m_extra, name);
}

void FunctionScope::Declare(Realm& realm, const PropertyKey& name, Value value)
{
    if (Value* existing = Find(realm, name)) {
        // A declaration that brings undefined leaves an existing variable alone: if x holds 5,
        // declaring x again without a value keeps 5.
        if (!value.IsUndefined())
            *existing = std::move(value);
        return;
    }
    DeclareExtra(realm, m_extra, name, std::move(value));
}

void FunctionScope::Trace(GcTracer& tracer)
{
    Scope::Trace(tracer);
    for (const Value& v : m_slots)
        TraceValue(tracer, v);
    if (m_extra)
        tracer.Visit(m_extra.get());
}

void FunctionScope::ClearReferences()
{
    Scope::ClearReferences();
    // The number of slots stays the same, so slot numbers remain in range after the values are
    // dropped.
    m_slots.assign(m_slots.size(), Value());
    m_extra = nullptr;
}

WithScope::WithScope(Heap& heap, Ref<JsObject> object, Ref<Scope> parent)
    : Scope(heap, Kind::With, std::move(parent))
    , m_object(std::move(object))
{
}

Value* WithScope::Find(Realm&, const PropertyKey&)
{
    return nullptr;
}

void WithScope::Declare(Realm& realm, const PropertyKey& name, Value value)
{
    if (Parent())
        Parent()->Declare(realm, name, std::move(value));
}

void WithScope::Trace(GcTracer& tracer)
{
    Scope::Trace(tracer);
    if (m_object)
        tracer.Visit(m_object.get());
}

void WithScope::ClearReferences()
{
    Scope::ClearReferences();
    m_object = nullptr;
}

FrameScope::FrameScope(Heap& heap, const FunctionCode* code, Value* locals, Ref<Scope> parent)
    : Scope(heap, Kind::Frame, std::move(parent))
    , m_code(code)
    , m_slots(locals)
{
}

Value* FrameScope::Find(Realm& realm, const PropertyKey& name)
{
    const std::int32_t slot = SlotOf(*m_code, name);
    if (slot >= 0 && m_slots)
        return &m_slots[slot];
    return FindExtra(realm, m_extra, name);
}

void FrameScope::Declare(Realm& realm, const PropertyKey& name, Value value)
{
    if (Value* existing = Find(realm, name)) {
        if (!value.IsUndefined())
            *existing = std::move(value);
        return;
    }
    DeclareExtra(realm, m_extra, name, std::move(value));
}

// Must run while the stack slots still hold the call's values. A second call does nothing, because
// the pointer already leads to the copies.
void FrameScope::Detach()
{
    if (!m_slots || m_slots == m_copies.data())
        return;
    m_copies.assign(m_slots, m_slots + m_code->slotCount);
    m_slots = m_copies.data();
}

void FrameScope::Trace(GcTracer& tracer)
{
    Scope::Trace(tracer);
    // Attached slots belong to the stack, which counts them itself.
    for (const Value& v : m_copies)
        TraceValue(tracer, v);
    if (m_extra)
        tracer.Visit(m_extra.get());
}

void FrameScope::ClearReferences()
{
    Scope::ClearReferences();
    // While attached there are no copies, so the stack's values are untouched. Once detached, the
    // unchanged size keeps the slot pointer valid.
    m_copies.assign(m_copies.size(), Value());
    m_extra = nullptr;
}

} // namespace engines::jscript
