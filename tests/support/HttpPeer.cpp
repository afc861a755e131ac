/*
 * Runs python3's http.server as a child process and learns its port from its output; the port
 * stays 0 if the start or the announcement fails.
 */
#include "support/HttpPeer.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace testsupport {

CHttpPeer::CHttpPeer(const QString& folder)
{
    // Port 0 lets the system choose a free one; the server prints it.
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    // With -u Python does not buffer its output, so the port line comes through the pipe at once.
    m_server.start(u"python3"_s,
        { u"-u"_s, u"-m"_s, u"http.server"_s, u"0"_s, u"--bind"_s, u"127.0.0.1"_s, u"--directory"_s,
            folder });
    if (!m_server.waitForStarted(10000))
        return;
    const QRegularExpression announcement(uR"(port (\d+))"_s);
    // Gathered across reads, because the announcement may arrive in pieces.
    QByteArray said;
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && m_server.state() == QProcess::Running) {
        m_server.waitForReadyRead(200);
        said += m_server.readAll();
        const QRegularExpressionMatch match = announcement.match(QString::fromUtf8(said));
        if (match.hasMatch()) {
            m_port = match.captured(1).toInt();
            return;
        }
    }
}

CHttpPeer::~CHttpPeer()
{
    // Waiting after the kill lets the process finish before m_server is destroyed.
    m_server.kill();
    m_server.waitForFinished(5000);
}

QString CHttpPeer::Url(const QString& path) const
{
    return u"http://127.0.0.1:%1/%2"_s.arg(m_port).arg(path);
}

} // namespace testsupport
