// The JDK debugger object over JDWP as a user meets it, driven by the shipped
// debugger scripts through the editor's commands, each row beside jdb doing
// the same over the same program in the same run. jdb's time holds the VM's
// own time and jdb's, so "above_jdb" bounds what the object, its scripts and
// the editor add. Rows and their targets:
//  - Continue until the next breakpoint's line is marked: under 50 ms above
//    the VM's own time;
//  - a step until its line is marked: under 20 ms;
//  - the locals of a frame with 200 variables shown in the "Java Debugger"
//    panel (Stack down onto the frame): under 50 ms;
//  - the memory a session takes to show the first page of a 10^6-element
//    int array: the page's size, not the array's (4,000,000 bytes).

#include "BenchTools.h"
#include "DebuggerBenchProgram.h"
#include "controls/TreeItem.h"
#include "controls/TreeNode.h"
#include "controls/TreeTableModel.h"
#include "controls/TreeTableView.h"
#include "documents/SourceDoc.h"
#include "mainframe/CommandIds.h"
#include "mainframe/MainFrame.h"
#include "scripting/objects/values/ScriptGlobals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

using namespace Qt::StringLiterals;
using namespace debuggerbench;

namespace {

// A method whose frame holds 200 variables (its parameter and 199 locals),
// stopped on its last line.
constexpr int WideLocals = 199;
constexpr int WideStopLine = 5 + WideLocals;

QByteArray WideSource()
{
    QByteArray source = "public class Wide {\n"
                        "    public static void main(String[] args) {\n"
                        "        System.out.println(wide(1));\n"
                        "    }\n"
                        "    static int wide(int seed) {\n"
                        "        int v0 = seed;\n";
    for (int n = 1; n < WideLocals; ++n)
        source += "        int v" + QByteArray::number(n) + " = v" + QByteArray::number(n - 1) + " + 1;\n";
    source += "        return v" + QByteArray::number(WideLocals - 1) + ";\n    }\n}\n";
    return source;
}

constexpr int ArrayLength = 1000000;
constexpr int ArrayPage = 10; // the elements an expanded array shows
const QByteArray BigSource = "public class Big {\n"
                             "    public static void main(String[] args) {\n"
                             "        int[] big = new int[1000000];\n"
                             "        for (int i = 0; i < big.length; i++)\n"
                             "            big[i] = i;\n"
                             "        System.out.println(big.length);\n"
                             "    }\n"
                             "}\n";
constexpr int BigStopLine = 5;

double MillisecondsOf(const std::function<bool()>& work, bool& ok)
{
    QElapsedTimer timer;
    timer.start();
    ok = work() && ok;
    return double(timer.nsecsElapsed()) / 1e6;
}

// A session of the shipped scripts on the file, stopped at its first
// breakpoint; null (the reason given to the state) when it did not stop.
CSourceDoc* StartStopped(
    benchmark::State& state, const QString& file, const QByteArray& source, const QList<int>& breakpoints)
{
    if (JdkTool(u"java"_s).isEmpty() || JdkTool(u"jdb"_s).isEmpty()) {
        state.SkipWithError("no JDK to run the program under its debugger");
        return nullptr;
    }
    CProgram& program = Program();
    CSourceDoc* document = program.OpenJavaFile(file, source);
    CSourceEdit* view = CProgram::ViewOf(document);
    if (!view) {
        state.SkipWithError("the program's source did not open");
        return nullptr;
    }
    for (const int line : breakpoints)
        program.ToggleBreakpoint(*view, line);
    program.Debug(*view);
    if (!PumpUntil([&] { return CProgram::MarkedLines(*document) == QList<int> { breakpoints.front() }; })) {
        state.SkipWithError("the program did not stop at its first breakpoint");
        return nullptr;
    }
    // The stop is whole once its frames have reached the context handler.
    PumpUntil([] { return GetScriptGlobal(u"JavaDebugger.frameCount"_s).has_value(); });
    return document;
}

// Ends the session and takes the file's breakpoints away for the next row.
void EndSession(CSourceDoc* document, const QList<int>& breakpoints)
{
    CProgram& program = Program();
    program.EndSessions();
    if (CSourceEdit* view = CProgram::ViewOf(document)) {
        for (const int line : breakpoints)
            program.ToggleBreakpoint(*view, line);
    }
}

// Times each command until the marker stands on the line that follows,
// then jdb's command to the same stop, and reports both.
void MarkerRow(benchmark::State& state, const QList<int>& breakpoints, int command,
    const std::function<int(int)>& nextLine, const QByteArray& jdbSetup, const QByteArray& jdbCommand,
    const QByteArray& jdbAnswer, double targetMs)
{
    CSourceDoc* document = StartStopped(state, u"Loop.java"_s, LoopSource, breakpoints);
    if (!document)
        return;
    std::vector<double> ours;
    bool ok = true;
    int line = breakpoints.front();
    for (auto _ : state) {
        const int next = nextLine(line);
        const double ms = MillisecondsOf(
            [&] {
                return Program().Execute(command)
                    && PumpUntil([&] { return CProgram::MarkedLines(*document) == QList<int> { next }; });
            },
            ok);
        state.SetIterationTime(ms / 1000);
        ours.push_back(ms);
        line = next;
        if (!ok) {
            state.SkipWithError("the marker did not move to the next line");
            break;
        }
    }
    EndSession(document, breakpoints);

    const std::vector<double> anchor = ok ? JdbMilliseconds(CompiledClassFolder(u"Loop.java"_s, LoopSource),
                                           u"Loop"_s, jdbSetup, jdbCommand, jdbAnswer, ours.size())
                                          : std::vector<double>();
    const double median = Median(ours);
    const double jdbMedian = Median(anchor);
    state.counters["median_ms"] = median;
    state.counters["jdb_median_ms"] = jdbMedian;
    state.counters["above_jdb_ms"] = median - jdbMedian;
    state.counters["target_ms"] = targetMs;
}

void JdkDebuggerContinueToBreakpointMarked(benchmark::State& state)
{
    // Breakpoints on both body lines: each Continue moves the marker to the other.
    MarkerRow(
        state, { 4, 5 }, cmd::DebugContinue, [](int line) { return line == 4 ? 5 : 4; },
        "stop at Loop:5\nstop at Loop:6\n", "cont", "Breakpoint hit", 50);
}

void JdkDebuggerStepMarked(benchmark::State& state)
{
    // From the first line into the loop, whose lines a step visits in turn.
    MarkerRow(
        state, { 2 }, cmd::DebugStep, [](int line) { return line == 5 ? 3 : line + 1; }, "stop at Loop:3\n",
        "next", "Step completed", 20);
}

// The variables tree of the "Java Debugger" panel: the table with that many
// rows at its top level.
CTreeTableView* TableWithRows(int rows)
{
    for (CTreeTableView* view : Program().Frame().findChildren<CTreeTableView*>()) {
        if (view->TableModel().Root()->ChildCount() == rows)
            return view;
    }
    return nullptr;
}

void JdkDebuggerLocalsOf200VariablesShown(benchmark::State& state)
{
    const QList<int> breakpoints { WideStopLine };
    CSourceDoc* document = StartStopped(state, u"Wide.java"_s, WideSource(), breakpoints);
    if (!document)
        return;
    const int variables = WideLocals + 1;
    // The panel keeps its table and changes its rows: looked for once, so
    // that watching it costs the timed part nothing.
    const QPointer<CTreeTableView> table = TableWithRows(variables);
    const auto shown = [&] { return table && table->TableModel().Root()->ChildCount() == variables; };
    std::vector<double> ours;
    bool ok = table != nullptr;
    for (auto _ : state) {
        // Up to main's frame, untimed, until its tree has replaced the wide
        // frame's; then down onto the wide frame again.
        ok = ok && Program().Execute(cmd::DebugStackUp) && PumpUntil([&] { return !shown(); });
        const double ms
            = MillisecondsOf([&] { return Program().Execute(cmd::DebugStackDown) && PumpUntil(shown); }, ok);
        state.SetIterationTime(ms / 1000);
        ours.push_back(ms);
        if (!ok) {
            state.SkipWithError("the frame's variables were not shown");
            break;
        }
    }
    EndSession(document, breakpoints);

    const QByteArray stop = "stop at Wide:" + QByteArray::number(WideStopLine + 1) + "\n";
    const QByteArray last = "v" + QByteArray::number(WideLocals - 1) + " = ";
    const std::vector<double> anchor = ok ? JdbMilliseconds(CompiledClassFolder(u"Wide.java"_s, WideSource()),
                                           u"Wide"_s, stop, "locals", last, ours.size())
                                          : std::vector<double>();
    const double median = Median(ours);
    const double jdbMedian = Median(anchor);
    state.counters["variables"] = variables;
    state.counters["median_ms"] = median;
    state.counters["jdb_median_ms"] = jdbMedian;
    state.counters["above_jdb_ms"] = median - jdbMedian;
    state.counters["target_ms"] = 50;
}

// The resident memory of its own data the process holds now.
qint64 SettledResidentBytes(qint64 (*measure)())
{
    for (int n = 0; n < 5; ++n)
        QCoreApplication::processEvents();
    return measure();
}

qint64 ProcessAnonymousBytes(qint64 pid)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// Expands the variables tree's row of that name, as opening it does.
bool ExpandVariable(const QString& name)
{
    for (CTreeTableView* view : Program().Frame().findChildren<CTreeTableView*>()) {
        for (CTreeItem* item = view->TableModel().Root()->FirstChild(); item; item = item->NextSibling()) {
            CXTreeNode* placeholder = CTreeItem::NodeOf(item->FirstChild());
            if (item->Text(0) == name && placeholder && placeholder->GetNeedsDefining())
                return placeholder->DefineOnExpand();
        }
    }
    return false;
}

int ChildRows(const QString& name)
{
    for (CTreeTableView* view : Program().Frame().findChildren<CTreeTableView*>()) {
        for (CTreeItem* item = view->TableModel().Root()->FirstChild(); item; item = item->NextSibling()) {
            if (item->Text(0) == name)
                return item->ChildCount();
        }
    }
    return 0;
}

void JdkDebuggerFirstPageOfAMillionElementArray(benchmark::State& state)
{
    const QList<int> breakpoints { BigStopLine };
    CSourceDoc* document = StartStopped(state, u"Big.java"_s, BigSource, breakpoints);
    if (!document)
        return;
    qint64 growth = 0;
    bool ok = true;
    for (auto _ : state) {
        const qint64 before = SettledResidentBytes(benchtools::AnonymousResidentBytes);
        ok = ExpandVariable(u"big"_s) && PumpUntil([] { return ChildRows(u"big"_s) >= ArrayPage; });
        growth = SettledResidentBytes(benchtools::AnonymousResidentBytes) - before;
        if (!ok)
            state.SkipWithError("the array's first page was not shown");
    }
    EndSession(document, breakpoints);

    // jdb shows an array whole: its memory for the same array, beside ours.
    CJdb jdb;
    qint64 jdbGrowth = 0;
    const QByteArray stop = "stop at Big:" + QByteArray::number(BigStopLine + 1) + "\n";
    if (ok && jdb.Start(CompiledClassFolder(u"Big.java"_s, BigSource), u"Big"_s)
        && jdb.Ask(stop + "run", "Breakpoint hit")) {
        const qint64 before = ProcessAnonymousBytes(jdb.ProcessId());
        if (jdb.Ask("dump big", "999999"))
            jdbGrowth = ProcessAnonymousBytes(jdb.ProcessId()) - before;
    }
    state.counters["page_elements"] = ArrayPage;
    state.counters["growth_bytes"] = double(growth);
    state.counters["target_page_bytes"] = ArrayPage * 4;
    state.counters["array_bytes"] = double(ArrayLength) * 4;
    state.counters["jdb_dump_growth_bytes"] = double(jdbGrowth);
}

} // namespace

BENCHMARK(JdkDebuggerContinueToBreakpointMarked)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30)
    ->UseManualTime();
BENCHMARK(JdkDebuggerStepMarked)->Unit(benchmark::kMillisecond)->Iterations(60)->UseManualTime();
BENCHMARK(JdkDebuggerLocalsOf200VariablesShown)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseManualTime();
BENCHMARK(JdkDebuggerFirstPageOfAMillionElementArray)->Unit(benchmark::kMillisecond)->Iterations(1);
