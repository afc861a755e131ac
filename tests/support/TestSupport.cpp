/*
 * Gives the tests their folder paths, fixed at compile time by macros, and small helpers for
 * files, byte strings, tools and events. The helpers report failure in what they return; WriteFile
 * also marks the running test as failed.
 */
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace testsupport {

QString SourceDir()
{
    return QStringLiteral(TAVELIN_SOURCE_DIR);
}

QString FixturesDir()
{
    return QStringLiteral(TAVELIN_FIXTURES_DIR);
}

QString FixturePath(const QString& relative)
{
    return FixturesDir() + u'/' + relative;
}

QString BinaryDir()
{
    return QStringLiteral(TAVELIN_BINARY_DIR);
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return false;
    }
    return true;
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes += static_cast<char>(v);
    return bytes;
}

QByteArray RandomBytes(QRandomGenerator& random, qsizetype size)
{
    QByteArray bytes(size, '\0');
    // The bound is excluded, so the values are 0 to 255. Each byte draws from the caller's
    // generator, so the size also decides what later draws give.
    for (char& c : bytes)
        c = static_cast<char>(random.bounded(256));
    return bytes;
}

std::optional<QByteArray> RunTool(
    const QString& program, const QStringList& arguments, const QByteArray& input)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return std::nullopt;
    process.write(input);
    // A tool that reads to the end of its input would otherwise wait for more until the time
    // limit. The queued input is still written before the channel closes.
    process.closeWriteChannel();
    // The exit code means something only after a normal exit, so the status is tested first.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

bool PumpUntil(const std::function<bool()>& condition, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // limit of 0, and one met by the last round of events still counts.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace testsupport
