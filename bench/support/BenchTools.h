#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// What the benchmarks that compare with a standard tool share: the process's
// resident memory, a wall-clock timer, the best of three runs of a tool, and
// reading a file once so that the page cache holds it, and source-like test
// files.
namespace benchtools {

qint64 ResidentBytes();
double SecondsOf(const std::function<void()>& work);
// The best of three runs, the output thrown away; 0 when the tool is not installed.
double ToolSeconds(const QString& tool, const QStringList& arguments);
void WarmPageCache(const QString& path);
// Source-like text of exactly `bytes` bytes: indented lines of 10 to 90
// characters from a fixed seed. A file of that size already there is kept.
void WriteSourceLike(const QString& path, qint64 bytes);

} // namespace benchtools
