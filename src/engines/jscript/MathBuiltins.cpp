/*
 * Builds the script-visible Math object and supplies the native functions behind it. Numeric
 * arguments pass through ToNumber with the realm, go to the C math library, and come back wrapped
 * as a number Value. Special cases are handled by hand where the C library and ECMAScript
 * disagree, chiefly NaN and signed zero. No state is kept here between calls apart from Qt's
 * global random generator.
 */
#include "engines/jscript/Builtins.h"
#include "engines/jscript/Conversions.h"
#include "engines/jscript/Realm.h"

#include <QRandomGenerator>
#include <cmath>

using namespace Qt::StringLiterals;

namespace engines::jscript {

namespace {

// Adapts a plain double function to the native call signature. F is a template argument, so each
// instantiation has its own address and can sit in the method table without a hand-written
// wrapper.
template <double (*F)(double)> Value Unary(Realm& realm, const Value&, Args args)
{
    return Value::Number(F(ToNumber(realm, Arg(args, 0))));
}

double Abs(double x)
{
    return std::fabs(x);
}
double Acos(double x)
{
    return std::acos(x);
}
double Asin(double x)
{
    return std::asin(x);
}
double Atan(double x)
{
    return std::atan(x);
}
double Ceil(double x)
{
    return std::ceil(x);
}
double Cos(double x)
{
    return std::cos(x);
}
double Exp(double x)
{
    return std::exp(x);
}
double Floor(double x)
{
    return std::floor(x);
}
double Log(double x)
{
    return std::log(x);
}
double Sin(double x)
{
    return std::sin(x);
}
double Sqrt(double x)
{
    return std::sqrt(x);
}
double Tan(double x)
{
    return std::tan(x);
}
// Halves go up, toward +Infinity; -0.5 to -0 stays -0.
double Round(double x)
{
    // NaN, the infinities and both zeros are returned as they are; adding 0.5 to -0 and flooring
    // would lose its sign.
    if (!std::isfinite(x) || x == 0)
        return x;
    // Without this, -0.3 would become floor(0.2), which is +0.
    if (x < 0 && x >= -0.5)
        return -0.0;
    return std::floor(x + 0.5);
}

Value Atan2(Realm& realm, const Value&, Args args)
{
    return Value::Number(std::atan2(ToNumber(realm, Arg(args, 0)), ToNumber(realm, Arg(args, 1))));
}

Value Pow(Realm& realm, const Value&, Args args)
{
    const double x = ToNumber(realm, Arg(args, 0));
    const double y = ToNumber(realm, Arg(args, 1));
    // C's pow returns 1 for pow(1, NaN) and for a base of 1 or -1 with an infinite exponent, while
    // ECMAScript requires NaN.
    if (std::isnan(y) || ((x == 1 || x == -1) && std::isinf(y)))
        return Value::Number(std::nan(""));
    return Value::Number(std::pow(x, y));
}

template <bool Maximum> Value Extreme(Realm& realm, const Value&, Args args)
{
    // Starts from the identity value, so max with no arguments gives -Infinity and min gives
    // +Infinity.
    double result = Maximum ? -HUGE_VAL : HUGE_VAL;
    for (const Value& v : args) {
        const double x = ToNumber(realm, v);
        // Comparisons with NaN are false, so the test below would silently skip it.
        if (std::isnan(x))
            return Value::Number(x);
        // The two zeros compare equal, so the sign bit decides: max(-0, 0) moves on to +0, and
        // min(0, -0) to -0.
        if (Maximum ? (x > result || (x == 0 && result == 0 && !std::signbit(x)))
                    : (x < result || (x == 0 && result == 0 && std::signbit(x))))
            result = x;
    }
    return Value::Number(result);
}

Value Random(Realm&, const Value&, Args)
{
    // generateDouble includes 0 but excludes 1, the range Math.random needs.
    return Value::Number(QRandomGenerator::global()->generateDouble());
}

} // namespace

// The realm's object prototype and global object must exist before this runs, as both are used
// here.
void InstallMathBuiltins(Realm& realm)
{
    Ref<JsObject> math
        = realm.GetHeap().New<JsObject>(realm.Builtins().objectPrototype.get(), ObjectClass::Math);
    realm.Global()->Define(u"Math"_s, Value::Object(math), DontEnum);
    const std::uint8_t fixed = ReadOnly | DontEnum | DontDelete;
    math->Define(u"E"_s, Value::Number(M_E), fixed);
    math->Define(u"LN10"_s, Value::Number(M_LN10), fixed);
    math->Define(u"LN2"_s, Value::Number(M_LN2), fixed);
    math->Define(u"LOG2E"_s, Value::Number(M_LOG2E), fixed);
    math->Define(u"LOG10E"_s, Value::Number(M_LOG10E), fixed);
    math->Define(u"PI"_s, Value::Number(M_PI), fixed);
    math->Define(u"SQRT1_2"_s, Value::Number(M_SQRT1_2), fixed);
    math->Define(u"SQRT2"_s, Value::Number(M_SQRT2), fixed);
    struct Method {
        const char16_t* name;
        int length;
        NativeBody body;
    };
    // The number is the declared length, not a limit: max and min state 2 but loop over whatever
    // they are given.
    const Method methods[] = {
        { u"abs", 1, &Unary<Abs> },
        { u"acos", 1, &Unary<Acos> },
        { u"asin", 1, &Unary<Asin> },
        { u"atan", 1, &Unary<Atan> },
        { u"atan2", 2, &Atan2 },
        { u"ceil", 1, &Unary<Ceil> },
        { u"cos", 1, &Unary<Cos> },
        { u"exp", 1, &Unary<Exp> },
        { u"floor", 1, &Unary<Floor> },
        { u"log", 1, &Unary<Log> },
        { u"max", 2, &Extreme<true> },
        { u"min", 2, &Extreme<false> },
        { u"pow", 2, &Pow },
        { u"random", 0, &Random },
        { u"round", 1, &Unary<Round> },
        { u"sin", 1, &Unary<Sin> },
        { u"sqrt", 1, &Unary<Sqrt> },
        { u"tan", 1, &Unary<Tan> },
    };
    for (const Method& m : methods)
        realm.DefineNative(math.get(), QString::fromUtf16(m.name), m.length, m.body);
}

} // namespace engines::jscript
