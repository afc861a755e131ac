// The same algorithms in VBScript (our interpreter) and in JScript on
// QJSEngine: string building, an arithmetic loop, recursive calls and sorting
// an array. Each VBScript benchmark reports its time as a multiple of the
// JScript time for the same work, measured in the same run ("x_jscript").

#include "engines/vbscript/Interpreter.h"

#include <QElapsedTimer>
#include <QJSEngine>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using namespace engines::vbscript;

namespace {

struct Algorithm {
    const char16_t* vbscript;
    const char16_t* jscript;
};

const Algorithm Strings {
    u"Function Work(n)\n  Dim s, i\n  s = \"\"\n  For i = 1 To n\n    s = s & Chr(65 + i Mod 26)\n  Next\n"
    u"  Work = Len(s)\nEnd Function",
    u"function Work(n) { var s = ''; for (var i = 1; i <= n; i++) s = s + String.fromCharCode(65 + i % 26);"
    u" return s.length; }"
};

const Algorithm Arithmetic {
    u"Function Work(n)\n  Dim i, t\n  t = 0\n  For i = 1 To n\n    t = (t * 3 + i \\ 2) Mod 1000003\n  Next\n"
    u"  Work = t\nEnd Function",
    u"function Work(n) { var t = 0; for (var i = 1; i <= n; i++) t = (t * 3 + Math.floor(i / 2)) % 1000003; "
    u"return t; }"
};

const Algorithm Recursion {
    u"Function Fib(n)\n  If n < 2 Then\n    Fib = n\n  Else\n    Fib = Fib(n - 1) + Fib(n - 2)\n  End If\n"
    u"End Function\nFunction Work(n)\n  Work = Fib(n)\nEnd Function",
    u"function Fib(n) { return n < 2 ? n : Fib(n - 1) + Fib(n - 2); } function Work(n) { return Fib(n); }"
};

const Algorithm Sorting {
    u"Sub QSort(a, lo, hi)\n  Dim i, j, p, t\n  i = lo : j = hi : p = a((lo + hi) \\ 2)\n"
    u"  Do While i <= j\n    Do While a(i) < p : i = i + 1 : Loop\n    Do While a(j) > p : j = j - 1 : Loop\n"
    u"    If i <= j Then\n      t = a(i) : a(i) = a(j) : a(j) = t : i = i + 1 : j = j - 1\n    End If\n  "
    u"Loop\n"
    u"  If lo < j Then QSort a, lo, j\n  If i < hi Then QSort a, i, hi\nEnd Sub\n"
    u"Function Work(n)\n  Dim a(), i, seed\n  ReDim a(n - 1)\n  seed = 12345\n  For i = 0 To n - 1\n"
    u"    seed = (seed * 1103 + 12345) Mod 65536\n    a(i) = seed\n  Next\n  QSort a, 0, n - 1\n"
    u"  Work = a(0) + a(n - 1)\nEnd Function",
    u"function QSort(a, lo, hi) { var i = lo, j = hi, p = a[Math.floor((lo + hi) / 2)], t;"
    u" while (i <= j) { while (a[i] < p) i++; while (a[j] > p) j--;"
    u" if (i <= j) { t = a[i]; a[i] = a[j]; a[j] = t; i++; j--; } }"
    u" if (lo < j) QSort(a, lo, j); if (i < hi) QSort(a, i, hi); }"
    u"function Work(n) { var a = new Array(n), seed = 12345;"
    u" for (var i = 0; i < n; i++) { seed = (seed * 1103 + 12345) % 65536; a[i] = seed; }"
    u" QSort(a, 0, n - 1); return a[0] + a[n - 1]; }"
};

class VbRunner {
public:
    explicit VbRunner(const Algorithm& a)
        : m_interp(nullptr)
    {
        SourceUnit* unit = m_interp.Compile(QString::fromUtf16(a.vbscript), 0, 1);
        m_interp.Run(*unit);
        m_work = m_interp.FindProcedure(u"Work"_s);
    }
    double Run(int n)
    {
        Value arg = Value::Long(n);
        return ToNumber(m_interp.Call(*m_work, nullptr, std::span<Value>(&arg, 1)));
    }

private:
    static double ToNumber(const Value& v)
    {
        return v.type() == Type::Long   ? v.longValue()
            : v.type() == Type::Integer ? v.integer()
                                        : v.doubleValue();
    }
    Interpreter m_interp;
    Procedure* m_work = nullptr;
};

class JsRunner {
public:
    explicit JsRunner(const Algorithm& a)
    {
        m_engine.evaluate(QString::fromUtf16(a.jscript));
        m_work = m_engine.globalObject().property(u"Work"_s);
    }
    double Run(int n) { return m_work.call({ QJSValue(n) }).toNumber(); }

private:
    QJSEngine m_engine;
    QJSValue m_work;
};

// Seconds per run of the JScript version, best of several.
double JScriptSeconds(const Algorithm& a, int n)
{
    JsRunner js(a);
    js.Run(n); // warm up, so its compiler has seen the code
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(js.Run(n));
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    return best;
}

void RunVb(benchmark::State& state, const Algorithm& a)
{
    const int n = static_cast<int>(state.range(0));
    VbRunner vb(a);
    QElapsedTimer total;
    std::int64_t runs = 0;
    total.start();
    for (auto _ : state) {
        benchmark::DoNotOptimize(vb.Run(n));
        ++runs;
    }
    const double vbSeconds
        = total.nsecsElapsed() / 1e9 / static_cast<double>(std::max<std::int64_t>(runs, 1));
    state.counters["x_jscript"] = vbSeconds / JScriptSeconds(a, n);
}

void RunJs(benchmark::State& state, const Algorithm& a)
{
    const int n = static_cast<int>(state.range(0));
    JsRunner js(a);
    for (auto _ : state)
        benchmark::DoNotOptimize(js.Run(n));
}

} // namespace

BENCHMARK_CAPTURE(RunVb, strings, Strings)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunJs, strings, Strings)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunVb, arithmetic, Arithmetic)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunJs, arithmetic, Arithmetic)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunVb, fib, Recursion)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunJs, fib, Recursion)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunVb, sort, Sorting)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunJs, sort, Sorting)->Arg(20000)->Unit(benchmark::kMillisecond);
