// Java completion and the Java VM inside the program, each figure beside a
// standard tool or the target:
//  - completion after "list." at the end of a 5,000-line source with the
//    JDK's modules on the class path: the type of the chain and the members
//    of java.util.List, first (no archive read yet) and warm, beside javap
//    listing the same class (targets: first < 200 ms, warm < 20 ms);
//  - a static method called through the VM and its result delivered (target
//    < 50 µs warm), and Java calling a script function (target < 100 µs),
//    both as 200 calls at once and as the median of calls made one at a time.
//
//   java_completion_bench [benchmark options]

#include "BenchTools.h"
#include "base/MainFrameLink.h"
#include "base/MainFrameRequests.h"
#include "base/ScriptCallRecords.h"
#include "java/classes/ClassArchive.h"
#include "java/classes/JdkLocation.h"
#include "java/lookup/JavaCompletion.h"
#include "java/vm/JavaVm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <mutex>

using namespace Qt::StringLiterals;
using namespace platform;
using namespace benchtools;

namespace {

QString LongSource()
{
    QString text = u"import java.util.*;\nclass Big {\n  List<String> list;\n"_s;
    for (int i = 0; i < 1000; ++i)
        text += u"  int method%1(int a) {\n    int b = a * %1;\n    return b;\n  }\n\n"_s.arg(i);
    return text + u"  void last() {\n    list."_s;
}

void Complete(const QString& text)
{
    const QStringList lines = text.split(u'\n');
    const int line = int(lines.size()) - 1;
    const int character = int(lines.last().size());
    const auto type = GetVariableTypeAt({ text, QString() }, line, character, line, character, {}, {});
    CJavaMembersQuery query { u"java.util.List"_s, 0x3C, 0x7, {}, {}, {}, {}, {} };
    benchmark::DoNotOptimize(GetClassMembers({ text, QString() }, query));
    benchmark::DoNotOptimize(type);
}

void BM_CompletionAfterDot(benchmark::State& state)
{
    if (FindJdkHome().isEmpty()) {
        state.SkipWithError("no JDK with modules");
        return;
    }
    const QString text = LongSource();
    const double javap = ToolSeconds(FindJdkHome() + u"/bin/javap"_s, { u"java.util.List"_s });
    ClearClassArchiveCache();
    const double first = SecondsOf([&] { Complete(text); });
    double warm = 1e9;
    for (auto _ : state)
        warm = std::min(warm, SecondsOf([&] { Complete(text); }));
    state.counters["lines"] = double(text.count(u'\n'));
    state.counters["first_ms"] = first * 1000;
    state.counters["first_ms_target"] = 200;
    state.counters["warm_ms"] = warm * 1000;
    state.counters["warm_ms_target"] = 20;
    state.counters["javap_ms"] = javap * 1000;
    state.counters["first_x_javap"] = javap > 0 ? first / javap : 0;
    state.counters["warm_x_javap"] = javap > 0 ? warm / javap : 0;
}
BENCHMARK(BM_CompletionAfterDot)->Iterations(20)->Unit(benchmark::kMillisecond);

// The main window as far as the VM needs one: results and script calls are
// counted, a script call answers at once.
class CCountingFrame final : public CMainFrameRequests {
public:
    bool RunScriptFunction(CScriptFunctionCall& call) override
    {
        if (!call.posted)
            call.result = Variant(u"answer"_s);
        std::lock_guard lock(m_lock);
        ++m_calls;
        return true;
    }
    int Calls()
    {
        std::lock_guard lock(m_lock);
        return m_calls;
    }

private:
    std::mutex m_lock;
    int m_calls = 0;
};

// Calls a static method `count` times and waits for every result.
double RoundTrips(CCountingFrame& frame, const QString& method, int count)
{
    return SecondsOf([&] {
        const int before = frame.Calls();
        for (int i = 0; i < count; ++i) {
            CJavaVmRequest request;
            request.kind = CJavaVmRequest::Kind::RunObjectMethod;
            request.className = u"bench.Calls"_s;
            request.methodName = method;
            request.resultScript = u"results.script"_s;
            QueueJavaVmRequest(request);
        }
        while (frame.Calls() < before + count * (method == u"callBack" ? 2 : 1))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }) / count;
}

// The median of calls made one at a time, each waiting for its result:
// what one script call costs when nothing else keeps the VM busy.
double MedianSingleRoundTrip(CCountingFrame& frame, const QString& method)
{
    std::vector<double> times;
    for (int i = 0; i < 101; ++i)
        times.push_back(RoundTrips(frame, method, 1));
    std::nth_element(times.begin(), times.begin() + 50, times.end());
    return times[50];
}

void BM_VmRoundTrips(benchmark::State& state)
{
    QTemporaryDir program;
    const QString classes = program.filePath(u"Ide/Classes"_s);
    const QString helpers = QCoreApplication::applicationDirPath() + u"/Ide/Classes"_s;
    QFile source(program.filePath(u"Calls.java"_s));
    if (FindJvmHome(QString()).isEmpty() || !source.open(QIODevice::WriteOnly)) {
        state.SkipWithError("no Java runtime");
        return;
    }
    // The script called back exists, as it would in the program: a missing
    // one would cost a search of the Tools folder at every call.
    QFile script(program.filePath(u"s.script"_s));
    if (!script.open(QIODevice::WriteOnly)) {
        state.SkipWithError("no script file");
        return;
    }
    script.write("function F(value) { return value; }\n");
    script.close();
    source.write("package bench; import com.brackwater.system.IDEScript;\n"
                 "public class Calls {\n"
                 "  public static Object integer(Object[] a) { return 42; }\n"
                 "  public static Object callBack(Object[] a) { return IDEScript.call(\""
        + QFile::encodeName(script.fileName())
        + "\", \"F\", 1); }\n"
          "}\n");
    source.close();
    if (QProcess::execute(
            FindJdkHome() + u"/bin/javac"_s, { u"-cp"_s, helpers, u"-d"_s, classes, source.fileName() })
        != 0) {
        state.SkipWithError("javac failed");
        return;
    }
    ConfigureJavaVm({ true, program.path(), QString() });
    // The VM finds the helper classes and the benchmark's class on one class path.
    QDir().mkpath(classes + u"/com/brackwater/system"_s);
    for (const QString& name : QDir(helpers + u"/com/brackwater/system"_s).entryList({ u"*.class"_s }))
        QFile::copy(
            helpers + u"/com/brackwater/system/"_s + name, classes + u"/com/brackwater/system/"_s + name);
    QObject owner;
    CCountingFrame frame;
    CMainFrameRegistration registration(&owner, frame);
    RoundTrips(frame, u"integer"_s, 20); // starts the VM and warms the calls
    double call = 1e9;
    double callback = 1e9;
    double singleCall = 1e9;
    double singleCallback = 1e9;
    for (auto _ : state) {
        call = std::min(call, RoundTrips(frame, u"integer"_s, 200));
        callback = std::min(callback, RoundTrips(frame, u"callBack"_s, 200));
        singleCall = std::min(singleCall, MedianSingleRoundTrip(frame, u"integer"_s));
        singleCallback = std::min(singleCallback, MedianSingleRoundTrip(frame, u"callBack"_s));
    }
    state.counters["call_us"] = call * 1e6;
    state.counters["call_x_target"] = call / 50e-6;
    state.counters["callback_call_us"] = callback * 1e6;
    state.counters["callback_x_target"] = (callback - call) / 100e-6;
    state.counters["single_call_us"] = singleCall * 1e6;
    state.counters["single_callback_call_us"] = singleCallback * 1e6;
    StopJavaVm();
}
BENCHMARK(BM_VmRoundTrips)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
