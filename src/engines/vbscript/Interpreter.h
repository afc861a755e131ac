#pragma once

#include "engines/vbscript/Ast.h"
#include "engines/vbscript/Errors.h"
#include "engines/vbscript/SlotStack.h"

#include <QHash>
#include <QStringList>
#include <atomic>
#include <boost/container/small_vector.hpp>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <unordered_set>
#include <vector>

namespace engines::vbscript {

class ClassInstance;
class ErrObject;

// A name of the script's global scope.
struct GlobalEntry {
    enum class Kind : std::uint8_t { Variable, Const, Procedure, NamedItem };
    QString name;
    Kind kind = Kind::Variable;
    Value value;
    Procedure* proc = nullptr;
};

// Arguments of one call; most calls have few, so they stay off the heap.
class ArgBuffer : public boost::container::small_vector<Value, 6> {
public:
    operator std::span<Value>() noexcept { return { data(), size() }; }
};

// One running procedure (or top-level code): its locals, Me, and for text run
// by Execute/Eval the frame whose locals it may use.
struct Frame {
    Value* locals = nullptr;
    const Procedure* proc = nullptr;
    ClassInstance* me = nullptr;
    Frame* outer = nullptr;
    bool resumeNext = false;
    bool optionExplicit = false;
};

// What the engine needs from its surroundings: dialogs on the UI thread and
// the program's objects by class name. Implemented by the engine adapter.
class HostServices {
public:
    virtual ~HostServices() = default;
    virtual int MessageBox(const QString& prompt, int buttons, const QString& title) = 0;
    // The text entered, or empty when the user cancelled.
    virtual std::optional<QString> InputBox(
        const QString& prompt, const QString& title, const QString& defaultText)
        = 0;
    // A new object of a registered class; raises 429 when there is none.
    virtual Value CreateObject(const QString& className) = 0;
    // An error no script code caught, raised in script code the program
    // called through an object (a GetRef function, a class instance).
    virtual void ReportUncaught(const ScriptException& error) = 0;
};

// Where Rnd's generator stands. Each engine has its own, so a script starts
// from the generator's initial seed (Rnd(0) before any other call answers
// it) whatever other scripts did.
struct RandomState {
    std::uint32_t seed = 0x50000;
    float last = 0x50000 / 16777216.0f;
};

// The VBScript interpreter: global scope, compiled text, and a tree-walking
// evaluator over resolved syntax trees with slot-indexed locals. One instance
// per engine, used only on the engine's thread; only RequestInterrupt may be
// called from other threads.
class Interpreter {
public:
    explicit Interpreter(HostServices* host);
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    // A named item's object; with `globalMembers` its members are global names.
    void AddNamedItem(const QString& name, Value object, bool globalMembers);

    // Parses text and declares its globals, procedures and classes; throws
    // ParseError. The unit's top-level code has not run yet.
    SourceUnit* Compile(const QString& text, std::uintptr_t cookie, std::uint32_t startingLine);
    // Runs a unit's top-level code; throws ScriptException / InterruptException.
    void Run(SourceUnit& unit);

    // A global Sub or Function by name (without regard to case), or null.
    Procedure* FindProcedure(const QString& name) const;
    // The global Subs and Functions, in the order their names were declared.
    QStringList ProcedureNames() const;
    // Calls a procedure with values for its parameters (copies for ByVal ones,
    // by-reference locals where the caller passes Type::Ref values).
    Value Call(const Procedure& proc, ClassInstance* me, std::span<Value> args);

    void RequestInterrupt() noexcept { m_interrupt->store(true, std::memory_order_relaxed); }
    void ClearInterrupt() noexcept { m_interrupt->store(false, std::memory_order_relaxed); }
    bool IsInterrupted() const noexcept { return m_interrupt->load(std::memory_order_relaxed); }
    // The flag RequestInterrupt sets, for work that must stop with the
    // script (a regular expression's search); it lives as long as its holders.
    std::shared_ptr<const std::atomic<bool>> InterruptFlag() const { return m_interrupt; }
    void CheckInterrupt() const
    {
        if (m_interrupt->load(std::memory_order_relaxed))
            throw InterruptException();
    }
    // Drops every global (running Class_Terminate of objects that go), then
    // refuses to run anything more.
    void Shutdown();

    ErrObject& Err() const { return *m_err; }
    RandomState& Random() noexcept { return m_random; }
    HostServices* Host() const { return m_host; }
    // Procedures called but not yet returned; the limit raises "Out of stack space".
    int Depth() const noexcept { return m_depth; }
    bool OnOwnerThread() const noexcept { return std::this_thread::get_id() == m_owner; }

    // Execute, ExecuteGlobal and Eval in the scope of `frame`.
    void ExecuteText(const QString& text, Frame& frame, bool global);
    Value EvalText(const QString& text, Frame& frame);
    // A procedure of the global scope for GetRef, or null.
    Value MakeFunctionRef(const QString& name);
    // New instance of a script class, running Class_Initialize.
    Value NewInstance(const ClassDef& cls);
    const ClassDef* FindClass(const QString& name) const { return m_classes.value(name.toLower(), nullptr); }

    // Objects that run through this interpreter register so that they can be
    // detached when it goes; any thread may release them.
    void Track(Object* object);
    void Untrack(Object* object) noexcept;

    // Used by class instances to run their members.
    void RunClassMember(
        ClassInstance& self, int memberId, InvokeKind kind, std::span<Value> args, Value& result);

private:
    enum class Flow : std::uint8_t { Normal, ExitDo, ExitFor, ExitProc };

    Flow ExecBlock(const Block& block, Frame& frame);
    Flow ExecStmt(const Stmt& stmt, Frame& frame);
    Flow ExecIf(const IfStmt& s, Frame& frame);
    Flow ExecSelect(const SelectStmt& s, Frame& frame);
    Flow ExecFor(const ForStmt& s, Frame& frame);
    Flow ExecForEach(const ForEachStmt& s, Frame& frame);
    Flow ExecDo(const DoStmt& s, Frame& frame);
    Flow ExecWith(const WithStmt& s, Frame& frame);
    void ExecCall(const Expr& call, Frame& frame);
    void ExecAssign(const AssignStmt& s, Frame& frame);
    // The usual assignments, a Let of a local or of an element of an
    // unshared local array from a literal, a local, an element or an
    // operator on them, done in place; false, with nothing done, for
    // everything else.
    bool AssignDirect(const AssignStmt& s, Frame& frame)
    {
        if (s.isSet || s.isConst || s.target->kind != ExprKind::Name)
            return false;
        const auto& target = static_cast<const NameExpr&>(*s.target);
        if (target.binding.kind != Binding::Kind::Local)
            return false;
        Value* slot = &frame.locals[target.binding.slot].deref();
        if (target.hasArgs) {
            const Array* array = slot->array();
            if (!array || array->RefCount() > 1 || target.args.size() != 1)
                return false;
            slot = const_cast<Value*>(DirectElement(*array, target.args[0].get(), frame));
            if (!slot)
                return false;
        }
        if (const Value* value = Direct(*s.value, frame)) {
            if (value->isObject())
                return false;
            *slot = *value;
            return true;
        }
        if (s.value->kind != ExprKind::Binary)
            return false;
        const auto& binary = static_cast<const BinaryExpr&>(*s.value);
        if (binary.op == BinOp::Concat)
            return false;
        const Value* left = Direct(*binary.left, frame);
        const Value* right = left ? Direct(*binary.right, frame) : nullptr;
        return right && FastBinary(binary.op, *left, *right, *slot);
    }
    void ExecDim(const DimStmt& s, Frame& frame);
    void ExecReDim(const ReDimStmt& s, Frame& frame);
    void ExecErase(const EraseStmt& s, Frame& frame);

    // Literals and plain local variables, which most operands are, are read
    // without a call; everything else goes to EvalComplex.
    Value Eval(const Expr& e, Frame& frame)
    {
        if (const Value* v = Direct(e, frame))
            return *v;
        return EvalComplex(e, frame);
    }
    // The value of a literal, of a local variable or of an element a(i) of a
    // local array with a literal or local whole-number subscript in range,
    // where it is stored; null for any other expression (and for a subscript
    // out of range, whose error the general path raises). Reading it runs no
    // script code.
    static const Value* Direct(const Expr& e, const Frame& frame) noexcept
    {
        if (e.kind == ExprKind::Literal)
            return &static_cast<const LiteralExpr&>(e).value;
        if (e.kind != ExprKind::Name)
            return nullptr;
        const auto& n = static_cast<const NameExpr&>(e);
        if (n.binding.kind != Binding::Kind::Local)
            return nullptr;
        const Value& variable = frame.locals[n.binding.slot].deref();
        if (!n.hasArgs)
            return &variable;
        return variable.isArray() && n.args.size() == 1
            ? DirectElement(*variable.array(), n.args[0].get(), frame)
            : nullptr;
    }
    static const Value* DirectElement(const Array& array, const Expr* subscript, const Frame& frame) noexcept
    {
        const Value* index = nullptr;
        if (subscript && subscript->kind == ExprKind::Literal)
            index = &static_cast<const LiteralExpr*>(subscript)->value;
        else if (subscript && subscript->kind == ExprKind::Name) {
            const auto* n = static_cast<const NameExpr*>(subscript);
            if (n->binding.kind == Binding::Kind::Local && !n->hasArgs)
                index = &frame.locals[n->binding.slot].deref();
        }
        if (!index || array.Dimensions() != 1)
            return nullptr;
        const Array::Bound& bound = array.Bounds()[0];
        std::int64_t k = 0;
        if (index->type() == Type::Long)
            k = index->longValue();
        else if (index->type() == Type::Integer)
            k = index->integer();
        else
            return nullptr;
        k -= bound.lower;
        return k >= 0 && k < bound.length ? &array.Elements()[std::size_t(k)] : nullptr;
    }
    Value EvalComplex(const Expr& e, Frame& frame);
    // Eval into an unshared slot (a new parameter): an operator on literals
    // and locals writes it without a value in between.
    void EvalInto(Value& slot, const Expr& e, Frame& frame)
    {
        if (const Value* v = Direct(e, frame)) {
            slot = *v;
            return;
        }
        if (e.kind == ExprKind::Binary) {
            const auto& b = static_cast<const BinaryExpr&>(e);
            const Value* left = Direct(*b.left, frame);
            const Value* right = left ? Direct(*b.right, frame) : nullptr;
            if (right && FastBinary(b.op, *left, *right, slot))
                return;
        }
        slot = EvalComplex(e, frame);
    }
    Q_NEVER_INLINE Value EvalOther(const Expr& e, Frame& frame);
    Value EvalBinary(const BinaryExpr& e, Frame& frame);
    const Value& Operand(const Expr& e, Frame& frame, Value& scratch);
    static bool FastBinary(BinOp op, const Value& a, const Value& b, Value& result);
    // The operator of `e` applied to its operands' values.
    static Value Combine(const BinaryExpr& e, const Value& a, const Value& b);
    Value EvalName(const NameExpr& e, Frame& frame, InvokeKind kind);
    Q_NEVER_INLINE Value EvalAnyName(const NameExpr& e, Frame& frame, InvokeKind kind);
    Value CallBuiltin(const NameExpr& e, Frame& frame, InvokeKind kind);
    Value EvalMember(const MemberExpr& e, Frame& frame, InvokeKind kind);
    Value EvalIndex(const IndexExpr& e, Frame& frame, InvokeKind kind);
    bool Condition(const Expr& e, Frame& frame);
    static std::optional<bool> FastCondition(const Expr& e, const Frame& frame);
    // Places an error that has no position yet.
    static void Annotate(ScriptException& e, int line, int column, const Frame& frame);

    // The variable a name denotes, or null when it is not a plain variable
    // (a procedure, a named item's member, a class property). Declares an
    // implicit variable on first use when Option Explicit is off.
    Value* VariableOf(const NameExpr& e, Frame& frame, bool forWrite);
    void Declare(SourceUnit& unit, bool globals);
    GlobalEntry* LookupGlobal(const QString& lower) const;
    GlobalEntry& DeclareGlobal(const QString& name, GlobalEntry::Kind kind);
    void BindGlobal(const NameExpr& e, Frame& frame);

    // Arguments for a call: by-reference locals for plain variables when `byRef`.
    void EvalArgs(const ExprList& args, Frame& frame, ArgBuffer& out, bool byRef);
    Value CallWithExprs(const Procedure& proc, ClassInstance* me, const ExprList& args, Frame& frame);
    // An array element passed to a parameter the callee may write: where it
    // goes back to after the call.
    struct ElementArgument {
        const NameExpr* array;
        std::vector<Value> subscripts;
        std::size_t param;
    };
    ElementArgument PassElement(
        const NameExpr& element, const Array& array, std::size_t param, Value& slot, Frame& frame);
    void WriteBack(std::span<ElementArgument> passed, Value* parameters, Frame& frame);
    // Runs a procedure whose parameter slots `slots` hold their arguments.
    Value RunBody(const Procedure& proc, ClassInstance* me, Value* slots);
    Value InvokeObject(const Value& target, const QString& name, int& cachedId, const void*& cachedTable,
        InvokeKind kind, std::span<Value> args);
    Value IndexValue(const Value& container, std::span<Value> args, InvokeKind kind);
    void AssignTo(const Expr& target, Value value, bool isSet, Frame& frame);
    void StoreVariable(Value& slot, Value&& value, bool isSet);
    // The flat index of array(subscript) for a one-subscript element: a
    // whole number subscript of a vector, the common case, without the
    // general conversion.
    static std::size_t ElementIndex(const Array& array, const Value& subscript)
    {
        if ((subscript.type() == Type::Integer || subscript.type() == Type::Long)
            && array.Dimensions() == 1) {
            const Array::Bound& bound = array.Bounds()[0];
            const std::int64_t k
                = (subscript.type() == Type::Integer ? subscript.integer() : subscript.longValue())
                - bound.lower;
            if (k >= 0 && k < bound.length)
                return std::size_t(k);
        }
        return ElementIndexOf(array, subscript);
    }
    static std::size_t ElementIndexOf(const Array& array, const Value& subscript);
    bool TryAppend(const AssignStmt& s, Frame& frame);
    bool AppendsInPlace(const AssignStmt& s) const;
    // The most operands "s = s & a & b …" may have to be appended in place.
    static constexpr std::size_t MostAppended = 8;
    // Appends the values of `operands` (last one first) to `var` in place;
    // false, with nothing done, when one is an object or array.
    bool AppendAll(Value& var, const Expr* const* operands, std::size_t count, Frame& frame);
    // Whether evaluating an expression can run script code: Yes for good,
    // ForNow while a global it reads is not a procedure (a later script may
    // declare one of that name).
    enum class Purity { No, ForNow, Yes };
    Purity PurityOf(const Expr& e) const;
    Value CallNameTarget(const NameExpr& e, Frame& frame, InvokeKind kind);

    HostServices* m_host;
    std::vector<std::unique_ptr<SourceUnit>> m_units;
    // Entries never move, so names cache pointers to them.
    std::vector<std::unique_ptr<GlobalEntry>> m_globals;
    QHash<QString, GlobalEntry*> m_globalIndex;
    // Classes have a table of their own, so "Set c = New C" works.
    QHash<QString, ClassDef*> m_classes;
    std::vector<Value> m_globalMemberItems; // named items whose members are global
    Ptr<ErrObject> m_err;
    SlotStack m_slots;
    RandomState m_random;
    const std::shared_ptr<std::atomic<bool>> m_interrupt = std::make_shared<std::atomic<bool>>(false);
    int m_depth = 0;
    bool m_shutDown = false;
    const std::thread::id m_owner = std::this_thread::get_id();
    // Lowest stack address calls may reach on the owner thread (0: unknown).
    const std::uintptr_t m_stackLimit;
    std::mutex m_liveMutex;
    std::unordered_set<Object*> m_live;
};

} // namespace engines::vbscript
