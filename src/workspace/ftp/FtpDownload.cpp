/*
 * Brings one remote file into the data folder's FtpTemp folder and hands the local path on.
 * StartFtpDownload runs DownloadFtpFile on a detached thread; that takes the path from FtpTempPath
 * and runs DownloadWork through RunOnFtpSite. Only a successful download reaches Deliver, which
 * opens the copy or queues a script call; a failure goes to the FTP output as text.
 */
#include "workspace/ftp/FtpDownload.h"

#include "base/FileUtilities.h"
#include "base/FolderLayout.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/OutputWriter.h"
#include "base/ScriptCallRecords.h"
#include "platform/PathHelpers.h"
#include "platform/inet/FtpConnection.h"
#include "platform/inet/FtpListing.h"
#include "scripthost/EventScripts.h"
#include "tools/FtpMessages.h"
#include "tools/FtpSites.h"
#include "workspace/ftp/FtpRemoteCopies.h"
#include "workspace/ftp/FtpSiteWork.h"

#include <thread>

using namespace Qt::StringLiterals;
using namespace platform;
using namespace platform::inet;

namespace {

const QString DownloadScript = u"\\Eventhandlers\\Ftp\\OnDownloadComplete.script"_s;

void Deliver(const QString& localPath, FtpDownloadThen then)
{
    // The detached download thread can outlast the main window, so nothing is delivered once that
    // is gone or closing.
    if (!HasMainFrame() || IsMainFrameShuttingDown())
        return;
    if (then == FtpDownloadThen::OpenDocument) {
        QString path = localPath;
        // The message carries the address of a local, so it is sent, not posted: `path` must live
        // until the receiver has read it.
        SendMainFrameMessage(WM_IDE_OPEN_DOCUMENT, 1, LParam(&path));
        return;
    }
    const QString script = ResolveEventScriptPath(DownloadScript);
    if (script.isEmpty())
        return;
    // A posted message is handled after this function may have returned, so the call travels in a
    // record of its own.
    CScriptFunctionCall call { script, u"OnNotify"_s, { Variant(localPath) }, {}, true };
    PostMainFrameMessage(WM_IDE_RUN_SCRIPT_FUNCTION, 0, 0, MakeRecord(std::move(call)));
}

} // namespace

std::optional<QString> FtpTempPath(const QString& remotePath)
{
    // Without a '/' lastIndexOf gives -1 and mid(0) keeps the whole text; "/pub/" gives an empty
    // name.
    const QString name = remotePath.mid(remotePath.lastIndexOf(u'/') + 1);
    if (!IsSafeEntryName(name) || GetDataFolder().isEmpty())
        return std::nullopt;
    return PathHelpers::Join(PathHelpers::Join(GetDataFolder(), u"FtpTemp"_s), name);
}

FtpWork DownloadWork(const QString& remotePath, const QString& localPath)
{
    // Both paths are captured by value because the work may run after the caller's strings are
    // gone. A folder that cannot be entered ends it before any transfer.
    return [localPath, remote = SplitRemotePath(remotePath)](FtpConnection& connection) {
        return connection.SetCurrentDirectory(remote.folder)
            && connection.Download(remote.name, localPath, FtpTransferType::Binary, ExistingFile::Replace);
    };
}

CFtpDownloadResult DownloadFtpFile(const QString& siteName, const QString& remotePath)
{
    const std::optional<QString> localPath = FtpTempPath(remotePath);
    if (!localPath)
        return { FileResult::Failure(
                     u"\"%1\" is no name a local file may have"_s.arg(SplitRemotePath(remotePath).name)),
            {} };
    if (!CreateDirectoryPath(PathHelpers::Directory(*localPath)))
        return { FileResult::Failure(u"The folder of \"%1\" cannot be made"_s.arg(*localPath)), {} };
    const FileResult result = RunOnFtpSite(
        siteName, u"Download of %1 failed"_s.arg(remotePath), DownloadWork(remotePath, *localPath));
    return { result, result ? *localPath : QString() };
}

void StartFtpDownload(const QString& siteName, const QString& remotePath, FtpDownloadThen then)
{
    if (!remotePath.contains(u'/'))
        return;
    std::thread([siteName, remotePath, then] {
        const CFtpDownloadResult download = DownloadFtpFile(siteName, remotePath);
        if (download.result) {
            // The origin is recorded before the document opens, so that even an immediate save
            // finds it and starts the upload.
            if (then == FtpDownloadThen::OpenDocument)
                RememberFtpRemoteCopy(download.localPath, { siteName, remotePath });
            Deliver(download.localPath, then);
        } else
            PostFtpOutputText(download.result.message, OUTPUT_APPEND_LINE);
    }).detach();
}
