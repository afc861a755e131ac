/*
 * Evaluates the expressions of a script's syntax tree and stores values into the places that
 * assignments name. An expression first tries short paths that read literals, locals and elements
 * of local arrays where they are stored and combine plain numbers without conversion. What those
 * paths decline goes on to general functions, so a declining fast path must leave its result and
 * the script's state untouched. Names are bound on first use and the binding is kept in the tree
 * node, so later evaluations skip the lookup. Subscripts and arguments can run script code, so
 * arrays are fetched only after these have been evaluated. Statements that append text to a
 * variable are recognised here too and extend the string in place.
 */
#include "engines/vbscript/Builtins.h"
#include "engines/vbscript/ClassInstance.h"
#include "engines/vbscript/Coerce.h"
#include "engines/vbscript/Interpreter.h"
#include "engines/vbscript/Operators.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace engines::vbscript {

namespace {

// Looks through unary operators, so -5 counts as a numeric literal just as 5 does. A literal in
// parentheses does not, because a Paren node is neither kind tested here.
bool IsNumericLiteral(const Expr& e)
{
    if (e.kind == ExprKind::Unary)
        return IsNumericLiteral(*static_cast<const UnaryExpr&>(e).operand);
    return e.kind == ExprKind::Literal && static_cast<const LiteralExpr&>(e).value.isNumeric();
}

bool IsTextLiteral(const Expr& e)
{
    return e.kind == ExprKind::Literal && static_cast<const LiteralExpr&>(e).value.isString();
}

bool IsSmallInt(const Value& v)
{
    return v.type() == Type::Integer || v.type() == Type::Long;
}
// Call only after IsSmallInt has said yes: any type other than Integer is read as a Long. Widening
// to 64 bits lets callers add, subtract and multiply without overflow.
std::int64_t SmallInt(const Value& v)
{
    return v.type() == Type::Integer ? v.integer() : v.longValue();
}

// The default branch stands for Ge, so callers must pass only one of the six comparison operators.
template <typename Number> bool CompareOrdered(BinOp op, Number x, Number y)
{
    switch (op) {
    case BinOp::Eq:
        return x == y;
    case BinOp::Ne:
        return x != y;
    case BinOp::Lt:
        return x < y;
    case BinOp::Gt:
        return x > y;
    case BinOp::Le:
        return x <= y;
    default:
        return x >= y;
    }
}

// Picks the narrowest type allowed for a whole-number result. Two Integers giving 32767 + 1 become
// the Long 32768, and 2147483647 + 1 becomes a Double. When either operand was a Long, even 1 + 1
// stays a Long, which is why the caller passes bothInteger.
Value IntResult(std::int64_t r, bool bothInteger)
{
    if (bothInteger && r >= -32768 && r <= 32767)
        return Value::Integer(static_cast<std::int16_t>(r));
    if (r >= -2147483648LL && r <= 2147483647LL)
        return Value::Long(static_cast<std::int32_t>(r));
    return Value::Double(static_cast<double>(r));
}

// Comparison of two Integer, Long or Double values without the general
// conversion path; nothing when the general path must run.
std::optional<bool> FastCompare(BinOp op, const Value& a, const Value& b)
{
    if (IsSmallInt(a) && IsSmallInt(b))
        return CompareOrdered(op, SmallInt(a), SmallInt(b));
    // Two whole numbers were settled above, so at least one side is a Double here. The other is
    // widened, which is exact for 32-bit values.
    if ((a.type() == Type::Double || IsSmallInt(a)) && (b.type() == Type::Double || IsSmallInt(b))) {
        const double x = a.type() == Type::Double ? a.doubleValue() : static_cast<double>(SmallInt(a));
        const double y = b.type() == Type::Double ? b.doubleValue() : static_cast<double>(SmallInt(b));
        return CompareOrdered(op, x, y);
    }
    return std::nullopt;
}

} // namespace

// The common cases of arithmetic and comparison on Integer, Long and Double,
// without the general conversion path, written to `result` (which may be
// one of the operands). False, with `result` untouched, when the general
// path must run.
bool Interpreter::FastBinary(BinOp op, const Value& a, const Value& b, Value& result)
{
    // The range test relies on the comparison operators being declared next to each other, from Eq
    // to Ge. A comparison that FastCompare declines returns from this block and is not tried
    // against the cases below.
    if (op >= BinOp::Eq && op <= BinOp::Ge) {
        const std::optional<bool> compared = FastCompare(op, a, b);
        if (compared)
            result = Value::Bool(*compared);
        return compared.has_value();
    }
    if (IsSmallInt(a) && IsSmallInt(b)) {
        // Both values are copied out before anything is written, since result may be the same
        // object as a or b.
        const std::int64_t x = SmallInt(a), y = SmallInt(b);
        const bool bothInteger = a.type() == Type::Integer && b.type() == Type::Integer;
        switch (op) {
        case BinOp::Add:
            result = IntResult(x + y, bothInteger);
            return true;
        case BinOp::Sub:
            result = IntResult(x - y, bothInteger);
            return true;
        case BinOp::Mul:
            result = IntResult(x * y, bothInteger);
            return true;
        case BinOp::IntDiv: // 0 and Long's lowest \ -1 (an overflow) take the general path
            if (y == 0 || x / y > 2147483647)
                return false;
            result = IntResult(x / y, bothInteger);
            return true;
        case BinOp::Mod:
            if (y == 0)
                return false;
            // The remainder takes the sign of the left operand, so -7 Mod 3 gives -1.
            result = IntResult(x % y, bothInteger);
            return true;
        // Div lands here too: dividing two whole numbers with / is left to the general path, even
        // when the quotient is whole.
        default:
            return false;
        }
    }
    // Reached with at least one Double, because two whole numbers have returned by now. IntDiv and
    // Mod on a Double fall to the default and take the general path.
    if ((a.type() == Type::Double || IsSmallInt(a)) && (b.type() == Type::Double || IsSmallInt(b))) {
        const double x = a.type() == Type::Double ? a.doubleValue() : static_cast<double>(SmallInt(a));
        const double y = b.type() == Type::Double ? b.doubleValue() : static_cast<double>(SmallInt(b));
        double r = 0;
        switch (op) {
        case BinOp::Add:
            r = x + y;
            break;
        case BinOp::Sub:
            r = x - y;
            break;
        case BinOp::Mul:
            r = x * y;
            break;
        case BinOp::Div:
            // Must be tested before dividing, so that the general path deals with a zero divisor.
            if (y == 0)
                return false;
            r = x / y;
            break;
        default:
            return false;
        }
        // An infinite result is an overflow, which the general path reports.
        if (!std::isfinite(r))
            return false;
        result = Value::Double(r);
        return true;
    }
    // Only two strings are joined here; a number or Null on either side needs conversion and is
    // declined.
    if (op == BinOp::Concat && a.isString() && b.isString()) {
        result = Concat(a, b);
        return true;
    }
    // Only a pair of Booleans is handled. And, Or and Xor on numbers were declined in the
    // whole-number or Double block above.
    if ((op == BinOp::And || op == BinOp::Or || op == BinOp::Xor) && a.type() == Type::Boolean
        && b.type() == Type::Boolean) {
        const bool x = a.boolean(), y = b.boolean();
        result = Value::Bool(op == BinOp::And ? x && y : op == BinOp::Or ? x || y : x != y);
        return true;
    }
    return false;
}

// The fallback of ElementIndex, reached when the subscript is not an Integer or Long, when it lies
// out of range, or when the array does not have exactly one dimension. The subscript is converted
// to a Long and IndexOf decides with a subscript count of 1.
std::size_t Interpreter::ElementIndexOf(const Array& array, const Value& subscript)
{
    const Value index = Value::Long(ToLong(subscript));
    return array.IndexOf(&index, 1);
}

// Names and operators, the usual expressions, are told apart here; the rest
// goes to a function of its own, so that this one stays small.
Value Interpreter::EvalComplex(const Expr& e, Frame& frame)
{
    if (e.kind == ExprKind::Name)
        return EvalName(static_cast<const NameExpr&>(e), frame, InvokeKind::Get);
    if (e.kind == ExprKind::Binary)
        return EvalBinary(static_cast<const BinaryExpr&>(e), frame);
    return EvalOther(e, frame);
}

Value Interpreter::EvalOther(const Expr& e, Frame& frame)
{
    switch (e.kind) {
    case ExprKind::Literal:
        return static_cast<const LiteralExpr&>(e).value;
    case ExprKind::Name:
        return EvalName(static_cast<const NameExpr&>(e), frame, InvokeKind::Get);
    case ExprKind::Member:
        return EvalMember(static_cast<const MemberExpr&>(e), frame, InvokeKind::Get);
    case ExprKind::Index:
        return EvalIndex(static_cast<const IndexExpr&>(e), frame, InvokeKind::Get);
    case ExprKind::Paren:
        return Eval(*static_cast<const ParenExpr&>(e).inner, frame);
    case ExprKind::Unary: {
        const auto& u = static_cast<const UnaryExpr&>(e);
        const Value v = Eval(*u.operand, frame);
        return u.op == UnOp::Neg ? Negate(v) : LogicalNot(v);
    }
    case ExprKind::Binary:
        return EvalBinary(static_cast<const BinaryExpr&>(e), frame);
    case ExprKind::New: {
        const auto& n = static_cast<const NewExpr&>(e);
        // The built-in RegExp wins over a script class of the same name.
        if (n.className.compare(u"RegExp"_s, Qt::CaseInsensitive) == 0)
            return FindBuiltin(u"$newregexp"_s)->function(*this, frame, {});
        if (const ClassDef* cls = FindClass(n.className))
            return NewInstance(*cls);
        Throw(ErrClassNotDefined, n.className);
    }
    case ExprKind::Me:
        // Code outside a class instance has no object in its frame, so Me raises an error there.
        if (!frame.me)
            Throw(ErrInvalidMe);
        return Value::FromObject(frame.me);
    }
    return {};
}

Value Interpreter::EvalBinary(const BinaryExpr& e, Frame& frame)
{
    // Operands that are literals or locals are read where they are.
    const Value* left = Direct(*e.left, frame);
    // The right operand is looked at only when the left is direct, so a non-null right means that
    // both can be read in place with no script code running.
    const Value* right = left ? Direct(*e.right, frame) : nullptr;
    if (right)
        return Combine(e, *left, *right);
    // The left one is copied first when the right one runs code, which
    // might change it; a literal cannot change.
    Value leftValue;
    // In x + f(), where f changes x, the sum must use the value x had before the call, hence the
    // copy. A left operand that is not direct is evaluated here, before the right one, which keeps
    // the order left to right.
    if (!left || e.left->kind != ExprKind::Literal)
        left = &(leftValue = left ? *left : EvalComplex(*e.left, frame));
    // Looked up only now that the left side has run, because in f() + x the call may have changed
    // x.
    right = Direct(*e.right, frame);
    if (right)
        return Combine(e, *left, *right);
    Value rightValue;
    return Combine(e, *left, Operand(*e.right, frame, rightValue));
}

// An operand that is not Direct, computed into `scratch`: an operation on two
// direct operands (i Mod 26 in 65 + i Mod 26) without the general call chain.
const Value& Interpreter::Operand(const Expr& e, Frame& frame, Value& scratch)
{
    // When FastBinary declines, scratch is unchanged and EvalComplex starts again from the
    // operands. Nothing happens twice that a script could notice, since reading direct operands
    // runs no code.
    if (e.kind == ExprKind::Binary) {
        const auto& binary = static_cast<const BinaryExpr&>(e);
        const Value* left = Direct(*binary.left, frame);
        const Value* right = left ? Direct(*binary.right, frame) : nullptr;
        if (right && FastBinary(binary.op, *left, *right, scratch))
            return scratch;
    }
    return scratch = EvalComplex(e, frame);
}

Value Interpreter::Combine(const BinaryExpr& e, const Value& a, const Value& b)
{
    Value result;
    if (FastBinary(e.op, a, b, result))
        return result;
    // Evaluate is also told which operand was written as a literal, something the values alone
    // cannot show. The side comes from the tree, and the first match wins: for "a" = 5 the numeric
    // literal on the right is reported, not the text on the left.
    LiteralSide side = LiteralSide::None;
    if (IsNumericLiteral(*e.left))
        side = LiteralSide::Left;
    else if (IsNumericLiteral(*e.right))
        side = LiteralSide::Right;
    else if (IsTextLiteral(*e.left))
        side = LiteralSide::TextLeft;
    else if (IsTextLiteral(*e.right))
        side = LiteralSide::TextRight;
    return Evaluate(e.op, a, b, side);
}

// Conditions of ElseIf, Loop While and the like sit on lines of their own, so
// their errors point at the condition rather than at the statement's start.
bool Interpreter::Condition(const Expr& e, Frame& frame)
{
    try {
        if (const std::optional<bool> fast = FastCondition(e, frame))
            return *fast;
        // Declared outside the expression below so that the reference v stays valid when the value
        // had to be computed.
        Value computed;
        const Value* direct = Direct(e, frame);
        const Value& v = direct ? *direct : (computed = EvalComplex(e, frame));
        if (v.type() == Type::Boolean)
            return v.boolean();
        // Null counts as false and never reaches ToBool.
        if (v.isNull())
            return false;
        return ToBool(v);
    } catch (ScriptException& error) {
        // Has an effect only when the error carries no position yet, so an error already placed
        // deeper in the expression keeps its more precise one.
        Annotate(error, e.line, e.column, frame);
        throw;
    }
}

// Comparisons of numbers in literals and locals joined by And, Or, Xor and
// Not, the usual conditions: their truth without making a value. Nothing
// when the general path must decide (reading these parts runs no code, so
// it may read them again).
std::optional<bool> Interpreter::FastCondition(const Expr& e, const Frame& frame)
{
    if (e.kind == ExprKind::Unary) {
        const auto& u = static_cast<const UnaryExpr&>(e);
        // A unary operator other than Not yields a number rather than a truth value, so the
        // general path handles it.
        if (u.op != UnOp::Not)
            return std::nullopt;
        const std::optional<bool> inner = FastCondition(*u.operand, frame);
        return inner ? std::optional<bool>(!*inner) : std::nullopt;
    }
    if (e.kind == ExprKind::Paren)
        return FastCondition(*static_cast<const ParenExpr&>(e).inner, frame);
    // A bare name, such as a local that holds a Boolean, is also declined here. Only comparisons
    // and their combinations are decided.
    if (e.kind != ExprKind::Binary)
        return std::nullopt;
    const auto& b = static_cast<const BinaryExpr&>(e);
    if (b.op >= BinOp::Eq && b.op <= BinOp::Ge) {
        const Value* left = Direct(*b.left, frame);
        const Value* right = left ? Direct(*b.right, frame) : nullptr;
        return right ? FastCompare(b.op, *left, *right) : std::nullopt;
    }
    if (b.op != BinOp::And && b.op != BinOp::Or && b.op != BinOp::Xor)
        return std::nullopt;
    // Both sides must be decidable, even when the left one alone would settle the answer. For i >
    // 0 And f(i) with i = 0 this gives nothing rather than false, so the general path still calls
    // f.
    const std::optional<bool> x = FastCondition(*b.left, frame);
    const std::optional<bool> y = x ? FastCondition(*b.right, frame) : std::nullopt;
    if (!y)
        return std::nullopt;
    return b.op == BinOp::And ? *x && *y : b.op == BinOp::Or ? *x || *y : *x != *y;
}

// The first caller to place an error wins: a line of 0 or more means an inner expression has
// already done so. With no procedure in the frame the unit is left null.
void Interpreter::Annotate(ScriptException& e, int line, int column, const Frame& frame)
{
    if (e.line >= 0)
        return;
    e.line = line;
    e.column = column;
    e.unit = frame.proc ? frame.proc->unit : nullptr;
}

// Looks a name up among the script's globals, then the runtime library, then the members of named
// items, so a script's own global hides a library function of the same name. The answer is written
// into the node's binding, and callers that hold a reference to that binding see the new kind at
// once. When nothing matches, the kind stays as it was and the caller decides what to do.
void Interpreter::BindGlobal(const NameExpr& e, Frame&)
{
    Binding& b = const_cast<NameExpr&>(e).binding;
    if (GlobalEntry* g = LookupGlobal(e.lower)) {
        b.kind = Binding::Kind::Global;
        b.global = g;
        return;
    }
    if (const Builtin* builtin = FindBuiltin(e.lower)) {
        b.kind = Binding::Kind::Builtin;
        b.builtin = builtin;
        return;
    }
    // Items are tried in the order they were added and the first one that knows the name wins. The
    // binding keeps the item's index rather than a pointer, which stays right when the vector
    // grows.
    for (std::size_t i = 0; i < m_globalMemberItems.size(); ++i) {
        Object* item = m_globalMemberItems[i].object();
        const int id = item ? item->MemberId(e.name) : UnknownMemberId;
        if (id != UnknownMemberId) {
            b.kind = Binding::Kind::ItemMember;
            b.slot = static_cast<int>(i);
            b.memberId = id;
            return;
        }
    }
    // Notes how many globals existed at this failed lookup. Callers repeat the lookup only when
    // the count differs, so a name that stays implicit does not cost a search on each use.
    if (b.kind == Binding::Kind::Implicit)
        b.globalsSeen = static_cast<int>(m_globals.size());
}

// Returns the place where the variable is stored, with by-reference locals followed to the
// variable they stand for. Null means the caller must treat the name as something else or raise an
// error. Binding here may change the node, after which the function calls itself once more under
// the new kind.
Value* Interpreter::VariableOf(const NameExpr& e, Frame& frame, bool forWrite)
{
    const Binding& b = e.binding;
    switch (b.kind) {
    case Binding::Kind::Local:
        return &frame.locals[b.slot].deref();
    case Binding::Kind::Outer:
        return &frame.outer->locals[b.slot].deref();
    case Binding::Kind::Member: {
        // Member slots count from 1, so slot 1 is members[0]. A member with no field of its own,
        // or a frame with no object, yields -1 and then null.
        const int field
            = frame.me ? frame.me->Class().members[static_cast<std::size_t>(b.slot - 1)].field : -1;
        return field >= 0 ? &frame.me->Field(field) : nullptr;
    }
    case Binding::Kind::Global:
        if (b.global->kind == GlobalEntry::Kind::Variable)
            return &b.global->value;
        // Constants and named items can be read like variables, but a write gets null, which
        // AssignTo turns into an illegal assignment error.
        if ((b.global->kind == GlobalEntry::Kind::Const || b.global->kind == GlobalEntry::Kind::NamedItem)
            && !forWrite)
            return &b.global->value;
        return nullptr;
    case Binding::Kind::Implicit:
        if (b.globalsSeen != static_cast<int>(m_globals.size())) {
            BindGlobal(e, frame);
            if (b.kind != Binding::Kind::Implicit)
                return VariableOf(e, frame, forWrite);
        }
        // Under Option Explicit an undeclared name fails on a write, and on a read as long as its
        // slot is empty. A slot that already holds something can still be read.
        if (frame.optionExplicit && !b.declared && (forWrite || frame.locals[b.slot].isEmpty()))
            Throw(ErrUndefinedVariable, e.name);
        return &frame.locals[b.slot].deref();
    case Binding::Kind::Unresolved:
        BindGlobal(e, frame);
        if (b.kind != Binding::Kind::Unresolved)
            return VariableOf(e, frame, forWrite);
        if (frame.optionExplicit)
            Throw(ErrUndefinedVariable, e.name);
        {
            // Without Option Explicit, the first use creates the global. The node is bound to it
            // directly, so the next use takes the Global case.
            GlobalEntry& g = DeclareGlobal(e.name, GlobalEntry::Kind::Variable);
            Binding& mb = const_cast<NameExpr&>(e).binding;
            mb.kind = Binding::Kind::Global;
            mb.global = &g;
            return &g.value;
        }
    case Binding::Kind::Builtin:
    case Binding::Kind::ItemMember:
        return nullptr;
    }
    return nullptr;
}

// A call of a global procedure or of the runtime library, the usual named
// expressions beside locals, goes straight to the call; the rest to
// EvalAnyName.
Value Interpreter::EvalName(const NameExpr& e, Frame& frame, InvokeKind kind)
{
    const Binding& b = e.binding;
    // The arguments are handed over as expressions, not values, so that plain variables can be
    // passed by reference.
    if (b.kind == Binding::Kind::Global && b.global->kind == GlobalEntry::Kind::Procedure)
        return CallWithExprs(*b.global->proc, nullptr, e.args, frame);
    // Library entries that have only a value and no function are left to EvalAnyName.
    if (b.kind == Binding::Kind::Builtin && b.builtin->function)
        return CallBuiltin(e, frame, kind);
    return EvalAnyName(e, frame, kind);
}

// A function of the runtime library, called from a function of its own that
// keeps only what the call needs: most named calls in scripts are these.
Value Interpreter::CallBuiltin(const NameExpr& e, Frame& frame, InvokeKind kind)
{
    const Builtin& builtin = *e.binding.builtin;
    ArgBuffer args;
    // Arguments are passed by value and evaluated before they are counted, so their side effects
    // happen even when the count turns out wrong.
    EvalArgs(e.args, frame, args, false);
    if (static_cast<int>(args.size()) < builtin.minArgs || static_cast<int>(args.size()) > builtin.maxArgs)
        Throw(ErrWrongArgCount, e.name);
    if (builtin.use == Builtin::Use::StatementOnly && kind != InvokeKind::Call)
        Throw(ErrTypeMismatch, e.name);
    Value result = builtin.function(*this, frame, args);
    // This check comes after the call, unlike the StatementOnly one: the function has run by the
    // time the error is raised.
    if (builtin.use == Builtin::Use::ValueOnly && kind == InvokeKind::Call)
        Throw(ErrUnsupportedType, e.name);
    return result;
}

// Each case either finishes the job and returns or breaks out to the code after the switch, which
// treats the name as a variable. That part reads it, indexes it as an array, or calls the default
// member of the object it holds.
Value Interpreter::EvalAnyName(const NameExpr& e, Frame& frame, InvokeKind kind)
{
    const Binding& b = e.binding;
    switch (b.kind) {
    case Binding::Kind::Local:
        if (!e.hasArgs)
            return frame.locals[b.slot].deref();
        if (frame.locals[b.slot].deref().isArray() && e.args.size() == 1 && e.args[0]) {
            // a(i) of a local array. The subscript goes first: it may run
            // code that changes the array.
            Value computed;
            const Value* direct = Direct(*e.args[0], frame);
            const Value& index = direct ? *direct : (computed = EvalComplex(*e.args[0], frame));
            // The array is fetched from the slot again, not kept from the test above, because the
            // subscript's code may have replaced it. If the variable no longer holds an array, the
            // error below is raised.
            if (const Array* array = frame.locals[b.slot].deref().array())
                return array->Elements()[ElementIndex(*array, index)];
            Throw(ErrTypeMismatch, e.name);
        }
        break;
    case Binding::Kind::Member:
        // Fields, properties and methods of the current object all go through RunClassMember when
        // read. The kind is narrowed to Call or Get, since this path never assigns.
        if (frame.me) {
            ArgBuffer args;
            EvalArgs(e.args, frame, args, true);
            Value result;
            RunClassMember(*frame.me, b.slot, kind == InvokeKind::Call ? InvokeKind::Call : InvokeKind::Get,
                args, result);
            return result;
        }
        break;
    case Binding::Kind::Global:
        if (b.global->kind == GlobalEntry::Kind::Procedure)
            return CallWithExprs(*b.global->proc, nullptr, e.args, frame);
        break;
    case Binding::Kind::Builtin:
        if (!b.builtin->function) {
            // Empty parentheses after a library value are accepted; an actual argument is a type
            // mismatch.
            if (e.hasArgs && !e.args.empty())
                Throw(ErrTypeMismatch, e.name);
            return b.builtin->value;
        }
        return CallBuiltin(e, frame, kind);
    case Binding::Kind::ItemMember: {
        ArgBuffer args;
        EvalArgs(e.args, frame, args, true);
        // The id is a local copy because InvokeObject may overwrite it. Starting from a null table
        // makes it look the name up again, so the binding itself stays unchanged.
        int id = b.memberId;
        const void* table = nullptr;
        return InvokeObject(m_globalMemberItems[static_cast<std::size_t>(b.slot)], e.name, id, table,
            kind == InvokeKind::Call ? InvokeKind::Call : InvokeKind::Get, args);
    }
    case Binding::Kind::Unresolved:
        BindGlobal(e, frame);
        if (b.kind != Binding::Kind::Unresolved)
            return EvalName(e, frame, kind);
        // An unknown name that is called or given arguments cannot become a new variable, so a
        // misspelt function name raises an error here. A plain read goes on to VariableOf, which
        // may declare it.
        if (e.hasArgs || kind == InvokeKind::Call)
            Throw(ErrTypeMismatch, e.name);
        break;
    case Binding::Kind::Implicit:
        // A global added since the last lookup may now own this name, so it is bound again before
        // the local slot is trusted.
        if (b.globalsSeen != static_cast<int>(m_globals.size())) {
            BindGlobal(e, frame);
            if (b.kind != Binding::Kind::Implicit)
                return EvalName(e, frame, kind);
        }
        if (e.hasArgs && frame.locals[b.slot].isEmpty())
            Throw(ErrTypeMismatch, e.name);
        break;
    case Binding::Kind::Outer:
        break;
    }
    Value* var = VariableOf(e, frame, false);
    if (!var)
        Throw(ErrTypeMismatch, e.name);
    if (!e.hasArgs)
        return *var;
    if (var->isArray() && e.args.size() == 1 && e.args[0]) {
        // a(i): the common case without an argument list. The subscript
        // goes first: it may run code that changes the array.
        Value computed;
        const Value* direct = Direct(*e.args[0], frame);
        const Value& index = direct ? *direct : (computed = EvalComplex(*e.args[0], frame));
        if (const Array* array = var->array())
            return array->Elements()[ElementIndex(*array, index)];
        Throw(ErrTypeMismatch, e.name);
    }
    ArgBuffer args;
    // Arguments go by reference only to an object, whose member may write to them. Array
    // subscripts need just their values.
    EvalArgs(e.args, frame, args, var->isObject());
    return IndexValue(*var, args, kind);
}

Value Interpreter::IndexValue(const Value& container, std::span<Value> args, InvokeKind kind)
{
    const Value& c = container.deref();
    if (c.isArray()) {
        std::vector<Value> subscripts;
        subscripts.reserve(args.size());
        // Each subscript is converted before the array is touched, so a conversion error comes
        // ahead of any range error from IndexOf.
        for (const Value& a : args)
            subscripts.push_back(Value::Long(ToLong(a)));
        const Array& array = *c.array();
        return array.Elements()[array.IndexOf(subscripts.data(), subscripts.size())];
    }
    if (c.isObject()) {
        int id = DefaultMemberId;
        const void* table = nullptr;
        return InvokeObject(
            c, QString(), id, table, kind == InvokeKind::Call ? InvokeKind::Call : InvokeKind::Get, args);
    }
    // For a value that is neither array nor object, x() is simply x, while x(1) is a type
    // mismatch.
    if (args.empty())
        return c;
    Throw(ErrTypeMismatch);
}

// An empty name means that cachedId already holds the member to use, as for the default member.
// Otherwise the id is looked up by name and remembered together with the object's member table.
Value Interpreter::InvokeObject(const Value& target, const QString& name, int& cachedId,
    const void*& cachedTable, InvokeKind kind, std::span<Value> args)
{
    const Value& t = target.deref();
    Object* o = t.object();
    if (!o)
        Throw(ErrObjectRequired, name);
    if (!name.isEmpty()) {
        const void* table = o->MemberTable();
        // The cache holds one table per call site: a loop over objects that share a table looks
        // the name up once, and an object with another table replaces the entry. A null table can
        // never match, so such objects are asked on every call.
        if (!table || table != cachedTable) {
            cachedId = o->MemberId(name);
            cachedTable = table;
        }
        if (cachedId == UnknownMemberId)
            Throw(ErrNoSuchMember, name);
    }
    // The object must outlive its own member even if the member drops the
    // script's last reference to it.
    const Ptr<Object> keep(o);
    Value result;
    o->Invoke(cachedId, kind, args, result);
    return result;
}

Value Interpreter::EvalMember(const MemberExpr& e, Frame& frame, InvokeKind kind)
{
    // A member written with no object, as in .Name inside a With block, takes its object from the
    // local slot that the block reserved. The object is evaluated before the arguments.
    const Value object = e.object ? Eval(*e.object, frame) : frame.locals[e.withSlot];
    ArgBuffer args;
    EvalArgs(e.args, frame, args, true);
    // The lookup cache lives in the syntax tree node, so it serves each later run of the same
    // expression.
    auto& node = const_cast<MemberExpr&>(e);
    return InvokeObject(object, e.name, node.cachedId, node.cachedTable,
        kind == InvokeKind::Call ? InvokeKind::Call : InvokeKind::Get, args);
}

Value Interpreter::EvalIndex(const IndexExpr& e, Frame& frame, InvokeKind kind)
{
    const Value target = Eval(*e.target, frame);
    ArgBuffer args;
    EvalArgs(e.args, frame, args, target.isObject());
    return IndexValue(target, args, kind);
}

// Set demands an object and stores the reference itself. A plain assignment of an object stores
// what Resolve makes of it instead, so a Let never leaves this object reference in the variable.
void Interpreter::StoreVariable(Value& slot, Value&& value, bool isSet)
{
    Value& v = value.deref();
    if (isSet) {
        if (!v.isObject())
            Throw(ErrObjectRequired);
        slot = std::move(v);
        return;
    }
    if (v.isObject())
        slot = Resolve(v);
    else
        slot = std::move(v);
}

// The right-hand side has been evaluated before the call; the target's object and subscripts are
// evaluated here, after it. Whenever a member receives the assignment, the new value travels as
// the last argument, behind any subscripts.
void Interpreter::AssignTo(const Expr& target, Value value, bool isSet, Frame& frame)
{
    const InvokeKind putKind = isSet ? InvokeKind::Set : InvokeKind::Let;
    if (target.kind == ExprKind::Member) {
        const auto& m = static_cast<const MemberExpr&>(target);
        const Value object = m.object ? Eval(*m.object, frame) : frame.locals[m.withSlot];
        ArgBuffer args;
        EvalArgs(m.args, frame, args, true);
        args.push_back(std::move(value));
        auto& node = const_cast<MemberExpr&>(m);
        InvokeObject(object, m.name, node.cachedId, node.cachedTable, putKind, args);
        return;
    }
    if (target.kind == ExprKind::Index) {
        const auto& ix = static_cast<const IndexExpr&>(target);
        const Value object = Eval(*ix.target, frame);
        // The target has been evaluated to a value, not to a place in a variable, so only an
        // object can accept the assignment. An array reached this way raises the error.
        if (!object.isObject())
            Throw(ErrIllegalAssignment);
        ArgBuffer args;
        EvalArgs(ix.args, frame, args, true);
        args.push_back(std::move(value));
        int id = DefaultMemberId;
        const void* table = nullptr;
        InvokeObject(object, QString(), id, table, putKind, args);
        return;
    }
    if (target.kind != ExprKind::Name)
        Throw(ErrIllegalAssignment);
    const auto& n = static_cast<const NameExpr&>(target);
    const Binding& b = n.binding;
    // A member without a field is run with the Let or Set kind. Members that have a field skip
    // this block and are stored like other variables through VariableOf.
    if (b.kind == Binding::Kind::Member && frame.me
        && frame.me->Class().members[static_cast<std::size_t>(b.slot - 1)].field < 0) {
        ArgBuffer args;
        EvalArgs(n.args, frame, args, true);
        args.push_back(std::move(value));
        Value ignored;
        RunClassMember(*frame.me, b.slot, putKind, args, ignored);
        return;
    }
    Value* var = VariableOf(n, frame, true);
    if (!var && b.kind == Binding::Kind::ItemMember) {
        ArgBuffer args;
        EvalArgs(n.args, frame, args, true);
        args.push_back(std::move(value));
        int id = b.memberId;
        const void* table = nullptr;
        InvokeObject(m_globalMemberItems[static_cast<std::size_t>(b.slot)], n.name, id, table, putKind, args);
        return;
    }
    // Constants, procedures and library names end up here, since VariableOf gives no place to
    // write for them.
    if (!var)
        Throw(ErrIllegalAssignment, n.name);
    if (!n.hasArgs) {
        StoreVariable(*var, std::move(value), isSet);
        return;
    }
    // An object's default value is fetched now because doing so may run script code. Left to
    // StoreVariable, that code would run while a reference to the array element is held, and could
    // replace the array underneath it.
    if (!isSet && value.deref().isObject())
        value = Resolve(value);
    if (var->isArray() && n.args.size() == 1 && n.args[0]) {
        Value computed;
        const Value* direct = Direct(*n.args[0], frame);
        const Value& index = direct ? *direct : (computed = EvalComplex(*n.args[0], frame));
        // Unsharing waits until the subscript has been evaluated. If the subscript's code copied
        // the array to another variable, unsharing earlier would let this write show up in that
        // copy. The null check covers code that put something else in the variable.
        Array* array = UnshareArray(*var);
        if (!array)
            Throw(ErrTypeMismatch, n.name);
        StoreVariable(array->Elements()[ElementIndex(*array, index)], std::move(value), isSet);
        return;
    }
    // Handles what the short path above does not: several subscripts, an omitted one, or an object
    // whose default member is assigned, as in d("k") = v.
    ArgBuffer args;
    EvalArgs(n.args, frame, args, var->isObject());
    if (var->isObject()) {
        args.push_back(std::move(value));
        int id = DefaultMemberId;
        const void* table = nullptr;
        InvokeObject(*var, QString(), id, table, putKind, args);
        return;
    }
    if (!var->isArray())
        Throw(ErrTypeMismatch, n.name);
    // Conversions come before the array is unshared, so a bad subscript raises its error before
    // any element storage is taken hold of.
    for (Value& a : args)
        a = Value::Long(ToLong(a));
    Array* array = UnshareArray(*var);
    Value& element = array->Elements()[array->IndexOf(args.data(), args.size())];
    StoreVariable(element, std::move(value), isSet);
}

// Literals, variables and the pure parts of the runtime library run no
// script code. Locals and the library are bound for good; a global variable
// only until a later script declares a procedure of its name.
Interpreter::Purity Interpreter::PurityOf(const Expr& e) const
{
    switch (e.kind) {
    case ExprKind::Literal:
        return Purity::Yes;
    case ExprKind::Paren:
        return PurityOf(*static_cast<const ParenExpr&>(e).inner);
    case ExprKind::Unary:
        return PurityOf(*static_cast<const UnaryExpr&>(e).operand);
    case ExprKind::Binary: {
        const auto& b = static_cast<const BinaryExpr&>(e);
        // Taking the minimum works because Purity is declared from worst to best: No, ForNow, Yes.
        // One impure operand makes the whole expression impure.
        return std::min(PurityOf(*b.left), PurityOf(*b.right));
    }
    case ExprKind::Name: {
        const auto& n = static_cast<const NameExpr&>(e);
        const Binding& b = n.binding;
        if (b.kind == Binding::Kind::Builtin) {
            if (b.builtin->mayRunScript)
                return Purity::No;
            Purity purity = Purity::Yes;
            // A library function is as pure as its least pure argument; omitted arguments are
            // skipped.
            for (const auto& arg : n.args)
                if (arg)
                    purity = std::min(purity, PurityOf(*arg));
            return purity;
        }
        // With arguments, a name may be a function call or an object's default member, either of
        // which can run script code.
        if (n.hasArgs)
            return Purity::No;
        if (b.kind == Binding::Kind::Local || b.kind == Binding::Kind::Outer)
            return Purity::Yes;
        return b.kind == Binding::Kind::Global && b.global->kind != GlobalEntry::Kind::Procedure
            ? Purity::ForNow
            : Purity::No;
    }
    default:
        return Purity::No;
    }
}

namespace {

// The operands a statement "s = s & a & b …" appends to s, last one first,
// when there are at most `capacity`; 0 when the right side is no such chain.
std::size_t AppendedOperands(const AssignStmt& s, const Expr** operands, std::size_t capacity)
{
    std::size_t count = 0;
    const Expr* e = s.value.get();
    for (; e->kind == ExprKind::Binary && static_cast<const BinaryExpr&>(*e).op == BinOp::Concat;
         e = static_cast<const BinaryExpr&>(*e).left.get()) {
        if (count == capacity)
            return 0;
        operands[count++] = static_cast<const BinaryExpr&>(*e).right.get();
    }
    return e == s.value.get() || e->kind != ExprKind::Name ? 0 : count;
}

} // namespace

// Whether a statement is "s = s & x", or "s = s & x & y …", with nothing on
// the right able to change s meanwhile. The answer is kept in the statement
// once it cannot change.
bool Interpreter::AppendsInPlace(const AssignStmt& s) const
{
    if (s.appendsInPlace)
        return true;
    const Expr* operands[MostAppended];
    const std::size_t count = s.isSet || s.isConst || s.target->kind != ExprKind::Name
        ? 0
        : AppendedOperands(s, operands, MostAppended);
    if (count == 0)
        return false;
    // A non-zero count proves that the left side leads through concatenations down to a Name, so
    // the cast of leftmost below is valid.
    const Expr* leftmost = s.value.get();
    while (leftmost->kind == ExprKind::Binary)
        leftmost = static_cast<const BinaryExpr&>(*leftmost).left.get();
    const auto& target = static_cast<const NameExpr&>(*s.target);
    const auto& left = static_cast<const NameExpr&>(*leftmost);
    if (target.hasArgs || left.hasArgs || target.binding.kind != left.binding.kind)
        return false;
    const Binding& b = target.binding;
    const bool slotted = b.kind == Binding::Kind::Local || b.kind == Binding::Kind::Outer;
    // Locals are the same variable when their slots match, globals when they share an entry. Other
    // kinds of binding are not compared and take the general path.
    const bool same = slotted             ? b.slot == left.binding.slot
        : b.kind == Binding::Kind::Global ? b.global == left.binding.global
                                          : false;
    if (!same)
        return false;
    Purity purity = Purity::Yes;
    for (std::size_t i = 0; i < count; ++i)
        purity = std::min(purity, PurityOf(*operands[i]));
    // Only a yes that cannot change is kept. With a global involved the question is asked again
    // each time, since its name may come to denote a procedure.
    if (slotted && purity == Purity::Yes)
        s.appendsInPlace = true;
    return purity != Purity::No;
}

// "s = s & x" appends to s in place instead of copying it, which keeps string
// building linear. Only when x cannot change s meanwhile and s already holds
// text; everything else takes the general path. A literal or local x is read
// where it is stored. In "s = s & x & y …" every operand is read before the
// first is appended, since one may read s.
bool Interpreter::TryAppend(const AssignStmt& s, Frame& frame)
{
    if (!AppendsInPlace(s))
        return false;
    Value* var = VariableOf(static_cast<const NameExpr&>(*s.target), frame, true);
    // An s that is still Empty or holds a number takes the general path. Once that has stored a
    // string, later runs of the statement can append.
    if (!var || !var->isString())
        return false;
    const Expr* operands[MostAppended];
    const std::size_t count = AppendedOperands(s, operands, MostAppended);
    if (count > 1)
        return AppendAll(*var, operands, count, frame);
    const Expr& right = *operands[0];
    Value computed;
    const Value* direct = Direct(right, frame);
    const Value& tail = direct ? *direct : (computed = EvalComplex(right, frame));
    if (tail.isObject() || tail.isArray())
        Throw(ErrTypeMismatch);
    AppendAsText(*var, tail);
    return true;
}

// Works in two passes: the first evaluates and measures every operand, the second appends. Until
// the second pass starts var is unchanged, so returning false lets the general path evaluate the
// whole statement again; the operands are known to run no script code.
bool Interpreter::AppendAll(Value& var, const Expr* const* operands, std::size_t count, Frame& frame)
{
    // The array has a fixed size, so count must not exceed MostAppended; AppendedOperands ensures
    // this by giving 0 for longer chains.
    Value values[MostAppended];
    std::int64_t length = var.textView().size();
    for (std::size_t i = 0; i < count; ++i) {
        Value& value = values[i];
        // The operands arrive last one first, so the index runs backwards: with three of them it
        // goes 2, 1, 0, which restores the order in the source.
        value = Eval(*operands[count - 1 - i], frame);
        // An object's default member may run script: the general path reads it.
        if (value.isObject() || value.isArray())
            return false;
        // A number of this kind is only measured and stays a number in values, which avoids
        // building a temporary string for it.
        if (const std::optional<NumberChars> number = QuickNumberChars(value)) {
            length += number->view().size();
            continue;
        }
        // Other values are converted to text once here, so that the length is known in advance and
        // the second pass can reuse the string.
        if (!value.isString() && !value.isNull())
            value = Value::String(ToString(value));
        length += value.textView().size();
    }
    // Too long a result leaves s as it was, as the general path does.
    RequireTextLength(length);
    // Operands that read s were copied before this loop. With s holding "ab", s = s & "x" & s
    // gives "abxab"; reading s only now would pick up the "x" just appended.
    for (std::size_t i = 0; i < count; ++i)
        AppendAsText(var, values[i]);
    return true;
}

} // namespace engines::vbscript
