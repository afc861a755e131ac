/*
 * Carries out the script language's operators on Values, choosing the result's subtype from the
 * subtypes of the operands. Evaluate sends an operator to Logical, Comparison, SameObject, Concat
 * or Arithmetic. Arithmetic settles Null and text joining first, then turns its operands into
 * Numbers, whose Rank decides the result type, while FitInteger and FitDouble widen a result that
 * does not fit. The logical operators work on Bits in a similar way, with True as -1 so that one
 * set of bit operations serves Booleans and numbers. Nothing is kept between calls.
 */
#include "engines/vbscript/Operators.h"

#include "engines/vbscript/Coerce.h"
#include "engines/vbscript/Errors.h"
#include "engines/vbscript/Object.h"

#include <cmath>
#include <limits>

namespace engines::vbscript {

namespace {

// The order is part of the arithmetic: IsIntegral tests for Long or below, FitInteger for Integer
// or below, and ResultRank takes the larger of two ranks. Currency and Date do not follow it, so
// ResultRank settles them before it compares.
enum class Rank : std::uint8_t { Byte, Integer, Long, Single, Double, Currency, Date };

// A number ready for arithmetic: strings become Double, Boolean and Empty
// become Integer.
struct Number {
    Rank rank;
    std::int64_t i = 0; // Byte, Integer, Long; Currency scaled by 10000
    double d = 0; // Single, Double, Date
};

// Null has no case and raises a type mismatch, so callers deal with it first. Text becomes Double
// even when it holds a whole number, so "5" - 2 is the Double 3.
Number ToNumber(const Value& v)
{
    switch (v.type()) {
    case Type::Empty:
        return { Rank::Integer, 0 };
    case Type::Boolean:
        return { Rank::Integer, v.boolean() ? -1 : 0 };
    case Type::Byte:
        return { Rank::Byte, v.byte() };
    case Type::Integer:
        return { Rank::Integer, v.integer() };
    case Type::Long:
        return { Rank::Long, v.longValue() };
    case Type::Single:
        return { Rank::Single, 0, v.single() };
    case Type::Double:
        return { Rank::Double, 0, v.doubleValue() };
    case Type::Date:
        return { Rank::Date, 0, v.date() };
    case Type::Currency:
        return { Rank::Currency, v.currency() };
    case Type::String:
        return { Rank::Double, 0, ToDouble(v) };
    default:
        Throw(ErrTypeMismatch);
    }
}

double AsDouble(const Number& n)
{
    switch (n.rank) {
    case Rank::Byte:
    case Rank::Integer:
    case Rank::Long:
        return static_cast<double>(n.i);
    case Rank::Currency:
        return static_cast<double>(n.i) / 10000.0;
    default:
        return n.d;
    }
}

bool IsIntegral(Rank r)
{
    return r <= Rank::Long;
}

// The result never gets a type narrower than `rank`, but may get a wider one. Bytes 200 + 100 give
// 300, which fails the Byte test and becomes an Integer; Integers 32767 + 1 become a Long; Longs
// 2147483647 + 1 become a Double.
Value FitInteger(std::int64_t r, Rank rank)
{
    if (rank == Rank::Byte && r >= 0 && r <= 255)
        return Value::Byte(static_cast<std::uint8_t>(r));
    if (rank <= Rank::Integer && r >= -32768 && r <= 32767)
        return Value::Integer(static_cast<std::int16_t>(r));
    if (r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max())
        return Value::Long(static_cast<std::int32_t>(r));
    return Value::Double(static_cast<double>(r));
}

// Infinity and NaN become an overflow error here. A Single result beyond the range of float is
// kept as a Double instead of failing.
Value FitDouble(double d, Rank rank)
{
    if (!std::isfinite(d))
        Throw(ErrOverflow);
    if (rank == Rank::Single && std::fabs(d) <= std::numeric_limits<float>::max())
        return Value::Single(static_cast<float>(d));
    return Value::Double(d);
}

// An addition with a Date gives a Date, and so does a subtraction with a Date on one side only.
// The difference of two Dates, and a product or quotient with one, is a Double.
Rank ResultRank(BinOp op, Rank a, Rank b)
{
    if (a == Rank::Date || b == Rank::Date) {
        if (op == BinOp::Add || (op == BinOp::Sub && !(a == Rank::Date && b == Rank::Date)))
            return Rank::Date;
        return Rank::Double;
    }
    if (a == Rank::Currency || b == Rank::Currency) {
        const Rank other = a == Rank::Currency ? b : a;
        return other == Rank::Single || other == Rank::Double ? Rank::Double : Rank::Currency;
    }
    return std::max(a, b);
}

Value AddSubMul(BinOp op, const Number& x, const Number& y)
{
    const Rank rank = ResultRank(op, x.rank, y.rank);
    if (IsIntegral(rank)) {
        // Integral operands need at most 32 bits, so even -2147483648 squared, 2 to the power 62,
        // fits and FitInteger sees the exact result.
        const std::int64_t r = op == BinOp::Add ? x.i + y.i : op == BinOp::Sub ? x.i - y.i : x.i * y.i;
        return FitInteger(r, rank);
    }
    if (rank == Rank::Currency) {
        // Each side is brought to its real value and the result is scaled once at the end.
        // Currency 1.5, stored as 15000, times Integer 2 gives 3, handed on as 30000. Multiplying
        // two stored Currency numbers directly would apply the scale twice.
        const long double a = x.rank == Rank::Currency ? x.i / 10000.0L : static_cast<long double>(x.i);
        const long double b = y.rank == Rank::Currency ? y.i / 10000.0L : static_cast<long double>(y.i);
        const long double r = op == BinOp::Add ? a + b : op == BinOp::Sub ? a - b : a * b;
        return Value::Currency(ScaledToCurrency(r * 10000.0L));
    }
    const double a = AsDouble(x);
    const double b = AsDouble(y);
    const double r = op == BinOp::Add ? a + b : op == BinOp::Sub ? a - b : a * b;
    if (rank == Rank::Date) {
        // Both bounds are themselves allowed. The finite test is needed for NaN, which would pass
        // the two comparisons.
        if (!std::isfinite(r) || r < -657434.0 || r > 2958466.0)
            Throw(ErrOverflow);
        return Value::Date(r);
    }
    return FitDouble(r, rank);
}

Value Divide(const Number& x, const Number& y)
{
    const double a = AsDouble(x);
    const double b = AsDouble(y);
    // 0 / 0 is an overflow, any other number over 0 a division by zero. Floating point would give
    // NaN or infinity without raising an error.
    if (b == 0)
        Throw(a == 0 ? ErrOverflow : ErrDivisionByZero);
    const Rank rank = ResultRank(BinOp::Div, x.rank, y.rank);
    if (rank == Rank::Currency) {
        return Value::Currency(ScaledToCurrency(static_cast<long double>(a) / b * 10000.0L));
    }
    return FitDouble(a / b, rank == Rank::Single ? Rank::Single : Rank::Double);
}

// \ and Mod work on whole numbers: Integer when both sides are at most
// Integer, else Long.
Value IntegerDivide(BinOp op, const Value& a, const Value& b)
{
    const Number x = ToNumber(a);
    const Number y = ToNumber(b);
    const std::int64_t l = ToLong(a);
    const std::int64_t r = ToLong(b);
    if (r == 0)
        Throw(ErrDivisionByZero);
    const std::int64_t q = op == BinOp::IntDiv ? l / r : l % r;
    const Rank rank
        = x.rank <= Rank::Integer && y.rank <= Rank::Integer ? std::max(x.rank, y.rank) : Rank::Long;
    if (q > std::numeric_limits<std::int32_t>::max())
        Throw(ErrOverflow);
    return FitInteger(q, rank);
}

// A negative base needs a whole exponent, and 0 cannot have a negative one. Both are refused
// before std::pow, which would answer NaN or infinity.
Value Power(const Value& a, const Value& b)
{
    const double x = ToDouble(a);
    const double y = ToDouble(b);
    if ((x < 0 && y != std::floor(y)) || (x == 0 && y < 0))
        Throw(ErrInvalidCall);
    const double r = std::pow(x, y);
    if (!std::isfinite(r))
        Throw(ErrOverflow);
    return Value::Double(r);
}

// Operands of And, Or, Xor, Eqv, Imp: Boolean stays Boolean, numbers are
// combined bit by bit.
struct Bits {
    bool isBool;
    Rank rank;
    std::int32_t value;
};

// True is -1, all bits set, which lets the bitwise operators give the right truth value. Types
// without a case of their own go through ToLong and count as Long.
Bits ToBits(const Value& v)
{
    switch (v.type()) {
    case Type::Boolean:
        return { true, Rank::Integer, v.boolean() ? -1 : 0 };
    case Type::Byte:
        return { false, Rank::Byte, v.byte() };
    case Type::Integer:
        return { false, Rank::Integer, v.integer() };
    case Type::Empty:
        return { false, Rank::Integer, 0 };
    case Type::String:
        if (const auto b = BooleanText(v.string()))
            return { true, Rank::Integer, *b ? -1 : 0 };
        return { false, Rank::Long, ToLong(v) };
    default:
        return { false, Rank::Long, ToLong(v) };
    }
}

// Two Booleans come out as 0 or -1: True Eqv True is ~(-1 ^ -1), which is -1, and True Imp False
// is ~-1 | 0, which is 0.
std::int32_t ApplyBits(BinOp op, std::int32_t a, std::int32_t b)
{
    switch (op) {
    case BinOp::And:
        return a & b;
    case BinOp::Or:
        return a | b;
    case BinOp::Xor:
        return a ^ b;
    case BinOp::Eqv:
        return ~(a ^ b);
    default:
        return ~a | b; // Imp
    }
}

// Unless both sides are Boolean, the wider operand decides the type, and a Boolean counts as
// Integer: True And 6 is the Integer 6. The cast to Byte drops upper bits: Not on the Byte 5 is -6
// in 32 bits and 250 in the low eight.
Value MakeBits(const Bits& a, const Bits& b, std::int32_t r)
{
    if (a.isBool && b.isBool)
        return Value::Bool(r != 0);
    const Rank rank = std::max(a.rank, b.rank);
    if (rank == Rank::Byte)
        return Value::Byte(static_cast<std::uint8_t>(r));
    if (rank == Rank::Integer)
        return Value::Integer(static_cast<std::int16_t>(r));
    return Value::Long(r);
}

// Null in a logical operator: the result is known when the other side decides
// it (False And Null is False, True Or Null is True, False Imp anything is
// True, anything Imp True is True); otherwise it is Null.
Value LogicalWithNull(BinOp op, const Value& a, const Value& b)
{
    const bool leftNull = a.isNull();
    const Value& other = leftNull ? b : a;
    if (other.isNull())
        return Value::Null();
    const Bits o = ToBits(other);
    switch (op) {
    case BinOp::And:
        // Passing the known operand twice gives the result that operand's type: False And Null is
        // a Boolean, 0 And Null the Integer 0.
        if (o.value == 0)
            return MakeBits(o, o, 0);
        return Value::Null();
    case BinOp::Or:
        if (o.value == -1)
            return MakeBits(o, o, -1);
        return Value::Null();
    case BinOp::Imp:
        // Imp is not symmetric: a known left side decides when it is 0, a known right side when it
        // is -1.
        if (!leftNull && o.value == 0)
            return MakeBits(o, o, -1);
        if (leftNull && o.value == -1)
            return MakeBits(o, o, -1);
        return Value::Null();
    default:
        return Value::Null();
    }
}

bool IsText(const Value& v)
{
    return v.isString();
}

} // namespace

Value Arithmetic(BinOp op, const Value& av, const Value& bv)
{
    const Value a = Resolve(av);
    const Value b = Resolve(bv);
    // Null is settled before any conversion, so Null - "abc" is Null and the text is never read as
    // a number.
    if (a.isNull() || b.isNull())
        return Value::Null();
    switch (op) {
    case BinOp::Add:
        // "1" + "2" is "12", while "1" + 2 falls through to the addition and is the Double 3.
        if (IsText(a) && IsText(b))
            return Concat(a, b);
        // Without this case the text beside an Empty would have to be a number.
        if ((IsText(a) && b.isEmpty()) || (a.isEmpty() && IsText(b)))
            return Value::String(a.isEmpty() ? b.string() : a.string());
        [[fallthrough]];
    case BinOp::Sub:
    case BinOp::Mul:
        return AddSubMul(op, ToNumber(a), ToNumber(b));
    case BinOp::Div:
        return Divide(ToNumber(a), ToNumber(b));
    case BinOp::IntDiv:
    case BinOp::Mod:
        return IntegerDivide(op, a, b);
    case BinOp::Pow:
        return Power(a, b);
    default:
        Throw(ErrTypeMismatch);
    }
}

namespace {

Text TextOf(const Value& v)
{
    if (v.isString())
        return v.text();
    if (v.isNull())
        return {};
    if (const std::optional<NumberChars> number = QuickNumberChars(v))
        return Text(number->view());
    return Text(ToString(v));
}

} // namespace

Value Concat(const Value& av, const Value& bv)
{
    const Value a = Resolve(av);
    const Value b = Resolve(bv);
    if (a.isNull() && b.isNull())
        return Value::Null();
    const Text left = TextOf(a);
    // Text and a number, the usual mix: the number's text is appended from
    // the stack.
    if (const std::optional<NumberChars> number = QuickNumberChars(b))
        return Value::String(Text::Concat(left, number->view()));
    const Text right = TextOf(b);
    // The sizes are added in 64 bits so that the sum cannot wrap before it is checked.
    RequireTextLength(static_cast<std::int64_t>(left.size()) + right.size());
    return Value::String(Text::Concat(left, right));
}

// Extends `text` in place instead of building a new Value as Concat does. It does not call
// Resolve, so the caller has to pass a tail already reduced to a plain value.
void AppendAsText(Value& text, const Value& tail)
{
    if (tail.isString())
        text.appendString(tail.textView());
    else if (const std::optional<NumberChars> number = QuickNumberChars(tail))
        text.appendString(number->view());
    else if (!tail.isNull())
        text.appendString(ToString(tail));
}

// The Integer -32768 becomes the Long 32768, and the Long -2147483648 the Double 2147483648. A
// Byte gives an Integer, even for 0.
Value Negate(const Value& av)
{
    const Value a = Resolve(av);
    switch (a.type()) {
    case Type::Null:
        return Value::Null();
    case Type::Empty:
        return Value::Integer(0);
    case Type::Boolean:
        return Value::Integer(a.boolean() ? 1 : 0);
    case Type::Byte:
        return FitInteger(-static_cast<std::int64_t>(a.byte()), Rank::Integer);
    case Type::Integer:
        return FitInteger(-static_cast<std::int64_t>(a.integer()), Rank::Integer);
    case Type::Long:
        return FitInteger(-static_cast<std::int64_t>(a.longValue()), Rank::Long);
    case Type::Single:
        return Value::Single(-a.single());
    case Type::Double:
        return Value::Double(-a.doubleValue());
    case Type::Date:
        return Value::Date(-a.date());
    case Type::Currency:
        // Negated as long double because the lowest 64-bit integer has no positive counterpart in
        // 64 bits.
        return Value::Currency(ScaledToCurrency(-static_cast<long double>(a.currency())));
    case Type::String:
        return Value::Double(-ToDouble(a));
    default:
        Throw(ErrTypeMismatch);
    }
}

Value LogicalNot(const Value& av)
{
    const Value a = Resolve(av);
    if (a.isNull())
        return Value::Null();
    const Bits x = ToBits(a);
    // The operand is passed twice so that the result keeps its type: Not True is ~-1, which is 0
    // and so False.
    return MakeBits(x, x, ~x.value);
}

Value Logical(BinOp op, const Value& av, const Value& bv)
{
    const Value a = Resolve(av);
    const Value b = Resolve(bv);
    if (a.isNull() || b.isNull())
        return LogicalWithNull(op, a, b);
    const Bits x = ToBits(a);
    const Bits y = ToBits(b);
    return MakeBits(x, y, ApplyBits(op, x.value, y.value));
}

// The order of the tests matters: each relies on the pairs above it being gone, and the numeric
// comparison at the end is reached only without text.
int CompareValues(const Value& av, const Value& bv, bool textCompare, LiteralSide literal)
{
    const Value a = Resolve(av);
    const Value b = Resolve(bv);
    if (a.isArray() || b.isArray() || a.is(Type::Error) || b.is(Type::Error))
        Throw(ErrTypeMismatch);
    auto compareText = [&](const QString& x, const QString& y) {
        const int c = QString::compare(x, y, textCompare ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    };
    auto compareNumbers = [](double x, double y) { return x < y ? -1 : x > y ? 1 : 0; };
    const bool aText = IsText(a);
    const bool bText = IsText(b);
    if (aText && bText)
        return compareText(a.string(), b.string());
    if (aText && b.isEmpty())
        return compareText(a.string(), QString());
    if (bText && a.isEmpty())
        return compareText(QString(), b.string());
    // Text against a Boolean compares with the Boolean's text ("True").
    if ((aText && b.type() == Type::Boolean) || (bText && a.type() == Type::Boolean))
        return compareText(ToString(a), ToString(b));
    if (aText || bText) {
        // Text against a number: a numeric literal converts the text, a text
        // literal converts the number; between variables a number is less.
        const bool textIsLeft = aText;
        // Take text "10" against 9. If 9 is a literal, the text is parsed and 10 is greater. If
        // "10" is the literal, both are compared as text and "10" comes first. If neither is, the
        // text is greater whatever it holds.
        const bool otherIsLiteral
            = (textIsLeft && literal == LiteralSide::Right) || (!textIsLeft && literal == LiteralSide::Left);
        if ((textIsLeft && literal == LiteralSide::TextLeft)
            || (!textIsLeft && literal == LiteralSide::TextRight))
            return compareText(ToString(a), ToString(b));
        const QString& text = textIsLeft ? a.string() : b.string();
        if (otherIsLiteral) {
            const auto n = ParseNumber(text);
            if (!n)
                Throw(ErrTypeMismatch);
            return textIsLeft ? compareNumbers(*n, ToDouble(b)) : compareNumbers(ToDouble(a), *n);
        }
        return textIsLeft ? 1 : -1;
    }
    // Comparing the scaled integers is exact, whereas a double cannot hold every 64-bit value.
    if (a.type() == Type::Currency && b.type() == Type::Currency)
        return a.currency() < b.currency() ? -1 : a.currency() > b.currency() ? 1 : 0;
    // A Single against a Double compares in Single precision, so CSng(0.1)
    // equals 0.1.
    const bool aSingle = a.type() == Type::Single;
    const bool bSingle = b.type() == Type::Single;
    if ((aSingle && (bSingle || b.type() == Type::Double)) || (bSingle && a.type() == Type::Double))
        return compareNumbers(static_cast<float>(ToDouble(a)), static_cast<float>(ToDouble(b)));
    return compareNumbers(ToDouble(a), ToDouble(b));
}

Value Comparison(BinOp op, const Value& av, const Value& bv, LiteralSide literal)
{
    const Value& a = av.deref();
    const Value& b = bv.deref();
    // Settled here because CompareValues answers only -1, 0 or 1 and cannot say Null.
    if (a.isNull() || b.isNull())
        return Value::Null();
    const int c = CompareValues(a, b, false, literal);
    switch (op) {
    case BinOp::Eq:
        return Value::Bool(c == 0);
    case BinOp::Ne:
        return Value::Bool(c != 0);
    case BinOp::Lt:
        return Value::Bool(c < 0);
    case BinOp::Gt:
        return Value::Bool(c > 0);
    case BinOp::Le:
        return Value::Bool(c <= 0);
    default:
        return Value::Bool(c >= 0);
    }
}

// Uses deref and not Resolve, which would replace an object by the value of its default member.
// Two null objects are the same, since both give a null pointer.
bool SameObject(const Value& av, const Value& bv)
{
    const Value& a = av.deref();
    const Value& b = bv.deref();
    if (!a.isObject() || !b.isObject())
        Throw(ErrObjectRequired);
    const void* x = a.object() ? a.object()->Identity() : nullptr;
    const void* y = b.object() ? b.object()->Identity() : nullptr;
    return x == y;
}

// `literal` matters only to the comparisons. Operators not listed go to Arithmetic, which raises a
// type mismatch for one it does not know.
Value Evaluate(BinOp op, const Value& a, const Value& b, LiteralSide literal)
{
    switch (op) {
    case BinOp::Imp:
    case BinOp::Eqv:
    case BinOp::Xor:
    case BinOp::Or:
    case BinOp::And:
        return Logical(op, a, b);
    case BinOp::Eq:
    case BinOp::Ne:
    case BinOp::Lt:
    case BinOp::Gt:
    case BinOp::Le:
    case BinOp::Ge:
        return Comparison(op, a, b, literal);
    case BinOp::Is:
        return Value::Bool(SameObject(a, b));
    case BinOp::Concat:
        return Concat(a, b);
    default:
        return Arithmetic(op, a, b);
    }
}

} // namespace engines::vbscript
