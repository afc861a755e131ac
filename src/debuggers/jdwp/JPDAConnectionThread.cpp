#include "debuggers/jdwp/JPDAConnectionThread.h"

#include "base/TrackedJob.h"
#include "debuggers/jdwp/JPDAConnection.h"
#include "debuggers/jdwp/JPDAPeerProcess.h"
#include "debuggers/jdwp/JPDASession.h"
#include "debuggers/jdwp/JPDASessionCommands.h"
#include "debuggers/jdwp/JPDASocket.h"
#include "debuggers/jdwp/JPDATransport.h"
#include "tools/SessionScripts.h"

#include <QByteArray>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QByteArray HandshakeText = QByteArrayLiteral("JDWP-Handshake");
const QString RefusedPeerMessage
    = u"Refused a connection from a process that is not the debugged program\r\n"_s;
const QString RefusedUserMessage = u"Refused a connection from a process of another user\r\n"_s;
constexpr std::chrono::milliseconds LoopTick = 100ms;
constexpr int MaxConnectRetries = 10;

std::atomic<int>& RunningConnections()
{
    static std::atomic<int> running = 0;
    return running;
}

// Counts one connection thread while it runs.
class CRunningConnection {
public:
    CRunningConnection() { ++RunningConnections(); }
    ~CRunningConnection() { --RunningConnections(); }
    CRunningConnection(const CRunningConnection&) = delete;
    CRunningConnection& operator=(const CRunningConnection&) = delete;
};

// Stopping this job from the user interface ends a session that has no
// debuggee process of its own to end it.
class CJPDASessionJob : public CTrackedJob {
public:
    explicit CJPDASessionJob(CJPDAConnection& connection)
        : m_connection(connection)
    {
    }
    void Stop() override { m_connection.EndEvent().Set(); }

private:
    CJPDAConnection& m_connection;
};

enum class Wake { Ready, Ended, TimedOut };

// The phase before the session: a socket to the VM and the handshake. Waits
// watch the end event and the debuggee process, so stopping the session or
// the death of the process ends a connect or a listen that still waits.
class CConnectionSetup {
public:
    CConnectionSetup(CJPDAConnection& connection, int processFd)
        : m_connection(connection)
        , m_processFd(processFd)
    {
    }

    // A connected socket after the handshake, or -1; Reported() then says
    // whether the failure was written to the output.
    int Run();
    bool Reported() const noexcept { return m_reported; }

private:
    Wake WaitFor(int fd, short events, std::chrono::milliseconds timeout);
    int Connect();
    int Accept();
    // Whether the caller may take the session; a refusal is written.
    bool IsExpectedPeer(int fd) const;
    bool Handshake(int fd);
    void Report(const QString& text);
    QString Hint() const;

    CJPDAConnection& m_connection;
    int m_processFd;
    bool m_reported = false;
};

Wake CConnectionSetup::WaitFor(int fd, short events, std::chrono::milliseconds timeout)
{
    std::array<pollfd, 3> watched {
        pollfd { m_connection.EndEvent().Descriptor(), POLLIN, 0 },
        pollfd { m_processFd, POLLIN, 0 },
        pollfd { fd, events, 0 },
    };
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const int ready = poll(watched.data(), fd >= 0 ? 3 : 2, int(std::max<std::int64_t>(left.count(), 0)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || watched[0].revents || watched[1].revents)
            return Wake::Ended;
        if (ready == 0)
            return Wake::TimedOut;
        return Wake::Ready;
    }
}

QString CConnectionSetup::Hint() const
{
    return m_connection.processId == 0
        ? u"Check to make sure you started a java.exe process on the target machine.\r\n"_s
        : u"Check to make sure you do not have an orphaned java.exe process on the target machine.\r\n"_s;
}

void CConnectionSetup::Report(const QString& text)
{
    m_connection.WriteMessage(text);
    m_reported = true;
}

int CConnectionSetup::Connect()
{
    for (int failures = 0;; ++failures) {
        const int fd = StartConnect(m_connection.host, m_connection.port);
        int error = fd < 0 ? errno : 0;
        if (fd >= 0) {
            if (WaitFor(fd, POLLOUT, std::chrono::hours(24)) == Wake::Ended) {
                CloseSocket(fd);
                return -1;
            }
            error = ConnectError(fd);
            if (error == 0)
                return fd;
            CloseSocket(fd);
        }
        const bool retryable = error == ECONNREFUSED || error == ENETUNREACH || error == ETIMEDOUT;
        if (!retryable && fd < 0)
            return -1; // the name did not resolve or no socket could be made
        if (!retryable || failures >= MaxConnectRetries) {
            Report(SystemErrorText(error) + u"\r\n"_s + Hint());
            return -1;
        }
        // A VM still starting refuses at once on this machine: give it time.
        if (WaitFor(-1, 0, m_connection.connectRetryDelay) == Wake::Ended)
            return -1;
    }
}

bool CConnectionSetup::IsExpectedPeer(int fd) const
{
    // Any local process may reach a loopback port; whoever came first would
    // take the session. With a debuggee of our own only its process tree may;
    // with none (the user starts the VM), only the user's own processes.
    if (m_connection.processId != 0 && !IsPeerInProcessTree(fd, m_connection.processId)) {
        m_connection.WriteMessage(RefusedPeerMessage);
        return false;
    }
    if (m_connection.processId == 0 && !IsPeerOwnedByUser(fd, geteuid())) {
        m_connection.WriteMessage(RefusedUserMessage);
        return false;
    }
    return true;
}

int CConnectionSetup::Accept()
{
    const int bound = m_connection.TakeListeningSocket();
    const int listening = bound >= 0 ? bound : ListenOn(m_connection.host, m_connection.port);
    if (listening < 0)
        return -1;
    int fd = -1;
    while (fd < 0) {
        if (WaitFor(listening, POLLIN, std::chrono::hours(24)) == Wake::Ended)
            break;
        fd = AcceptConnection(listening);
        if (fd < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != ECONNABORTED && errno != EINTR) {
            Report(SystemErrorText(errno) + u"\r\n"_s + Hint());
            break;
        }
        if (fd >= 0 && !IsExpectedPeer(fd)) {
            CloseSocket(fd);
            fd = -1;
        }
    }
    CloseSocket(listening);
    return fd;
}

bool CConnectionSetup::Handshake(int fd)
{
    for (qsizetype sent = 0; sent < HandshakeText.size();) {
        if (WaitFor(fd, POLLOUT, std::chrono::hours(24)) == Wake::Ended)
            return false;
        const ssize_t written = send(fd, HandshakeText.constData() + sent,
            size_t(HandshakeText.size() - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return false;
        sent += std::max<ssize_t>(written, 0);
    }
    QByteArray answer(HandshakeText.size(), '\0');
    for (qsizetype received = 0; received < answer.size();) {
        if (WaitFor(fd, POLLIN, std::chrono::hours(24)) == Wake::Ended)
            return false;
        const ssize_t read
            = recv(fd, answer.data() + received, size_t(answer.size() - received), MSG_DONTWAIT);
        if (read == 0 || (read < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return false; // the peer closed: the session ends without a word
        received += std::max<ssize_t>(read, 0);
    }
    if (answer != HandshakeText) {
        // Whatever answered is no Java VM: nothing it sends can be trusted.
        Report(u"The peer did not answer the JDWP handshake: \"%1\"\r\n"_s.arg(QString::fromLatin1(answer)));
        return false;
    }
    return true;
}

int CConnectionSetup::Run()
{
    const int fd = m_connection.listen ? Accept() : Connect();
    if (fd < 0)
        return -1;
    if (!Handshake(fd)) {
        CloseSocket(fd);
        m_reported = true;
        return -1;
    }
    return fd;
}

int OpenProcessDescriptor(pid_t pid)
{
    return pid == 0 ? -1 : int(syscall(SYS_pidfd_open, pid, 0));
}

void RunSession(CJPDAConnection& connection, int fd, int processFd)
{
    CJPDASession session(connection, fd, processFd);
    const auto handshakeDone = std::chrono::steady_clock::now();
    while (session.PollOnce(session.MainTransport(), LoopTick) == SessionWait::GoOn) {
        if (std::chrono::steady_clock::now() - handshakeDone >= connection.vmStartWait
            && session.MarkVmStarted())
            connection.LowerHold();
    }
    if (session.PeerClosed() && session.SentCount() > 0)
        connection.WriteMessage(
            u"The connection to the Java VM closed before it answered %1 command(s)\r\n"_s.arg(
                session.SentCount()));
}

int RunConnection(const std::shared_ptr<CJPDAConnection>& connection)
{
    const CRunningConnection counted;
    // The job list owns the job: stopping it from the user interface may
    // delete it before the session ends.
    CJPDASessionJob* job = connection->processId == 0 ? new CJPDASessionJob(*connection) : nullptr;
    const platform::CountedRef<CJPDACommand> idSizes(new CJPDAIDSizesCommand);
    connection->AddNew(idSizes.get());
    const platform::CountedRef<CJPDACommand> version(new CJPDAVersionVMCommand);
    connection->AddNew(version.get());

    const int processFd = OpenProcessDescriptor(connection->processId);
    int result = 0;
    if (connection->processId == 0 || processFd >= 0) {
        CConnectionSetup setup(*connection, processFd);
        const int fd = setup.Run();
        if (fd >= 0) {
            RunSession(*connection, fd, processFd);
            CloseSocket(fd);
        } else if (!setup.Reported()) {
            result = -1;
        }
    }
    if (processFd >= 0)
        close(processFd);
    if (job) {
        DeleteTrackedJobIfAlive(job);
        if (!connection->cleanupScript.isEmpty())
            RunSessionScript(connection->cleanupScript, QString());
    }
    return result;
}

} // namespace

void StartJPDAConnectionThread(std::shared_ptr<CJPDAConnection> connection, std::function<void()> whenEnded)
{
    std::thread([connection, whenEnded = std::move(whenEnded)] {
        const int result = RunConnection(connection);
        if (whenEnded)
            whenEnded();
        connection->Finish(result);
    }).detach();
}

int RunningJPDAConnections()
{
    return RunningConnections();
}
