#include "platform/CrashHandler.h"

#include "support/TestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// What the children crash in: outside an unnamed namespace, so that the test
// binary's exported symbols name them in the backtrace.
namespace crashtest {

volatile int g_never = -1;
char g_stepsPath[PATH_MAX];
bool g_faultOutsideStep = false;

void WriteThroughNull()
{
    volatile int* volatile target = nullptr;
    *target = 1;
}

void CallAbort()
{
    std::abort();
}

int Recurse(int depth)
{
    volatile char frame[512];
    frame[0] = char(depth);
    if (depth == g_never)
        return 0;
    return Recurse(depth + 1) + frame[0];
}

void OverflowStack()
{
    Recurse(0);
}

void DivideByZero()
{
    volatile int dividend = 7;
    volatile int zero = 0;
    volatile int quotient = dividend / zero;
    (void)quotient;
}

void ExecuteTrap()
{
    __builtin_trap();
}

volatile int g_afterRaise = 0;

void RaiseBusError()
{
    std::raise(SIGBUS);
    g_afterRaise = 1; // keeps this frame: no tail call
}

void NoteStep(const char* text)
{
    const int fd = ::open(g_stepsPath, O_WRONLY | O_CREAT | O_APPEND, 0600);
    [[maybe_unused]] const ssize_t written = ::write(fd, text, std::strlen(text));
    ::close(fd);
}

// Three steps, the second of which faults: the first and third are done.
void Rescue(int)
{
    if (g_faultOutsideStep)
        WriteThroughNull();
    platform::RunCrashStep([](void*) { NoteStep("first\n"); }, nullptr);
    platform::RunCrashStep([](void*) { WriteThroughNull(); }, nullptr);
    platform::RunCrashStep([](void*) { NoteStep("third\n"); }, nullptr);
}

} // namespace crashtest

namespace {

struct CrashCase {
    const char* name;
    void (*crash)();
    int signal;
    const char* signalName;
    const char* function; // a frame the backtrace must name
};

class CrashHandlerTest : public ::testing::Test {
protected:
    QString Log() const { return m_folder.path() + u"/crash.log"_s; }
    QString Report() const { return m_folder.path() + u"/report.txt"_s; }
    QString Steps() const { return m_folder.path() + u"/steps.txt"_s; }

    // The child: the handler installed as the program installs it, then the crash.
    void Crash(void (*crash)(), bool faultOutsideStep = false) const
    {
        const QByteArray steps = QFile::encodeName(Steps());
        std::copy_n(steps.constData(), steps.size() + 1, crashtest::g_stepsPath);
        crashtest::g_faultOutsideStep = faultOutsideStep;
        platform::InstallCrashHandler();
        platform::SetCrashLogFile(Log());
        platform::SetCrashReportFile(Report());
        platform::SetCrashRescue(&crashtest::Rescue);
        crash();
    }

    QTemporaryDir m_folder;
};

} // namespace

// Every fatal signal, from a real fault where there is one: the log names it
// and holds a backtrace that names the crashing function with the offsets
// addr2line takes; the rescue ran, a fault in one of its steps cost that step
// only; the report has its line; the process ended by the same signal.
TEST_F(CrashHandlerTest, EveryFatalSignalLeavesABacktraceTheRescueAndTheReport)
{
    const CrashCase cases[] = {
        { "write through null", crashtest::WriteThroughNull, SIGSEGV, "SIGSEGV", "WriteThroughNull" },
        { "abort", crashtest::CallAbort, SIGABRT, "SIGABRT", "CallAbort" },
        { "stack overflow", crashtest::OverflowStack, SIGSEGV, "SIGSEGV", "Recurse" },
        { "division by zero", crashtest::DivideByZero, SIGFPE, "SIGFPE", "DivideByZero" },
        { "illegal instruction", crashtest::ExecuteTrap, SIGILL, "SIGILL", "ExecuteTrap" },
        { "bus error", crashtest::RaiseBusError, SIGBUS, "SIGBUS", "RaiseBusError" },
    };
    for (const CrashCase& crash : cases) {
        SCOPED_TRACE(crash.name);
        QFile::remove(Log());
        QFile::remove(Report());
        QFile::remove(Steps());
        EXPECT_EXIT(Crash(crash.crash), testing::KilledBySignal(crash.signal), "");
        const QByteArray log = testsupport::ReadFile(Log());
        const QByteArray header
            = "Crash: signal " + QByteArray::number(crash.signal) + " (" + crash.signalName + ")";
        EXPECT_TRUE(log.contains(header)) << log.constData();
        EXPECT_TRUE(log.contains("Backtrace")) << log.constData();
        EXPECT_TRUE(log.contains(
            QByteArray("crashtest") + QByteArray::number(qstrlen(crash.function)) + crash.function))
            << log.constData();
        EXPECT_TRUE(log.contains("platform_tests +0x")) << log.constData();
        EXPECT_EQ(testsupport::ReadFile(Steps()), "first\nthird\n");
        const QByteArray report = testsupport::ReadFile(Report());
        EXPECT_TRUE(
            report.endsWith(" signal " + QByteArray::number(crash.signal) + " (" + crash.signalName + ")\n"))
            << report.constData();
    }
}

// A fault inside the handler outside any step ends the process at once with
// the default action: no second round, no hang; the log's first line is there.
TEST_F(CrashHandlerTest, AFaultInsideTheHandlerEndsTheProcessWithoutALoop)
{
    EXPECT_EXIT(Crash(crashtest::CallAbort, true), testing::KilledBySignal(SIGSEGV), "");
    const QByteArray log = testsupport::ReadFile(Log());
    EXPECT_TRUE(log.contains("Crash: signal 6 (SIGABRT)")) << log.constData();
    EXPECT_FALSE(log.contains("Backtrace")) << log.constData();
    EXPECT_FALSE(QFile::exists(Steps()));
}

// Two crashes one after the other (as two sessions would): the report keeps both lines.
TEST_F(CrashHandlerTest, TheReportKeepsEveryCrashUntilItIsRead)
{
    EXPECT_EXIT(Crash(crashtest::WriteThroughNull), testing::KilledBySignal(SIGSEGV), "");
    EXPECT_EXIT(Crash(crashtest::CallAbort), testing::KilledBySignal(SIGABRT), "");
    const QList<QByteArray> lines = testsupport::ReadFile(Report()).split('\n');
    ASSERT_EQ(lines.size(), 3) << testsupport::ReadFile(Report()).constData();
    EXPECT_TRUE(lines[0].endsWith("signal 11 (SIGSEGV)"));
    EXPECT_TRUE(lines[1].endsWith("signal 6 (SIGABRT)"));
    // The time is the local time of the crash, as the rest of the log writes it.
    const QDateTime when = QDateTime::fromString(QString::fromLatin1(lines[1].left(19)), Qt::ISODate);
    ASSERT_TRUE(when.isValid()) << lines[1].constData();
    EXPECT_LE(std::abs(when.secsTo(QDateTime::currentDateTime())), 120);
}
