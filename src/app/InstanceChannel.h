#pragma once

#include "platform/FileResult.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>

class QLocalServer;
class QLocalSocket;

// The single-instance channel: the running instance listens on a local socket
// in the user's runtime folder, and a second start hands its request there
// and ends. Only a folder that belongs to the user and that no one else may
// enter (mode 0700) is used, and the server also asks each peer for its user
// and refuses every other user, so no other account can make the program
// open files or run scripts. A request is one text in UTF-8 ended by a zero
// byte, at most MaxDdeRequestBytes long; the server answers one byte ('1')
// once it has taken the request. UI thread (the server); the client may run
// anywhere.

// The socket of the program's own request service ("tavelin", topic
// "system"), or empty when the runtime folder is missing or not private.
QString InstanceChannelPath();
// Whether a folder belongs to this user and no one else may enter it.
bool IsPrivateFolder(const QString& folder);

// The start lock that serialises starts: the first instance holds it until
// its main window exists, so that a start meanwhile waits and then forwards.
// A lock file beside the socket, locked with flock; released by the process
// ending too.
class CInstanceLock {
public:
    explicit CInstanceLock(const QString& path);
    ~CInstanceLock();
    CInstanceLock(const CInstanceLock&) = delete;
    CInstanceLock& operator=(const CInstanceLock&) = delete;

    bool TryAcquire();
    // Waits at most `milliseconds` for the lock.
    bool Acquire(int milliseconds);
    void Release();
    bool IsHeld() const noexcept { return m_held; }

private:
    QString m_path;
    int m_fd = -1;
    bool m_held = false;
};

// The listening end. Each accepted request is handed to the handler in the
// order the requests arrived.
class CInstanceServer : public QObject {
    Q_OBJECT

public:
    using RequestHandler = std::function<void(const QString& request)>;
    // Told about each refused connection (another user, an over-long or
    // malformed request), for the log.
    using RefusalHandler = std::function<void(const QString& reason)>;

    CInstanceServer(RequestHandler onRequest, RefusalHandler onRefusal, QObject* parent = nullptr);
    ~CInstanceServer() override;

    // Listens on the path, replacing a socket file that no server answers
    // on; `worldAccess` lets other users connect (tests of the peer check).
    platform::FileResult Listen(const QString& path, bool worldAccess = false);
    QString Path() const;

private:
    void Accept();
    void Read(QLocalSocket* socket);
    void Refuse(QLocalSocket* socket, const QString& reason);

    RequestHandler m_onRequest;
    RefusalHandler m_onRefusal;
    QLocalServer* m_server;
    std::map<QLocalSocket*, QByteArray> m_pending; // bytes read so far per connection
};

enum class ForwardResult { Delivered, NoServer, TooLong, NotTaken };
// Connects to a running instance and hands it the request; waits at most
// `milliseconds` for each step. Refuses a request over the length limit
// without connecting, and speaks only to a server of this user.
ForwardResult ForwardRequest(const QString& path, const QString& request, int milliseconds);
// Whether a server of this user answers on the path.
bool IsInstanceRunning(const QString& path, int milliseconds);
