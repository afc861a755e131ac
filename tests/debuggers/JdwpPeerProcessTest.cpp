// Which local process may take a listening debugger's port: only the
// debuggee's own process tree, whoever connects first; with no debuggee,
// only a process of the user's own.

#include "JdwpTestSupport.h"
#include "debuggers/jdwp/JPDAKernelTables.h"
#include "debuggers/jdwp/JPDAPeerProcess.h"
#include "debuggers/jdwp/JPDASocket.h"

#include <QProcess>
#include <QStringList>
#include <arpa/inet.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

int PortOf(int socket)
{
    sockaddr_in address {};
    socklen_t length = sizeof address;
    getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// The next connection to the listening socket, or -1 after ten seconds.
int AcceptWithin(int listening)
{
    pollfd ready { listening, POLLIN, 0 };
    if (poll(&ready, 1, 10000) != 1)
        return -1;
    return AcceptConnection(listening);
}

// A shell that runs the script with PORT set to the port.
std::unique_ptr<QProcess> StartShell(const QString& script, int port)
{
    auto shell = std::make_unique<QProcess>();
    shell->start(u"bash"_s, { u"-c"_s, QString(script).replace(u"PORT"_s, QString::number(port)) });
    shell->waitForStarted();
    return shell;
}

void EndShell(QProcess& shell)
{
    shell.kill();
    shell.waitForFinished();
}

} // namespace

TEST(JdwpPeerProcess, OnlyTheRootProcessAndItsDescendantsAreTheDebuggee)
{
    const int listening = ListenOn(QString(), 0);
    ASSERT_GE(listening, 0);
    const int port = PortOf(listening);
    // A process that is none of the connecting ones' ancestors.
    QProcess bystander;
    bystander.start(u"sleep"_s, { u"30"_s });
    ASSERT_TRUE(bystander.waitForStarted());

    struct Case {
        const char* name;
        QString script; // empty: this test process connects itself
        std::function<pid_t(const QProcess* shell)> root;
        bool accepted;
    };
    const auto shellPid = [](const QProcess* shell) { return pid_t(shell->processId()); };
    const auto ownPid = [](const QProcess*) { return getpid(); };
    const auto bystanderPid = [&](const QProcess*) { return pid_t(bystander.processId()); };
    const Case cases[] = {
        { "the root itself", u"exec 3<>/dev/tcp/127.0.0.1/PORT; sleep 30"_s, shellPid, true },
        { "a grandchild", u"(exec 3<>/dev/tcp/127.0.0.1/PORT; sleep 30) & wait"_s, shellPid, true },
        { "the root's parent", {}, shellPid, false },
        { "a process outside the tree", u"exec 3<>/dev/tcp/127.0.0.1/PORT; sleep 30"_s, bystanderPid, false },
        // A process may rename itself: a name that ends the status line early
        // must not make it the root's child. (The shell waits, so that it
        // keeps its name rather than becoming the sleep.)
        { "a process outside the tree naming itself the root's child",
            uR"(printf 'x) S %1 \n' >/proc/$BASHPID/comm; exec 3<>/dev/tcp/127.0.0.1/PORT; sleep 30 & wait)"_s
                .arg(bystander.processId()),
            bystanderPid, false },
        { "this process for itself", {}, ownPid, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The shell of a case without a script is only a would-be root.
        const std::unique_ptr<QProcess> shell
            = StartShell(c.script.isEmpty() ? u"sleep 30"_s : c.script, port);
        const int own = c.script.isEmpty() ? StartConnect(u"127.0.0.1"_s, port) : -1;
        const int accepted = AcceptWithin(listening);
        ASSERT_GE(accepted, 0);
        EXPECT_EQ(IsPeerInProcessTree(accepted, c.root(shell.get())), c.accepted);
        CloseSocket(accepted);
        CloseSocket(own);
        EndShell(*shell);
    }
    EXPECT_FALSE(IsPeerInProcessTree(listening, getpid())) << "a socket with no peer";
    EndShell(bystander);
    CloseSocket(listening);
}

TEST(JdwpPeerProcess, TheUserOwningTheCallersSocketIsTold)
{
    const int listening = ListenOn(QString(), 0);
    ASSERT_GE(listening, 0);
    const int own = StartConnect(u"127.0.0.1"_s, PortOf(listening));
    const int accepted = AcceptWithin(listening);
    ASSERT_GE(accepted, 0);
    EXPECT_TRUE(IsPeerOwnedByUser(accepted, geteuid()));
    EXPECT_FALSE(IsPeerOwnedByUser(accepted, geteuid() + 1));
    EXPECT_FALSE(IsPeerOwnedByUser(listening, geteuid())) << "a socket with no peer";
    CloseSocket(accepted);
    CloseSocket(own);

    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    QProcess stranger;
    ASSERT_TRUE(jdwptest::StartAsOtherUser(
        stranger, u"exec 3<>/dev/tcp/127.0.0.1/%1; sleep 30"_s.arg(PortOf(listening))));
    const int fromStranger = AcceptWithin(listening);
    ASSERT_GE(fromStranger, 0);
    EXPECT_FALSE(IsPeerOwnedByUser(fromStranger, geteuid()));
    EXPECT_TRUE(IsPeerOwnedByUser(fromStranger, jdwptest::OtherUserId));
    CloseSocket(fromStranger);
    EndShell(stranger);
    CloseSocket(listening);
}

TEST(JdwpPeerProcess, AProcessThatEndsWhileItsStatusIsReadHasNoParent)
{
    QProcess process;
    process.start(u"sleep"_s, { u"30"_s });
    ASSERT_TRUE(process.waitForStarted());
    std::ifstream stat("/proc/" + std::to_string(process.processId()) + "/stat");
    ASSERT_TRUE(stat.is_open());
    process.kill();
    process.waitForFinished();
    EXPECT_EQ(ParentInStat(stat), std::nullopt);
}
