// A JDWP session with a VM that answers as the input says, after a valid
// handshake: the session's framing, reply routing, event handling and the
// readers of every reply, run on the session's own thread as in the program.
//
// The input: a first line of jdb command texts separated by ';', queued when
// the session starts (so that it asks for breakpoints, frames, values), then
// the VM's script, one step per byte:
//   0: read the session's next command and reply to it: an error byte (0 for
//      bytes below 0x80), a body length byte and that many body bytes (after
//      a few waits for a command that did not come, no more are awaited);
//   1: send raw bytes: a length byte and that many bytes;
//   2: send a composite event: a suspend policy byte, an event count byte, a
//      body length byte and that many body bytes;
//   3: send the VM's start event.
// At the end of the script the VM closes the connection.

#include "FuzzTarget.h"
#include "debuggers/jdwp/JPDAConnection.h"
#include "debuggers/jdwp/JPDAConnectionThread.h"
#include "debuggers/jdwp/JPDADebuggerLink.h"
#include "debuggers/jdwp/JdbCommandText.h"
#include "platform/MessageHub.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <arpa/inet.h>
#include <chrono>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// How long the VM waits for a command before it goes on with its script,
// and how many such waits an input may spend (a session that has nothing to
// ask must not make every input slow).
constexpr int CommandWaitMs = 200;
constexpr int MaxCommandWaitsMissed = 3;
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

// The VM's side of the connection, played from the script on a thread of
// its own.
class CScriptedVm {
public:
    CScriptedVm(int socket, QByteArray script)
        : m_socket(socket)
        , m_script(std::move(script))
    {
    }

    void Play()
    {
        if (!Handshake())
            return;
        while (m_next < m_script.size()) {
            switch (Byte() % 4) {
            case 0:
                ReplyToNextCommand();
                break;
            case 1:
                Send(Bytes(Byte()));
                break;
            case 2:
                SendEvent();
                break;
            default:
                SendVmStart();
                break;
            }
        }
    }

private:
    bool Handshake()
    {
        const QByteArray handshake("JDWP-Handshake");
        return Receive(int(handshake.size()), 5000) == handshake && Send(handshake);
    }

    void ReplyToNextCommand()
    {
        const quint8 errorByte = Byte();
        const QByteArray body = Bytes(Byte());
        if (m_waitsMissed >= MaxCommandWaitsMissed)
            return;
        const QByteArray header = Receive(11, CommandWaitMs);
        if (header.size() < 11) {
            ++m_waitsMissed;
            return;
        }
        const quint32 length = ReadU32(header, 0);
        if (length > 11)
            Receive(int(std::min<quint32>(length - 11, 1 << 20)), CommandWaitMs);
        const quint16 error = errorByte < 0x80 ? 0 : errorByte;
        QByteArray reply = Word(quint32(11 + body.size())) + header.mid(4, 4);
        reply += char(0x80);
        reply += char(error >> 8);
        reply += char(error & 0xFF);
        Send(reply + body);
    }

    void SendEvent()
    {
        const char suspendPolicy = char(Byte());
        const quint8 count = Byte();
        const QByteArray body = Bytes(Byte());
        QByteArray data;
        data += suspendPolicy;
        data += Word(count);
        data += body;
        Send(Command(64, 100, data));
    }

    void SendVmStart()
    {
        QByteArray data;
        data += char(2);
        data += Word(1);
        data += char(90); // VM start
        data += Word(0);
        data += QByteArray(7, '\0') + char(1);
        Send(Command(64, 100, data));
    }

    QByteArray Command(quint8 set, quint8 command, const QByteArray& data)
    {
        QByteArray packet = Word(quint32(11 + data.size())) + Word(m_packetId++);
        packet += char(0);
        packet += char(set);
        packet += char(command);
        return packet + data;
    }

    static QByteArray Word(quint32 value)
    {
        QByteArray word(4, '\0');
        for (int i = 0; i < 4; ++i)
            word[i] = char(value >> (24 - 8 * i));
        return word;
    }
    static quint32 ReadU32(const QByteArray& bytes, int at)
    {
        quint32 value = 0;
        for (int i = 0; i < 4; ++i)
            value = value << 8 | quint8(bytes[at + i]);
        return value;
    }

    quint8 Byte() { return m_next < m_script.size() ? quint8(m_script[m_next++]) : 0; }
    QByteArray Bytes(int count)
    {
        const QByteArray bytes = m_script.mid(m_next, count);
        m_next += bytes.size();
        return bytes;
    }

    bool Send(const QByteArray& bytes)
    {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const ssize_t written
                = ::send(m_socket, bytes.constData() + sent, std::size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (written <= 0)
                return false;
            sent += written;
        }
        return true;
    }

    QByteArray Receive(int count, int waitMs)
    {
        QByteArray bytes;
        while (bytes.size() < count) {
            pollfd ready { m_socket, POLLIN, 0 };
            if (::poll(&ready, 1, waitMs) <= 0)
                break;
            char chunk[4096];
            const ssize_t got = ::recv(
                m_socket, chunk, std::min<std::size_t>(sizeof chunk, std::size_t(count - bytes.size())), 0);
            if (got <= 0)
                break;
            bytes.append(chunk, got);
        }
        return bytes;
    }

    int m_socket;
    QByteArray m_script;
    qsizetype m_next = 0;
    quint32 m_packetId = 1;
    int m_waitsMissed = 0;
};

// A listening socket on the loopback address and a port of the system's choice.
int ListenOnLoopback(int& port)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(listener, 1) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (listener >= 0)
            ::close(listener);
        return -1;
    }
    port = ntohs(address.sin_port);
    return listener;
}

} // namespace

TAVELIN_FUZZ_TARGET(jdwp_session)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype lineEnd = input.indexOf('\n');
    const QString commands = QString::fromUtf8(lineEnd < 0 ? QByteArray() : input.left(lineEnd));
    const QByteArray script = lineEnd < 0 ? input : input.mid(lineEnd + 1);

    int port = 0;
    const int listener = ListenOnLoopback(port);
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
        CScriptedVm(socket, script).Play();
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
