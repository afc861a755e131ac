/*
 * Measuring helpers for benchmarks: memory and processor figures read from the kernel, timed runs
 * of outside tools, a processor pin, and generated input files. Memory comes from /proc/self, so
 * those readings are Linux ones. Tools run along two paths: ToolSeconds times a QProcess by the
 * wall clock, while ToolCpuSeconds and ToolPeakResidentBytes share ToolUsage, which spawns the
 * tool itself to get the kernel's account of that one child. A CPinnedProcessors has to exist
 * before the tools start, since a child inherits the processors of the thread that starts it.
 */
#include "BenchTools.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace benchtools {

const QString& ScratchDir()
{
    // Both statics are made on the first call and live until normal program exit, when the
    // QTemporaryDir destructor deletes the folder; that is why a reference to the path can be
    // handed out.
    static const QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tavelin-bench-XXXXXX"));
    static const QString path = dir.path();
    return path;
}

qint64 ResidentBytes()
{
    QFile statm(u"/proc/self/statm"_s);
    statm.open(QIODevice::ReadOnly);
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second number in statm counts resident pages, hence the page size; a file that could not
    // be read gives an empty list and so 0.
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

namespace {

// A field of /proc/self/status given in kB, in bytes; 0 where it is missing.
qint64 StatusBytes(QByteArrayView field)
{
    QFile status(u"/proc/self/status"_s);
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The colon check stops a name from matching a longer field that begins with it. For
        // "VmHWM:    2048 kB" the rest trims to "2048 kB", the first part is 2048, and the result
        // is 2097152 bytes.
        if (line.startsWith(field) && line.mid(field.size()).startsWith(':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

} // namespace

qint64 AnonymousResidentBytes()
{
    return StatusBytes("RssAnon");
}

qint64 PeakResidentBytes()
{
    return StatusBytes("VmHWM");
}

void ResetPeakResident()
{
    // Writing 5 sets the high-water mark back to the memory resident now.
    QFile clear(u"/proc/self/clear_refs"_s);
    // If this cannot be opened the mark stays as it was, and PeakResidentBytes still covers the
    // time before the call.
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double SecondsOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

double ToolSeconds(const QString& tool, const QStringList& arguments, int runs)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return 0;
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        best = std::min(best, SecondsOf([&] {
            QProcess process;
            process.setStandardOutputFile(QProcess::nullDevice());
            process.start(program, arguments);
            // -1 waits without limit; the default of 30 seconds would cut short the timing of a
            // slow tool.
            process.waitForFinished(-1);
        }));
    }
    return best;
}

namespace {

// One run of the tool, its output thrown away: what the system counted of
// it, or none when it is not installed or could not start.
std::optional<struct rusage> ToolUsage(const QString& tool, const QStringList& arguments)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return std::nullopt;
    // These arrays own the bytes that argv points into, so they must stay alive and unchanged
    // until posix_spawn has returned.
    std::vector<QByteArray> strings { QFile::encodeName(program) };
    for (const QString& argument : arguments)
        strings.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& string : strings)
        argv.push_back(string.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        return std::nullopt;
    int status = 0;
    struct rusage usage { };
    // wait4 reaps the child and reports the usage of this child alone, where RUSAGE_CHILDREN would
    // add up all those waited for before.
    if (wait4(pid, &status, 0, &usage) != pid)
        return std::nullopt;
    return usage;
}

double Seconds(const struct timeval& time)
{
    return double(time.tv_sec) + double(time.tv_usec) / 1e6;
}

} // namespace

qint64 ToolPeakResidentBytes(const QString& tool, const QStringList& arguments)
{
    const std::optional<struct rusage> usage = ToolUsage(tool, arguments);
    // Linux gives ru_maxrss in kilobytes.
    return usage ? qint64(usage->ru_maxrss) * 1024 : 0;
}

double ToolCpuSeconds(const QString& tool, const QStringList& arguments, int runs)
{
    double best = 0;
    for (int i = 0; i < runs; ++i) {
        const std::optional<struct rusage> usage = ToolUsage(tool, arguments);
        if (!usage)
            return 0;
        const double seconds = Seconds(usage->ru_utime) + Seconds(usage->ru_stime);
        // The first run replaces the starting 0, which would otherwise win every minimum.
        best = i == 0 ? seconds : std::min(best, seconds);
    }
    return best;
}

double ProcessCpuSeconds()
{
    timespec time {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
}

double ChildrenCpuSeconds()
{
    struct rusage usage { };
    getrusage(RUSAGE_CHILDREN, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

namespace {

// Sets the processors of every thread of this process (a thread started
// later takes those of the thread that starts it).
void SetProcessAffinity(const cpu_set_t& processors)
{
    // The kernel sets affinity per thread, and this folder has one entry per thread, named by its
    // id.
    const QStringList threads = QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& thread : threads)
        sched_setaffinity(pid_t(thread.toInt()), sizeof processors, &processors);
}

} // namespace

CPinnedProcessors::CPinnedProcessors(int count)
{
    // The set saved is the calling thread's, and the destructor gives it to every thread. On
    // failure m_pinned stays false and nothing is changed, then or later.
    if (sched_getaffinity(0, sizeof m_saved, &m_saved) != 0)
        return;
    // The last processors allowed: the first ones take the interrupts and
    // the system's own work on many machines.
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    // With processors 0 to 7 allowed and a count of 2, this picks 7 and 6; when fewer than count
    // are allowed it takes them all.
    for (int processor = CPU_SETSIZE - 1; processor >= 0 && CPU_COUNT(&chosen) < count; --processor) {
        if (CPU_ISSET(processor, &m_saved))
            CPU_SET(processor, &chosen);
    }
    SetProcessAffinity(chosen);
    m_pinned = true;
}

CPinnedProcessors::~CPinnedProcessors()
{
    if (m_pinned)
        SetProcessAffinity(m_saved);
}

void WarmPageCache(const QString& path)
{
    // A buffer on the stack: pieces from the general allocator would stay
    // with it, resident, and be counted as the memory of what is measured.
    QFile file(path);
    file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    char buffer[64 * 1024];
    while (file.read(buffer, sizeof buffer) > 0) { }
}

void WriteLines(
    const QString& path, qint64 bytes, const std::function<QByteArray()>& nextLine, const QByteArray& tail)
{
    QFile file(path);
    if (file.exists() && file.size() == bytes)
        return;
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    const qint64 linesBytes = bytes - tail.size();
    QByteArray block;
    block.reserve(1 << 20);
    qint64 written = 0;
    while (written < linesBytes) {
        QByteArray line = nextLine();
        // With 5 bytes left and a line of 30, the line becomes four 'x's and a newline. At least
        // one byte is left here, so the count is never negative. nextLine must not return an empty
        // line, or the loop would make no progress.
        if (written + line.size() > linesBytes)
            line = QByteArray(linesBytes - written - 1, 'x') + '\n';
        block += line;
        written += line.size();
        if (block.size() >= (1 << 20)) {
            file.write(block);
            block.clear();
        }
    }
    file.write(block + tail);
}

std::function<QByteArray()> SourceLikeLines(quint64 seed, int spread, const QByteArray& prefix, int percent)
{
    // The state is held by value, so each function returned runs its own sequence, and the same
    // seed gives the same lines again.
    return [state = seed, spread, prefix, percent]() mutable {
        auto next = [&state](int range) {
            // A linear congruential step that wraps at 64 bits. The result is taken from the high
            // bits because the low ones repeat after short periods; range must be above 0.
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            return int((state >> 33) % quint64(range));
        };
        QByteArray line(next(4) * 4, ' ');
        const int length = 10 + next(spread);
        // Without a prefix no number is drawn here, so percent has no effect on the lines.
        if (!prefix.isEmpty() && next(100) < percent)
            line += prefix;
        // A letter may bring a space with it, so a line can end one character past length.
        while (line.size() < length)
            line.append(char('a' + next(26))).append(next(6) == 0 ? " " : "");
        line.append('\n');
        return line;
    };
}

void WriteSourceLike(const QString& path, qint64 bytes)
{
    WriteLines(path, bytes, SourceLikeLines(7, 80));
}

} // namespace benchtools
