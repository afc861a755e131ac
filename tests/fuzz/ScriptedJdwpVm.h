// A Java VM's side of a JDWP connection for the fuzz targets of the JDWP
// client: it answers the handshake, then plays a script of bytes, one step
// per byte:
//   0: read the client's next command and reply to it: an error byte (0 for
//      bytes below 0x80), a body length byte and that many body bytes (after
//      a few waits for a command that did not come, no more are awaited);
//   1: send raw bytes: a length byte and that many bytes;
//   2: send a composite event: a suspend policy byte, an event count byte, a
//      body length byte and that many body bytes;
//   3: send the VM's start event.
// At the end of the script the caller closes the connection. Header only,
// as every fuzz binary builds from its target's one source.

#pragma once

#include <QByteArray>
#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fuzzjdwp {

// How long the VM waits for a command before it goes on with its script,
// and how many such waits an input may spend (a client that has nothing to
// ask must not make every input slow).
inline constexpr int CommandWaitMs = 200;
inline constexpr int MaxCommandWaitsMissed = 3;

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
inline int ListenOnLoopback(int& port)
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

// A socket connected to the port on the loopback address, or -1.
inline int ConnectToLoopback(int port)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(quint16(port));
    if (socket >= 0 && ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return socket;
    if (socket >= 0)
        ::close(socket);
    return -1;
}

} // namespace fuzzjdwp
