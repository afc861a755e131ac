/*
 * Runs a piece of work on an FTP site from log-on to close and turns its outcome into a
 * FileResult. StartOnFtpSite wraps RunOnFtpSite in a detached thread and queues the result to the
 * application object's thread. The path helpers split a remote path and enter its folder.
 */
#include "workspace/ftp/FtpSiteWork.h"

#include "platform/inet/FtpConnection.h"
#include "tools/FtpSites.h"

#include <QCoreApplication>
#include <thread>

using namespace Qt::StringLiterals;
using namespace platform::inet;

platform::FileResult RunOnFtpSite(const QString& siteName, const QString& failure, const FtpWork& work)
{
    FtpConnection connection;
    const CFtpSiteLogOn logOn = LogOnToFtpSite(connection, siteName);
    if (!logOn.ok)
        return platform::FileResult::Failure(logOn.errorText);
    // Work on absolute paths does not need the initial folder: a site whose
    // initial folder went is still reached, as the FTP tab reaches it.
    if (!logOn.initialFolder.isEmpty())
        connection.SetCurrentDirectory(logOn.initialFolder);
    const bool done = work(connection);
    // Read before the close, so that the text describes the work's failure.
    const InetError error = connection.Error();
    connection.Close();
    if (!done)
        return platform::FileResult::Failure(failure + u": "_s + error.text.left(1024));
    return platform::FileResult::Success();
}

void StartOnFtpSite(const QString& siteName, const QString& failure, FtpWork work,
    std::function<void(const platform::FileResult&)> done)
{
    std::thread([siteName, failure, work = std::move(work), done = std::move(done)] {
        const platform::FileResult result = RunOnFtpSite(siteName, failure, work);
        // Without an application object there is no thread to report to, and the outcome is
        // dropped.
        if (QCoreApplication* application = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                application, [done, result] { done(result); }, Qt::QueuedConnection);
    }).detach();
}

QString FtpOutcomeLine(const QString& what, const platform::FileResult& result)
{
    return what + u"... "_s + (result ? u"done"_s : result.message);
}

CRemotePathParts SplitRemotePath(const QString& remotePath)
{
    const qsizetype slash = remotePath.lastIndexOf(u'/');
    // A slash at 0 ("/a.txt") or none at all ("a.txt", -1) both give the folder "/"; mid(slash +
    // 1) yields "a.txt" either way.
    return { slash > 0 ? remotePath.left(slash) : u"/"_s, remotePath.mid(slash + 1) };
}

bool EnterRemoteFolder(FtpConnection& connection, const QString& folder)
{
    return folder.isEmpty() || connection.SetCurrentDirectory(folder);
}
