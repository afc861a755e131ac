#pragma once

#include "engines/jscript/Ast.h"
#include "engines/jscript/Object.h"

namespace engines::jscript {

class Scope;
class ScriptFunction;
struct Frame;

// Base of callable objects: script functions and built-ins.
class FunctionObject : public JsObject {
public:
    FunctionObject(Heap& heap, JsObject* prototype);

    bool IsCallable() const noexcept override { return true; }
    QString TypeOf() const override;
    // What toString gives: a script function's text, or JScript's form
    // for a built-in ("\nfunction name() {\n    [native code]\n}\n").
    virtual QString SourceText() const = 0;
    virtual int Length() const = 0;
    // The function as script code, or null for a built-in.
    ScriptFunction* AsScript() noexcept { return m_asScript; }

protected:
    ScriptFunction* m_asScript = nullptr;
};

// A built-in function. `call` runs for a call, `construct` (when there is
// one) for `new`; without it `new` raises "Object doesn't support this action".
class NativeFunction final : public FunctionObject {
public:
    using Body = Value (*)(Realm& realm, const Value& thisValue, Args args);

    NativeFunction(
        Heap& heap, JsObject* prototype, QString name, int length, Body call, Body construct = nullptr);

    Value Call(Realm& realm, const Value& thisValue, Args args) override;
    Value Construct(Realm& realm, Args args) override;
    bool GetOwn(Realm& realm, const PropertyKey& key, Value& value, std::uint8_t* flags) override;
    QString SourceText() const override;
    int Length() const override { return m_length; }
    const QString& Name() const noexcept { return m_name; }

private:
    QString m_name;
    int m_length;
    Body m_call;
    Body m_construct;
};

// A function written in script: its code, the scope it closes over, and its
// `prototype` object, made when first asked for.
class ScriptFunction final : public FunctionObject {
public:
    ScriptFunction(
        Heap& heap, JsObject* prototype, ScriptPtr script, const FunctionCode* code, Ref<Scope> closure);

    Value Call(Realm& realm, const Value& thisValue, Args args) override;
    Value Construct(Realm& realm, Args args) override;
    bool GetOwn(Realm& realm, const PropertyKey& key, Value& value, std::uint8_t* flags) override;
    void PutOwn(Realm& realm, const PropertyKey& key, Value value) override;
    bool DeleteOwn(Realm& realm, const PropertyKey& key) override;
    QString SourceText() const override;
    int Length() const override { return static_cast<int>(m_code->params.size()); }

    const FunctionCode& Code() const noexcept { return *m_code; }
    Scope* Closure() const noexcept { return m_closure.get(); }

    void Trace(GcTracer& tracer) override;
    void ClearReferences() override;

private:
    void MakePrototype(Realm& realm);

    ScriptPtr m_script;
    const FunctionCode* m_code;
    Ref<Scope> m_closure;
    bool m_prototypeMade = false;
};

} // namespace engines::jscript
