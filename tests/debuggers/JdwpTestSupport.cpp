/*
 * Records what a debugging session reports and runs the Java programs it debugs. The session's
 * calls and messages are stored under locks, while the test's thread polls copies of them until a
 * condition holds or the time is up. A debuggee is compiled in its constructor; starting it as a
 * server yields the port that the connection needs before the session starts. The fixture goes
 * through these steps in SetUp and leaves the VM suspended, so a test can set breakpoints before
 * the program runs.
 */
#include "JdwpTestSupport.h"

#include "debuggers/jdwp/JPDAConnectionThread.h"
#include "debuggers/jdwp/JPDAStackFrames.h"
#include "debuggers/jdwp/JdbCommandText.h"
#include "java/JavaTestSupport.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace jdwptest {

namespace {

// In milliseconds: one minute as the upper bound of a wait.
constexpr int LongWait = 60000;

} // namespace

// Notifications for other handlers are dropped; WaitForVersion depends on this one being kept.
void CRecordingDebugger::NotifyHandler(const QString& name, const QString& text)
{
    std::lock_guard lock(m_lock);
    if (name == u"Version"_s)
        m_versions << text;
}

void CRecordingDebugger::FireResume(bool step)
{
    std::lock_guard lock(m_lock);
    m_resumes << (step ? u"step"_s : u"cont"_s);
}

void CRecordingDebugger::FireBreakpointHit(const QString& className, int line)
{
    std::lock_guard lock(m_lock);
    m_hits << u"%1:%2"_s.arg(className).arg(line);
}

// An empty frame list is stored as well, so the count grows by one with each call, which Frames()
// relies on.
void CRecordingDebugger::FireContext(const QStringList& frames, CXRootTreeNode*)
{
    std::lock_guard lock(m_lock);
    m_contexts << frames;
}

// Gives a copy made under the lock, so the caller can read it while further calls add to the list.
QList<QStringList> CRecordingDebugger::Contexts() const
{
    std::lock_guard lock(m_lock);
    return m_contexts;
}

QStringList CRecordingDebugger::Versions() const
{
    std::lock_guard lock(m_lock);
    return m_versions;
}

QStringList CRecordingDebugger::Resumes() const
{
    std::lock_guard lock(m_lock);
    return m_resumes;
}

QStringList CRecordingDebugger::Hits() const
{
    std::lock_guard lock(m_lock);
    return m_hits;
}

CRecordedSession::CRecordedSession()
    : m_debugger(std::make_unique<CRecordingDebugger>())
    , m_connection(std::make_shared<CJPDAConnection>())
    , m_lock(std::make_shared<std::mutex>())
    , m_messages(std::make_shared<QString>())
{
    m_connection->debugger = m_debugger.get();
    // The writer holds shared references to the lock and the text instead of this object, so both
    // stay valid for as long as the connection keeps the writer.
    m_connection->SetMessageWriter([lock = m_lock, messages = m_messages](const QString& text) {
        std::lock_guard guard(*lock);
        *messages += text;
    });
}

CRecordedSession::~CRecordedSession()
{
    // Without Start there is no thread to stop or wait for.
    if (!m_started)
        return;
    // The connection refers to the debugger by a plain pointer, so the thread is told to end and
    // waited for before the members are destroyed.
    m_connection->EndEvent().Set();
    m_connection->WaitFinished(std::chrono::milliseconds(LongWait));
}

void CRecordedSession::UseDebugger(std::unique_ptr<CRecordingDebugger> debugger)
{
    // This destroys the former debugger, and the connection's pointer is stale until the next
    // line. That is why no thread may be running yet.
    m_debugger = std::move(debugger);
    m_connection->debugger = m_debugger.get();
}

void CRecordedSession::Start()
{
    m_started = true;
    StartJPDAConnectionThread(m_connection);
}

bool CRecordedSession::WaitFinished()
{
    return m_connection->WaitFinished(std::chrono::milliseconds(LongWait));
}

QString CRecordedSession::Messages() const
{
    std::lock_guard guard(*m_lock);
    return *m_messages;
}

// Searches all text since the session began, so a message that came before the call counts too.
bool CRecordedSession::WaitForMessage(const QString& part)
{
    return testsupport::PumpUntil([&] { return Messages().contains(part); }, LongWait);
}

bool CRecordedSession::WaitForVersion()
{
    return testsupport::PumpUntil([&] { return !m_debugger->Versions().isEmpty(); }, LongWait);
}

// The count runs from the start of the session: to wait for a new stop, pass the number already
// heard plus one.
bool CRecordedSession::WaitForHits(int count)
{
    return testsupport::PumpUntil([&] { return m_debugger->Hits().size() >= count; }, LongWait);
}

void CRecordedSession::Send(const QStringList& commands)
{
    // A command that is not accepted is reported as a failure, but the ones after it are still
    // queued.
    for (const QString& command : commands)
        EXPECT_TRUE(QueueJdbCommand(*m_connection, command + u"\n"_s)) << command.toStdString();
}

CDebuggee::CDebuggee(
    const QList<std::pair<QString, QString>>& sources, const QList<std::pair<QString, QString>>& bareSources)
{
    // The order matters: the bare classes must be in the folder before the other sources are
    // compiled against them. Without a java tool nothing is compiled and Compiled() stays false.
    m_compiled = !javatest::JdkTool(u"java"_s).isEmpty()
        && (bareSources.isEmpty() || Compile(bareSources, u"-g:none"_s)) && Compile(sources, u"-g"_s);
    // One stream then carries the agent's announcement, the program's output and its errors.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

bool CDebuggee::Compile(const QList<std::pair<QString, QString>>& sources, const QString& debugOption)
{
    QStringList paths;
    for (const auto& [name, text] : sources) {
        const QString path = m_folder.filePath(name);
        testsupport::WriteFile(path, text.toUtf8());
        paths << path;
    }
    // The folder is both the target and the class path, which is how the second compilation finds
    // the classes of the first.
    return javatest::Compile(paths, m_folder.path(), { debugOption, u"-cp"_s, m_folder.path() });
}

CDebuggee::~CDebuggee()
{
    Kill();
}

bool CDebuggee::Start(const QString& mainClass, const QString& agentOptions)
{
    // The options stand before the class name because java passes whatever follows it to the
    // program.
    m_process.start(javatest::JdkTool(u"java"_s),
        { u"-agentlib:jdwp="_s + agentOptions, u"-cp"_s, m_folder.path(), mainClass });
    return m_process.waitForStarted(LongWait);
}

bool CDebuggee::StartServer(const QString& mainClass)
{
    // Port 0 lets the system choose a free one, which has to be read from the announcement.
    if (!Start(mainClass, u"transport=dt_socket,server=y,suspend=y,address=127.0.0.1:0"_s))
        return false;
    const QRegularExpression announcement(uR"(Listening for transport dt_socket at address: (\d+))"_s);
    const QDeadlineTimer deadline(LongWait);
    // Checking the state as well ends the loop early when the VM exits, for instance over a bad
    // option, instead of waiting out the minute.
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(100);
        // What is read here is gone from the process, so it is kept for Output().
        m_output += m_process.readAll();
        const QRegularExpressionMatch match = announcement.match(QString::fromUtf8(m_output));
        if (match.hasMatch()) {
            m_port = match.captured(1).toInt();
            return true;
        }
    }
    return false;
}

// Returns when the process has started, not when it has connected. Port() is not set in this mode.
bool CDebuggee::StartClient(const QString& mainClass, int debuggerPort)
{
    return Start(
        mainClass, u"transport=dt_socket,server=n,suspend=y,address=127.0.0.1:%1"_s.arg(debuggerPort));
}

void CDebuggee::Kill()
{
    // Makes a second call harmless, such as the destructor's after a test has killed the VM
    // itself.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(LongWait);
    }
}

bool CDebuggee::WaitForExit()
{
    // waitForFinished returns false for a process that has already ended, so the state is asked
    // first.
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(LongWait);
}

QString CDebuggee::Output()
{
    // readAll gives only the new bytes; adding them up lets repeated calls return the whole
    // output.
    m_output += m_process.readAll();
    return QString::fromUtf8(m_output);
}

bool WaitForFuture(const std::future<void>& future)
{
    // A wait of zero seconds only asks for the state, so this thread's events go on being handled
    // between the checks.
    return testsupport::PumpUntil(
        [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, LongWait);
}

// The probe closes on return, which frees the port for the caller. The result is 0 when the probe
// could not listen.
int FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool StartAsOtherUser(QProcess& process, const QString& bashCommand)
{
    const QString id = QString::number(OtherUserId);
    // setpriv replaces itself with bash, so killing the process ends the shell. Success means that
    // setpriv was started, not that it could switch the account.
    process.start(u"setpriv"_s,
        { u"--reuid="_s + id, u"--regid="_s + id, u"--clear-groups"_s, u"/bin/bash"_s, u"-c"_s,
            bashCommand });
    return process.waitForStarted();
}

CDebuggeeSessionTest::CDebuggeeSessionTest(const QList<std::pair<QString, QString>>& sources,
    const QList<std::pair<QString, QString>>& bareSources, const QString& mainClass)
    : m_debuggee(sources, bareSources)
    , m_mainClass(mainClass)
{
}

void CDebuggeeSessionTest::SetUp()
{
    // A skip or a failed ASSERT in SetUp also keeps the test's body from running.
    if (!m_debuggee.Compiled())
        GTEST_SKIP() << "no JDK to compile and run the debuggee";
    ASSERT_TRUE(m_debuggee.StartServer(m_mainClass)) << m_debuggee.Output().toStdString();
    m_session.Connection().port = m_debuggee.Port();
    m_session.Start();
    ASSERT_TRUE(m_session.WaitForVersion()) << m_session.Messages().toStdString();
}

void CDebuggeeSessionTest::ExpectStop(const QStringList& commands, const QString& stop)
{
    // Taken before sending, so that a quick stop is not mistaken for an old one. With two stops
    // heard, this waits for a third and compares the entry at index 2.
    const int before = int(m_session.Debugger().Hits().size());
    m_session.Send(commands);
    ASSERT_TRUE(m_session.WaitForHits(before + 1)) << m_session.Messages().toStdString();
    ASSERT_EQ(m_session.Debugger().Hits().value(before), stop) << m_session.Messages().toStdString();
}

QStringList CDebuggeeSessionTest::Frames()
{
    const int before = int(m_session.Debugger().Contexts().size());
    QueueStackFrameRequest(m_session.Connection(), -1);
    // An EXPECT, since ASSERT cannot be used in a function that returns a value. If no frames
    // arrive, the result is an empty list.
    EXPECT_TRUE(
        testsupport::PumpUntil([&] { return m_session.Debugger().Contexts().size() > before; }, 60000))
        << m_session.Messages().toStdString();
    return m_session.Debugger().Contexts().value(before);
}

void CDebuggeeSessionTest::ExpectVmDeath(const QStringList& commands)
{
    m_session.Send(commands);
    ASSERT_TRUE(m_session.WaitForMessage(u"The Java VM has died\r\n"_s))
        << m_session.Messages().toStdString();
}

} // namespace jdwptest
