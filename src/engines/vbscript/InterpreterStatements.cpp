/*
 * Executes parsed VBScript statements against a Frame, which holds the running procedure's local
 * slots and its resume-next flag. ExecBlock runs statements in order and hands each to ExecStmt,
 * which picks a handler by kind; handlers with a body call ExecBlock again, so nesting in the
 * script becomes recursion here. Control leaves a block in two ways: a Flow value travels outward
 * until a matching loop absorbs it, and a ScriptException unwinds until a block whose frame has
 * resumeNext set records it in m_err. Handlers evaluate their operands before they look up the
 * variable to write.
 */
#include "engines/vbscript/ClassInstance.h"
#include "engines/vbscript/Coerce.h"
#include "engines/vbscript/ErrObject.h"
#include "engines/vbscript/Interpreter.h"
#include "engines/vbscript/Operators.h"

#include <optional>

namespace engines::vbscript {

// Compound statements pass on the Flow of their body; simple ones return Normal once their work is
// done. Errors are not handled here but thrown through to ExecBlock.
Q_ALWAYS_INLINE Interpreter::Flow Interpreter::ExecStmt(const Stmt& stmt, Frame& frame)
{
    switch (stmt.kind) {
    case StmtKind::Call:
        ExecCall(*static_cast<const CallStmt&>(stmt).call, frame);
        return Flow::Normal;
    case StmtKind::Assign:
        // AssignDirect reports whether it did the whole assignment; false hands the statement to
        // the fuller ExecAssign.
        if (!AssignDirect(static_cast<const AssignStmt&>(stmt), frame))
            ExecAssign(static_cast<const AssignStmt&>(stmt), frame);
        return Flow::Normal;
    case StmtKind::Dim:
        ExecDim(static_cast<const DimStmt&>(stmt), frame);
        return Flow::Normal;
    case StmtKind::ReDim:
        ExecReDim(static_cast<const ReDimStmt&>(stmt), frame);
        return Flow::Normal;
    case StmtKind::Erase:
        ExecErase(static_cast<const EraseStmt&>(stmt), frame);
        return Flow::Normal;
    case StmtKind::If:
        return ExecIf(static_cast<const IfStmt&>(stmt), frame);
    case StmtKind::Select:
        return ExecSelect(static_cast<const SelectStmt&>(stmt), frame);
    case StmtKind::For:
        return ExecFor(static_cast<const ForStmt&>(stmt), frame);
    case StmtKind::ForEach:
        return ExecForEach(static_cast<const ForEachStmt&>(stmt), frame);
    case StmtKind::Do:
        return ExecDo(static_cast<const DoStmt&>(stmt), frame);
    case StmtKind::With:
        return ExecWith(static_cast<const WithStmt&>(stmt), frame);
    case StmtKind::Exit:
        // Exit does no unwinding itself. It returns a Flow that makes every enclosing block stop,
        // until ExecDo or ExecFor/ExecForEach turns its own kind back into Normal. Anything but Do
        // and For ends the procedure.
        switch (static_cast<const ExitStmt&>(stmt).what) {
        case ExitKind::Do:
            return Flow::ExitDo;
        case ExitKind::For:
            return Flow::ExitFor;
        default:
            return Flow::ExitProc;
        }
    case StmtKind::OnError:
        // The flag lives in the frame, so it takes effect from the next statement on, in nested
        // blocks of this frame too. Both forms of the statement also clear the recorded error.
        frame.resumeNext = static_cast<const OnErrorStmt&>(stmt).resumeNext;
        m_err->Clear();
        return Flow::Normal;
    }
    return Flow::Normal;
}

Interpreter::Flow Interpreter::ExecBlock(const Block& block, Frame& frame)
{
    for (const auto& stmt : block) {
        // The try surrounds one statement, not the loop, which is what lets execution go on with
        // the following statement after an error. If the condition of an If throws, the whole If
        // is skipped; if a statement inside its body throws, the inner ExecBlock catches it first
        // and goes on within that body.
        try {
            const Flow flow = ExecStmt(*stmt, frame);
            if (flow != Flow::Normal)
                return flow;
        } catch (ScriptException& e) {
            // The flag is read when the error arrives, so an On Error run earlier in the same
            // block counts. Without it the error gets this statement's position and goes to the
            // enclosing block.
            if (!frame.resumeNext) {
                Annotate(e, stmt->line, stmt->column, frame);
                throw;
            }
            m_err->Set(e);
        }
    }
    return Flow::Normal;
}

void Interpreter::ExecCall(const Expr& call, Frame& frame)
{
    // InvokeKind::Call tells the evaluators that the expression stands as a statement. Whatever
    // they return is dropped.
    switch (call.kind) {
    case ExprKind::Name:
        EvalName(static_cast<const NameExpr&>(call), frame, InvokeKind::Call);
        return;
    case ExprKind::Member:
        EvalMember(static_cast<const MemberExpr&>(call), frame, InvokeKind::Call);
        return;
    case ExprKind::Index:
        EvalIndex(static_cast<const IndexExpr&>(call), frame, InvokeKind::Call);
        return;
    default:
        Eval(call, frame);
        return;
    }
}

void Interpreter::ExecAssign(const AssignStmt& s, Frame& frame)
{
    // A Let of a declared local, the usual assignment, goes straight to its slot.
    if (!s.isSet && !s.isConst && s.target->kind == ExprKind::Name) {
        const auto& target = static_cast<const NameExpr&>(*s.target);
        // A concatenation is kept out of the local shortcut so that it reaches TryAppend further
        // down.
        const bool append = s.value->kind == ExprKind::Binary
            && static_cast<const BinaryExpr&>(*s.value).op == BinOp::Concat;
        if (target.binding.kind == Binding::Kind::Local && !target.hasArgs && !append) {
            // i = i + 1 and the like: the operator writes the slot itself.
            if (s.value->kind == ExprKind::Binary) {
                const auto& binary = static_cast<const BinaryExpr&>(*s.value);
                const Value* left = Direct(*binary.left, frame);
                // The right operand is looked at only if the left one has a direct value. If
                // either has none, or FastBinary declines, the general Eval below computes the
                // whole expression.
                const Value* right = left ? Direct(*binary.right, frame) : nullptr;
                if (right && FastBinary(binary.op, *left, *right, frame.locals[target.binding.slot].deref()))
                    return;
            }
            // The value is computed before the slot is fetched, since evaluating it can run script
            // code that changes variables. An object is stored as what Resolve yields, because
            // this is a Let and not a Set.
            Value value = Eval(*s.value, frame);
            Value& slot = frame.locals[target.binding.slot].deref();
            slot = value.isObject() ? Resolve(value) : std::move(value);
            return;
        }
        // An element of a local array: a(i) = x.
        if (target.binding.kind == Binding::Kind::Local && target.args.size() == 1 && target.args[0]) {
            // The right side runs first, and only then is the variable checked to be an array, so
            // a change made by the right side is seen. If it is no array, AssignTo takes over with
            // the value already computed, which avoids evaluating it twice.
            Value value = Eval(*s.value, frame);
            if (!frame.locals[target.binding.slot].deref().isArray())
                return AssignTo(*s.target, std::move(value), false, frame);
            if (value.isObject())
                value = Resolve(value);
            // Gives a computed index somewhere to live, as the reference below binds either to the
            // direct value or to this one, without a copy.
            Value computed;
            const Value* direct = Direct(*target.args[0], frame);
            const Value& index = direct ? *direct : (computed = EvalComplex(*target.args[0], frame));
            // Unsharing waits until value and index are both evaluated, so nothing can share or
            // replace the array between this call and the write. It also keeps other holders of
            // the same array from seeing the new element.
            Array* array = UnshareArray(frame.locals[target.binding.slot].deref());
            if (!array)
                Throw(ErrTypeMismatch, target.name);
            array->Elements()[ElementIndex(*array, index)] = std::move(value);
            return;
        }
    }
    // True means the append was carried out in full and nothing may be evaluated again.
    if (TryAppend(s, frame))
        return;
    Value value = Eval(*s.value, frame);
    // A constant is written straight to its slot instead of through AssignTo.
    if (s.isConst) {
        const auto& name = static_cast<const NameExpr&>(*s.target);
        Value* slot = nullptr;
        if (name.binding.kind == Binding::Kind::Local)
            slot = &frame.locals[name.binding.slot];
        else if (GlobalEntry* g = LookupGlobal(name.lower))
            slot = &g->value;
        if (slot)
            *slot = value.isObject() ? Resolve(value) : std::move(value);
        return;
    }
    AssignTo(*s.target, std::move(value), s.isSet, frame);
}

namespace {

// Turns upper bounds into pairs of lower bound 0 and element count: an upper bound of 5 gives { 0,
// 6 }. -1 is the lowest accepted value and gives a dimension with no elements; -2 throws.
std::vector<Array::Bound> BoundsOf(std::span<const Value> uppers)
{
    std::vector<Array::Bound> bounds;
    for (const Value& u : uppers) {
        const std::int32_t upper = ToLong(u);
        if (upper < -1)
            Throw(ErrSubscript);
        bounds.push_back({ 0, upper + 1 });
    }
    return bounds;
}

} // namespace

void Interpreter::ExecDim(const DimStmt& s, Frame& frame)
{
    // A plain Dim needs no work at run time; only an array has to be created.
    if (!s.isArray)
        return;
    std::vector<Value> uppers;
    for (const auto& b : s.bounds)
        uppers.push_back(Eval(*b, frame));
    // The bounds are already evaluated here, so the pointer is used at once with no script code in
    // between.
    Value* var = VariableOf(*s.target, frame, true);
    if (!var)
        Throw(ErrNameRedefined, s.target->name);
    *var = Value::FromArray(Ptr<Array>(new Array(BoundsOf(uppers), !uppers.empty())));
}

void Interpreter::ExecReDim(const ReDimStmt& s, Frame& frame)
{
    std::vector<Value> uppers;
    for (const auto& b : s.bounds)
        uppers.push_back(Eval(*b, frame));
    Value* var = VariableOf(static_cast<const NameExpr&>(*s.target), frame, true);
    if (!var)
        Throw(ErrIllegalAssignment);
    // A fixed array refuses before its new bounds are even read, except
    // under Preserve, which reads them first (a bound that is no number is
    // a type mismatch there).
    std::optional<std::vector<Array::Bound>> preserved;
    if (s.preserve)
        preserved = BoundsOf(uppers);
    if (var->isArray() && var->array()->IsFixedSize())
        Throw(ErrArrayFixed);
    std::vector<Array::Bound> bounds = preserved ? std::move(*preserved) : BoundsOf(uppers);
    if (var->isArray()) {
        // Unsharing first confines the resize to this variable; other values sharing the array
        // keep their old bounds and elements.
        UnshareArray(*var)->Resize(std::move(bounds), s.preserve);
        return;
    }
    *var = Value::FromArray(Ptr<Array>(new Array(std::move(bounds))));
}

void Interpreter::ExecErase(const EraseStmt& s, Frame& frame)
{
    if (s.target->kind != ExprKind::Name)
        Throw(ErrTypeMismatch);
    Value* var = VariableOf(static_cast<const NameExpr&>(*s.target), frame, true);
    if (!var || !var->isArray())
        Throw(ErrTypeMismatch);
    // Erase puts a new array in place rather than clearing the old one, so other holders keep
    // their elements. A fixed array keeps its bounds and stays fixed, while a dynamic one ends up
    // with no dimensions. The old bounds are read before the assignment lets go of the old array.
    const Array& old = *var->array();
    if (old.IsFixedSize())
        *var = Value::FromArray(Ptr<Array>(new Array(old.Bounds(), true)));
    else
        *var = Value::FromArray(Ptr<Array>(new Array()));
}

Interpreter::Flow Interpreter::ExecIf(const IfStmt& s, Frame& frame)
{
    // A branch without a condition is the Else and is always taken when reached. Later conditions
    // are not evaluated once one holds.
    for (const auto& branch : s.branches)
        if (!branch.condition || Condition(*branch.condition, frame))
            return ExecBlock(branch.body, frame);
    return Flow::Normal;
}

Interpreter::Flow Interpreter::ExecSelect(const SelectStmt& s, Frame& frame)
{
    // The subject is held in a temporary, so only the cases' literals count
    // as literals: Select Case 3 … Case "test" compares 3 as text.
    const Value subject = Eval(*s.subject, frame);
    for (const auto& c : s.cases) {
        if (c.isElse)
            return ExecBlock(c.body, frame);
        // Values are evaluated one by one and stop at the first match, so side effects of later
        // ones do not happen.
        for (const auto& v : c.values) {
            Value candidate;
            try {
                candidate = Eval(*v, frame);
            } catch (ScriptException& e) {
                // Records the position of the failing case value here, as ExecBlock knows only
                // that of the whole Select statement.
                Annotate(e, v->line, v->column, frame);
                throw;
            }
            LiteralSide side = LiteralSide::None;
            if (v->kind == ExprKind::Literal && candidate.isNumeric())
                side = LiteralSide::Right;
            else if (v->kind == ExprKind::Literal && candidate.isString())
                side = LiteralSide::TextRight;
            const Value match = Comparison(BinOp::Eq, subject, candidate, side);
            // A comparison that yields something other than a Boolean counts as no match, not as
            // an error.
            if (match.type() == Type::Boolean && match.boolean())
                return ExecBlock(c.body, frame);
        }
    }
    return Flow::Normal;
}

namespace {

// A bound or step of For as a number: text counts by its value (For x = "1"
// To 2 runs twice), not as text greater than any number.
Value ForBound(const Value& v)
{
    if (v.isNull())
        Throw(ErrInvalidNull);
    return v.isString() ? Value::Double(ToDouble(v)) : v;
}

} // namespace

// The bounds and step are read once; the counter is read back after every
// pass, so the body may change it.
Interpreter::Flow Interpreter::ExecFor(const ForStmt& s, Frame& frame)
{
    const auto& counterName = static_cast<const NameExpr&>(*s.variable);
    // Start, end and step are evaluated before the counter is touched, so an error in any of them
    // leaves the counter as it was.
    const Value from = ForBound(Resolve(Eval(*s.from, frame)));
    const Value to = ForBound(Resolve(Eval(*s.to, frame)));
    const Value step = s.step ? ForBound(Resolve(Eval(*s.step, frame))) : Value::Integer(1);
    Value* counter = VariableOf(counterName, frame, true);
    if (!counter)
        Throw(ErrIllegalAssignment, counterName.name);
    // Whole-number loops count in 64 bits, where adding a step cannot overflow; one bound or step
    // of another type sends the loop to the general path below.
    const bool integral = (from.type() == Type::Integer || from.type() == Type::Long)
        && (to.type() == Type::Integer || to.type() == Type::Long)
        && (step.type() == Type::Integer || step.type() == Type::Long);
    if (integral) {
        const std::int64_t end = to.type() == Type::Integer ? to.integer() : to.longValue();
        const std::int64_t inc = step.type() == Type::Integer ? step.integer() : step.longValue();
        // Decides the counter's type. For i = 1 To 3 keeps an Integer and leaves 4 behind. For i =
        // 32766 To 32767 ends by storing 32768, which no longer fits and so becomes a Long. If one
        // of the three is a Long, the counter is a Long from the start.
        const bool narrow
            = from.type() == Type::Integer && to.type() == Type::Integer && step.type() == Type::Integer;
        std::int64_t i = from.type() == Type::Integer ? from.integer() : from.longValue();
        auto store = [&](std::int64_t v) {
            if (narrow && v >= -32768 && v <= 32767)
                *counter = Value::Integer(static_cast<std::int16_t>(v));
            else if (v >= -2147483648LL && v <= 2147483647LL)
                *counter = Value::Long(static_cast<std::int32_t>(v));
            else
                Throw(ErrOverflow);
        };
        // Stored before the first test, so the counter holds the start value even if the body
        // never runs.
        store(i);
        // A step of 0 counts as upward, so such a loop goes on until the body leaves it or changes
        // the counter past the end.
        while (inc >= 0 ? i <= end : i >= end) {
            const Flow flow = ExecBlock(s.body, frame);
            if (flow == Flow::ExitFor)
                break;
            if (flow != Flow::Normal)
                return flow;
            CheckInterrupt();
            // The variable is looked up again after the body, so no pointer from before it is
            // relied on. The store lambda captures the pointer by reference and writes through the
            // new one.
            counter = VariableOf(counterName, frame, true);
            i = counter->type() == Type::Integer ? counter->integer()
                : counter->type() == Type::Long  ? counter->longValue()
                                                 : ToLong(*counter);
            i += inc;
            store(i);
        }
        return Flow::Normal;
    }
    // The general path keeps the running value in the counter itself. For x = 0 To 1 Step 0.5 runs
    // with 0, 0.5 and 1, then stops with 1.5 in x.
    const bool down = ToDouble(step) < 0;
    *counter = from;
    while (true) {
        const int c = CompareValues(*counter, to);
        if (down ? c < 0 : c > 0)
            break;
        const Flow flow = ExecBlock(s.body, frame);
        if (flow == Flow::ExitFor)
            break;
        if (flow != Flow::Normal)
            return flow;
        CheckInterrupt();
        counter = VariableOf(counterName, frame, true);
        *counter = Arithmetic(BinOp::Add, *counter, step);
    }
    return Flow::Normal;
}

Interpreter::Flow Interpreter::ExecForEach(const ForEachStmt& s, Frame& frame)
{
    // This value is held for the whole loop and keeps the array or object alive even if the body
    // reassigns the script's variable.
    const Value collection = Eval(*s.collection, frame);
    std::vector<Value> fromObject;
    Ptr<Array> array;
    if (collection.isArray()) {
        array = collection.arrayPtr();
    } else if (Object* o = collection.object()) {
        if (!o->Enumerate(fromObject))
            Throw(ErrNotCollection);
    } else {
        // An object value that holds no object asks for an object; any other non-array value is
        // reported as not a collection.
        Throw(collection.isObject() ? ErrObjectRequired : ErrNotCollection);
    }
    // The count is fixed before the first pass. An array is walked as one flat run of elements,
    // whatever its number of dimensions.
    const std::size_t count = array ? array->Elements().size() : fromObject.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Value& item = array ? array->Elements()[i] : fromObject[i];
        // Objects are assigned as by Set, so the loop variable receives the object itself and not
        // its default value.
        AssignTo(*s.variable, item, item.isObject(), frame);
        const Flow flow = ExecBlock(s.body, frame);
        if (flow == Flow::ExitFor)
            break;
        if (flow != Flow::Normal)
            return flow;
        CheckInterrupt();
    }
    return Flow::Normal;
}

Interpreter::Flow Interpreter::ExecDo(const DoStmt& s, Frame& frame)
{
    // Comparing with until serves both forms: While goes on when the condition is True, Until when
    // it is False (False != True).
    auto keepGoing = [&] { return Condition(*s.condition, frame) != s.until; };
    while (true) {
        if (s.testAtTop && s.condition && !keepGoing())
            break;
        const Flow flow = ExecBlock(s.body, frame);
        // A While...Wend does not absorb Exit Do; the flow passes on to an enclosing Do loop.
        if (flow == Flow::ExitDo && !s.isWhileWend)
            break;
        if (flow != Flow::Normal)
            return flow;
        CheckInterrupt();
        if (!s.testAtTop && s.condition && !keepGoing())
            break;
    }
    return Flow::Normal;
}

Interpreter::Flow Interpreter::ExecWith(const WithStmt& s, Frame& frame)
{
    // Evaluated while the slot still holds its former value, which is put back after the body.
    Value object = Eval(*s.object, frame);
    if (!object.isObject())
        Throw(ErrObjectRequired);
    Value& slot = frame.locals[s.slot];
    Value saved = std::exchange(slot, std::move(object));
    // The destructor restores the slot on every way out: normal end, an Exit passing through, or
    // an exception. It holds references, so the slot must stay in place in frame.locals while the
    // body runs.
    struct Restore {
        Value& slot;
        Value& saved;
        ~Restore() { slot = std::move(saved); }
    } restore { slot, saved };
    return ExecBlock(s.body, frame);
}

} // namespace engines::vbscript
