// What scripts do most, in each script engine and in python3 in the same run:
// recursive calls (fib(25)), an arithmetic loop of 10^6 steps, a string built
// from 10^5 pieces, 10^5 numbers sorted with a compare function written in
// the script, and 10^5 calls into a program object. Each side runs the
// program in four fresh instances (engines, python3 processes), five times
// each, its runs alternating with the other side's, each engine run and the
// python3 run after it on the same processor, the rounds going through every
// processor. An engine benchmark reports its best time ("best_ms") as a
// multiple of python3's best ("x_python3"), with python3's best
// ("python3_ms") and its best on its slowest processor
// ("python3_slowest_processor_ms"), the spread of the anchor; the host calls
// also report microseconds per call ("us_per_call"). VBScript has no sort of its
// own, so in "sort" it sorts with a merge sort that calls its compare
// function, as a VBScript author would, against python3's built-in sort;
// "merge_sort" runs that same merge sort in all three languages, like for
// like. "number_text" is a user's loop that builds text from numbers
// (`s = s + "p" + i`), written in python3 as `s += "p" + str(i)`: python3's
// `s = s + "p" + str(i)` copies the whole text at every step (minutes for
// 10^5 pieces), so its own idiom is the fair anchor. Every row compared with
// python3 prints its target ("target_x_python3"): 1.5 for text built piece
// by piece, 2 for the rest; the host calls are set against a python3 method
// call on an object, with no target.

#include "BenchScriptSite.h"
#include "engines/jscript/JScriptEngine.h"
#include "engines/vbscript/VBScriptEngine.h"
#include "platform/automation/AutomationObject.h"
#include "platform/script/ScriptEngine.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <map>
#include <memory>
#include <sched.h>
#include <vector>

using namespace platform;
using namespace Qt::StringLiterals;

namespace {

// The program object the host-call benchmark calls: one plain method.
class CXBenchHost final : public AutomationObject {
public:
    static const RuntimeClass classCXBenchHost;
    const RuntimeClass& GetRuntimeClass() const override { return classCXBenchHost; }
    const MemberTable& DispatchMembers() const override
    {
        static const MemberTable table { Method<&CXBenchHost::Add>(u"add") };
        return table;
    }
    std::int32_t Add(std::int32_t a, std::int32_t b) { return a + b; }
};

const RuntimeClass CXBenchHost::classCXBenchHost { "CXBenchHost", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject };

class BenchSite final : public benchtools::BenchScriptSite {
public:
    Dispatch* GetItemObject(const QString& name) override
    {
        return name.compare(u"Host", Qt::CaseInsensitive) == 0 ? m_host.get() : nullptr;
    }

private:
    DispatchRef<CXBenchHost> m_host { new CXBenchHost };
};

struct Program {
    int n;
    const char16_t* jscript;
    const char16_t* vbscript;
    const char16_t* python; // defines work(n); nullptr when there is nothing to compare with
    double targetXPython3 = 0; // the most x_python3 may be; 0 where none is set
};

// python3 appends in place to a local variable only: `+=` on a global (or
// at the top of a module) copies the whole text at every step (8 times
// slower for 10^5 characters, 80 s for the number loop's 600,000), so the
// engines' loops on a variable of the function and of the script are both
// set against python3's loop on a local.
constexpr char16_t CharTextPython[]
    = u"def work(n):\n    s = ''\n    for i in range(n):\n        s += chr(65 + i % 26)\n    return len(s)\n";
constexpr char16_t NumberTextPython[]
    = u"def work(n):\n    s = ''\n    for i in range(n):\n        s += 'p' + str(i)\n    return len(s)\n";

const std::map<QString, Program> Programs {
    { u"fib"_s,
        { 25,
            u"function Fib(n) { return n < 2 ? n : Fib(n - 1) + Fib(n - 2); } function Work(n) { return "
            u"Fib(n); }",
            u"Function Fib(n)\n  If n < 2 Then\n    Fib = n\n  Else\n    Fib = Fib(n - 1) + Fib(n - 2)\n  "
            u"End If\n"
            u"End Function\nFunction Work(n)\n  Work = Fib(n)\nEnd Function",
            u"def fib(n):\n    return n if n < 2 else fib(n - 1) + fib(n - 2)\ndef work(n):\n    return "
            u"fib(n)\n",
            2 } },
    { u"arithmetic"_s,
        { 1000000,
            u"function Work(n) { var t = 0; for (var i = 1; i <= n; i++) t = (t * 3 + i % 7) % 1000003; "
            u"return t; }",
            u"Function Work(n)\n  Dim i, t\n  t = 0\n  For i = 1 To n\n    t = (t * 3 + i Mod 7) Mod "
            u"1000003\n  Next\n"
            u"  Work = t\nEnd Function",
            u"def work(n):\n    t = 0\n    for i in range(1, n + 1):\n        t = (t * 3 + i % 7) % "
            u"1000003\n    return t\n",
            2 } },
    { u"strings"_s,
        { 100000,
            u"function Work(n) { var s = ''; for (var i = 0; i < n; i++) s += String.fromCharCode(65 + i % "
            u"26); "
            u"return s.length; }",
            u"Function Work(n)\n  Dim s, i\n  s = \"\"\n  For i = 0 To n - 1\n    s = s & Chr(65 + i Mod "
            u"26)\n  Next\n"
            u"  Work = Len(s)\nEnd Function",
            CharTextPython, 1.5 } },
    // The same text built in a variable of the script, not of the function,
    // and by `s = s + t`.
    { u"strings_global"_s,
        { 100000,
            u"var s; function Work(n) { s = ''; for (var i = 0; i < n; i++) s += String.fromCharCode(65 + i "
            u"% "
            u"26); return s.length; }",
            u"Dim s\nFunction Work(n)\n  Dim i\n  s = \"\"\n  For i = 0 To n - 1\n    s = s & Chr(65 + i Mod "
            u"26)\n  Next\n  Work = Len(s)\nEnd Function",
            CharTextPython, 1.5 } },
    { u"strings_plus"_s,
        { 100000,
            u"function Work(n) { var s = ''; for (var i = 0; i < n; i++) s = s + String.fromCharCode(65 + i "
            u"% "
            u"26); return s.length; }",
            nullptr,
            u"def work(n):\n    s = ''\n    for i in range(n):\n        s = s + chr(65 + i % 26)\n    return "
            u"len(s)\n",
            1.5 } },
    // The user's loop: text built from numbers, in a variable of the
    // function and in one of the script.
    { u"number_text"_s,
        { 100000,
            u"function Work(n) { var s = ''; for (var i = 0; i < n; i++) s = s + \"p\" + i; return s.length; "
            u"}",
            u"Function Work(n)\n  Dim s, i\n  s = \"\"\n  For i = 0 To n - 1\n    s = s & \"p\" & i\n  Next\n"
            u"  Work = Len(s)\nEnd Function",
            NumberTextPython, 1.5 } },
    { u"number_text_global"_s,
        { 100000,
            u"var s; function Work(n) { s = ''; for (var i = 0; i < n; i++) s = s + \"p\" + i; return "
            u"s.length; }",
            u"Dim s\nFunction Work(n)\n  Dim i\n  s = \"\"\n  For i = 0 To n - 1\n    s = s & \"p\" & i\n  "
            u"Next\n"
            u"  Work = Len(s)\nEnd Function",
            NumberTextPython, 1.5 } },
    { u"sort"_s,
        { 100000,
            u"function Work(n) { var a = [], seed = 12345; for (var i = 0; i < n; i++) { seed = (seed * 1103 "
            u"+ 12345) "
            u"% 65536; a[i] = seed; } a.sort(function (x, y) { return x - y; }); return a[0] + a[n - 1]; }",
            u"Function Less(x, y)\n  Less = x - y\nEnd Function\n"
            u"Sub MergeSort(a, t, lo, hi)\n  Dim m, i, j, k\n  If hi - lo < 1 Then Exit Sub\n  m = (lo + hi) "
            u"\\ 2\n"
            u"  MergeSort a, t, lo, m\n  MergeSort a, t, m + 1, hi\n  i = lo : j = m + 1 : k = lo\n"
            u"  Do While i <= m And j <= hi\n    If Less(a(j), a(i)) < 0 Then\n      t(k) = a(j) : j = j + "
            u"1\n"
            u"    Else\n      t(k) = a(i) : i = i + 1\n    End If\n    k = k + 1\n  Loop\n"
            u"  Do While i <= m\n    t(k) = a(i) : i = i + 1 : k = k + 1\n  Loop\n"
            u"  Do While j <= hi\n    t(k) = a(j) : j = j + 1 : k = k + 1\n  Loop\n"
            u"  For k = lo To hi\n    a(k) = t(k)\n  Next\nEnd Sub\n"
            u"Function Work(n)\n  Dim a(), t(), i, seed\n  ReDim a(n - 1)\n  ReDim t(n - 1)\n  seed = 12345\n"
            u"  For i = 0 To n - 1\n    seed = (seed * 1103 + 12345) Mod 65536\n    a(i) = seed\n  Next\n"
            u"  MergeSort a, t, 0, n - 1\n  Work = a(0) + a(n - 1)\nEnd Function",
            u"import functools\ndef work(n):\n    a = []\n    seed = 12345\n    for i in range(n):\n"
            u"        seed = (seed * 1103 + 12345) % 65536\n        a.append(seed)\n"
            u"    a.sort(key=functools.cmp_to_key(lambda x, y: x - y))\n    return a[0] + a[n - 1]\n",
            2 } },
    { u"merge_sort"_s,
        { 100000,
            u"function Less(x, y) { return x - y; }\n"
            u"function MergeSort(a, t, lo, hi) {\n  if (hi - lo < 1) return;\n  var m = Math.floor((lo + hi) "
            u"/ 2);\n"
            u"  MergeSort(a, t, lo, m); MergeSort(a, t, m + 1, hi);\n  var i = lo, j = m + 1, k = lo;\n"
            u"  while (i <= m && j <= hi) { if (Less(a[j], a[i]) < 0) t[k++] = a[j++]; else t[k++] = a[i++]; "
            u"}\n"
            u"  while (i <= m) t[k++] = a[i++];\n  while (j <= hi) t[k++] = a[j++];\n"
            u"  for (k = lo; k <= hi; k++) a[k] = t[k];\n}\n"
            u"function Work(n) { var a = [], t = [], seed = 12345; for (var i = 0; i < n; i++) { seed = "
            u"(seed * "
            u"1103 + 12345) % 65536; a[i] = seed; t[i] = 0; } MergeSort(a, t, 0, n - 1); return a[0] + a[n - "
            u"1]; "
            u"}",
            nullptr, // the "sort" program's VBScript, which is this merge sort
            u"def less(x, y):\n    return x - y\n"
            u"def merge_sort(a, t, lo, hi):\n    if hi - lo < 1:\n        return\n    m = (lo + hi) // 2\n"
            u"    merge_sort(a, t, lo, m)\n    merge_sort(a, t, m + 1, hi)\n    i, j, k = lo, m + 1, lo\n"
            u"    while i <= m and j <= hi:\n        if less(a[j], a[i]) < 0:\n            t[k] = a[j]; j += "
            u"1\n"
            u"        else:\n            t[k] = a[i]; i += 1\n        k += 1\n"
            u"    while i <= m:\n        t[k] = a[i]; i += 1; k += 1\n"
            u"    while j <= hi:\n        t[k] = a[j]; j += 1; k += 1\n"
            u"    for k in range(lo, hi + 1):\n        a[k] = t[k]\n"
            u"def work(n):\n    a = []\n    seed = 12345\n    for i in range(n):\n"
            u"        seed = (seed * 1103 + 12345) % 65536\n        a.append(seed)\n"
            u"    t = [0] * n\n    merge_sort(a, t, 0, n - 1)\n    return a[0] + a[n - 1]\n",
            2 } },
    { u"host_calls"_s,
        { 100000,
            u"function Work(n) { var t = 0; for (var i = 0; i < n; i++) t = Host.add(t, 1); return t; }",
            u"Function Work(n)\n  Dim i, t\n  t = 0\n  For i = 1 To n\n    t = Host.add(t, 1)\n  Next\n"
            u"  Work = t\nEnd Function",
            u"class Host:\n    def add(self, a, b):\n        return a + b\nhost = Host()\n"
            u"def work(n):\n    t = 0\n    for i in range(n):\n        t = host.add(t, 1)\n    return "
            u"t\n" } },
};

// python3 running a program's work(n) on request, so that its runs
// alternate with the engine's and both sides of a ratio see the same moments
// of a shared machine. A run is timed inside python by its thread's CPU
// time, as the engines are timed, start-up left out.
class PythonRunner {
public:
    explicit PythonRunner(const Program& program)
    {
        const QString python = QStandardPaths::findExecutable(u"python3"_s);
        if (python.isEmpty() || !program.python)
            return;
        const QString source = QString::fromUtf16(program.python)
            + u"import sys, time\nsys.setrecursionlimit(100000)\nwhile sys.stdin.readline():\n"
              u"    start = time.thread_time()\n    work(%1)\n"
              u"    print(time.thread_time() - start, flush=True)\n"_s.arg(program.n);
        m_process.start(python, { u"-c"_s, source });
        m_running = m_process.waitForStarted(-1);
    }
    ~PythonRunner()
    {
        if (!m_running)
            return;
        m_process.closeWriteChannel();
        m_process.waitForFinished(-1);
    }
    PythonRunner(const PythonRunner&) = delete;
    PythonRunner& operator=(const PythonRunner&) = delete;

    bool Running() const noexcept { return m_running; }
    // Seconds of one run of work(n) on the given processor; 0 when python3
    // is not there or failed.
    double Run(const cpu_set_t& processor)
    {
        if (!m_running)
            return 0;
        sched_setaffinity(static_cast<pid_t>(m_process.processId()), sizeof processor, &processor);
        m_process.write("\n");
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(-1))
                return 0;
        return QString::fromUtf8(m_process.readLine()).trimmed().toDouble();
    }

private:
    QProcess m_process;
    bool m_running = false;
};

// The processors this program may run on, one set for each. On a shared
// virtual machine one processor can run the same program twice as fast as
// another for minutes on end, so each run of an engine and the python3 run
// after it are put on the same processor, and the rounds go through all of
// them.
std::vector<cpu_set_t> Processors()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    std::vector<cpu_set_t> processors;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &allowed)) {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(cpu, &one);
                processors.push_back(one);
            }
    if (processors.empty())
        processors.push_back(allowed);
    return processors;
}

// Keeps the calling thread on the processors it was allowed when made, so
// that pinning it run by run does not outlast the benchmark.
class ThreadAffinity {
public:
    ThreadAffinity() { m_saved = sched_getaffinity(0, sizeof m_allowed, &m_allowed) == 0; }
    ~ThreadAffinity()
    {
        if (m_saved)
            sched_setaffinity(0, sizeof m_allowed, &m_allowed);
    }
    ThreadAffinity(const ThreadAffinity&) = delete;
    ThreadAffinity& operator=(const ThreadAffinity&) = delete;
    static void PinTo(const cpu_set_t& processor) { sched_setaffinity(0, sizeof processor, &processor); }

private:
    cpu_set_t m_allowed;
    bool m_saved = false;
};

double ThreadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// One engine with "Host" as a named item and the program's text started.
class EngineRun {
public:
    EngineRun(const QString& language, const QString& text)
        : m_engine(ScriptEngineRegistry::Create(language))
    {
        m_engine->SetScriptSite(&m_site);
        m_engine->AddNamedItem(u"Host"_s, ScriptItemIsVisible);
        m_engine->ParseScriptText(text, 0, MakeScriptLineNumber(1, 1));
        m_engine->SetScriptState(ScriptState::Connected);
        m_work = m_engine->GetFunctionId(u"Work"_s).value_or(-1);
    }
    ~EngineRun() { m_engine->Close(); }
    void Run(int n)
    {
        Variant result;
        m_engine->CallFunction(m_work, { Variant(n) }, &result);
        benchmark::DoNotOptimize(result);
    }

private:
    BenchSite m_site;
    std::unique_ptr<ScriptEngine> m_engine;
    ScriptFunctionId m_work = -1;
};

// How many fresh instances each side runs the program in, so that neither
// side's figure rests on where one process's allocator places things.
constexpr int Instances = 4;
// Runs in each instance: twenty runs a side reach each processor of an
// eight-processor machine two or three times.
constexpr int RunsPerInstance = 5;
constexpr int Runs = Instances * RunsPerInstance;

void RunProgram(benchmark::State& state, const QString& language, const QString& name)
{
    const Program& program = Programs.at(name);
    const bool vbscript = language == u"VBScript"_s;
    const char16_t* text = vbscript ? program.vbscript : program.jscript;
    const QString source = QString::fromUtf16(text ? text : Programs.at(u"sort"_s).vbscript);
    std::vector<std::unique_ptr<EngineRun>> runs;
    std::vector<std::unique_ptr<PythonRunner>> pythons;
    for (int i = 0; i < Instances; ++i) {
        runs.push_back(std::make_unique<EngineRun>(language, source));
        pythons.push_back(std::make_unique<PythonRunner>(program));
    }
    const bool withPython = pythons.front()->Running();
    const std::vector<cpu_set_t> processors = Processors();
    const ThreadAffinity affinity;
    double best = 1e9;
    // python3's best on each processor, the anchor's spread.
    std::vector<double> pythonBest(processors.size(), 1e9);
    std::size_t round = 0;
    for (auto _ : state) {
        const std::size_t instance = round % Instances;
        const std::size_t onProcessor = round++ % processors.size();
        const cpu_set_t& processor = processors[onProcessor];
        ThreadAffinity::PinTo(processor);
        const double start = ThreadSeconds();
        runs[instance]->Run(program.n);
        best = std::min(best, ThreadSeconds() - start);
        if (withPython) {
            state.PauseTiming();
            pythonBest[onProcessor] = std::min(pythonBest[onProcessor], pythons[instance]->Run(processor));
            state.ResumeTiming();
        }
    }
    const auto pythonFastest = std::min_element(pythonBest.begin(), pythonBest.end());
    // Processors no run reached keep 1e9 and are left out.
    double pythonSlowest = 0;
    for (const double seconds : pythonBest)
        if (seconds < 1e9)
            pythonSlowest = std::max(pythonSlowest, seconds);
    if (name == u"host_calls"_s)
        state.counters["us_per_call"] = best * 1e6 / program.n;
    if (withPython && *pythonFastest > 0) {
        state.counters["best_ms"] = best * 1e3;
        state.counters["x_python3"] = best / *pythonFastest;
        state.counters["python3_ms"] = *pythonFastest * 1e3;
        state.counters["python3_slowest_processor_ms"] = pythonSlowest * 1e3;
        if (program.targetXPython3 > 0)
            state.counters["target_x_python3"] = program.targetXPython3;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    engines::RegisterVBScriptEngine();
    engines::JScriptEngine::Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

BENCHMARK_CAPTURE(RunProgram, jscript_fib, u"JScript"_s, u"fib"_s)
    ->Iterations(Runs)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunProgram, jscript_arithmetic, u"JScript"_s, u"arithmetic"_s)
    ->Iterations(Runs)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunProgram, jscript_strings, u"JScript"_s, u"strings"_s)
    ->Iterations(Runs)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunProgram, jscript_strings_global, u"JScript"_s, u"strings_global"_s)
    ->Iterations(Runs)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunProgram, jscript_strings_plus, u"JScript"_s, u"strings_plus"_s)
    ->Iterations(Runs)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunProgram, jscript_number_text, u"JScript"_s, u"number_text"_s)
    ->Iterations(Runs)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunProgram, jscript_number_text_global, u"JScript"_s, u"number_text_global"_s)
    ->Iterations(Runs)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunProgram, jscript_sort, u"JScript"_s, u"sort"_s)
    ->Iterations(Runs)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunProgram, jscript_merge_sort, u"JScript"_s, u"merge_sort"_s)
    ->Iterations(Runs)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunProgram, jscript_host_calls, u"JScript"_s, u"host_calls"_s)
    ->Iterations(Runs)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunProgram, vbscript_fib, u"VBScript"_s, u"fib"_s)
    ->Iterations(Runs)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunProgram, vbscript_arithmetic, u"VBScript"_s, u"arithmetic"_s)
    ->Iterations(Runs)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunProgram, vbscript_strings, u"VBScript"_s, u"strings"_s)
    ->Iterations(Runs)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunProgram, vbscript_strings_global, u"VBScript"_s, u"strings_global"_s)
    ->Iterations(Runs)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunProgram, vbscript_number_text, u"VBScript"_s, u"number_text"_s)
    ->Iterations(Runs)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunProgram, vbscript_number_text_global, u"VBScript"_s, u"number_text_global"_s)
    ->Iterations(Runs)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunProgram, vbscript_sort, u"VBScript"_s, u"sort"_s)
    ->Iterations(Runs)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunProgram, vbscript_merge_sort, u"VBScript"_s, u"merge_sort"_s)
    ->Iterations(Runs)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunProgram, vbscript_host_calls, u"VBScript"_s, u"host_calls"_s)
    ->Iterations(Runs)
    ->Unit(benchmark::kMillisecond);
