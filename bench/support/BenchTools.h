#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <sched.h>

// What the benchmarks that compare with a standard tool share: the process's
// resident memory, a wall-clock timer, the best of three runs of a tool,
// keeping both sides on the same processors, reading a file once so that the
// page cache holds it, and source-like test files.
namespace benchtools {

// The folder of this run's generated files: made on first use in the system's
// temporary folder and removed when the run ends, so that two runs on one
// machine never share or delete each other's files.
const QString& ScratchDir();

qint64 ResidentBytes();
// The part of it that is the process's own data (heap, mappings of no file):
// not the pages of libraries, fonts and data files it has mapped.
qint64 AnonymousResidentBytes();
// The most resident memory the process had since the last ResetPeakResident
// (the kernel's high-water mark); 0 where the system does not tell.
qint64 PeakResidentBytes();
void ResetPeakResident();
double SecondsOf(const std::function<void()>& work);
// The best of `runs` runs, the output thrown away; 0 when the tool is not installed.
double ToolSeconds(const QString& tool, const QStringList& arguments, int runs = 3);
// The least processor time (user and system) of `runs` runs, the output
// thrown away; 0 when the tool is not installed. Unlike the wall clock, it
// holds still on a loaded machine.
double ToolCpuSeconds(const QString& tool, const QStringList& arguments, int runs = 3);
// The processor time this process used so far, all its threads together.
double ProcessCpuSeconds();
// The processor time of the child processes this process waited for, so far.
double ChildrenCpuSeconds();
// The most resident memory one run of the tool took (its output thrown
// away); 0 when the tool is not installed.
qint64 ToolPeakResidentBytes(const QString& tool, const QStringList& arguments);
void WarmPageCache(const QString& path);
// Writes a file of exactly `bytes` bytes: the lines `nextLine` makes (each
// ending in '\n'), then `tail`. The line that would run past the size is
// replaced by 'x's up to it. Written in blocks of a megabyte; a file of that
// size already there is kept, so benchmarks of one run that share a file make
// it once.
void WriteLines(const QString& path, qint64 bytes, const std::function<QByteArray()>& nextLine,
    const QByteArray& tail = {});
// Keeps this process (every thread it has and makes) and every process it
// starts on the same few processors while it lives, then gives it back the
// processors it had: two sides whose processor time is compared run on the
// same cores, so that neither gains from a faster or quieter one.
class CPinnedProcessors {
public:
    static constexpr int DefaultCount = 2;
    explicit CPinnedProcessors(int count = DefaultCount);
    ~CPinnedProcessors();
    CPinnedProcessors(const CPinnedProcessors&) = delete;
    CPinnedProcessors& operator=(const CPinnedProcessors&) = delete;

private:
    cpu_set_t m_saved;
    bool m_pinned = false;
};
// Source-like lines from a fixed seed: 0 to 3 indent steps of four spaces,
// then lowercase words up to 10 to 10 + spread - 1 characters. With a
// prefix, about `percent` lines in a hundred put it after their indent.
std::function<QByteArray()> SourceLikeLines(
    quint64 seed, int spread, const QByteArray& prefix = {}, int percent = 0);
// Source-like text of exactly `bytes` bytes: indented lines of 10 to 90
// characters from a fixed seed. A file of that size already there is kept.
void WriteSourceLike(const QString& path, qint64 bytes);

} // namespace benchtools
