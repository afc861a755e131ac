#pragma once

#include "platform/inet/InetErrors.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <optional>

namespace platform::inet {

// One blocking TCP stream for the mail and FTP clients. Every wait has a
// time-out, and Abort (from any thread) wakes a blocked call and makes it
// fail, so a transfer can be stopped. Reading is buffered: ReadLine and
// ReadSome share the buffer. Owned and used by one thread; only Abort may
// come from another.
class TcpLink {
public:
    using Milliseconds = std::chrono::milliseconds;

    TcpLink() = default;
    ~TcpLink();
    TcpLink(const TcpLink&) = delete;
    TcpLink& operator=(const TcpLink&) = delete;

    // Looks the host up and connects to the first address that answers.
    bool Connect(const QString& host, quint16 port, Milliseconds timeout);
    // Takes a socket that is already connected (an accepted data connection).
    void Adopt(int descriptor);
    bool IsOpen() const { return m_descriptor.load() >= 0; }
    void Close();
    // Shuts the stream down so that a blocked call returns; any thread.
    void Abort();
    bool WasAborted() const { return m_aborted.load(); }

    void SetTimeout(Milliseconds timeout) { m_timeout = timeout; }
    Milliseconds Timeout() const { return m_timeout; }

    // One line up to and without its LF (a CR before it is dropped too).
    // A line longer than maxBytes, the end of the stream, a time-out or an
    // error give nothing and set Error(); an overlong line is consumed up to
    // its LF when it comes within the time-out.
    std::optional<QByteArray> ReadLine(qsizetype maxBytes);
    // Up to `size` bytes: the count, 0 at the end of the stream, -1 on error.
    qint64 ReadSome(char* data, qint64 size);
    bool WriteAll(const QByteArray& bytes);
    bool WriteAll(const char* data, qint64 size);

    // The addresses of the two ends, as dotted text and port.
    QString LocalAddress() const;
    QString PeerAddress() const;
    const InetError& Error() const { return m_error; }

private:
    bool WaitFor(short events);
    qint64 Fill();
    void Fail(int code, const QString& text);

    std::atomic<int> m_descriptor { -1 };
    std::atomic<bool> m_aborted { false };
    Milliseconds m_timeout { 30000 };
    QByteArray m_buffer; // received and not yet read
    InetError m_error;
};

// A server text as scripts give it: "host" or "host:port" ("[v6]:port"
// for an IPv6 address). The port is the default when none is given;
// nothing when the port is not a number from 1 to 65535.
struct HostAndPort {
    QString host;
    quint16 port = 0;
};
std::optional<HostAndPort> SplitHostAndPort(const QString& text, quint16 defaultPort);

// A listening socket for one incoming data connection (active FTP).
class TcpListener {
public:
    TcpListener() = default;
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // Listens on the given local address with a port the system chooses.
    bool Listen(const QString& address);
    quint16 Port() const { return m_port; }
    // Accepts one connection into the link; false on time-out or error.
    bool Accept(TcpLink& link, std::chrono::milliseconds timeout);

private:
    int m_descriptor = -1;
    quint16 m_port = 0;
};

} // namespace platform::inet
