// The same algorithms in VBScript and JScript (our two engines) and in
// python3 (a process started by the benchmark): string building, an
// arithmetic loop, recursive calls (fib), sorting an array in place and a
// merge sort that compares through a function of its own. Each VBScript
// benchmark reports its time beside the best of five python3 runs of the
// same work measured in the same run ("x_python", python's own time measured
// inside it, without its start-up) and as a multiple of the JScript time
// ("x_jscript"). Each figure is the best run of its kind.

#include "BenchScriptSite.h"
#include "engines/jscript/JScriptEngine.h"
#include "engines/vbscript/Interpreter.h"
#include "platform/automation/Variant.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using namespace engines::vbscript;

namespace {

// Each defines Work(n); the python text defines work(n).
struct Algorithm {
    const char16_t* vbscript;
    const char16_t* jscript;
    // Plain bytes, since PythonSeconds joins this text into a larger program; the two script texts
    // are UTF-16 because they become a QString.
    const char* python;
};

// Appends one letter per step and returns the length, which is n. Mod binds tighter than +, so i =
// 1 gives code 66, "B", and i = 26 gives 65, "A", in all three languages.
const Algorithm Strings {
    u"Function Work(n)\n  Dim s, i\n  s = \"\"\n  For i = 1 To n\n    s = s & Chr(65 + i Mod 26)\n  Next\n"
    u"  Work = Len(s)\nEnd Function",
    u"function Work(n) { var s = ''; for (var i = 1; i <= n; i++) s = s + String.fromCharCode(65 + i % 26);"
    u" return s.length; }",
    "def work(n):\n  s = ''\n  for i in range(1, n + 1):\n    s = s + chr(65 + i % 26)\n  return len(s)\n"
};

// From i = 1 on, t runs 0, 1, 4, 14. The modulus keeps t at 1000002 or less, so for n = 1000000 no
// intermediate value passes 3500006, well inside 32 bits. JScript has no integer division, hence
// Math.floor.
const Algorithm Arithmetic {
    u"Function Work(n)\n  Dim i, t\n  t = 0\n  For i = 1 To n\n    t = (t * 3 + i \\ 2) Mod 1000003\n  Next\n"
    u"  Work = t\nEnd Function",
    u"function Work(n) { var t = 0; for (var i = 1; i <= n; i++) t = (t * 3 + Math.floor(i / 2)) % 1000003; "
    u"return t; }",
    "def work(n):\n  t = 0\n  for i in range(1, n + 1):\n    t = (t * 3 + i // 2) % 1000003\n  return t\n"
};

// Almost pure call cost: Fib(25) is 75025 and takes 242785 calls of Fib.
const Algorithm Recursion {
    u"Function Fib(n)\n  If n < 2 Then\n    Fib = n\n  Else\n    Fib = Fib(n - 1) + Fib(n - 2)\n  End If\n"
    u"End Function\nFunction Work(n)\n  Work = Fib(n)\nEnd Function",
    u"function Fib(n) { return n < 2 ? n : Fib(n - 1) + Fib(n - 2); } function Work(n) { return Fib(n); }",
    "def fib(n):\n  if n < 2:\n    return n\n  return fib(n - 1) + fib(n - 2)\n"
    "def work(n):\n  return fib(n)\n"
};

// The inner loops compare strictly, so they stop at a value equal to the pivot and stay inside the
// range. The same seed everywhere gives all three languages the same input, starting with 62928,
// and seed * 1103 + 12345 stays below 72.3 million, so it fits 32 bits. Work returns the smallest
// plus the largest value, which should agree across the languages.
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
    u" QSort(a, 0, n - 1); return a[0] + a[n - 1]; }",
    "def qsort(a, lo, hi):\n  i, j, p = lo, hi, a[(lo + hi) // 2]\n  while i <= j:\n"
    "    while a[i] < p: i += 1\n    while a[j] > p: j -= 1\n"
    "    if i <= j:\n      a[i], a[j] = a[j], a[i]\n      i += 1\n      j -= 1\n"
    "  if lo < j: qsort(a, lo, j)\n  if i < hi: qsort(a, i, hi)\n"
    "def work(n):\n  a = [0] * n\n  seed = 12345\n  for i in range(n):\n"
    "    seed = (seed * 1103 + 12345) % 65536\n    a[i] = seed\n  qsort(a, 0, n - 1)\n  return a[0] + a[n - "
    "1]\n"
};

// A merge sort of pseudo-random numbers whose every comparison is a call of
// a compare function, and whose arrays are passed by reference down the
// recursion.
const Algorithm MergeSort {
    u"Function Compare(x, y)\n  If x < y Then\n    Compare = -1\n  ElseIf x > y Then\n    Compare = 1\n"
    u"  Else\n    Compare = 0\n  End If\nEnd Function\n"
    u"Sub Merge(a, tmp, lo, hi)\n  Dim mid, i, j, k\n  If hi <= lo Then Exit Sub\n  mid = (lo + hi) \\ 2\n"
    u"  Merge a, tmp, lo, mid\n  Merge a, tmp, mid + 1, hi\n  i = lo : j = mid + 1 : k = lo\n"
    u"  Do While i <= mid And j <= hi\n    If Compare(a(i), a(j)) <= 0 Then\n      tmp(k) = a(i) : i = i + "
    u"1\n"
    u"    Else\n      tmp(k) = a(j) : j = j + 1\n    End If\n    k = k + 1\n  Loop\n"
    u"  Do While i <= mid\n    tmp(k) = a(i) : i = i + 1 : k = k + 1\n  Loop\n"
    u"  Do While j <= hi\n    tmp(k) = a(j) : j = j + 1 : k = k + 1\n  Loop\n"
    u"  For k = lo To hi\n    a(k) = tmp(k)\n  Next\nEnd Sub\n"
    u"Function Work(n)\n  Dim a(), tmp(), i, seed\n  ReDim a(n - 1)\n  ReDim tmp(n - 1)\n  seed = 12345\n"
    u"  For i = 0 To n - 1\n    seed = (seed * 1103 + 12345) Mod 65536\n    a(i) = seed\n  Next\n"
    u"  Merge a, tmp, 0, n - 1\n  Work = a(0) + a(n - 1)\nEnd Function",
    u"function Compare(x, y) { return x < y ? -1 : x > y ? 1 : 0; }"
    u"function Merge(a, tmp, lo, hi) { if (hi <= lo) return; var mid = Math.floor((lo + hi) / 2);"
    u" Merge(a, tmp, lo, mid); Merge(a, tmp, mid + 1, hi); var i = lo, j = mid + 1, k = lo;"
    u" while (i <= mid && j <= hi) { if (Compare(a[i], a[j]) <= 0) tmp[k++] = a[i++]; else tmp[k++] = "
    u"a[j++]; }"
    u" while (i <= mid) tmp[k++] = a[i++]; while (j <= hi) tmp[k++] = a[j++];"
    u" for (k = lo; k <= hi; k++) a[k] = tmp[k]; }"
    u"function Work(n) { var a = new Array(n), tmp = new Array(n), seed = 12345;"
    u" for (var i = 0; i < n; i++) { seed = (seed * 1103 + 12345) % 65536; a[i] = seed; }"
    u" Merge(a, tmp, 0, n - 1); return a[0] + a[n - 1]; }",
    "def compare(x, y):\n  if x < y:\n    return -1\n  elif x > y:\n    return 1\n  return 0\n"
    "def merge(a, tmp, lo, hi):\n  if hi <= lo:\n    return\n  mid = (lo + hi) // 2\n"
    "  merge(a, tmp, lo, mid)\n  merge(a, tmp, mid + 1, hi)\n  i, j, k = lo, mid + 1, lo\n"
    "  while i <= mid and j <= hi:\n    if compare(a[i], a[j]) <= 0:\n      tmp[k] = a[i]\n      i += 1\n"
    "    else:\n      tmp[k] = a[j]\n      j += 1\n    k += 1\n"
    "  while i <= mid:\n    tmp[k] = a[i]\n    i += 1\n    k += 1\n"
    "  while j <= hi:\n    tmp[k] = a[j]\n    j += 1\n    k += 1\n"
    "  for k in range(lo, hi + 1):\n    a[k] = tmp[k]\n"
    "def work(n):\n  a = [0] * n\n  tmp = [0] * n\n  seed = 12345\n  for i in range(n):\n"
    "    seed = (seed * 1103 + 12345) % 65536\n    a[i] = seed\n  merge(a, tmp, 0, n - 1)\n"
    "  return a[0] + a[n - 1]\n"
};

// Compiles the text once and keeps the procedure, so that Run measures the call of Work and not
// the compiling.
class VbRunner {
public:
    explicit VbRunner(const Algorithm& a)
        : m_interp(nullptr)
    {
        // The order matters: the unit is compiled, its top level is run, and only then is Work
        // looked up. Run dereferences the result, so the text has to define a procedure of that
        // name.
        SourceUnit* unit = m_interp.Compile(QString::fromUtf16(a.vbscript), 0, 1);
        m_interp.Run(*unit);
        m_work = m_interp.FindProcedure(u"Work"_s);
    }
    double Run(int n)
    {
        // A named local, because the span needs a modifiable Value that lives through the call.
        Value arg = Value::Long(n);
        return ToNumber(m_interp.Call(*m_work, nullptr, std::span<Value>(&arg, 1)));
    }

private:
    // The type of the result follows the script's arithmetic, so Long and Integer are read through
    // their own accessors and everything else as a double.
    static double ToNumber(const Value& v)
    {
        return v.type() == Type::Long   ? v.longValue()
            : v.type() == Type::Integer ? v.integer()
                                        : v.doubleValue();
    }
    Interpreter m_interp;
    Procedure* m_work = nullptr;
};

// The same role as VbRunner, but through the engine's hosting interface: site, text, connected
// state, then calls by function id.
class JsRunner {
public:
    explicit JsRunner(const Algorithm& a)
    {
        m_engine.SetScriptSite(&m_site);
        m_engine.ParseScriptText(QString::fromUtf16(a.jscript), 0, platform::MakeScriptLineNumber(1, 1));
        m_engine.SetScriptState(platform::ScriptState::Connected);
        // A missing Work leaves -1 as the id instead of dereferencing an empty optional.
        m_work = m_engine.GetFunctionId(u"Work"_s).value_or(-1);
    }
    // Runs before the members are destroyed, so the engine is closed while its site still exists.
    // The site is also declared first and therefore destroyed last.
    ~JsRunner() { m_engine.Close(); }
    // The engine was given the address of this object's m_site, so a copy would hold an engine
    // tied to the other object's site.
    JsRunner(const JsRunner&) = delete;
    JsRunner& operator=(const JsRunner&) = delete;
    double Run(int n)
    {
        platform::Variant result;
        m_engine.CallFunction(m_work, { platform::Variant(n) }, &result);
        // Converts whatever numeric type the script returned, so callers see a double as they do
        // from VbRunner.
        return result.ToDouble().value;
    }

private:
    benchtools::BenchScriptSite m_site;
    engines::JScriptEngine m_engine;
    platform::ScriptFunctionId m_work = -1;
};

// Seconds per run of the JScript version, best of several.
double JScriptSeconds(const Algorithm& a, int n)
{
    JsRunner js(a);
    js.Run(n); // warm up, as python's runs are
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        // Passing the result on keeps the call from being optimised away.
        benchmark::DoNotOptimize(js.Run(n));
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    return best;
}

// Seconds per run of the python version: one warm-up, then the best of
// five, timed inside python so that its start-up does not count. 0 when
// python3 is missing or failed.
double PythonSeconds(const Algorithm& a, int n)
{
    const QString python = QStandardPaths::findExecutable(u"python3"_s);
    if (python.isEmpty())
        return 0;
    // The program is put together as imports, the algorithm, "n = 25" or the like, one untimed
    // call and the timed loop, whose best time is the only thing printed. The recursion limit is
    // raised so that the recursive algorithms are not stopped by the default one.
    const QByteArray script = QByteArray("import sys, time\nsys.setrecursionlimit(100000)\n") + a.python
        + "n = " + QByteArray::number(n) + "\nwork(n)\nbest = 1e9\nfor _ in range(5):\n"
        + "  t = time.perf_counter()\n  work(n)\n  best = min(best, time.perf_counter() - t)\nprint(best)\n";
    QProcess process;
    process.start(python, { u"-c"_s, QString::fromUtf8(script) });
    // The -1 waits as long as python needs; a non-zero exit code, such as after an exception,
    // counts as no figure.
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return 0;
    // The trailing newline is trimmed first; text that is not a number converts to 0, which
    // callers already treat as no figure.
    return process.readAllStandardOutput().trimmed().toDouble();
}

void RunVb(benchmark::State& state, const Algorithm& a)
{
    // The value given to Arg at the registration below.
    const int n = static_cast<int>(state.range(0));
    // Built before the loop so that compiling is not timed.
    VbRunner vb(a);
    // The best run, as python's figure is its best: on a shared machine the
    // best is what the code costs, the rest is other programs' load.
    double vbSeconds = 1e9;
    for (auto _ : state) {
        QElapsedTimer run;
        run.start();
        benchmark::DoNotOptimize(vb.Run(n));
        vbSeconds = std::min(vbSeconds, run.nsecsElapsed() / 1e9);
    }
    // Measured after the loop, so neither python nor the JScript runs further down count towards
    // the benchmark's own time. The library may enter this function more than once while it
    // settles the iteration count, and both are then measured again.
    const double python = PythonSeconds(a, n);
    state.counters["vb_ms"] = vbSeconds * 1e3;
    state.counters["python_ms"] = python * 1e3;
    // A python time of 0 means there is none, and the ratio is reported as 0 instead of dividing
    // by it.
    state.counters["x_python"] = python > 0 ? vbSeconds / python : 0;
    // At 1 or less VBScript takes at most twice python's time: 0.3 s against 0.1 s gives 3 for
    // x_python and 1.5 here.
    state.counters["x_target_2x_python"] = python > 0 ? vbSeconds / python / 2 : 0;
    state.counters["x_jscript"] = vbSeconds / JScriptSeconds(a, n);
}

// Adds no counters: the time per iteration comes from the library itself, with the engine set up
// outside the loop.
void RunJs(benchmark::State& state, const Algorithm& a)
{
    const int n = static_cast<int>(state.range(0));
    JsRunner js(a);
    for (auto _ : state)
        benchmark::DoNotOptimize(js.Run(n));
}

} // namespace

// The second size makes 50 times as many appends as the first, so a cost per append that grows
// with the length of the string shows up as a jump of more than 50 times.
BENCHMARK_CAPTURE(RunVb, strings, Strings)->Arg(20000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunJs, strings, Strings)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunVb, arithmetic, Arithmetic)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunJs, arithmetic, Arithmetic)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunVb, fib, Recursion)->Arg(25)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunJs, fib, Recursion)->Arg(25)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunVb, sort, Sorting)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunJs, sort, Sorting)->Arg(20000)->Unit(benchmark::kMillisecond);
// The generator has 65536 possible values, so 100000 elements are bound to contain duplicates; the
// <= 0 test in the merge takes the left one first and keeps equal elements in order.
BENCHMARK_CAPTURE(RunVb, merge_sort_compare, MergeSort)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunJs, merge_sort_compare, MergeSort)->Arg(100000)->Unit(benchmark::kMillisecond);
