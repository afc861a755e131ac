// Start-up to an idle main window with no file, and the resident memory of
// that window, beside Geany doing the same in the same run. Both draw on one
// Xvfb server that the benchmark starts, each with a home folder of its own
// in the scratch folder, and the rounds alternate between them so that the
// machine's load falls on both alike; each figure is given as the range over
// the rounds. A program counts as idle once it shows a window and has slept
// for QuietSpan, using no processor time (a program that waits for a
// processor on a loaded machine, or for the disk, is not idle); its start
// ends at its last busy moment before that. Beside the time on the clock,
// the processor time the start took, which holds still on a loaded machine;
// both programs run on the same two processors.
// Needs Xvfb, xdotool and geany (scripts/install-deps --bench); without
// geany only the program's own figures are given.
//
//   startup_bench [benchmark options]

#include "BenchTools.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

using namespace benchtools;

constexpr int Rounds = 5;
// Milliseconds without processor time. On a loaded machine a program can
// sleep that long early in its start, waiting for the X server or another
// process to answer (a span of 400 ms gave false starts of 0.11 s and 25 MB;
// at a load of 35 even 1000 ms gave Geany a start of 0.35 s and 14 MB, which
// is why a start also waits for a window); the start's end is its last busy
// moment, so a longer span costs the run time, not the figure.
constexpr qint64 QuietSpan = 1000;
constexpr qint64 GiveUpAfter = 60000;
constexpr double TargetRatio = 0.6;
constexpr double TargetMegabytes = 60;

struct CStart {
    double seconds = 0;
    double cpuSeconds = 0;
    double megabytes = 0;
};

struct CProcessState {
    qint64 ticks = -1; // processor time used (user and system), in clock ticks
    bool sleeping = false; // waiting for an event, not for a processor or the disk
};

CProcessState ReadProcessState(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    // The fields after the command's name, which may hold spaces: state is the
    // first of them, utime the twelfth and stime the thirteenth.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return { fields.value(11).toLongLong() + fields.value(12).toLongLong(), fields.value(0) == "S" };
}

double ResidentMegabytes(qint64 pid)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

// Whether the process shows a window on the display (xdotool reads the
// windows' process ids, which Qt and GTK both set).
bool ShowsWindow(qint64 pid, const QProcessEnvironment& environment)
{
    QProcess search;
    search.setProcessEnvironment(environment);
    search.start(u"xdotool"_s, { u"search"_s, u"--onlyvisible"_s, u"--pid"_s, QString::number(pid) });
    search.waitForFinished(10000);
    return !search.readAllStandardOutput().trimmed().isEmpty();
}

// Starts the program and watches it until it is idle: when that was, and
// what it then holds. The program is ended afterwards.
CStart MeasureStart(
    const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return {};
    const qint64 pid = process.processId();
    qint64 ticks = -1;
    qint64 lastBusy = 0;
    bool shown = false;
    while (clock.elapsed() < GiveUpAfter) {
        QThread::msleep(5);
        const CProcessState now = ReadProcessState(pid);
        if (now.ticks != ticks || !now.sleeping) {
            ticks = now.ticks;
            lastBusy = clock.elapsed();
        } else if (clock.elapsed() - lastBusy >= QuietSpan) {
            shown = shown || ShowsWindow(pid, environment);
            if (shown)
                break;
        }
    }
    const CStart start { double(lastBusy) / 1000, double(ticks) / double(sysconf(_SC_CLK_TCK)),
        ResidentMegabytes(pid) };
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(10000);
    }
    return start;
}

// An X server of its own for the run, so that no desktop's load or settings count.
class CXServer {
public:
    CXServer()
    {
        m_server.start(u"Xvfb"_s,
            { u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1600x1200x24"_s, u"-nolisten"_s, u"tcp"_s });
        if (m_server.waitForStarted(10000) && m_server.waitForReadyRead(10000))
            m_display = u":"_s + QString::fromLatin1(m_server.readLine().trimmed());
    }
    ~CXServer()
    {
        m_server.terminate();
        m_server.waitForFinished(10000);
    }
    const QString& Display() const { return m_display; }

private:
    QProcess m_server;
    QString m_display;
};

// A home with its XDG folders inside the scratch folder, on that display.
QProcessEnvironment HomeEnvironment(const QString& name, const QString& display)
{
    const QString home = ScratchDir() + u'/' + name;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, home);
    environment.insert(u"XDG_CONFIG_HOME"_s, home + u"/.config"_s);
    environment.insert(u"XDG_DATA_HOME"_s, home + u"/.local/share"_s);
    environment.insert(u"XDG_CACHE_HOME"_s, home + u"/.cache"_s);
    environment.insert(u"XDG_RUNTIME_DIR"_s, home + u"/run"_s);
    environment.insert(u"DISPLAY"_s, display);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    QDir().mkpath(home + u"/run"_s);
    QFile::setPermissions(home + u"/run"_s, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return environment;
}

struct CRange {
    double low = 1e18;
    double high = 0;
    void Add(double value)
    {
        low = std::min(low, value);
        high = std::max(high, value);
    }
};

void BM_StartToAnIdleWindow(benchmark::State& state)
{
    const CXServer server;
    if (server.Display().isEmpty()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    const QString program = QCoreApplication::applicationDirPath() + u"/tavelin"_s;
    const QString geany = QStandardPaths::findExecutable(u"geany"_s);
    const QProcessEnvironment ours = HomeEnvironment(u"tavelin-home"_s, server.Display());
    const QProcessEnvironment theirs = HomeEnvironment(u"geany-home"_s, server.Display());
    const QStringList geanyArguments { u"--new-instance"_s, u"--no-session"_s, u"-c"_s,
        theirs.value(u"HOME"_s) + u"/geany"_s };
    // Both programs run on the same processors, so that their processor
    // times compare; the X server draws for both wherever it runs.
    const CPinnedProcessors pinned;
    // The first start of each makes its settings; a user meets it once.
    MeasureStart(program, {}, ours);
    if (!geany.isEmpty())
        MeasureStart(geany, geanyArguments, theirs);
    CRange seconds, cpu, megabytes, geanySeconds, geanyCpu, geanyMegabytes, ratio, cpuRatio;
    for (auto _ : state) {
        for (int round = 0; round < Rounds; ++round) {
            const CStart own = MeasureStart(program, {}, ours);
            seconds.Add(own.seconds);
            cpu.Add(own.cpuSeconds);
            megabytes.Add(own.megabytes);
            if (geany.isEmpty())
                continue;
            const CStart other = MeasureStart(geany, geanyArguments, theirs);
            geanySeconds.Add(other.seconds);
            geanyCpu.Add(other.cpuSeconds);
            geanyMegabytes.Add(other.megabytes);
            if (other.seconds > 0)
                ratio.Add(own.seconds / other.seconds);
            if (other.cpuSeconds > 0)
                cpuRatio.Add(own.cpuSeconds / other.cpuSeconds);
        }
    }
    state.counters["start_s_low"] = seconds.low;
    state.counters["start_s_high"] = seconds.high;
    state.counters["start_cpu_s_low"] = cpu.low;
    state.counters["start_cpu_s_high"] = cpu.high;
    state.counters["resident_MB_low"] = megabytes.low;
    state.counters["resident_MB_high"] = megabytes.high;
    state.counters["resident_MB_target"] = TargetMegabytes;
    if (geany.isEmpty())
        return;
    state.counters["geany_s_low"] = geanySeconds.low;
    state.counters["geany_s_high"] = geanySeconds.high;
    state.counters["geany_cpu_s_low"] = geanyCpu.low;
    state.counters["geany_cpu_s_high"] = geanyCpu.high;
    state.counters["geany_MB_low"] = geanyMegabytes.low;
    state.counters["geany_MB_high"] = geanyMegabytes.high;
    state.counters["x_geany_low"] = ratio.low;
    state.counters["x_geany_high"] = ratio.high;
    state.counters["cpu_x_geany_low"] = cpuRatio.low;
    state.counters["cpu_x_geany_high"] = cpuRatio.high;
    state.counters["x_geany_target"] = TargetRatio;
    state.counters["cpu_x_geany_target"] = TargetRatio;
}
BENCHMARK(BM_StartToAnIdleWindow)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
