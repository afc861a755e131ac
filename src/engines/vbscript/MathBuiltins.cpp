/*
 * Implements the script language's numeric functions and registers them in the builtin table.
 * Functions whose result depends on the argument's subtype resolve it and switch on its type,
 * while roots, logarithms, exponentials and trigonometry share one template that checks domain and
 * result. Rnd and Randomize work on the interpreter's RandomState, so the order of their calls
 * decides the sequence.
 */
#include "engines/vbscript/Builtins.h"
#include "engines/vbscript/Coerce.h"
#include "engines/vbscript/Errors.h"
#include "engines/vbscript/Interpreter.h"
#include "engines/vbscript/Operators.h"

#include <QTime>
#include <cmath>
#include <cstring>

using namespace Qt::StringLiterals;

namespace engines::vbscript {

namespace {

using Args = std::span<Value>;

// The language's own generator, so that a seeded sequence repeats the way
// scripts expect.
float NextRandom(RandomState& random)
{
    // The mask keeps 24 bits, so the division gives a value from 0 up to but not including 1,
    // exact in a float. Seed 0 leads to 0xC39EC3, about 0.764.
    random.seed = (random.seed * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFFu;
    random.last = static_cast<float>(random.seed) / 16777216.0f;
    return random.last;
}

// Int and Fix keep whole-number subtypes and round other numbers down or
// toward zero.
template <bool Floor> Value WholePart(Interpreter&, Frame&, Args a)
{
    const Value v = Resolve(a[0]);
    switch (v.type()) {
    case Type::Null:
        return Value::Null();
    case Type::Empty:
        return Value::Integer(0);
    case Type::Boolean:
        return Value::Integer(v.boolean() ? -1 : 0);
    case Type::Byte:
    case Type::Integer:
    case Type::Long:
        return v;
    case Type::Single:
        return Value::Single(Floor ? std::floor(v.single()) : std::trunc(v.single()));
    case Type::Currency: {
        // On the ten-thousandths themselves: a double would drop the last
        // digits of large amounts.
        const std::int64_t c = v.currency();
        // Division truncates toward zero, so Floor takes one more off when a negative rest
        // remains. -2.5 is -25000, with quotient -2 and rest -5000: Int gives -3, Fix -2.
        const std::int64_t units = c / 10000 - (Floor && c % 10000 < 0 ? 1 : 0);
        return Value::Currency(ScaledToCurrency(static_cast<long double>(units) * 10000));
    }
    case Type::Date:
        return Value::Date(Floor ? std::floor(v.date()) : std::trunc(v.date()));
    default: {
        const double d = ToDouble(v);
        return Value::Double(Floor ? std::floor(d) : std::trunc(d));
    }
    }
}

Value Abs(Interpreter&, Frame&, Args a)
{
    const Value v = Resolve(a[0]);
    switch (v.type()) {
    case Type::Null:
        return Value::Null();
    case Type::Empty:
        return Value::Integer(0);
    case Type::Integer:
    case Type::Long:
    case Type::Byte:
    case Type::Boolean:
        return ToDouble(v) < 0 ? Negate(v) : (v.type() == Type::Boolean ? Value::Integer(0) : v);
    case Type::Single:
        return Value::Single(std::fabs(v.single()));
    case Type::Currency:
        // Converted before the sign is dropped, because negating the lowest 64-bit amount as an
        // integer would overflow.
        return Value::Currency(ScaledToCurrency(std::fabs(static_cast<long double>(v.currency()))));
    default:
        return Value::Double(std::fabs(ToDouble(v)));
    }
}

// Round half to even, at `digits` decimals.
// Currency rounds on its own ten-thousandths, half to even, so that the
// largest amounts keep all their digits.
std::int64_t RoundCurrency(std::int64_t scaled, int digits)
{
    if (digits >= 4)
        return scaled;
    std::int64_t unit = 1;
    for (int i = digits; i < 4; ++i)
        unit *= 10;
    std::int64_t units = scaled / unit;
    // Doubling the rest finds a tie in whole numbers. For 1.2350 at two digits, scaled is 12350
    // and unit 100: the rest 50 doubles to 100, and the odd 123 becomes 124, giving 1.24.
    const std::int64_t twiceRest = 2 * (scaled % unit < 0 ? -(scaled % unit) : scaled % unit);
    if (twiceRest > unit || (twiceRest == unit && units % 2 != 0))
        units += scaled < 0 ? -1 : 1;
    return ScaledToCurrency(static_cast<long double>(units) * unit);
}

Value Round(Interpreter&, Frame&, Args a)
{
    const Value v = Resolve(a[0]);
    if (v.isNull())
        return Value::Null();
    const int digits = Given(a, 1) ? ToLong(a[1]) : 0;
    if (digits < 0)
        Throw(ErrInvalidCall);
    if (v.type() == Type::Integer || v.type() == Type::Long || v.type() == Type::Byte
        || v.type() == Type::Boolean)
        return v;
    if (v.type() == Type::Currency)
        return Value::Currency(RoundCurrency(v.currency(), digits));
    const double d = ToDouble(v);
    const double scale = std::pow(10.0, digits);
    // Half goes to even in the default rounding mode: 2.5 gives 2, 3.5 gives 4. A huge `digits`
    // makes scale infinite, and the value is then returned unrounded.
    double r = std::nearbyint(d * scale) / scale;
    if (!std::isfinite(r))
        r = d;
    if (v.type() == Type::Single)
        return Value::Single(static_cast<float>(r));
    return Value::Double(r);
}

// Arguments outside the domain are refused before F runs: Log(0) and Sqr(-1) raise ErrInvalidCall,
// while Exp(1000) becomes infinite and raises ErrOverflow.
template <double (*F)(double), bool PositiveOnly, bool NonNegativeOnly>
Value Unary(Interpreter&, Frame&, Args a)
{
    if (a[0].deref().isNull())
        return Value::Null();
    const double d = ToDouble(a[0]);
    if ((PositiveOnly && d <= 0) || (NonNegativeOnly && d < 0))
        Throw(ErrInvalidCall);
    const double r = F(d);
    if (!std::isfinite(r))
        Throw(ErrOverflow);
    return Value::Double(r);
}

// The std functions are overloaded, so these wrappers give Unary one double version to point to.
double Sqrt(double d)
{
    return std::sqrt(d);
}
double Sine(double d)
{
    return std::sin(d);
}
double Cosine(double d)
{
    return std::cos(d);
}
double Tangent(double d)
{
    return std::tan(d);
}
double Arctangent(double d)
{
    return std::atan(d);
}
double Exponent(double d)
{
    return std::exp(d);
}
double Logarithm(double d)
{
    return std::log(d);
}

Value Sgn(Interpreter&, Frame&, Args a)
{
    // Null is an error here, whereas Abs and Unary return it.
    if (a[0].deref().isNull())
        Throw(ErrInvalidNull);
    const double d = ToDouble(a[0]);
    return Value::Integer(static_cast<std::int16_t>(d > 0 ? 1 : d < 0 ? -1 : 0));
}

Value Rnd(Interpreter& interp, Frame&, Args a)
{
    RandomState& random = interp.Random();
    if (Given(a, 0)) {
        const double n = ToDouble(a[0]);
        // Zero repeats the last number without advancing the seed.
        if (n == 0)
            return Value::Single(random.last);
        if (n < 0) {
            const float f = static_cast<float>(n);
            std::uint32_t bits = 0;
            std::memcpy(&bits, &f, sizeof bits);
            // Adds in the top byte, which the mask would otherwise lose. -1 has the bits
            // 0xBF800000 and gives seed 0x8000BF, so the same negative argument restarts the same
            // sequence.
            random.seed = (bits + (bits >> 24)) & 0xFFFFFFu;
        }
    }
    return Value::Single(NextRandom(random));
}

Value Randomize(Interpreter& interp, Frame&, Args a)
{
    RandomState& random = interp.Random();
    const double n = Given(a, 0) ? ToDouble(a[0]) : QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &n, sizeof bits);
    const std::uint32_t mix = static_cast<std::uint32_t>(bits >> 32) ^ static_cast<std::uint32_t>(bits);
    // Replaces the upper 16 bits of the seed and keeps the low 8, so the earlier seed still
    // influences the sequence. An argument of 1 folds to 0x3FF0, placed above the old low byte.
    random.seed = (random.seed & 0xFF) | (((mix >> 16) ^ mix) & 0xFFFF) << 8;
    random.seed &= 0xFFFFFFu;
    return {};
}

} // namespace

void AddMathBuiltins(BuiltinTable& t)
{
    AddFunction(t, u"Abs", &Abs, 1, 1);
    AddFunction(t, u"Int", &WholePart<true>, 1, 1);
    AddFunction(t, u"Fix", &WholePart<false>, 1, 1);
    AddFunction(t, u"Round", &Round, 1, 2);
    AddFunction(t, u"Sqr", &Unary<&Sqrt, false, true>, 1, 1);
    AddFunction(t, u"Sin", &Unary<&Sine, false, false>, 1, 1);
    AddFunction(t, u"Cos", &Unary<&Cosine, false, false>, 1, 1);
    AddFunction(t, u"Tan", &Unary<&Tangent, false, false>, 1, 1);
    AddFunction(t, u"Atn", &Unary<&Arctangent, false, false>, 1, 1);
    AddFunction(t, u"Exp", &Unary<&Exponent, false, false>, 1, 1);
    AddFunction(t, u"Log", &Unary<&Logarithm, true, false>, 1, 1);
    AddFunction(t, u"Sgn", &Sgn, 1, 1);
    AddFunction(t, u"Rnd", &Rnd, 0, 1);
    AddFunction(t, u"Randomize", &Randomize, 0, 1);
    // Must follow the AddFunction call for this name, since it changes the entry made there.
    t[u"randomize"_s].use = Builtin::Use::StatementOnly;
}

} // namespace engines::vbscript
