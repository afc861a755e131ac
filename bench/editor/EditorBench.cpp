// The editor view on the sizes users meet, each figure against its target:
//  - a 100 MB file opened and its first screen painted, timed against
//    `vim -u NONE -N -es -c q FILE` (Vim reading the file and quitting) and
//    against Vim in a terminal (tmux) to its first screen, by the clock of
//    its own --startuptime log, in the same run (the best of three each), with
//    the whole process's resident memory as a multiple of the file size;
//  - one full screen painted (1000 x 800 pixels of source text);
//  - Page Down through a document of a million lines, per page with its paint;
//  - the hit test at the end of a line of a million characters.
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "BenchTools.h"
#include "documents/DocumentSettings.h"
#include "documents/SourceDoc.h"
#include "editor/SourceEdit.h"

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
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

using namespace benchtools;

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
// of the run's own) to its first painted screen: the best of three, in
// seconds; 0 without vim or tmux.
double VimInTerminalSeconds(const QString& path)
{
    const QString tmux = QStandardPaths::findExecutable(u"tmux"_s);
    if (tmux.isEmpty() || QStandardPaths::findExecutable(u"vim"_s).isEmpty())
        return 0;
    const QString socket = ScratchDir() + u"/tmux.socket"_s;
    const QString log = ScratchDir() + u"/vim-startup.log"_s;
    double best = 0;
    for (int run = 0; run < 3; ++run) {
        QFile::remove(log);
        const QString command = u"vim -u NONE -N --startuptime '%1' '%2'"_s.arg(log, path);
        QProcess::execute(tmux,
            { u"-S"_s, socket, u"new-session"_s, u"-d"_s, u"-x"_s, u"160"_s, u"-y"_s, u"50"_s, command });
        const double seconds = VimStartedMilliseconds(log) / 1000;
        QProcess::execute(tmux, { u"-S"_s, socket, u"kill-server"_s });
        if (seconds > 0 && (best == 0 || seconds < best))
            best = seconds;
    }
    return best;
}

// A view of the document, shown at a size, with its first paint done.
std::unique_ptr<CSourceEdit> ShowView(CSourceDoc& document, QSize size)
{
    auto view = std::make_unique<CSourceEdit>();
    document.AddView(view.get());
    view->OnInitialUpdate();
    view->resize(size);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    view->viewport()->repaint();
    return view;
}

std::unique_ptr<CSourceDoc> Load(const QString& path)
{
    auto document = std::make_unique<CSourceDoc>();
    if (!document->LoadFile(path, LoadMode::Quiet))
        return nullptr;
    return document;
}

void BM_OpenAndShow100MB(benchmark::State& state)
{
    const QString path = benchtools::ScratchDir() + u"/editor-bench-100mb.txt"_s;
    WriteSourceLike(path, FileBytes);
    WarmPageCache(path);
    const double vim
        = ToolSeconds(u"vim"_s, { u"-u"_s, u"NONE"_s, u"-N"_s, u"-es"_s, u"-c"_s, u"q"_s, path });
    const double vimInTerminal = VimInTerminalSeconds(path);
    DocumentSettings().autoSaveFiles = false; // no backup copy: the open reads the file once
    for (auto _ : state) {
        std::unique_ptr<CSourceDoc> document;
        std::unique_ptr<CSourceEdit> view;
        double loaded = 0;
        const double seconds = SecondsOf([&] {
            loaded = SecondsOf([&] { document = Load(path); });
            if (document)
                view = ShowView(*document, QSize(1000, 800));
        });
        if (!document) {
            state.SkipWithError("the file did not load");
            break;
        }
        state.counters["lines"] = document->TextModel().LineCount();
        state.counters["first_screen_s"] = seconds;
        state.counters["of_which_load_s"] = loaded;
        state.counters["vim_s"] = vim;
        state.counters["first_screen_x_vim"] = vim > 0 ? seconds / vim : 0;
        state.counters["vim_terminal_s"] = vimInTerminal;
        state.counters["first_screen_x_vim_terminal"] = vimInTerminal > 0 ? seconds / vimInTerminal : 0;
        state.counters["x_vim_terminal_target"] = TargetXVimInTerminal;
        state.counters["process_memory_x_file"] = double(ResidentBytes()) / double(FileBytes);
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
