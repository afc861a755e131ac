#pragma once

#include "engines/jscript/Ast.h"
#include "engines/jscript/Object.h"

#include <vector>

namespace engines::jscript {

// One link of a scope chain. A function whose names inner functions, `with`
// or eval reach keeps them in a FunctionScope; `with` puts a WithScope in
// front of the chain for its body; a function whose names live on the stack
// gets a FrameScope only when text run by eval needs to reach them by name.
// The end of every chain (a null parent) is the global object.
class Scope : public GcObject {
public:
    enum class Kind : std::uint8_t { Function, With, Frame };

    Scope(Heap& heap, Kind kind, Ref<Scope> parent);

    Kind ScopeKind() const noexcept { return m_kind; }
    Scope* Parent() const noexcept { return m_parent.get(); }

    // The variable of that name here, or null (`with`: the object decides).
    virtual Value* Find(Realm& realm, const PropertyKey& name) = 0;
    // Adds a variable for declarations made by eval.
    virtual void Declare(Realm& realm, const PropertyKey& name, Value value) = 0;

    void Trace(GcTracer& tracer) override;
    void ClearReferences() override;

private:
    Kind m_kind;
    Ref<Scope> m_parent;
};

// Slots of one call of a function, by its code's slot numbers, plus the
// variables eval declared there.
class FunctionScope final : public Scope {
public:
    FunctionScope(Heap& heap, const FunctionCode* code, Ref<Scope> parent);

    Value* Slots() noexcept { return m_slots.data(); }
    Value* Find(Realm& realm, const PropertyKey& name) override;
    void Declare(Realm& realm, const PropertyKey& name, Value value) override;

    void Trace(GcTracer& tracer) override;
    void ClearReferences() override;

private:
    const FunctionCode* m_code;
    std::vector<Value> m_slots;
    Ref<JsObject> m_extra; // eval's declarations
};

// The object of a `with` statement.
class WithScope final : public Scope {
public:
    WithScope(Heap& heap, Ref<JsObject> object, Ref<Scope> parent);

    JsObject* Object() const noexcept { return m_object.get(); }
    Value* Find(Realm& realm, const PropertyKey& name) override;
    void Declare(Realm& realm, const PropertyKey& name, Value value) override;

    void Trace(GcTracer& tracer) override;
    void ClearReferences() override;

private:
    Ref<JsObject> m_object;
};

// The stack slots of a running call seen by name, for eval reached through
// another name (`var e = eval; e(text)`), which JScript runs in the caller's
// scope. When the call returns the view keeps copies of the values, so
// functions eval made there still find their variables.
class FrameScope final : public Scope {
public:
    FrameScope(Heap& heap, const FunctionCode* code, Value* locals, Ref<Scope> parent);

    Value* Find(Realm& realm, const PropertyKey& name) override;
    void Declare(Realm& realm, const PropertyKey& name, Value value) override;
    // The call returns: copy its slots.
    void Detach();

    void Trace(GcTracer& tracer) override;
    void ClearReferences() override;

private:
    const FunctionCode* m_code;
    Value* m_slots; // the stack's while attached, else m_copies'
    std::vector<Value> m_copies;
    Ref<JsObject> m_extra;
};

// The slot of a name in a function's code, or -1.
std::int32_t SlotOf(const FunctionCode& code, const PropertyKey& name);

} // namespace engines::jscript
