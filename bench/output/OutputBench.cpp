// A command that prints a million lines, run by the process runner with its
// output streamed into an output tab, against the same command piped
// through `cat` into a file in the same run. A second figure streams into a
// main window that only counts the text, which tells the runner's own cost
// from the output tab's. The first run into a tab has a target: at most 3
// times `cat` ("target_first_x_cat"); its processor time, with the command's,
// beside `cat`'s ("first_cpu_x_cat") holds still where the wall clock swings
// on a loaded machine. Runs on the offscreen platform unless QT_QPA_PLATFORM
// says otherwise.
//
//   output_bench [benchmark options]

#include "BenchTools.h"
#include "base/MainFrameLink.h"
#include "base/MainFrameRequests.h"
#include "base/OutputWriter.h"
#include "tools/OutputEditPanel.h"
#include "tools/ProcessRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <benchmark/benchmark.h>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

using namespace benchtools;

const QString Command = u"seq 1 1000000"_s;

// The main window's part in the output's way: each piece of text goes into
// one output tab (or is only counted).
class COutputFrame : public CMainFrameRequests {
public:
    explicit COutputFrame(COutputEdit* edit)
        : m_edit(edit)
        , m_registration(&m_owner, *this)
    {
    }
    void WriteOutput(bool, const COutputTextRecord& record) override
    {
        characters += record.text.size();
        if (m_edit)
            m_edit->AppendText(record.text, record.appendMode, false, record.commandFolder);
    }
    qsizetype characters = 0;

private:
    COutputEdit* m_edit;
    QObject m_owner;
    CMainFrameRegistration m_registration;
};

// Runs the command on a thread of its own while this thread serves the
// output from an event loop that sleeps between pieces, as the program's own
// does (a loop that kept polling would add its spinning to the figures).
void RunServingOutput()
{
    CRunProcessRequest request;
    request.commandLine = Command;
    QEventLoop loop;
    std::thread run([&] {
        RunProcess(request);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    run.join();
}

// A user's output tab is on screen before the command runs: its first
// painting, which makes the window's image, is no part of the run.
void ShowPainted(QWidget& widget)
{
    widget.show();
    QCoreApplication::processEvents();
}

QStringList CatArguments()
{
    const QString target = QDir(ScratchDir()).filePath(u"output-bench-cat.txt"_s);
    return { u"-c"_s, u"%1 | cat > '%2'"_s.arg(Command, target) };
}

double CatSeconds()
{
    return ToolSeconds(u"sh"_s, CatArguments());
}

// Processor time of this process and of the command it ran: on a shared
// machine it holds still where the wall clock swings with the load.
double CpuSecondsSoFar()
{
    return ProcessCpuSeconds() + ChildrenCpuSeconds();
}

void Report(benchmark::State& state, double best, double cat, qsizetype characters)
{
    state.counters["characters"] = double(characters);
    state.counters["run_s"] = best;
    state.counters["cat_s"] = cat;
    state.counters["run_x_cat"] = cat > 0 ? best / cat : 0;
    state.counters["run_x_cat_target"] = 3;
}

// The first run of a process also makes the line store's memory usable,
// which is what a user meets on the first large output of a session.
void BM_MillionLinesIntoAnOutputTab(benchmark::State& state)
{
    // Processor times are compared: both sides run on the same processors.
    const CPinnedProcessors pinned;
    const double cat = CatSeconds();
    const double catCpu = ToolCpuSeconds(u"sh"_s, CatArguments());
    double best = 1e9;
    double first = 0;
    double firstCpu = 0;
    qsizetype characters = 0;
    for (auto _ : state) {
        COutputEditPanel edit;
        edit.resize(800, 400);
        ShowPainted(edit);
        COutputFrame frame(&edit);
        const double cpuBefore = CpuSecondsSoFar();
        const double seconds = SecondsOf([&] { RunServingOutput(); });
        if (first == 0) {
            first = seconds;
            firstCpu = CpuSecondsSoFar() - cpuBefore;
        }
        best = std::min(best, seconds);
        characters = frame.characters;
    }
    Report(state, best, cat, characters);
    state.counters["first_s"] = first;
    state.counters["first_x_cat"] = cat > 0 ? first / cat : 0;
    state.counters["target_first_x_cat"] = 3;
    state.counters["first_cpu_s"] = firstCpu;
    state.counters["cat_cpu_s"] = catCpu;
    state.counters["first_cpu_x_cat"] = catCpu > 0 ? firstCpu / catCpu : 0;
}
BENCHMARK(BM_MillionLinesIntoAnOutputTab)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_MillionLinesThroughTheRunnerOnly(benchmark::State& state)
{
    const double cat = CatSeconds();
    double best = 1e9;
    qsizetype characters = 0;
    for (auto _ : state) {
        COutputFrame frame(nullptr);
        best = std::min(best, SecondsOf([&] { RunServingOutput(); }));
        characters = frame.characters;
    }
    Report(state, best, cat, characters);
}
BENCHMARK(BM_MillionLinesThroughTheRunnerOnly)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
