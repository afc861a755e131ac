#include "BenchTools.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace benchtools {

qint64 ResidentBytes()
{
    QFile statm(u"/proc/self/statm"_s);
    statm.open(QIODevice::ReadOnly);
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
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
            process.waitForFinished(-1);
        }));
    }
    return best;
}

void WarmPageCache(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    while (!file.read(1 << 20).isEmpty()) { }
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
    return [state = seed, spread, prefix, percent]() mutable {
        auto next = [&state](int range) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            return int((state >> 33) % quint64(range));
        };
        QByteArray line(next(4) * 4, ' ');
        const int length = 10 + next(spread);
        if (!prefix.isEmpty() && next(100) < percent)
            line += prefix;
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
