/*
 * Holds a script's globals, classes and compiled units, and runs top-level code, procedures and
 * texts given at run time. Compile parses a text and declares its names; Run then executes its top
 * level. Call and CallWithExprs fill a slot frame with arguments and hand it to RunBody, the first
 * from finished values, the second from the caller's expressions. Objects that Track has
 * registered are detached by Shutdown, after which Run does nothing and procedure calls throw.
 */
#include "engines/vbscript/Interpreter.h"

#include "engines/runtime/StackGuard.h"
#include "engines/vbscript/Builtins.h"
#include "engines/vbscript/ClassInstance.h"
#include "engines/vbscript/Coerce.h"
#include "engines/vbscript/ErrObject.h"
#include "engines/vbscript/FunctionRef.h"
#include "engines/vbscript/Parser.h"

using namespace Qt::StringLiterals;

namespace engines::vbscript {

namespace {

// Calls nest through a few C++ frames each. The depth bound gives scripts a
// predictable limit; the stack check below also holds on threads with small
// stacks and when the program's own calls sit between script calls.
constexpr int MaxDepth = 2000;

struct DepthGuard {
    DepthGuard(int& depth, std::uintptr_t stackLimit)
        : m_depth(depth)
    {
        // The address of a local shows how far the stack has grown; since it grows downwards, an
        // address below the limit means too little is left.
        const char probe = 0;
        if (++m_depth > MaxDepth || reinterpret_cast<std::uintptr_t>(&probe) < stackLimit) {
            // A constructor that throws gets no destructor call, so the count must be taken back
            // by hand.
            --m_depth;
            Throw(ErrOutOfStack);
        }
    }
    ~DepthGuard() { --m_depth; }
    int& m_depth;
};

// Top-level Dim, ReDim and Const anywhere outside procedures declare globals
// before any code runs, so procedures see them whatever the order.
void CollectGlobalNames(const Block& block, std::vector<std::pair<QString, bool>>& names)
{
    // Walks into nested blocks as well, since a Dim inside an If or a loop at top level still
    // declares a global. The flag in each pair marks a constant.
    for (const auto& stmt : block) {
        switch (stmt->kind) {
        case StmtKind::Dim:
            names.emplace_back(static_cast<const DimStmt&>(*stmt).target->name, false);
            break;
        case StmtKind::ReDim:
            names.emplace_back(
                static_cast<const NameExpr&>(*static_cast<const ReDimStmt&>(*stmt).target).name, false);
            break;
        case StmtKind::Assign: {
            const auto& a = static_cast<const AssignStmt&>(*stmt);
            // A Const can appear as a flagged assignment; its name is declared now and its value
            // follows when the statement runs. Ordinary assignments declare nothing here.
            if (a.isConst)
                names.emplace_back(static_cast<const NameExpr&>(*a.target).name, true);
            break;
        }
        case StmtKind::If:
            for (const auto& b : static_cast<const IfStmt&>(*stmt).branches)
                CollectGlobalNames(b.body, names);
            break;
        case StmtKind::Select:
            for (const auto& c : static_cast<const SelectStmt&>(*stmt).cases)
                CollectGlobalNames(c.body, names);
            break;
        case StmtKind::For:
            CollectGlobalNames(static_cast<const ForStmt&>(*stmt).body, names);
            break;
        case StmtKind::ForEach:
            CollectGlobalNames(static_cast<const ForEachStmt&>(*stmt).body, names);
            break;
        case StmtKind::Do:
            CollectGlobalNames(static_cast<const DoStmt&>(*stmt).body, names);
            break;
        case StmtKind::With:
            CollectGlobalNames(static_cast<const WithStmt&>(*stmt).body, names);
            break;
        default:
            break;
        }
    }
}

} // namespace

// The stack limit belongs to the constructing thread, so scripts must run on that thread for the
// depth check to mean anything.
Interpreter::Interpreter(HostServices* host)
    : m_host(host)
    , m_err(new ErrObject())
    , m_stackLimit(StackLimitOfThisThread())
{
}

Interpreter::~Interpreter()
{
    Shutdown();
}

void Interpreter::Shutdown()
{
    if (m_shutDown)
        return;
    // Variables go first, while Class_Terminate of the objects they held can
    // still run and reach the named items; then the named items, and then
    // whatever the program still holds is detached.
    for (auto& g : m_globals) {
        if (g->kind == GlobalEntry::Kind::NamedItem)
            continue;
        // Dropping a value can run Class_Terminate, and an error there must not keep the remaining
        // globals from being cleared.
        try {
            g->value = Value();
        } catch (...) {
        }
    }
    // Set only after the first pass, because RunBody refuses to run once it is set and
    // Class_Terminate would be skipped.
    m_shutDown = true;
    // Clears the named items, along with any variable that a Class_Terminate filled again during
    // the first pass.
    for (auto& g : m_globals)
        g->value = Value();
    m_globalMemberItems.clear();
    // Under the lock, so an object released on another thread meanwhile
    // waits in Untrack instead of going away while it is detached.
    std::lock_guard lock(m_liveMutex);
    for (Object* o : m_live)
        o->DetachFromInterpreter();
    m_live.clear();
}

void Interpreter::Track(Object* object)
{
    std::lock_guard lock(m_liveMutex);
    m_live.insert(object);
}

void Interpreter::Untrack(Object* object) noexcept
{
    std::lock_guard lock(m_liveMutex);
    m_live.erase(object);
}

void Interpreter::AddNamedItem(const QString& name, Value object, bool globalMembers)
{
    GlobalEntry& g = DeclareGlobal(name, GlobalEntry::Kind::NamedItem);
    g.value = object;
    if (globalMembers)
        m_globalMemberItems.push_back(std::move(object));
}

GlobalEntry* Interpreter::LookupGlobal(const QString& lower) const
{
    return m_globalIndex.value(lower, nullptr);
}

// Names are indexed in lower case, so Foo and FOO are one entry, which keeps the spelling it was
// first declared with. A Dim of a name already known as a constant or procedure changes nothing.
GlobalEntry& Interpreter::DeclareGlobal(const QString& name, GlobalEntry::Kind kind)
{
    const QString lower = name.toLower();
    if (GlobalEntry* existing = LookupGlobal(lower)) {
        // A later Dim of a known name keeps it; a procedure or class replaces it.
        if (kind != GlobalEntry::Kind::Variable)
            existing->kind = kind;
        return *existing;
    }
    auto entry = std::make_unique<GlobalEntry>();
    entry->name = name;
    entry->kind = kind;
    GlobalEntry* raw = entry.get();
    // Entries are allocated singly, so the pointers in the index and the references handed out
    // stay valid when the list grows.
    m_globals.push_back(std::move(entry));
    m_globalIndex.insert(lower, raw);
    return *raw;
}

// What a text declares exists before any of its code runs: its global
// variables and constants (constants with their values), procedures and
// classes.
void Interpreter::Declare(SourceUnit& unit, bool globals)
{
    // Without `globals`, as for text executed inside a procedure, variables and constants stay out
    // of the global table; procedures and classes are still declared globally.
    if (globals) {
        std::vector<std::pair<QString, bool>> names;
        CollectGlobalNames(unit.topLevel.body, names);
        for (const auto& [name, isConst] : names)
            DeclareGlobal(name, isConst ? GlobalEntry::Kind::Const : GlobalEntry::Kind::Variable);
        for (const ConstantValue& c : unit.topLevel.constants)
            DeclareGlobal(c.name, GlobalEntry::Kind::Const).value = c.value;
    }
    // The tables keep plain pointers into the unit, so a unit that declares procedures or classes
    // must be kept in m_units.
    for (auto& proc : unit.procedures)
        DeclareGlobal(proc->name, GlobalEntry::Kind::Procedure).proc = proc.get();
    for (auto& cls : unit.classes)
        m_classes.insert(cls->name.toLower(), cls.get());
}

// Parsing comes first, so a syntax error leaves the globals untouched. The returned pointer is
// owned by the interpreter and must not be deleted.
SourceUnit* Interpreter::Compile(const QString& text, std::uintptr_t cookie, std::uint32_t startingLine)
{
    std::unique_ptr<SourceUnit> unit = Parser::ParseUnit(text);
    unit->cookie = cookie;
    unit->startingLine = startingLine;
    Declare(*unit, true);
    m_units.push_back(std::move(unit));
    return m_units.back().get();
}

void Interpreter::Run(SourceUnit& unit)
{
    if (m_shutDown)
        return;
    SlotFrame slotFrame(m_slots, static_cast<std::uint32_t>(unit.topLevel.slotCount));
    Frame frame;
    frame.locals = slotFrame.Base();
    frame.proc = &unit.topLevel;
    frame.optionExplicit = unit.optionExplicit;
    ExecBlock(unit.topLevel.body, frame);
}

Procedure* Interpreter::FindProcedure(const QString& name) const
{
    const GlobalEntry* g = LookupGlobal(name.toLower());
    // A name can be known as a variable, constant or named item; only an entry of the procedure
    // kind yields a result.
    return g && g->kind == GlobalEntry::Kind::Procedure ? g->proc : nullptr;
}

QStringList Interpreter::ProcedureNames() const
{
    QStringList names;
    for (const std::unique_ptr<GlobalEntry>& entry : m_globals)
        if (entry->kind == GlobalEntry::Kind::Procedure)
            names << entry->name;
    return names;
}

// Expects `s` to point at the procedure's own slots with the parameters already filled in. The
// caller owns the slot frame and must keep it until this returns.
Q_ALWAYS_INLINE Value Interpreter::RunBody(const Procedure& proc, ClassInstance* me, Value* s)
{
    // CallWithExprs makes no such check of its own, and evaluating its arguments may have run
    // other code first.
    if (m_shutDown)
        Throw(ErrObjectRequired);
    CheckInterrupt();
    DepthGuard depth(m_depth, m_stackLimit);
    // Each call has its own slots, so the constants are put in place every time before the body
    // can read them.
    for (const ConstantValue& c : proc.constants)
        s[c.slot] = c.value;
    Frame frame;
    frame.locals = s;
    frame.proc = &proc;
    frame.me = me;
    frame.optionExplicit = proc.unit && proc.unit->optionExplicit;
    ExecBlock(proc.body, frame);
    // The result is moved out while the slots still exist; a procedure without a result slot
    // returns Empty.
    return proc.resultSlot >= 0 ? std::move(s[proc.resultSlot]) : Value();
}

Value Interpreter::Call(const Procedure& proc, ClassInstance* me, std::span<Value> args)
{
    if (m_shutDown)
        Throw(ErrObjectRequired);
    // The count must match exactly. An omitted argument still takes a place in the list, as a
    // Missing value.
    if (args.size() != proc.params.size())
        Throw(ErrWrongArgCount, proc.name);
    SlotFrame slotFrame(m_slots, static_cast<std::uint32_t>(proc.slotCount));
    Value* s = slotFrame.Base();
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A reference is kept only when the parameter is by reference, so assigning to it changes
        // the caller's variable. In all other cases the slot gets the value itself and the
        // caller's variable is out of reach.
        if (!proc.params[i].byVal && args[i].is(Type::Ref))
            s[i] = args[i];
        else
            s[i] = args[i].deref();
    }
    return RunBody(proc, me, s);
}

// The arguments are evaluated straight into the callee's parameter slots.
// Variables go by reference; array elements go as a copy in the slot that is
// written back after the call, so that a ReDim in the callee cannot leave a
// reference into freed storage.
Value Interpreter::CallWithExprs(const Procedure& proc, ClassInstance* me, const ExprList& args, Frame& frame)
{
    if (args.size() != proc.params.size())
        Throw(ErrWrongArgCount, proc.name);
    SlotFrame slotFrame(m_slots, static_cast<std::uint32_t>(proc.slotCount));
    Value* s = slotFrame.Base();
    std::vector<ElementArgument> writeBacks;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const Expr* arg = args[i].get();
        if (!arg) {
            s[i] = Value::Missing();
            continue;
        }
        const auto* name = arg->kind == ExprKind::Name ? static_cast<const NameExpr*>(arg) : nullptr;
        // A by-value parameter needs only the value, and an expression that is not a name has no
        // variable to refer to, so both are evaluated directly into the slot.
        if (proc.params[i].byVal || !name) {
            EvalInto(s[i], *arg, frame);
            continue;
        }
        if (!name->hasArgs) {
            Value* var = VariableOf(*name, frame, true);
            // A name with no variable behind it is evaluated instead, and its value is passed.
            s[i] = var ? Value::RefTo(var) : Eval(*arg, frame);
            continue;
        }
        // An element of a local array the callee never writes is its value.
        const bool readOnlyLocal = !proc.params[i].written && name->binding.kind == Binding::Kind::Local;
        Value* var = readOnlyLocal ? nullptr : VariableOf(*name, frame, false);
        // A name with arguments can be a function call as well as an array element. Only an
        // element of a real array, given to a parameter the callee writes, needs the copy back;
        // everything else is passed as a value.
        if (!var || !var->isArray() || !proc.params[i].written) {
            s[i] = Eval(*arg, frame);
            continue;
        }
        writeBacks.push_back(PassElement(*name, *var->array(), i, s[i], frame));
    }
    Value result = RunBody(proc, me, s);
    // The callee's slots are still alive here, so the changed elements can be moved out of them.
    // An error in the body leaves before this point and nothing is copied back.
    if (!writeBacks.empty())
        WriteBack(writeBacks, s, frame);
    return result;
}

// Copies the element into the callee's slot and records where it came from. The subscripts are
// evaluated once and kept, so with i = 2 the argument a(i) goes back to a(2) even if the callee
// sets i to 5. An omitted subscript counts as 0.
Interpreter::ElementArgument Interpreter::PassElement(
    const NameExpr& element, const Array& array, std::size_t param, Value& slot, Frame& frame)
{
    ElementArgument passed { &element, {}, param };
    for (const auto& subscript : element.args)
        passed.subscripts.push_back(Value::Long(subscript ? ToLong(Eval(*subscript, frame)) : 0));
    slot = array.Elements()[array.IndexOf(passed.subscripts.data(), passed.subscripts.size())];
    return passed;
}

void Interpreter::WriteBack(std::span<ElementArgument> passed, Value* parameters, Frame& frame)
{
    for (ElementArgument& back : passed) {
        // The variable is looked up afresh, because the callee may have resized the array or
        // stored something else in it.
        Value* var = VariableOf(*back.array, frame, true);
        Array* array = var ? UnshareArray(*var) : nullptr;
        if (!array || array->Dimensions() != static_cast<int>(back.subscripts.size()))
            continue;
        bool inRange = true;
        for (std::size_t d = 0; d < back.subscripts.size(); ++d) {
            const auto& b = array->Bounds()[d];
            // The subtraction is done in 64 bits so that extreme subscripts and bounds cannot
            // overflow. If a ReDim left three elements from 0, subscript 3 gives k = 3, which is
            // out of range, and the changed value is dropped without an error.
            const std::int64_t k = back.subscripts[d].longValue() - static_cast<std::int64_t>(b.lower);
            inRange = inRange && k >= 0 && k < b.length;
        }
        if (inRange)
            array->Elements()[array->IndexOf(back.subscripts.data(), back.subscripts.size())]
                = std::move(parameters[back.param]);
    }
}

void Interpreter::EvalArgs(const ExprList& args, Frame& frame, ArgBuffer& out, bool byRef)
{
    out.reserve(args.size());
    for (const auto& arg : args) {
        if (!arg) {
            out.push_back(Value::Missing());
            continue;
        }
        Value* var = nullptr;
        // Only a bare name can go by reference here; a name with arguments is passed as a value,
        // with no copy back as in CallWithExprs.
        if (byRef && arg->kind == ExprKind::Name && !static_cast<const NameExpr*>(arg.get())->hasArgs)
            var = VariableOf(static_cast<const NameExpr&>(*arg), frame, false);
        out.push_back(var ? Value::RefTo(var) : Eval(*arg, frame));
    }
}

Value Interpreter::NewInstance(const ClassDef& cls)
{
    // This pointer holds the instance while its initializer runs, before any script variable
    // refers to it.
    Ptr<ClassInstance> instance(new ClassInstance(cls, *this));
    Frame frame;
    for (std::size_t i = 0; i < cls.fields.size(); ++i) {
        const auto& field = cls.fields[i];
        if (!field.isArray)
            continue;
        std::vector<Array::Bound> bounds;
        // The declaration gives the highest index, so a field declared as a(4) gets five elements,
        // 0 to 4.
        for (const auto& b : field.bounds)
            bounds.push_back({ 0, ToLong(Eval(*b, frame)) + 1 });
        instance->Field(static_cast<int>(i))
            = Value::FromArray(Ptr<Array>(new Array(bounds, !bounds.empty())));
    }
    // The array fields are built before this, so the initializer can already use them. If it
    // throws, the instance is never marked as initialized.
    if (cls.initialize)
        Call(*cls.initialize, instance.get(), {});
    instance->MarkInitialized();
    return Value::FromObject(instance.get());
}

Value Interpreter::MakeFunctionRef(const QString& name)
{
    Procedure* proc = FindProcedure(name);
    if (!proc)
        Throw(ErrInvalidCall);
    // The object keeps a reference to the procedure, which stays valid because units that declare
    // procedures are kept.
    return Value::FromObject(new FunctionRef(*proc, *this));
}

void Interpreter::ExecuteText(const QString& text, Frame& frame, bool global)
{
    // True only when the calling frame belongs to a real procedure and global execution was not
    // asked for. The text is then parsed against that procedure and runs with access to its frame.
    const bool inProcedure
        = !global && frame.proc && frame.proc->unit && frame.proc != &frame.proc->unit->topLevel;
    std::unique_ptr<SourceUnit> unit;
    try {
        unit = Parser::ParseUnit(text, inProcedure ? frame.proc : nullptr);
    } catch (const ParseError& e) {
        // Text given to Execute or Eval is not kept: its syntax errors are
        // placed at the statement that ran it.
        ScriptException error = CompileError(e);
        error.line = -1;
        throw error;
    }
    // This reference stays good when the unit moves into m_units below. From then on `unit` is
    // null, which the error handler uses to tell kept text from text about to be discarded.
    SourceUnit& u = *unit;
    Declare(u, !inProcedure);
    // Units that declare code stay alive with the engine; plain statements go.
    if (!u.procedures.empty() || !u.classes.empty())
        m_units.push_back(std::move(unit));
    DepthGuard depth(m_depth, m_stackLimit);
    SlotFrame slotFrame(m_slots, static_cast<std::uint32_t>(u.topLevel.slotCount));
    Frame inner;
    inner.locals = slotFrame.Base();
    inner.proc = &u.topLevel;
    inner.me = inProcedure ? frame.me : nullptr;
    // The link to the calling frame gives the text the procedure's variables; global text gets
    // neither that link nor the current object.
    inner.outer = inProcedure ? &frame : nullptr;
    // Option Explicit in the calling code holds for the text too, even if the text does not state
    // it.
    inner.optionExplicit = u.optionExplicit || frame.optionExplicit;
    try {
        ExecBlock(u.topLevel.body, inner);
    } catch (ScriptException& e) {
        // Text that is not kept cannot be pointed at: the error belongs to
        // the statement that ran it.
        if (unit && e.unit == &u)
            e.line = -1;
        throw;
    }
}

// Parses a single expression and returns its value. Unlike ExecuteText it declares nothing, so the
// unit and the expression tree live only until the evaluation is done.
Value Interpreter::EvalText(const QString& text, Frame& frame)
{
    const bool inProcedure = frame.proc && frame.proc->unit && frame.proc != &frame.proc->unit->topLevel;
    ExprPtr expression;
    std::unique_ptr<SourceUnit> unit;
    try {
        unit = Parser::ParseExpression(text, inProcedure ? frame.proc : nullptr, expression);
    } catch (const ParseError& e) {
        // Text given to Execute or Eval is not kept: its syntax errors are
        // placed at the statement that ran it.
        ScriptException error = CompileError(e);
        error.line = -1;
        throw error;
    }
    DepthGuard depth(m_depth, m_stackLimit);
    SlotFrame slotFrame(m_slots, static_cast<std::uint32_t>(unit->topLevel.slotCount));
    Frame inner;
    inner.locals = slotFrame.Base();
    inner.proc = &unit->topLevel;
    inner.me = frame.me;
    // Outside a procedure there are no local variables to reach, so the frame gets no outer link.
    inner.outer = inProcedure ? &frame : nullptr;
    inner.optionExplicit = frame.optionExplicit;
    return Eval(*expression, inner);
}

} // namespace engines::vbscript

namespace engines::vbscript {

void Interpreter::RunClassMember(
    ClassInstance& self, int memberId, InvokeKind kind, std::span<Value> args, Value& result)
{
    const ClassDef& cls = self.Class();
    // Ids count from 1, so id 1 is members[0]; zero, negative and too large ids are refused before
    // the array is touched.
    if (memberId < 1 || memberId > static_cast<int>(cls.members.size()))
        Throw(ErrNoSuchMember);
    const ClassDef::Member& m = cls.members[static_cast<std::size_t>(memberId - 1)];
    const bool put = kind == InvokeKind::Let || kind == InvokeKind::Set;
    if (m.field >= 0) {
        Value& field = self.Field(m.field);
        if (!put) {
            // Arguments on a read are subscripts or arguments for the value the field holds;
            // without them the field itself is returned.
            result = args.empty() ? field : IndexValue(field, args, kind);
            return;
        }
        // A put carries its value last, so the caller must pass at least one argument. For
        // obj.a(1, 2) = 9 the list is 1, 2, 9, and the first two become the subscripts.
        Value value = std::move(args.back());
        if (args.size() == 1) {
            StoreVariable(field, std::move(value), kind == InvokeKind::Set);
            return;
        }
        if (!field.isArray())
            Throw(ErrTypeMismatch, m.name);
        std::vector<Value> subscripts;
        for (std::size_t i = 0; i + 1 < args.size(); ++i)
            subscripts.push_back(Value::Long(ToLong(args[i])));
        // A Let of an object stores what Resolve makes of it, while Set stores the object. This
        // comes before the array is fetched, so nothing Resolve does can leave the array pointer
        // out of date.
        if (kind != InvokeKind::Set && value.deref().isObject())
            value = Resolve(value);
        Array* array = UnshareArray(field);
        StoreVariable(array->Elements()[array->IndexOf(subscripts.data(), subscripts.size())],
            std::move(value), kind == InvokeKind::Set);
        return;
    }
    if (m.method) {
        if (put)
            Throw(ErrIllegalAssignment, m.name);
        result = Call(*m.method, &self, args);
        return;
    }
    // Get and Call both lead to the property's Get procedure.
    const Procedure* proc = kind == InvokeKind::Let ? m.let : kind == InvokeKind::Set ? m.set : m.get;
    // An object assigned without Set goes to Property Set when the class has no Property Let for
    // the name.
    if (!proc && kind == InvokeKind::Let && m.set && args.back().deref().isObject())
        proc = m.set;
    if (!proc)
        Throw(put ? ErrIllegalAssignment : ErrNoSuchMember, m.name);
    // For a put the assigned value is still last in the list, so it lands in the procedure's last
    // parameter, after any index parameters.
    result = Call(*proc, &self, args);
}

} // namespace engines::vbscript
