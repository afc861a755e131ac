/*
 * Starts a Python server script and reads its output until a line such as "port 8080" tells where
 * it listens. The constructor blocks until then; a port still at 0 afterwards means the start
 * failed, and m_said holds what is known of the reason.
 */
#include "support/ScriptedPeer.h"

#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace testsupport {

CScriptedPeer::CScriptedPeer(const QString& script, const QStringList& arguments)
{
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    // The servers come as Debian packages of the system's python3, which
    // another python3 first on the PATH would not see.
    const QString python = QFile::exists(u"/usr/bin/python3"_s) ? u"/usr/bin/python3"_s : u"python3"_s;
    // Without -u Python buffers output to a pipe, and the port line could stay unseen while the
    // server waits for clients.
    m_server.start(python, QStringList { u"-u"_s, FixturePath(u"inet/"_s + script) } + arguments);
    if (!m_server.waitForStarted(10000)) {
        m_said = m_server.errorString();
        return;
    }
    // Multiline matching lets the announcement follow other lines, such as warnings from the
    // merged error output.
    const QRegularExpression announcement(uR"(^port (\d+)$)"_s, QRegularExpression::MultilineOption);
    QByteArray said;
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && m_server.state() == QProcess::Running) {
        m_server.waitForReadyRead(100);
        said += m_server.readAll();
        const QRegularExpressionMatch match = announcement.match(QString::fromUtf8(said));
        if (match.hasMatch()) {
            m_port = quint16(match.captured(1).toUInt());
            return;
        }
    }
    // Picks up what was written since the last read, such as the traceback of a script that has
    // just ended.
    said += m_server.readAll();
    m_said = QString::fromUtf8(said);
}

CScriptedPeer::~CScriptedPeer()
{
    Kill();
}

void CScriptedPeer::Kill()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

QString CScriptedPeer::HostAndPort() const
{
    return u"127.0.0.1:%1"_s.arg(m_port);
}

} // namespace testsupport
