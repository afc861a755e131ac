// A JDWP session with a VM that answers as the input says, after a valid
// handshake: the session's framing, reply routing, event handling and the
// readers of every reply, run on the session's own thread as in the program.
//
// The input: a first line of jdb command texts separated by ';', queued when
// the session starts (so that it asks for breakpoints, frames, values), then
// the VM's script (ScriptedJdwpVm.h); a first script byte of 0x80 or more
// makes the debugger show a variables tree at stops. At the end of the
// script the VM closes the connection.

#include "FuzzTarget.h"
#include "ScriptedJdwpVm.h"
#include "debuggers/jdwp/JPDAConnection.h"
#include "debuggers/jdwp/JPDAConnectionThread.h"
#include "debuggers/jdwp/JPDADebuggerLink.h"
#include "debuggers/jdwp/JdbCommandText.h"
#include "platform/MessageHub.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// How long a session may take to end after the VM closed.
constexpr auto SessionEndWait = 10s;

class CQuietDebugger final : public CJPDADebuggerLink {
public:
    explicit CQuietDebugger(bool showsVariables)
        : m_showsVariables(showsVariables)
    {
    }
    void NotifyHandler(const QString&, const QString&) override { }
    void FireResume(bool) override { }
    void FireBreakpointHit(const QString& className, int line) override
    {
        FuzzCheck(line >= -1, "a stop is at a line or none");
        (void)className;
    }
    bool ShowsVariables() const override { return m_showsVariables; }
    void FireContext(const QStringList&, CXRootTreeNode*) override { }

private:
    bool m_showsVariables;
};

} // namespace

TAVELIN_FUZZ_TARGET(jdwp_session)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype lineEnd = input.indexOf('\n');
    const QString commands = QString::fromUtf8(lineEnd < 0 ? QByteArray() : input.left(lineEnd));
    const QByteArray script = lineEnd < 0 ? input : input.mid(lineEnd + 1);

    int port = 0;
    const int listener = fuzzjdwp::ListenOnLoopback(port);
    if (listener < 0)
        return;
    // Both live as long as the program: a session that never ends keeps
    // telling its debugger.
    static CQuietDebugger plain(false);
    static CQuietDebugger showingVariables(true);
    CQuietDebugger& debugger
        = !script.isEmpty() && (quint8(script[0]) & 0x80) != 0 ? showingVariables : plain;
    auto connection = std::make_shared<CJPDAConnection>();
    connection->host = QStringLiteral("127.0.0.1");
    connection->port = port;
    connection->debugger = &debugger;
    connection->vmStartWait = 50ms;
    connection->connectRetryDelay = 10ms;
    connection->SetMessageWriter([](const QString&) {});

    std::thread vm([listener, script] {
        pollfd ready { listener, POLLIN, 0 };
        if (::poll(&ready, 1, 5000) <= 0)
            return;
        const int socket = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            return;
        fuzzjdwp::CScriptedVm(socket, script).Play();
        ::shutdown(socket, SHUT_RDWR);
        ::close(socket);
    });
    StartJPDAConnectionThread(connection);
    for (const QString& command : commands.split(u';', Qt::SkipEmptyParts))
        QueueJdbCommand(*connection, command + u'\n');
    vm.join();
    ::close(listener);
    // The session's variables tree reaches this thread by messages.
    const auto deadline = std::chrono::steady_clock::now() + SessionEndWait;
    bool finished = false;
    while (!finished && std::chrono::steady_clock::now() < deadline) {
        platform::MessageHub::PumpPending();
        finished = connection->WaitFinished(10ms);
    }
    if (!finished) {
        connection->EndEvent().Set();
        finished = connection->WaitFinished(SessionEndWait);
    }
    FuzzCheck(finished, "the session ends once the VM has closed the connection");
}
