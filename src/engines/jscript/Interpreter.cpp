/*
 * Runs a parsed script by walking its statement tree. RunCode and CallFunction each set up a
 * Frame, link it on top of the chain that starts at `m_top`, and hand the body to ExecuteList,
 * which calls Execute for each statement. Every statement answers a Completion; the details of a
 * jump travel beside it in the frame, as `label` for break and continue and `returnValue` for
 * return. Script errors travel as C++ exceptions instead, so whatever a statement changes for a
 * while, such as the running frame or the scope, is put back by a destructor.
 */
#include "engines/jscript/Interpreter.h"

#include "engines/jscript/ArrayObject.h"
#include "engines/jscript/Conversions.h"
#include "engines/jscript/Functions.h"
#include "engines/jscript/Realm.h"
#include "engines/runtime/StackGuard.h"

#include <QSet>
#include <new>

using namespace Qt::StringLiterals;

namespace engines::jscript {

// Makes a frame the running one for its lifetime; at its end hands the
// frame's arguments object and eval view their own copies of its values.
class FrameGuard {
public:
    FrameGuard(Interpreter& interpreter, Frame& frame)
        : m_interpreter(interpreter)
        , m_frame(frame)
    {
        frame.caller = interpreter.m_top;
        interpreter.m_top = &frame;
    }
    // Runs on a normal return and while an exception unwinds. The frame's slots must still be
    // alive here, since both Detach calls copy from them; CallFunction makes its SlotFrame or
    // FunctionScope before the guard exists, so they go after it.
    ~FrameGuard()
    {
        if (m_frame.argumentsObject)
            static_cast<ArgumentsObject*>(m_frame.argumentsObject.get())->Detach();
        if (m_frame.view)
            m_frame.view->Detach();
        m_interpreter.m_top = m_frame.caller;
    }
    FrameGuard(const FrameGuard&) = delete;
    FrameGuard& operator=(const FrameGuard&) = delete;

private:
    Interpreter& m_interpreter;
    Frame& m_frame;
};

// The stack limit is that of the constructing thread, so scripts must run on that same thread for
// the depth check in RunFunction to mean anything.
Interpreter::Interpreter(Realm& realm)
    : m_realm(realm)
    , m_stackLimit(StackLimitOfThisThread())
{
}

// Frames of code made at run time are passed over, so the answer is the nearest enclosing script
// that was not; null when there is none.
const Script* Interpreter::CurrentScript() const noexcept
{
    for (const Frame* f = m_top; f; f = f->caller)
        if (f->code && !f->code->script->MadeAtRunTime())
            return f->code->script;
    return nullptr;
}

// Walks the chain by the same test as CurrentScript, so the two describe the same frame. The
// position is that of the statement last stored in `at`, or 0 before the first one.
std::int32_t Interpreter::CurrentPosition() const noexcept
{
    for (const Frame* f = m_top; f; f = f->caller)
        if (f->code && !f->code->script->MadeAtRunTime())
            return f->at ? f->at->position : 0;
    return 0;
}

// Starts from the innermost frame, so for a function that calls itself this is its latest call.
// Null when the function is not running.
Frame* Interpreter::FrameOf(const ScriptFunction& function) const noexcept
{
    for (Frame* f = m_top; f; f = f->caller)
        if (f->function == &function)
            return f;
    return nullptr;
}

// Made on first use and then kept in the frame, so a call has one arguments object at most. A
// frame without a function, such as RunCode's, gets null.
Ref<JsObject> Interpreter::ArgumentsOf(Frame& frame)
{
    if (!frame.argumentsObject && frame.function)
        frame.argumentsObject
            = m_realm.GetHeap().New<ArgumentsObject>(m_realm.Builtins().objectPrototype.get(), frame);
    return frame.argumentsObject;
}

Ref<Scope> Interpreter::ScopeForEval(Frame& frame)
{
    // Here the variables already live where `frame.scope` can reach them, so no view is needed.
    if (!frame.function || frame.code->needsScope)
        return Ref<Scope>(frame.scope);
    // The locals are bare slots on the value stack, which no scope names. The view presents them
    // as a scope; it is made once per frame, so later evals in the same call share it.
    if (!frame.view) {
        frame.view = m_realm.GetHeap().New<FrameScope>(frame.code, frame.locals, Ref<Scope>(frame.scope));
        // The eval may write the variables `+=` is appending to: their old
        // values are copied now.
        for (PendingAppend* p = frame.appending; p; p = p->outer)
            p->kept = *p->variable;
    }
    return Ref<Scope>(frame.view.get());
}

// A `var` inside eval belongs to the surrounding function, not to the object of a `with`, so With
// scopes are stepped over. Null means the chain ran out, which Declare takes for the global
// object.
Scope* Interpreter::VariablesForEval(Frame& frame)
{
    // The temporary reference ends with this line; the bare pointer stays good because the frame
    // keeps the view or scope it came from.
    Scope* scope = ScopeForEval(frame).get();
    while (scope && scope->ScopeKind() == Scope::Kind::With)
        scope = scope->Parent();
    return scope;
}

// Variables come first and functions second, so when both declare one name the function's value
// stands.
void Interpreter::Declare(Frame& frame, Scope* variables)
{
    const FunctionCode& code = *frame.code;
    JsObject* global = m_realm.Global();
    for (const PropertyKey* name : code.variableNames) {
        if (variables) {
            // A global that already exists is left alone: with `x` at 5 from an earlier script,
            // `var x;` keeps 5.
            variables->Declare(m_realm, *name, Value());
        } else if (!global->HasOwnProperty(m_realm, *name)) {
            // Program variables may not be deleted; eval's may.
            global->Define(*name, Value(), code.isEval ? 0 : DontDelete);
        }
    }
    for (const FunctionCode::Declaration& d : code.declarations) {
        Value function = MakeFunction(*d.code, frame);
        // A name without a fixed binding is created in `variables` itself; any other is stored
        // through the binding it already has.
        if (variables && d.target->binding.kind == Binding::Kind::Dynamic) {
            variables->Declare(m_realm, *d.target->name, std::move(function));
            continue;
        }
        Write(*d.target, frame, std::move(function));
    }
}

Value Interpreter::RunCode(
    const ScriptPtr& script, const FunctionCode& code, Ref<Scope> scope, Value thisValue, Scope* variables)
{
    Frame frame;
    frame.code = &code;
    frame.thisValue = std::move(thisValue);
    // The frame holds a bare pointer; the `scope` parameter owns the reference until the run ends.
    frame.scope = scope.get();
    FrameGuard guard(*this, frame);
    (void)script;
    Declare(frame, variables);
    ExecuteList(code.body, frame);
    // The value of the last expression statement that ran. It is a member, not a local, so without
    // the explicit move it would be copied.
    return std::move(frame.completion);
}

Value Interpreter::CallFunction(ScriptFunction& function, const Value& thisValue, Args args)
{
    const FunctionCode& code = function.Code();
    // Every parameter is written, so that of a name given twice the last
    // one counts, undefined when the caller passed nothing for it.
    const auto passArguments = [&](Value* locals) {
        for (std::size_t i = 0; i < code.params.size(); ++i)
            locals[code.paramSlots[i]] = i < args.size() ? args[i] : Value();
    };
    // With `needsScope` the variables live on the heap, where closures made during the call can
    // outlive it. Otherwise they take slots of the value stack, given back on return, and the
    // frame runs directly in the function's closure.
    if (code.needsScope) {
        Ref<FunctionScope> scope
            = m_realm.GetHeap().New<FunctionScope>(&code, Ref<Scope>(function.Closure()));
        // For `function f(a, a)` called as `f(1)`, the slot of `a` gets 1 and then undefined, so
        // `a` reads undefined.
        passArguments(scope->Slots());
        return RunFunction(function, thisValue, args, scope->Slots(), scope.get());
    }
    SlotFrame<Value> stackSlots(m_stack, code.slotCount);
    passArguments(stackSlots.Base());
    return RunFunction(function, thisValue, args, stackSlots.Base(), function.Closure());
}

// Evaluates the arguments straight into the callee's slots, which saves a copy. This holds only
// for a function without `needsScope`, whose parameter i sits in slot i, and for no more arguments
// than parameters; the caller must have checked that.
Value Interpreter::CallWithArguments(
    ScriptFunction& function, const Value& thisValue, const NodeList<Expr>& arguments, Frame& caller)
{
    const FunctionCode& code = function.Code();
    // Reserved before any argument is evaluated, so calls inside the arguments take slots beyond
    // these.
    SlotFrame<Value> stackSlots(m_stack, code.slotCount);
    Value* locals = stackSlots.Base();
    const std::size_t count = arguments.size();
    for (std::size_t i = 0; i < count; ++i)
        locals[i] = Evaluate(arguments[i], caller);
    // No argument goes past the parameters, so the arguments object reads
    // every value from the slots and only the count from here.
    return RunFunction(function, thisValue, Args(locals, count), locals, function.Closure());
}

// The frame is filled first, from the arguments as they come, so that
// nothing is stored away and read back while the call is set up.
[[gnu::always_inline]] inline Value Interpreter::RunFunction(
    ScriptFunction& function, const Value& thisValue, Args args, Value* locals, Scope* scope)
{
    const FunctionCode& code = function.Code();
    Frame frame;
    frame.code = &code;
    frame.function = &function;
    frame.arguments = args;
    frame.locals = locals;
    frame.scope = scope;
    // The interrupt and stack checks come before the guard, so an error they raise is reported at
    // the caller's statement and leaves no frame to pop.
    m_realm.CheckInterrupt();
    const char probe = 0;
    // The address of a local stands for the current depth: the stack grows downwards, so an
    // address below the limit means too little is left. Runaway recursion thus becomes a script
    // error instead of a crash.
    if (reinterpret_cast<std::uintptr_t>(&probe) < m_stackLimit)
        m_realm.Throw(JsError::OutOfStack);
    m_realm.MaybeCollect();
    FrameGuard guard(*this, frame);
    // Plain calls skip the set-up altogether. A `this` that is neither null nor undefined is
    // stored even when the function never names it, for an eval reached under another name.
    if (code.usesThis || code.hasEval || code.argumentsSlot >= 0 || !code.declarations.empty()
        || !thisValue.IsNullish())
        EnterFunction(frame, thisValue);
    if (ExecuteList(code.body, frame) == Completion::Return)
        return std::move(frame.returnValue);
    // The body ran to its end without `return`, so the call gives undefined.
    return {};
}

void Interpreter::EnterFunction(Frame& frame, const Value& thisValue)
{
    const FunctionCode& code = *frame.code;
    // Only `this` and eval read a frame's `this`. A function that names
    // neither leaves undefined there for the global object, which eval
    // reached under another name takes it for (see Eval).
    if (thisValue.IsNullish()) {
        if (code.usesThis || code.hasEval)
            frame.thisValue = Value::Object(m_realm.Global());
    } else if (!thisValue.IsObject() && (code.usesThis || code.hasEval))
        frame.thisValue = Value::Object(ToObject(m_realm, thisValue));
    else
        frame.thisValue = thisValue;
    if (code.argumentsSlot >= 0)
        frame.locals[code.argumentsSlot] = Value::Object(ArgumentsOf(frame));
    // Runs after the parameters and the arguments object are stored, so a nested function replaces
    // a parameter of its name: in `function f(a) { function a() {} }`, `a` is the function
    // whatever was passed.
    for (const FunctionCode::Declaration& d : code.declarations)
        Write(*d.target, frame, MakeFunction(*d.code, frame));
}

// The new function closes over `frame.scope` as it is now, including a `with` being run. It is
// given a share of the script along with `&code`, since that bare pointer is only good while the
// script lives.
Value Interpreter::MakeFunction(const FunctionCode& code, Frame& frame)
{
    return Value::Object(m_realm.GetHeap().New<ScriptFunction>(m_realm.Builtins().functionPrototype.get(),
        code.script->shared_from_this(), &code, Ref<Scope>(frame.scope)));
}

Completion Interpreter::ExecuteList(const NodeList<Stmt>& statements, Frame& frame)
{
    for (const Stmt* s : statements) {
        const Completion c = Execute(s, frame);
        if (c != Completion::Normal)
            return c;
    }
    return Completion::Normal;
}

// `frame.at` is set before a statement evaluates anything, so that an error or a position query
// finds the right statement. Kinds that only pass control on leave it as it was.
Completion Interpreter::Execute(const Stmt* statement, Frame& frame)
{
    switch (statement->kind) {
    case NodeKind::Block:
        return ExecuteList(static_cast<const BlockNode*>(statement)->statements, frame);
    case NodeKind::Var:
        frame.at = statement;
        return ExecuteVar(*static_cast<const VarNode*>(statement), frame);
    case NodeKind::ExpressionStatement: {
        frame.at = statement;
        const Expr* expression = static_cast<const ExpressionStatementNode*>(statement)->expression;
        // An assignment in a function, the usual statement, gives no value to keep.
        if (expression->kind == NodeKind::Assign && !frame.code->isProgram) {
            EvaluateAssign(*static_cast<const AssignNode*>(expression), frame, true);
            return Completion::Normal;
        }
        Value value = Evaluate(expression, frame);
        // Only program code keeps the value, overwriting the previous one, so the last expression
        // statement reached decides the result RunCode returns.
        if (frame.code->isProgram)
            frame.completion = std::move(value);
        return Completion::Normal;
    }
    case NodeKind::If:
        frame.at = statement;
        return ExecuteIf(*static_cast<const IfNode*>(statement), frame);
    case NodeKind::DoWhile:
    case NodeKind::While:
    case NodeKind::For:
        frame.at = statement;
        return ExecuteLoop(*static_cast<const LoopNode*>(statement), frame);
    case NodeKind::ForIn:
        frame.at = statement;
        return ExecuteForIn(*static_cast<const ForInNode*>(statement), frame);
    case NodeKind::Continue:
        // Label 0 means a jump without a label. It is written on each break and continue, so a
        // label left from an earlier jump is never taken for this one's.
        frame.label = static_cast<const JumpNode*>(statement)->label;
        return Completion::Continue;
    case NodeKind::Break:
        frame.label = static_cast<const JumpNode*>(statement)->label;
        return Completion::Break;
    case NodeKind::Return: {
        frame.at = statement;
        const Expr* value = static_cast<const ReturnNode*>(statement)->value;
        frame.returnValue = value ? Evaluate(value, frame) : Value();
        return Completion::Return;
    }
    case NodeKind::With:
        frame.at = statement;
        return ExecuteWith(*static_cast<const WithNode*>(statement), frame);
    case NodeKind::Switch:
        frame.at = statement;
        return ExecuteSwitch(*static_cast<const SwitchNode*>(statement), frame);
    case NodeKind::Labelled: {
        const auto& node = *static_cast<const LabelledNode*>(statement);
        const Completion c = Execute(node.body, frame);
        // Ends a labelled statement that need not be a loop, as in `a: { break a; }`. A `continue`
        // with this label is left to the loop, which knows its own labels.
        if (c == Completion::Break && frame.label == node.label)
            return Completion::Normal;
        return c;
    }
    case NodeKind::Throw: {
        frame.at = statement;
        Value value = Evaluate(static_cast<const ThrowNode*>(statement)->value, frame);
        // Control leaves by exception here and must not run on into the next case.
        m_realm.ThrowValue(std::move(value));
    }
    case NodeKind::Try:
        return ExecuteTry(*static_cast<const TryNode*>(statement), frame);
    default: // Empty, FunctionDeclaration, Debugger
        return Completion::Normal;
    }
}

Completion Interpreter::ExecuteVar(const VarNode& node, Frame& frame)
{
    for (std::uint32_t i = 0; i < node.count; ++i) {
        const Declarator& d = node.declarators[i];
        // A declarator without initialiser writes nothing: `var x;` in a loop body keeps the value
        // from the pass before.
        if (d.init)
            Write(*d.name, frame, Evaluate(d.init, frame));
    }
    return Completion::Normal;
}

Completion Interpreter::ExecuteIf(const IfNode& node, Frame& frame)
{
    if (Test(node.test, frame))
        return Execute(node.then, frame);
    if (node.otherwise)
        return Execute(node.otherwise, frame);
    return Completion::Normal;
}

// Answers whether the loop must end, with `result` as what it then hands outwards; on false
// `result` is untouched and the loop goes on to its next pass.
bool Interpreter::LoopExit(Completion completion, const LabelSet& labels, Frame& frame, Completion& result)
{
    switch (completion) {
    case Completion::Normal:
        return false;
    case Completion::Continue:
        // In `outer: for (…) for (…) continue outer;` the inner loop does not have the label, so
        // it ends and passes Continue on; the outer loop has it and takes its next pass.
        if (frame.label == 0 || labels.Has(frame.label))
            return false;
        result = Completion::Continue;
        return true;
    case Completion::Break:
        // A break meant for this loop is used up here and becomes Normal; one with a foreign label
        // keeps travelling outwards.
        result = frame.label == 0 || labels.Has(frame.label) ? Completion::Normal : Completion::Break;
        return true;
    case Completion::Return:
        result = Completion::Return;
        return true;
    }
    return true;
}

Completion Interpreter::ExecuteLoop(const LoopNode& node, Frame& frame)
{
    if (node.kind == NodeKind::For && node.init) {
        if (node.init->kind == NodeKind::Var)
            ExecuteVar(*static_cast<const VarNode*>(node.init), frame);
        else
            Evaluate(node.init, frame);
    }
    Completion result = Completion::Normal;
    for (;;) {
        // Checked on each pass, so that even `for (;;);` can be interrupted.
        m_realm.CheckInterrupt();
        if (node.kind != NodeKind::DoWhile && node.test && !Test(node.test, frame))
            return Completion::Normal;
        if (LoopExit(Execute(node.body, frame), node.labels, frame, result))
            return result;
        frame.at = &node; // the update and the test belong to the loop, not its body
        if (node.kind == NodeKind::For && node.update)
            Evaluate(node.update, frame);
        if (node.kind == NodeKind::DoWhile && !Test(node.test, frame))
            return Completion::Normal;
        // Gives the collector a chance on each pass, since a loop that calls no function would not
        // reach the one in RunFunction.
        m_realm.MaybeCollect();
    }
}

// The names are gathered before the first pass, so properties the body adds are not visited.
Completion Interpreter::ExecuteForIn(const ForInNode& node, Frame& frame)
{
    const Value subject = Evaluate(node.object, frame);
    if (subject.IsNullish())
        return Completion::Normal;
    const Ref<JsObject> object = ToObject(m_realm, subject);
    // The names to visit: own and inherited enumerable ones, each once. An
    // own name that a prototype has as a hidden property stays hidden too.
    std::vector<PropertyKey> keys;
    QSet<QString> seen;
    for (JsObject* o = object.get(); o; o = o->Prototype()) {
        std::vector<PropertyKey> own;
        o->OwnEnumerableKeys(m_realm, own);
        for (PropertyKey& key : own) {
            const QString name = key.Name().ToQString();
            if (seen.contains(name))
                continue;
            // Recorded before the hidden test, so a name found hidden here does not come back from
            // a prototype further up.
            seen.insert(name);
            bool hidden = false;
            Value ignored;
            std::uint8_t flags = 0;
            for (JsObject* p = o->Prototype(); p && !hidden; p = p->Prototype())
                hidden = p->GetOwn(m_realm, key, ignored, &flags) && (flags & DontEnum);
            if (!hidden)
                keys.push_back(std::move(key));
        }
    }
    const Node* target = node.target;
    if (target->kind == NodeKind::Var)
        target = static_cast<const VarNode*>(target)->declarators[0].name;
    Completion result = Completion::Normal;
    for (const PropertyKey& key : keys) {
        m_realm.CheckInterrupt();
        // The list is fixed but the object is not, so each name is looked up again just before its
        // pass.
        if (!object->HasProperty(m_realm, key))
            continue; // deleted while the loop ran
        frame.at = &node;
        // Worked out anew on each pass, since the target may be an expression with effects: `for
        // (a[i++] in o)` fills successive elements.
        const Reference reference = ReferenceOf(target, frame);
        WriteReference(reference, frame, Value::String(key.Name()));
        if (LoopExit(Execute(node.body, frame), node.labels, frame, result))
            return result;
    }
    return Completion::Normal;
}

Completion Interpreter::ExecuteWith(const WithNode& node, Frame& frame)
{
    const Ref<JsObject> object = ToObject(m_realm, Evaluate(node.object, frame));
    const Ref<WithScope> scope = m_realm.GetHeap().New<WithScope>(object, Ref<Scope>(frame.scope));
    // Puts the scope back on every way out, exceptions included. Declared after `scope`, it is
    // destroyed first, so the frame never points at a scope already let go.
    struct Restore {
        Frame& frame;
        Scope* saved;
        ~Restore() { frame.scope = saved; }
    } restore { frame, frame.scope };
    frame.scope = scope.get();
    return Execute(node.body, frame);
}

Completion Interpreter::ExecuteSwitch(const SwitchNode& node, Frame& frame)
{
    const Value subject = Evaluate(node.discriminant, frame);
    std::int64_t start = -1;
    // Tests are evaluated in order and only up to the first match, so effects in later tests do
    // not happen.
    for (std::uint32_t i = 0; i < node.count && start < 0; ++i)
        if (node.cases[i].test && StrictEquals(subject, Evaluate(node.cases[i].test, frame)))
            start = i;
    // `default` counts only after every test failed, wherever it stands. For `switch (3) { case 1:
    // a(); default: b(); case 2: c(); }` start becomes 1, and b and then c run.
    for (std::uint32_t i = 0; i < node.count && start < 0; ++i)
        if (!node.cases[i].test)
            start = i;
    if (start < 0)
        return Completion::Normal;
    for (auto i = static_cast<std::uint32_t>(start); i < node.count; ++i) {
        const Completion c = ExecuteList(node.cases[i].body, frame);
        // A switch uses up a break without a label or with one of its own. A `continue` is passed
        // on to the loop around it.
        if (c == Completion::Break && (frame.label == 0 || node.labels.Has(frame.label)))
            return Completion::Normal;
        if (c != Completion::Normal)
            return c;
    }
    return Completion::Normal;
}

namespace {

// The value a catch receives for a failure that is not a thrown value.
Value CaughtValue(Realm& realm)
{
    // Rethrows the exception being handled to sort it by type, so this may only be called from
    // inside a catch clause; elsewhere the bare `throw` would end the process.
    try {
        throw;
    } catch (const ScriptException& e) {
        return e.value;
    } catch (const TextTooLong&) {
        return realm.NewError(JsError::OutOfMemory);
    } catch (const std::bad_alloc&) {
        return realm.NewError(JsError::OutOfMemory);
    }
}

} // namespace

// The inner try runs the block and its handler; the outer one holds back what escapes either of
// them until the finalizer has run. Only the three listed exception types are script failures: any
// other passes straight through, running neither handler nor finalizer.
Completion Interpreter::ExecuteTry(const TryNode& node, Frame& frame)
{
    Completion result = Completion::Normal;
    std::exception_ptr pending;
    try {
        try {
            result = Execute(node.block, frame);
        } catch (const ScriptException&) {
            if (!node.handler)
                throw;
            // The catch variable gets no scope of its own; it is written like any other variable
            // and keeps its value after the handler. Unwinding has already removed the frames of
            // inner calls and restored `frame.scope`.
            Write(*node.catchName, frame, CaughtValue(m_realm));
            result = Execute(node.handler, frame);
        } catch (const TextTooLong&) {
            if (!node.handler)
                throw;
            Write(*node.catchName, frame, CaughtValue(m_realm));
            result = Execute(node.handler, frame);
        } catch (const std::bad_alloc&) {
            if (!node.handler)
                throw;
            Write(*node.catchName, frame, CaughtValue(m_realm));
            result = Execute(node.handler, frame);
        }
    } catch (const ScriptException&) {
        if (!node.finalizer)
            throw;
        pending = std::current_exception();
    } catch (const TextTooLong&) {
        if (!node.finalizer)
            throw;
        pending = std::current_exception();
    } catch (const std::bad_alloc&) {
        if (!node.finalizer)
            throw;
        pending = std::current_exception();
    }
    if (!node.finalizer)
        return result;
    // The finalizer may overwrite both while still ending normally. After `continue outer` in the
    // block, a loop in the finalizer that uses a plain `break` sets the label to 0, and the
    // Continue would then reach the wrong loop.
    Value returnValue = frame.returnValue;
    const std::uint32_t label = frame.label;
    const Completion finished = Execute(node.finalizer, frame);
    // A jump out of the finalizer replaces whatever the block did, a pending exception included:
    // `try { throw 1; } finally { return 2; }` returns 2.
    if (finished != Completion::Normal)
        return finished;
    frame.returnValue = std::move(returnValue);
    frame.label = label;
    if (pending)
        std::rethrow_exception(pending);
    return result;
}

} // namespace engines::jscript
