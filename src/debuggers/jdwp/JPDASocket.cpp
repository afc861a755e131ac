/*
 * Opens, accepts and closes the IPv4 TCP sockets behind a debugger connection, all of them
 * non-blocking; only the host lookup may block. The listening side calls ListenOn and then
 * AcceptConnection once a peer is waiting. The connecting side calls StartConnect, waits until the
 * descriptor is writable and asks ConnectError for the outcome. Nothing is remembered between
 * calls: the descriptor belongs to the caller, who gives it back through CloseSocket.
 */
#include "debuggers/jdwp/JPDASocket.h"

#include <QByteArray>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The IPv4 address of host (its first one), or false with errno set.
bool ResolveHost(const QString& host, in_addr& address)
{
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &found) != 0 || !found) {
        // getaddrinfo reports failure by its return value and need not set errno, which callers
        // read after a -1.
        errno = EHOSTUNREACH;
        return false;
    }
    address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

int NewSocket()
{
    // Both flags apply from creation on, so connect cannot block and a program started through
    // exec does not inherit the descriptor.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd >= 0) {
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    return fd;
}

// close may overwrite errno, so the error of the call that failed is carried across it.
int FailClosing(int fd)
{
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
}

} // namespace

int ListenOn(const QString& host, int port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (!host.isEmpty() && !ResolveHost(host, address.sin_addr))
        return -1;
    const int fd = NewSocket();
    if (fd < 0)
        return -1;
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 1) != 0)
        return FailClosing(fd);
    return fd;
}

int StartConnect(const QString& host, int port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    if (!ResolveHost(host.isEmpty() ? u"localhost"_s : host, address.sin_addr))
        return -1;
    const int fd = NewSocket();
    if (fd < 0)
        return -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS)
        return FailClosing(fd);
    return fd;
}

int ConnectError(int socket)
{
    int error = 0;
    socklen_t length = sizeof error;
    // Reading SO_ERROR also clears it: a second call for the same failed connect would report 0.
    if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return errno;
    return error;
}

int AcceptConnection(int listeningSocket)
{
    // On Linux an accepted socket does not inherit the listener's non-blocking flag, so it is
    // requested again.
    const int fd = accept4(listeningSocket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) {
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    return fd;
}

void CloseSocket(int socket)
{
    if (socket >= 0) {
        shutdown(socket, SHUT_RDWR);
        close(socket);
    }
}

QString SystemErrorText(int error)
{
    return QString::fromLocal8Bit(strerror(error));
}
