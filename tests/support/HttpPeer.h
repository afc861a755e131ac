#pragma once

#include <QProcess>
#include <QString>

namespace testsupport {

// A real HTTP server on 127.0.0.1 and a free port for a test's downloads:
// python3's http.server serving one folder (200 with the file, 404 without).
// The process ends with the object. Test thread only.
class CHttpPeer {
public:
    explicit CHttpPeer(const QString& folder);
    ~CHttpPeer();
    CHttpPeer(const CHttpPeer&) = delete;
    CHttpPeer& operator=(const CHttpPeer&) = delete;

    bool IsRunning() const { return m_port != 0; }
    // "http://127.0.0.1:<port>/" + the path.
    QString Url(const QString& path) const;

private:
    QProcess m_server;
    int m_port = 0;
};

} // namespace testsupport
