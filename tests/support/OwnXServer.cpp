/*
 * Runs one test again in a child copy of this test binary, against an Xvfb started just for it.
 * ExpectPassOnOwnXServer turns the outcome into a skip, a pass or a failure text, and the side
 * variable it puts in the child's environment keeps the child from starting a further run. Once
 * started, both processes are stopped on every return path, the second run before its server.
 */
#include "support/OwnXServer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <csignal>
#include <gtest/gtest.h>
#include <optional>
#include <sys/prctl.h>

using namespace Qt::StringLiterals;

namespace testsupport {

namespace {

constexpr int StartMs = 20000;
constexpr int RunMs = 120000;

// A test binary that crashes takes its X server and second run with it.
void EndWithThisProcess(QProcess& process)
{
    // The modifier runs in the child between fork and exec, and the setting outlives the exec, so
    // it must be installed before start().
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// Declare it after its process: it is then destroyed first, and the process has been stopped
// before the QProcess goes.
struct StopAtEnd {
    QProcess& process;
    ~StopAtEnd() { StopProcess(process); }
};

// Nothing when Xvfb is not installed; otherwise an empty text when exactly
// one test ran and passed, else what went wrong with the second run's output.
std::optional<QString> RunOnOwnXServer(const QString& filter, const char* sideVariable)
{
    if (QStandardPaths::findExecutable(u"Xvfb"_s).isEmpty())
        return std::nullopt;
    // Xvfb picks a free display and writes its number when it accepts connections.
    QProcess server;
    EndWithThisProcess(server);
    server.start(u"Xvfb"_s,
        { u"-displayfd"_s, u"1"_s, u"-nolisten"_s, u"tcp"_s, u"-screen"_s, u"0"_s, u"800x600x24"_s });
    const StopAtEnd stopServer { server };
    if (!server.waitForStarted(StartMs))
        return u"Xvfb did not start"_s;
    // The number may arrive in pieces, so reading goes on until the line break: "99\n" is trimmed
    // to "99" and gives DISPLAY ":99".
    QByteArray number;
    while (!number.contains('\n') && server.waitForReadyRead(StartMs))
        number += server.readAllStandardOutput();
    number = number.trimmed();
    if (number.isEmpty())
        return u"Xvfb gave no display: "_s + QString::fromLocal8Bit(server.readAllStandardError());

    QProcess side;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_s, u":"_s + QString::fromLatin1(number));
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    environment.insert(QString::fromLatin1(sideVariable), u"1"_s);
    // An inherited authority file belongs to the user's own display, not to this server.
    environment.remove(u"XAUTHORITY"_s);
    side.setProcessEnvironment(environment);
    side.setProcessChannelMode(QProcess::MergedChannels);
    EndWithThisProcess(side);
    side.start(QCoreApplication::applicationFilePath(), { u"--gtest_filter="_s + filter });
    const StopAtEnd stopSide { side };
    if (!side.waitForStarted(StartMs))
        return u"the second run did not start"_s;
    const bool ended = side.waitForFinished(RunMs);
    const QString output = QString::fromLocal8Bit(side.readAll());
    if (!ended)
        return u"the second run did not end:\n"_s + output;
    // The exit code alone is not enough: a run whose only test was skipped also exits with 0, but
    // it prints "0 tests" as passed.
    if (side.exitCode() != 0 || !output.contains(u"[  PASSED  ] 1 test"_s))
        return u"the second run failed:\n"_s + output;
    return QString();
}

} // namespace

void StopProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

void ExpectPassOnOwnXServer(const QString& filter, const char* sideVariable)
{
    if (qEnvironmentVariableIsSet(sideVariable))
        GTEST_SKIP() << "the first run starts the second";
    const std::optional<QString> failure = RunOnOwnXServer(filter, sideVariable);
    if (!failure)
        GTEST_SKIP() << "Xvfb is not installed";
    EXPECT_EQ(failure->toStdString(), "");
}

} // namespace testsupport
