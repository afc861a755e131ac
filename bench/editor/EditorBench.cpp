// The editor view on the sizes users meet, each figure against its target:
//  - a 100 MB file opened and its first screen painted, timed against
//    `vim -u NONE -N -es -c q FILE` (Vim reading the file and quitting) and
//    against Vim in a terminal (tmux) to its first screen, by the clock of
//    its own --startuptime log, with the whole process's resident memory at
//    rest as a multiple of the file size. Each open runs in a process of its
//    own (the open probe beside this program), with the file in the page
//    cache, in rounds that alternate which of the two goes first; in each
//    round both open once on fresh memory and once on memory just freed, so
//    that both always meet the same state: the best and the worst of each,
//    and the worst round's ratio;
//  - one full screen painted (1000 x 800 pixels of source text);
//  - Page Down through a document of a million lines, per page with its paint;
//  - the hit test at the end of a line of a million characters.
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "BenchTools.h"
#include "OpenedView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <benchmark/benchmark.h>
#include <functional>
#include <optional>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

using namespace benchtools;
using namespace openedview;

constexpr qint64 FileBytes = 100LL * 1024 * 1024;
constexpr double TargetXVimInTerminal = 1.0;

// The milliseconds Vim's --startuptime log gives for its first screen (the
// "VIM STARTED" line), read once the log has it; 0 when it never does.
double VimStartedMilliseconds(const QString& log)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000) {
        QFile file(log);
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : file.readAll().split('\n')) {
                if (line.contains("VIM STARTED"))
                    return line.split(' ').value(0).toDouble();
            }
        }
        QThread::msleep(5);
    }
    return 0;
}

// Vim opening the file in a terminal of 160 x 50 (a tmux session on a socket
// of the run's own) to its first painted screen, in seconds; 0 without vim or
// tmux or when Vim never said it started.
double VimInTerminalSeconds(const QString& path)
{
    const QString tmux = QStandardPaths::findExecutable(u"tmux"_s);
    if (tmux.isEmpty() || QStandardPaths::findExecutable(u"vim"_s).isEmpty())
        return 0;
    // A server of its own each time: a new session on the socket of a server
    // that is still going away may go with it, and Vim would never start.
    static int runs = 0;
    const QString socket = ScratchDir() + u"/tmux-%1.socket"_s.arg(++runs);
    const QString log = ScratchDir() + u"/vim-startup.log"_s;
    QFile::remove(log);
    const QString command = u"vim -u NONE -N --startuptime '%1' '%2'"_s.arg(log, path);
    QProcess::execute(
        tmux, { u"-S"_s, socket, u"new-session"_s, u"-d"_s, u"-x"_s, u"160"_s, u"-y"_s, u"50"_s, command });
    const double seconds = VimStartedMilliseconds(log) / 1000;
    QProcess::execute(tmux, { u"-S"_s, socket, u"kill-server"_s });
    return seconds;
}

// What the open probe measured of one open in a process of its own.
struct ProbedOpen {
    double firstScreen = 0;
    double load = 0;
    qint64 resident = 0;
    qint64 residentBefore = 0;
    int lines = 0;
};

std::optional<ProbedOpen> ProbeOpen(const QString& path)
{
    QProcess probe;
    probe.start(QCoreApplication::applicationDirPath() + u"/editor_open_probe"_s, { path });
    if (!probe.waitForFinished(-1) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return std::nullopt;
    const QList<QByteArray> fields = probe.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 5)
        return std::nullopt;
    return ProbedOpen { fields[0].toDouble(), fields[1].toDouble(), fields[2].toLongLong(),
        fields[3].toLongLong(), fields[4].toInt() };
}

// Memory a process frees goes back to the host of a virtual machine a
// couple of seconds later, and the next process to touch as much pays for
// backing it again (most of a 100 MB open). After this pause, the next open
// meets fresh memory; straight after another open, recycled memory.
void LetFreedMemoryGoBack()
{
    QThread::msleep(4000);
}

// The best and the worst of a series of timings; a run that gave no time
// (0: a tool missing or silent) counts for neither.
struct Spread {
    double best = 0;
    double worst = 0;
    void Add(double seconds)
    {
        if (seconds <= 0)
            return;
        best = best == 0 ? seconds : std::min(best, seconds);
        worst = std::max(worst, seconds);
    }
};

void BM_OpenAndShow100MB(benchmark::State& state)
{
    const QString path = benchtools::ScratchDir() + u"/editor-bench-100mb.txt"_s;
    WriteSourceLike(path, FileBytes);
    WarmPageCache(path);
    const double vim
        = ToolSeconds(u"vim"_s, { u"-u"_s, u"NONE"_s, u"-N"_s, u"-es"_s, u"-c"_s, u"q"_s, path });
    constexpr int Rounds = 3;
    for (auto _ : state) {
        // Each round opens both on fresh memory and again at once on
        // recycled memory, ours first in even rounds and Vim first in odd ones.
        Spread oursFresh, oursRecycled, vimFresh, vimRecycled;
        double worstFreshRatio = 0;
        double worstRecycledRatio = 0;
        std::optional<ProbedOpen> best;
        qint64 mostResident = 0;
        bool failed = false;
        for (int round = 0; round < Rounds && !failed; ++round) {
            double ours[2] = {};
            double vims[2] = {};
            auto openOurs = [&] {
                for (double& seconds : ours) {
                    const std::optional<ProbedOpen> open = ProbeOpen(path);
                    failed = failed || !open;
                    if (!open)
                        return;
                    seconds = open->firstScreen;
                    if (!best || open->firstScreen < best->firstScreen)
                        best = open;
                    mostResident = std::max(mostResident, open->resident);
                }
            };
            auto openVim = [&] {
                for (double& seconds : vims)
                    seconds = VimInTerminalSeconds(path);
            };
            LetFreedMemoryGoBack();
            round % 2 ? openVim() : openOurs();
            LetFreedMemoryGoBack();
            round % 2 ? openOurs() : openVim();
            oursFresh.Add(ours[0]);
            oursRecycled.Add(ours[1]);
            vimFresh.Add(vims[0]);
            vimRecycled.Add(vims[1]);
            if (vims[0] > 0)
                worstFreshRatio = std::max(worstFreshRatio, ours[0] / vims[0]);
            if (vims[1] > 0)
                worstRecycledRatio = std::max(worstRecycledRatio, ours[1] / vims[1]);
        }
        if (failed) {
            state.SkipWithError("the file did not load or was never shown");
            break;
        }
        state.counters["lines"] = best->lines;
        state.counters["first_screen_s"] = best->firstScreen;
        state.counters["of_which_load_s"] = best->load;
        state.counters["fresh_memory_best_s"] = oursFresh.best;
        state.counters["fresh_memory_worst_s"] = oursFresh.worst;
        state.counters["vim_s"] = vim;
        state.counters["first_screen_x_vim"] = vim > 0 ? best->firstScreen / vim : 0;
        state.counters["vim_terminal_fresh_best_s"] = vimFresh.best;
        state.counters["vim_terminal_fresh_worst_s"] = vimFresh.worst;
        state.counters["vim_terminal_recycled_best_s"] = vimRecycled.best;
        state.counters["fresh_best_x_vim_terminal"] = vimFresh.best > 0 ? oursFresh.best / vimFresh.best : 0;
        state.counters["recycled_best_x_vim_terminal"]
            = vimRecycled.best > 0 ? oursRecycled.best / vimRecycled.best : 0;
        state.counters["worst_fresh_round_x_vim_terminal"] = worstFreshRatio;
        state.counters["worst_recycled_round_x_vim_terminal"] = worstRecycledRatio;
        state.counters["x_vim_terminal_target"] = TargetXVimInTerminal;
        state.counters["process_memory_x_file"] = double(mostResident) / double(FileBytes);
        state.counters["memory_before_open_x_file"] = double(best->residentBefore) / double(FileBytes);
    }
}
BENCHMARK(BM_OpenAndShow100MB)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PaintOneScreen(benchmark::State& state)
{
    const QString path = benchtools::ScratchDir() + u"/editor-bench-screen.txt"_s;
    WriteSourceLike(path, 1 << 20);
    std::unique_ptr<CSourceDoc> document = Load(path);
    std::unique_ptr<CSourceEdit> view = ShowView(*document, QSize(1000, 800));
    view->SetSelectionRows(CRowPos(10, 4), CRowPos(20, 8));
    for (auto _ : state)
        view->viewport()->repaint();
    state.counters["rows"] = view->Geometry().pageRows;
}
BENCHMARK(BM_PaintOneScreen)->Unit(benchmark::kMicrosecond);

void BM_PageDownMillionLines(benchmark::State& state)
{
    const QString path = benchtools::ScratchDir() + u"/editor-bench-million-lines.txt"_s;
    QByteArray text;
    for (int i = 0; i < 1'000'000; ++i)
        text += "line " + QByteArray::number(i) + " of a million\n";
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text);
    file.close();
    std::unique_ptr<CSourceDoc> document = Load(path);
    std::unique_ptr<CSourceEdit> view = ShowView(*document, QSize(1000, 800));
    qint64 pages = 0;
    QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    for (auto _ : state) {
        if (view->SelStart().m_row >= view->LastRow())
            view->SetCaret(0, 0, CaretScroll::IntoView);
        QApplication::sendEvent(view.get(), &pageDown);
        view->viewport()->repaint();
        ++pages;
    }
    state.counters["pages_per_s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
    state.counters["whole_document_s"]
        = benchmark::Counter(double(pages) / (1'000'000.0 / view->Geometry().pageRows),
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PageDownMillionLines)->Unit(benchmark::kMicrosecond);

void BM_HitTestEndOfMillionCharacterLine(benchmark::State& state)
{
    const QString path = benchtools::ScratchDir() + u"/editor-bench-long-line.txt"_s;
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QByteArray line(1'000'000, 'a');
    for (qsizetype i = 0; i < line.size(); i += 13)
        line[i] = i % 91 == 0 ? '\t' : ' ';
    file.write(line + "\n");
    file.close();
    std::unique_ptr<CSourceDoc> document = Load(path);
    std::unique_ptr<CSourceEdit> view = ShowView(*document, QSize(1000, 800));
    QTest::keyClick(view.get(), Qt::Key_End);
    const QPoint end = view->RowCharToPoint(view->SelStart()) + QPoint(-2, view->Geometry().lineHeight / 2);
    CRowPos hit;
    for (auto _ : state)
        benchmark::DoNotOptimize(hit = view->PointToRowChar(end));
    state.counters["hit_char"] = hit.m_char;
}
BENCHMARK(BM_HitTestEndOfMillionCharacterLine)->Unit(benchmark::kMillisecond);

} // namespace
