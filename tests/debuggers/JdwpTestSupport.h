#pragma once

#include "debuggers/jdwp/JPDAConnection.h"
#include "debuggers/jdwp/JPDADebuggerLink.h"
#include "debuggers/jdwp/JPDAQuery.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/types.h>

class CJPDASession;

// What the JDWP tests run: a connection whose messages and debugger calls
// are recorded, and real Java debuggees.
namespace jdwptest {

// A debugger that remembers what its session told it; any thread.
class CRecordingDebugger : public CJPDADebuggerLink {
public:
    void NotifyHandler(const QString& name, const QString& text) override;
    void FireResume(bool step) override;
    void FireBreakpointHit(const QString& className, int line) override;
    void FireContext(const QStringList& frames, CXRootTreeNode* variables) override;

    QStringList Versions() const;
    QStringList Resumes() const;
    QStringList Hits() const;
    QList<QStringList> Contexts() const;

private:
    mutable std::mutex m_lock;
    QStringList m_versions; // guarded by m_lock
    QStringList m_resumes; // guarded by m_lock
    QStringList m_hits; // guarded by m_lock
    QList<QStringList> m_contexts; // guarded by m_lock
};

// One session with its messages recorded. The destructor stops a session
// still running and waits for its thread.
class CRecordedSession {
public:
    CRecordedSession();
    ~CRecordedSession();

    CJPDAConnection& Connection() { return *m_connection; }
    CRecordingDebugger& Debugger() { return *m_debugger; }
    // Makes the session tell another debugger (before Start).
    void UseDebugger(std::unique_ptr<CRecordingDebugger> debugger);
    void Start();
    // True once the thread has torn the session down.
    bool WaitFinished();
    QString Messages() const;
    bool WaitForMessage(const QString& part);
    bool WaitForVersion();
    // True once the debugger has heard of that many stops.
    bool WaitForHits(int count);
    // Queues jdb command texts, each with its line end.
    void Send(const QStringList& commands);

private:
    std::unique_ptr<CRecordingDebugger> m_debugger;
    std::shared_ptr<CJPDAConnection> m_connection;
    std::shared_ptr<std::mutex> m_lock;
    std::shared_ptr<QString> m_messages; // guarded by *m_lock
    bool m_started = false;
};

// A Java program compiled with -g in a folder of its own and run under the
// JDWP agent. Skips are the caller's: Start fails without a JDK.
class CDebuggee {
public:
    // The sources by file name; the bare ones are compiled first, without
    // any debugging information, and must not use the others.
    explicit CDebuggee(const QList<std::pair<QString, QString>>& sources,
        const QList<std::pair<QString, QString>>& bareSources = {});
    ~CDebuggee();

    bool Compiled() const { return m_compiled; }
    // Starts mainClass with the agent options (server=y: the VM listens on a
    // port of its choosing, which Port() then gives; server=n: it connects to
    // the port given).
    bool StartServer(const QString& mainClass);
    bool StartClient(const QString& mainClass, int debuggerPort);
    int Port() const { return m_port; }
    qint64 ProcessId() const { return m_process.processId(); }
    void Kill();
    bool WaitForExit();
    QString Output();

private:
    bool Start(const QString& mainClass, const QString& agentOptions);
    bool Compile(const QList<std::pair<QString, QString>>& sources, const QString& debugOption);

    QTemporaryDir m_folder;
    QProcess m_process;
    bool m_compiled = false;
    int m_port = 0;
    QByteArray m_output;
};

// The fixture of the tests against a real VM: the debuggee started with its
// VM listening, and the recorded session connected to it and told the VM's
// version. Skips without a JDK.
class CDebuggeeSessionTest : public ::testing::Test {
protected:
    CDebuggeeSessionTest(const QList<std::pair<QString, QString>>& sources,
        const QList<std::pair<QString, QString>>& bareSources, const QString& mainClass);
    void SetUp() override;

    // Sends the commands and asserts the next stop ("Class:line").
    void ExpectStop(const QStringList& commands, const QString& stop);
    // The frames of the last stop, as the context handler hears them.
    QStringList Frames();
    // Sends the commands and asserts that the VM dies.
    void ExpectVmDeath(const QStringList& commands);

    CDebuggee m_debuggee;
    CRecordedSession m_session;

private:
    QString m_mainClass;
};

// A TCP port nobody listens on right now.
int FreePort();

// The account another user's process runs as: "nobody", which every system
// has. Switching to it needs root.
constexpr uid_t OtherUserId = 65534;

// Starts the bash command as `OtherUserId`; false when it could not start.
bool StartAsOtherUser(QProcess& process, const QString& bashCommand);

// Waits, pumping this thread's events, until the future is ready; false
// when it is not within a minute.
bool WaitForFuture(const std::future<void>& future);

// Runs the work on the session's connection thread and gives its result;
// none when the session did not run it within a minute.
template <class T>
std::optional<T> OnConnectionThread(CJPDAConnection& connection, std::function<T(CJPDASession&)> work)
{
    auto result = std::make_shared<std::optional<T>>();
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    RunOnConnectionThread(connection, [=](CJPDASession& session) {
        *result = work(session);
        done->set_value();
    });
    if (!WaitForFuture(finished))
        return std::nullopt;
    return *result;
}

} // namespace jdwptest
