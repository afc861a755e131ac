/*
 * Wraps non-blocking sockets in calls that block for a limited time. Each read or write first
 * waits in poll through WaitFor and then moves what the socket allows, so time-outs and cancelling
 * are handled in one place. A link gets its socket from Connect, or from a listener that accepts
 * one and passes it to Adopt. The descriptor and the abort flag are atomic because Abort touches
 * them from another thread; the buffer and the error belong to the thread that uses the link.
 */
#include "platform/inet/TcpLink.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace platform::inet {

namespace {

QString SystemText(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

// Waits for a non-blocking connect; the socket's own error when it ends.
int FinishConnect(int descriptor, std::chrono::milliseconds timeout)
{
    pollfd entry { descriptor, POLLOUT, 0 };
    const int ready = ::poll(&entry, 1, int(timeout.count()));
    if (ready == 0)
        return ETIMEDOUT;
    if (ready < 0)
        return errno;
    // The socket turns writable when the attempt ends either way, so only SO_ERROR tells success
    // (0) from failure.
    int error = 0;
    socklen_t length = sizeof error;
    ::getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &length);
    return error;
}

// Gives the address without the port, and an empty text for families other than IPv4 and IPv6.
QString AddressText(const sockaddr_storage& address)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET)
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
    else if (address.ss_family == AF_INET6)
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text);
    return QString::fromLatin1(text);
}

} // namespace

std::optional<HostAndPort> SplitHostAndPort(const QString& text, quint16 defaultPort)
{
    QString host = text.trimmed();
    QString port;
    // In "[::1]:25" the bracket closes at index 4, so the port is "25" and the host "::1".
    // Anything but a colon after the bracket is refused.
    if (host.startsWith(u'[')) {
        const qsizetype close = host.indexOf(u']');
        if (close < 0)
            return std::nullopt;
        if (host.mid(close + 1).startsWith(u':'))
            port = host.mid(close + 2);
        else if (close + 1 != host.size())
            return std::nullopt;
        host = host.mid(1, close - 1);
    } else if (host.count(u':') == 1) {
        port = host.section(u':', 1);
        host = host.section(u':', 0, 0);
    }
    // Text with several colons and no brackets, such as "::1", arrives here whole as the host.
    // "host:" also gets the default port, while "host:0" is refused below.
    if (port.isEmpty())
        return HostAndPort { host, defaultPort };
    bool ok = false;
    const uint number = port.toUInt(&ok);
    if (!ok || number == 0 || number > 65535)
        return std::nullopt;
    return HostAndPort { host, quint16(number) };
}

TcpLink::~TcpLink()
{
    Close();
}

bool TcpLink::Connect(const QString& host, quint16 port, Milliseconds timeout)
{
    Close();
    // Clears an earlier Abort, since the flag would otherwise make every later wait fail.
    m_aborted = false;
    m_error = {};
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray service = QByteArray::number(port);
    if (::getaddrinfo(host.toUtf8().constData(), service.constData(), &hints, &found) != 0 || !found) {
        Fail(ErrorNameNotResolved, u"The server name %1 could not be resolved"_s.arg(host));
        return false;
    }
    int lastError = ECONNREFUSED;
    for (addrinfo* address = found; address; address = address->ai_next) {
        // The socket must be non-blocking from the start, or connect itself could block for longer
        // than the time-out. The time-out applies to each address, so a host with three silent
        // addresses can take three times as long.
        const int descriptor
            = ::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (descriptor < 0) {
            lastError = errno;
            continue;
        }
        int error = ::connect(descriptor, address->ai_addr, address->ai_addrlen) == 0 ? 0 : errno;
        if (error == EINPROGRESS)
            error = FinishConnect(descriptor, timeout);
        if (error == 0) {
            // Sends small writes such as command lines at once instead of holding them back to be
            // joined with later ones.
            const int on = 1;
            ::setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            m_descriptor = descriptor;
            break;
        }
        // The last address tried decides the error: a refusal followed by a time-out is reported
        // as ErrorTimeout.
        lastError = error;
        ::close(descriptor);
    }
    ::freeaddrinfo(found);
    if (m_descriptor < 0) {
        Fail(lastError == ETIMEDOUT ? ErrorTimeout : ErrorCannotConnect,
            u"Cannot connect to %1 port %2: %3"_s.arg(host).arg(port).arg(SystemText(lastError)));
        return false;
    }
    return true;
}

// The link owns the descriptor from here on and closes it. The socket is made non-blocking because
// the listener accepts it without that flag.
void TcpLink::Adopt(int descriptor)
{
    Close();
    m_aborted = false;
    m_error = {};
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) | O_NONBLOCK);
    m_descriptor = descriptor;
}

void TcpLink::Close()
{
    // Swapping in -1 first means a second Close finds nothing to close. Unread buffered bytes are
    // dropped too, so they cannot appear in the next connection.
    const int descriptor = m_descriptor.exchange(-1);
    if (descriptor >= 0)
        ::close(descriptor);
    m_buffer.clear();
}

void TcpLink::Abort()
{
    // The flag must be set before the shutdown: the woken thread checks it to tell cancelling from
    // a closed stream. The descriptor is only shut down here, and closing it stays with Close.
    m_aborted = true;
    const int descriptor = m_descriptor.load();
    if (descriptor >= 0)
        ::shutdown(descriptor, SHUT_RDWR);
}

void TcpLink::Fail(int code, const QString& text)
{
    m_error = { code, text };
}

bool TcpLink::WaitFor(short events)
{
    const int descriptor = m_descriptor.load();
    if (descriptor < 0) {
        Fail(ErrorConnectionAborted, u"The connection is closed"_s);
        return false;
    }
    pollfd entry { descriptor, events, 0 };
    int ready;
    do
        ready = ::poll(&entry, 1, int(m_timeout.count()));
    while (ready < 0 && errno == EINTR);
    // Checked before the result of poll, because a shutdown socket counts as ready and would look
    // like a normal wake-up.
    if (m_aborted) {
        Fail(ErrorOperationCancelled, u"The operation was cancelled"_s);
        return false;
    }
    if (ready == 0) {
        Fail(ErrorTimeout, u"The operation timed out"_s);
        return false;
    }
    if (ready < 0) {
        Fail(ErrorConnectionAborted, SystemText(errno));
        return false;
    }
    return true;
}

qint64 TcpLink::Fill()
{
    char chunk[65536];
    const qint64 got = ReadSome(chunk, sizeof chunk);
    if (got > 0)
        m_buffer.append(chunk, got);
    return got;
}

std::optional<QByteArray> TcpLink::ReadLine(qsizetype maxBytes)
{
    qsizetype searched = 0;
    bool overlong = false;
    for (;;) {
        const qsizetype end = m_buffer.indexOf('\n', searched);
        if (end >= 0) {
            QByteArray line = m_buffer.left(end);
            // The line leaves the buffer before its length is checked, so after a refusal the next
            // read starts at the following line. The limit counts the CR: with maxBytes 10, nine
            // characters and a CR still fit.
            m_buffer.remove(0, end + 1);
            if (overlong || line.size() > maxBytes) {
                Fail(ErrorProtocol, u"The server sent a line longer than %1 bytes"_s.arg(maxBytes));
                return std::nullopt;
            }
            if (line.endsWith('\r'))
                line.chop(1);
            return line;
        }
        if (m_buffer.size() > maxBytes + 1) {
            overlong = true;
            m_buffer.clear();
        }
        searched = m_buffer.size();
        const qint64 got = Fill();
        // ReadSome gives 0 at the end of the stream without setting an error, so one is set here;
        // for -1 it is already set.
        if (got == 0) {
            Fail(ErrorConnectionAborted, u"The server closed the connection"_s);
            return std::nullopt;
        }
        if (got < 0)
            return std::nullopt;
    }
}

qint64 TcpLink::ReadSome(char* data, qint64 size)
{
    // Bytes that ReadLine received beyond its line come first, and the call returns with them even
    // when they are fewer than asked for. The size must be above 0, as a result of 0 means the end
    // of the stream.
    if (!m_buffer.isEmpty()) {
        const qint64 taken = std::min<qint64>(size, m_buffer.size());
        std::memcpy(data, m_buffer.constData(), std::size_t(taken));
        m_buffer.remove(0, taken);
        return taken;
    }
    for (;;) {
        if (!WaitFor(POLLIN))
            return -1;
        const ssize_t got = ::recv(m_descriptor.load(), data, std::size_t(size), 0);
        if (got >= 0) {
            // A shutdown by Abort also makes recv return 0, and the flag keeps that from passing
            // as a complete transfer.
            if (got == 0 && m_aborted) {
                Fail(ErrorOperationCancelled, u"The operation was cancelled"_s);
                return -1;
            }
            return got;
        }
        if (errno != EAGAIN && errno != EINTR) {
            Fail(ErrorConnectionAborted, SystemText(errno));
            return -1;
        }
    }
}

bool TcpLink::WriteAll(const QByteArray& bytes)
{
    return WriteAll(bytes.constData(), bytes.size());
}

bool TcpLink::WriteAll(const char* data, qint64 size)
{
    while (size > 0) {
        if (!WaitFor(POLLOUT))
            return false;
        // One send may take only part: of 100000 bytes it may accept 60000, and the loop goes on
        // with the other 40000. MSG_NOSIGNAL turns a write to a closed connection into an error
        // instead of a SIGPIPE that would end the process. After a failure, part of the data may
        // already be sent.
        const ssize_t sent = ::send(m_descriptor.load(), data, std::size_t(size), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            Fail(m_aborted ? ErrorOperationCancelled : ErrorConnectionAborted, SystemText(errno));
            return false;
        }
        data += sent;
        size -= sent;
    }
    return true;
}

QString TcpLink::LocalAddress() const
{
    sockaddr_storage address {};
    socklen_t length = sizeof address;
    if (::getsockname(m_descriptor.load(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return {};
    return AddressText(address);
}

QString TcpLink::PeerAddress() const
{
    sockaddr_storage address {};
    socklen_t length = sizeof address;
    if (::getpeername(m_descriptor.load(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return {};
    return AddressText(address);
}

TcpListener::~TcpListener()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

bool TcpListener::Listen(const QString& address)
{
    // The port stays 0, which lets the system choose one; getsockname then reads it back. Only
    // IPv4 text is accepted.
    sockaddr_in local {};
    local.sin_family = AF_INET;
    if (::inet_pton(AF_INET, address.toLatin1().constData(), &local.sin_addr) != 1)
        return false;
    m_descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_descriptor < 0)
        return false;
    socklen_t length = sizeof local;
    if (::bind(m_descriptor, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0
        || ::listen(m_descriptor, 1) != 0
        || ::getsockname(m_descriptor, reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return false;
    m_port = ntohs(local.sin_port);
    return true;
}

bool TcpListener::Accept(TcpLink& link, std::chrono::milliseconds timeout)
{
    pollfd entry { m_descriptor, POLLIN, 0 };
    // The listening socket itself is blocking, so this wait is what limits accept4 to the
    // time-out.
    if (m_descriptor < 0 || ::poll(&entry, 1, int(timeout.count())) <= 0)
        return false;
    const int accepted = ::accept4(m_descriptor, nullptr, nullptr, SOCK_CLOEXEC);
    if (accepted < 0)
        return false;
    link.Adopt(accepted);
    return true;
}

} // namespace platform::inet
