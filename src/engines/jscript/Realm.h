#pragma once

#include "engines/jscript/Ast.h"
#include "engines/jscript/Exceptions.h"
#include "engines/jscript/JScriptErrors.h"
#include "engines/jscript/Object.h"

#include <QString>
#include <atomic>
#include <memory>
#include <vector>

namespace engines::jscript {

class ArrayObject;
class FunctionObject;
class Interpreter;
class NativeFunction;
struct Frame;
struct RegExpState;

// What the engine's surroundings give the runtime: the program's objects
// by class name, for ActiveXObject and GetObject.
class RealmHost {
public:
    virtual ~RealmHost() = default;
    // A new program object of a registered class, or a thrown 429 error.
    virtual Value CreateObject(Realm& realm, const QString& className) = 0;
};

// The prototypes and constructors the built-ins share, made once per realm.
struct Intrinsics {
    Ref<JsObject> objectPrototype;
    Ref<JsObject> functionPrototype;
    Ref<JsObject> arrayPrototype;
    Ref<JsObject> stringPrototype;
    Ref<JsObject> numberPrototype;
    Ref<JsObject> booleanPrototype;
    Ref<JsObject> datePrototype;
    Ref<JsObject> regExpPrototype;
    Ref<JsObject> enumeratorPrototype;
    Ref<JsObject> vbArrayPrototype;
    // Error.prototype, then TypeError.prototype … by JsErrorKind.
    Ref<JsObject> errorPrototypes[JsErrorKindCount];
    Ref<JsObject> objectConstructor;
    Ref<JsObject> regExpConstructor;
    Ref<JsObject> evalFunction;
};

// Everything one engine's scripts share: the heap, the global object and
// the built-ins, the interpreter, the names the program's items add, and the
// state a stop request sets. Engine thread only, except RequestInterrupt.
class Realm {
public:
    explicit Realm(RealmHost* host);
    ~Realm();
    Realm(const Realm&) = delete;
    Realm& operator=(const Realm&) = delete;

    Heap& GetHeap() noexcept { return m_heap; }
    JsObject* Global() const noexcept { return m_global.get(); }
    Intrinsics& Builtins() noexcept { return m_intrinsics; }
    Interpreter& Interp() noexcept { return *m_interpreter; }
    RealmHost* Host() const noexcept { return m_host; }
    RegExpState& RegExpStatics() noexcept { return *m_regExp; }

    // Program code in the global scope; returns the last expression
    // statement's value.
    Value RunProgram(const ScriptPtr& script);
    Value Call(const Value& callee, const Value& thisValue, Args args);
    Value Construct(const Value& callee, Args args);

    // Members of a named item that are global names of the script.
    void AddGlobalMembers(Value item);
    // Global names: the global object's properties, then the items' members.
    bool ReadGlobal(const PropertyKey& name, Value& value);
    void WriteGlobal(const PropertyKey& name, Value value);
    bool HasGlobal(const PropertyKey& name);

    [[noreturn]] void Throw(JsError error, const QString& argument = {});
    [[noreturn]] void ThrowValue(Value value);
    Value NewError(JsError error, const QString& argument = {});
    // An error object of a kind with a text and a number of its own.
    Value NewError(JsErrorKind kind, std::int32_t number, const QString& description);

    Ref<JsObject> NewObject();
    Ref<ArrayObject> NewArray(std::vector<Value> elements = {});
    Ref<NativeFunction> NewNative(const QString& name, int length, Value (*call)(Realm&, const Value&, Args),
        Value (*construct)(Realm&, const Value&, Args) = nullptr);
    // A built-in method on an object (DontEnum, as built-ins are).
    void DefineNative(
        JsObject* object, const QString& name, int length, Value (*call)(Realm&, const Value&, Args));

    void RequestInterrupt() noexcept { m_interrupt.store(true, std::memory_order_relaxed); }
    void ClearInterrupt() noexcept { m_interrupt.store(false, std::memory_order_relaxed); }
    bool InterruptRequested() const noexcept { return m_interrupt.load(std::memory_order_relaxed); }
    void CheckInterrupt() const
    {
        if (m_interrupt.load(std::memory_order_relaxed))
            throw InterruptException();
    }
    const std::atomic<bool>& InterruptFlag() const noexcept { return m_interrupt; }

    // Frees what only cycles keep, when enough was made since the last time.
    void MaybeCollect()
    {
        if (m_heap.WantsCollection())
            m_heap.Collect();
    }
    // Drops every object: the end of the engine.
    void Shutdown();

private:
    Heap m_heap; // first: everything below lives in it
    RealmHost* m_host;
    Intrinsics m_intrinsics;
    Ref<JsObject> m_global;
    std::vector<Value> m_globalMemberItems;
    std::unique_ptr<Interpreter> m_interpreter;
    std::unique_ptr<RegExpState> m_regExp;
    std::atomic<bool> m_interrupt { false };
};

} // namespace engines::jscript
