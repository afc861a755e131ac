// One Step in the "MSJ Debugger" window over a real Java VM, timed from the
// click to the window showing the step's stop, beside jdb taking the same
// step of the same program in the same run: jdb's time is the VM's own time
// of a step plus jdb's, so the window's time above it bounds what the
// session, the server and the window add. The target is under 30 ms above.
// The JDK debugger object's step of the same program is its own row
// (JdkDebuggerStepMarked) of the same run.

#include "DebuggerBenchProgram.h"
#include "debuggers/msj/MSJDebug.h"
#include "debuggers/msj/MSJDebuggerDialog.h"
#include "mainframe/MainFrame.h"
#include "platform/automation/Variant.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using namespace debuggerbench;

namespace {

CMSJDebuggerDialog* Window()
{
    return Program().Frame().findChild<CMSJDebuggerDialog*>();
}

QString Status()
{
    CMSJDebuggerDialog* window = Window();
    return window ? window->findChild<QLabel*>(u"1105"_s)->text() : QString();
}

void Click(const QString& id)
{
    if (CMSJDebuggerDialog* window = Window())
        window->findChild<QPushButton*>(id)->click();
}

void MsjStepShownInTheWindow(benchmark::State& state)
{
    const QString folder = CompiledClassFolder(u"Loop.java"_s, LoopSource);
    if (folder.isEmpty()) {
        state.SkipWithError("no JDK to compile and run the program");
        return;
    }
    const platform::DispatchRef<CXMSJDebug> debugger(new CXMSJDebug);
    debugger->LaunchDebugger(
        u"\"%1\" -cp \"%2\" Loop"_s.arg(JdkTool(u"java"_s), folder), u"Loop"_s, platform::Variant(folder));
    if (!PumpUntil([] { return Status() == u"Classes loaded event - no breakpoints set"_s; })) {
        state.SkipWithError("the program did not stop at its start");
        return;
    }
    // Looked for once, so that watching the window costs the timed part nothing.
    const QPointer<QLabel> status = Window()->findChild<QLabel*>(u"1105"_s);
    QPushButton* step = Window()->findChild<QPushButton*>(u"1201"_s);
    std::vector<double> ours;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        step->click();
        if (!PumpUntil([&] { return status && status->text() == u"Step event"_s; })) {
            state.SkipWithError("a step was not shown");
            break;
        }
        ours.push_back(double(timer.nsecsElapsed()) / 1e6);
        state.SetIterationTime(ours.back() / 1000);
    }
    Click(u"2"_s); // Kill
    PumpUntil([&] { return debugger->RunningPrograms() == 0; });

    const double median = Median(ours);
    const double jdbMedian = Median(
        JdbMilliseconds(folder, u"Loop"_s, "stop in Loop.main\n", "next", "Step completed", ours.size()));
    state.counters["median_ms"] = median;
    state.counters["jdb_median_ms"] = jdbMedian;
    state.counters["above_jdb_ms"] = median - jdbMedian;
    state.counters["target_above_ms"] = 30;
}

} // namespace

BENCHMARK(MsjStepShownInTheWindow)->Unit(benchmark::kMillisecond)->Iterations(60)->UseManualTime();
