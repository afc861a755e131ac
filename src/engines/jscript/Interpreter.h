#pragma once

#include "engines/jscript/Ast.h"
#include "engines/jscript/JScriptErrors.h"
#include "engines/jscript/Scope.h"
#include "engines/runtime/SlotStack.h"

#include <memory>
#include <vector>

namespace engines::jscript {

class FrameScope;
class ScriptFunction;

// How a statement ended.
enum class Completion : std::uint8_t { Normal, Break, Continue, Return };

// A `name += value` on a local variable whose right side is running, made
// without a copy of the variable's old value: the variable keeps it, since
// nothing but eval can write it meanwhile. Eval handed the frame's
// variables (Interpreter::ScopeForEval) copies the old value into `kept`
// first. Lives on the C++ stack of the assignment.
struct PendingAppend {
    Value* variable = nullptr;
    PendingAppend* outer = nullptr; // an enclosing one of the same frame
    Value kept = Value::Hole(); // Hole: the variable still holds the old value
};

// One running piece of code: a call of a script function, or program or eval
// code. Lives on the C++ stack of the call that runs it; the interpreter
// keeps the chain of them for arguments, caller and eval.
struct Frame {
    Frame* caller = nullptr;
    const FunctionCode* code = nullptr;
    ScriptFunction* function = nullptr; // null for program and eval code
    Value thisValue;
    Value* locals = nullptr; // the function's variables, by slot
    // Where Scoped and Dynamic names are looked up; null: global. Not
    // counted: the function's closure, the scope a call or a `with` made,
    // or the one handed to RunCode, each held while the frame runs.
    Scope* scope = nullptr;
    Args arguments; // the values the caller passed
    Ref<JsObject> argumentsObject; // made when first needed
    Ref<FrameScope> view; // made when eval needs the stack slots by name
    // Where an error raised now is reported: the running statement, or the
    // call or other expression within it that is being evaluated.
    const Node* at = nullptr;
    Value completion; // program and eval code: the last expression statement's value
    Value returnValue;
    std::uint32_t label = 0; // of a Break or Continue completion
    PendingAppend* appending = nullptr; // the innermost running one
};

// Walks the syntax trees: runs statements, evaluates expressions, calls
// script functions. One per realm; engine thread only.
class Interpreter {
public:
    explicit Interpreter(Realm& realm);

    // Program code (scope null: the global object) or eval code (its
    // caller's scope and `this`, declarations going to `variables`, null for
    // the global object).
    Value RunCode(const ScriptPtr& script, const FunctionCode& code, Ref<Scope> scope, Value thisValue,
        Scope* variables);
    Value CallFunction(ScriptFunction& function, const Value& thisValue, Args args);
    // Whether a call with `count` arguments may evaluate them straight into
    // the new frame's slots (CallWithArguments).
    static bool TakesArgumentsInSlots(const FunctionCode& code, std::size_t count) noexcept
    {
        return !code.needsScope && code.paramsInOrder && count <= code.params.size();
    }
    Value CallWithArguments(
        ScriptFunction& function, const Value& thisValue, const NodeList<Expr>& arguments, Frame& caller);

    Frame* Top() const noexcept { return m_top; }
    // The newest running call of a function, or null.
    Frame* FrameOf(const ScriptFunction& function) const noexcept;
    // A frame's arguments object, made on first use.
    Ref<JsObject> ArgumentsOf(Frame& frame);
    // The scope eval code of a frame runs in, and where its declarations go.
    Ref<Scope> ScopeForEval(Frame& frame);
    Scope* VariablesForEval(Frame& frame);
    // Where the running code stands, for errors the runtime raises.
    const Script* CurrentScript() const noexcept;
    std::int32_t CurrentPosition() const noexcept;

private:
    friend class FrameGuard;

    void Declare(Frame& frame, Scope* variables);
    // Runs a call whose arguments are in its slots.
    inline Value RunFunction(
        ScriptFunction& function, const Value& thisValue, Args args, Value* locals, Scope* scope);
    // What a call needs beyond its slots: its `this`, its arguments
    // object, its inner functions.
    void EnterFunction(Frame& frame, const Value& thisValue);
    // Raises a run-time error reported at `node`.
    [[noreturn]] void RaiseAt(Frame& frame, const Node& node, JsError error, const QString& argument = {});

    Completion Execute(const Stmt* statement, Frame& frame);
    Completion ExecuteList(const NodeList<Stmt>& statements, Frame& frame);
    Completion ExecuteVar(const VarNode& node, Frame& frame);
    Completion ExecuteIf(const IfNode& node, Frame& frame);
    Completion ExecuteLoop(const LoopNode& node, Frame& frame);
    Completion ExecuteForIn(const ForInNode& node, Frame& frame);
    Completion ExecuteWith(const WithNode& node, Frame& frame);
    Completion ExecuteSwitch(const SwitchNode& node, Frame& frame);
    Completion ExecuteTry(const TryNode& node, Frame& frame);
    // Whether a loop's body completion ends the loop; updates `result`.
    bool LoopExit(Completion completion, const LabelSet& labels, Frame& frame, Completion& result);

    // Numbers and the function's own variables, which most operands are,
    // are read inline; everything else goes to EvaluateNode.
    Value Evaluate(const Expr* expression, Frame& frame)
    {
        if (expression->kind == NodeKind::Number)
            return Value::Number(static_cast<const NumberNode*>(expression)->value);
        if (expression->kind == NodeKind::Identifier) {
            const Binding& b = static_cast<const IdentifierNode*>(expression)->binding;
            if (b.kind == Binding::Kind::Local)
                return frame.locals[b.slot];
        }
        return EvaluateNode(expression, frame);
    }
    Value EvaluateNode(const Expr* expression, Frame& frame);
    Value EvaluateBinary(const BinaryNode& node, Frame& frame);
    // A binary operator applied to its operands' values.
    Value Combine(Op op, const Value& a, const Value& b);
    // The truth of a condition: a comparison of two numbers, the usual one,
    // without making a value for it.
    bool Test(const Expr* condition, Frame& frame);
    Value EvaluateLogical(const BinaryNode& node, Frame& frame);
    Value EvaluateUnary(const UnaryNode& node, Frame& frame);
    Value EvaluateUpdate(const UnaryNode& node, Frame& frame);
    // With `discard` the assignment's value is not wanted (undefined is returned).
    Value EvaluateAssign(const AssignNode& node, Frame& frame, bool discard = false);
    // `name += value` on the local variable in `slot`, which holds a string
    // and which nothing but eval can write while `value` runs.
    Value AppendToLocal(const AssignNode& node, Frame& frame, std::uint32_t slot, bool discard);
    // `name += value` on a name of the global object.
    Value AddToGlobal(const AssignNode& node, const IdentifierNode& id, Frame& frame, bool discard);
    // `name = name + a + b …` (AssignNode::addsChainToTarget): while the
    // name holds text, each operand's text is appended in turn to one
    // growing copy of it; the name is written once, at the end.
    Value AddChainToTarget(const AssignNode& node, Frame& frame);
    // A call or `new` is where errors raised by its callee are reported.
    Value EvaluateCall(const CallNode& node, Frame& frame);
    inline Value Call(const CallNode& node, Frame& frame);
    // The function a call calls; `thisValue` gets its `this` when the
    // callee names one (o.f, o[i], a name a `with` object has).
    Value CalleeOf(const Expr* target, Frame& frame, Value& thisValue);
    // A global name's value for a call, by the realm's full look-up.
    Value GlobalCallee(const IdentifierNode& id);
    Value EvaluateNew(const CallNode& node, Frame& frame);
    Value EvaluateArray(const ArrayLiteralNode& node, Frame& frame);
    Value EvaluateObject(const ObjectLiteralNode& node, Frame& frame);
    Value EvaluateRegExp(const RegExpNode& node);
    Value EvaluateDelete(const Expr* operand, Frame& frame);
    Value EvaluateTypeOf(const Expr* operand, Frame& frame);
    Value MakeFunction(const FunctionCode& code, Frame& frame);

    // Identifiers.
    struct Place {
        Value* slot = nullptr; // a variable
        JsObject* object = nullptr; // a `with` object that has the name
        bool found = false;
    };
    Place Locate(const IdentifierNode& node, Frame& frame);
    // The global object's own entry for a global name, or null: where the
    // name was found last time while the object's names stay as they were.
    inline PropertyMap::Entry* GlobalEntry(const IdentifierNode& node);
    PropertyMap::Entry* FindGlobalEntry(const IdentifierNode& node);
    Value Read(const IdentifierNode& node, Frame& frame);
    void Write(const IdentifierNode& node, Frame& frame, Value value);

    // Members of any value.
    Value GetMember(const Value& base, const PropertyKey& key);
    // base.name, first where the name was found last time (see MemberNode).
    Value GetNamed(const Value& base, const MemberNode& node);
    // The object a read of a member of `base` starts from: the object, or a
    // primitive's prototype; null for undefined and null.
    JsObject* ReadStart(const Value& base) const noexcept;
    void PutMember(const Value& base, const PropertyKey& key, Value value);
    PropertyKey KeyOf(const Value& index);
    // A target (identifier, member, index) read and written back, for
    // compound assignment and ++/--.
    struct Reference {
        const IdentifierNode* identifier = nullptr;
        Value base;
        PropertyKey key;
    };
    // The place a target names. A target that names none (a call, `this`, a
    // literal) is still worked out, and then `value` when one is given,
    // before the error is raised, in the order JScript keeps.
    Reference ReferenceOf(const Expr* target, Frame& frame, const Expr* value = nullptr);
    Value ReadReference(const Reference& reference, Frame& frame);
    void WriteReference(const Reference& reference, Frame& frame, Value value);

    Realm& m_realm;
    // Lowest stack address calls may reach (the interpreter runs on one thread).
    const std::uintptr_t m_stackLimit;
    Frame* m_top = nullptr;
    SlotStack<Value> m_stack; // variables of the calls that keep them on the stack
};

} // namespace engines::jscript
