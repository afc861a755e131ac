/*
 * Maps local copies to the remote files they came from and sends a saved copy back to its server.
 * RememberFtpRemoteCopy fills the map; UploadSavedFtpCopy looks the saved path up and, when it is
 * found, runs UploadWork on another thread, after which ReportUpload tells the user. One mutex
 * guards the map and is not held during a transfer.
 */
#include "workspace/ftp/FtpRemoteCopies.h"

#include "base/MainFrameRequests.h"
#include "base/OutputWriter.h"
#include "platform/MessageBox.h"
#include "platform/inet/FtpConnection.h"
#include "tools/FtpMessages.h"
#include "tools/FtpSites.h"
#include "workspace/ftp/FtpSiteWork.h"

#include <QFileInfo>
#include <map>
#include <mutex>

using namespace Qt::StringLiterals;
using namespace platform::inet;

namespace {

std::mutex copiesMutex;
std::map<QString, CFtpRemoteFile> copies; // by canonical local path; guarded by copiesMutex

QString CopyKey(const QString& localPath)
{
    // The canonical path gives one key to different spellings of a file, such as one with ".." or
    // through a symbolic link. It is empty for a file that does not exist; the absolute path is
    // the key then.
    const QString canonical = QFileInfo(localPath).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(localPath).absoluteFilePath() : canonical;
}

QString RemoteName(const CFtpRemoteFile& remote)
{
    return remote.siteName + u':' + remote.remotePath;
}

QString UploadText(const QString& localPath, const CFtpRemoteFile& remote)
{
    return u"Uploading \"%1\" to %2"_s.arg(localPath, RemoteName(remote));
}

// On the user-interface thread, once the upload ended.
void ReportUpload(const QString& localPath, const CFtpRemoteFile& remote, const platform::FileResult& result)
{
    const QString line = FtpOutcomeLine(UploadText(localPath, remote), result);
    PostFtpOutputText(line, OUTPUT_APPEND_LINE);
    if (result) {
        MainFrameRequests().SetStatusText(line);
        return;
    }
    platform::DoMessageBox(u"\"%1\" was saved to its local copy only: it was NOT uploaded to %2.\n\n%3"_s.arg(
                               localPath, RemoteName(remote), result.message),
        platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

QString UploadFailure(const QString& siteName, const QString& localPath, const QString& remotePath)
{
    return u"Upload of %1 to %2:%3 failed"_s.arg(localPath, siteName, remotePath);
}

} // namespace

FtpWork UploadWork(const QString& localPath, const QString& remotePath)
{
    // For "/pub/a.txt" this enters "/pub" and stores the file as "a.txt". The captured copies keep
    // the work independent of the caller's strings.
    return [localPath, remote = SplitRemotePath(remotePath)](FtpConnection& connection) {
        return connection.SetCurrentDirectory(remote.folder)
            && connection.Upload(localPath, remote.name, FtpTransferType::Binary);
    };
}

void RememberFtpRemoteCopy(const QString& localPath, const CFtpRemoteFile& remote)
{
    const std::lock_guard lock(copiesMutex);
    copies[CopyKey(localPath)] = remote;
}

std::optional<CFtpRemoteFile> FtpRemoteFileOfCopy(const QString& localPath)
{
    // The key needs the file system but no shared state, so it is made before the lock is taken.
    const QString key = CopyKey(localPath);
    const std::lock_guard lock(copiesMutex);
    const auto found = copies.find(key);
    if (found == copies.end())
        return std::nullopt;
    // Returns a copy, which stays usable after the lock is released and the entry is replaced.
    return found->second;
}

void UploadSavedFtpCopy(const QString& localPath)
{
    const std::optional<CFtpRemoteFile> remote = FtpRemoteFileOfCopy(localPath);
    if (!remote)
        return;
    // The callback owns its copy of the remote file: it runs after this function has returned, and
    // reports the target this upload used even if the map entry has changed since.
    StartOnFtpSite(remote->siteName, UploadFailure(remote->siteName, localPath, remote->remotePath),
        UploadWork(localPath, remote->remotePath),
        [localPath, remote = *remote](
            const platform::FileResult& result) { ReportUpload(localPath, remote, result); });
}
