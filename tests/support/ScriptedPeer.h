#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace testsupport {

// A real server for a test, run by python3 from a script in
// tests/fixtures/inet/ on 127.0.0.1 and a port the system chose; the script
// prints "port N" once it listens. The process ends with the object (or
// earlier with Kill). Test thread only.
class CScriptedPeer {
public:
    CScriptedPeer(const QString& script, const QStringList& arguments);
    ~CScriptedPeer();
    CScriptedPeer(const CScriptedPeer&) = delete;
    CScriptedPeer& operator=(const CScriptedPeer&) = delete;

    bool IsRunning() const { return m_port != 0; }
    quint16 Port() const { return m_port; }
    // "127.0.0.1:<port>".
    QString HostAndPort() const;
    // What the process said before it announced its port (why it failed).
    QString Said() const { return m_said; }
    qint64 ProcessId() const { return m_server.processId(); }
    void Kill();

private:
    QProcess m_server;
    quint16 m_port = 0;
    QString m_said;
};

} // namespace testsupport

// Skips the test with the peer's own words when its server could not start;
// under CI (where the install script brings every server) that fails instead.
#define TAVELIN_REQUIRE_PEER(peer)                                                                           \
    do {                                                                                                     \
        if (!(peer).IsRunning()) {                                                                           \
            if (qEnvironmentVariableIsSet("CI"))                                                             \
                FAIL() << "the test server did not start: " << (peer).Said().toStdString();                  \
            GTEST_SKIP() << "the test server did not start: " << (peer).Said().toStdString();                \
        }                                                                                                    \
    } while (false)
