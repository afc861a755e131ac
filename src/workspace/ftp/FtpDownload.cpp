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

#include <thread>

using namespace Qt::StringLiterals;
using namespace platform;
using namespace platform::inet;

namespace {

const QString DownloadScript = u"\\Eventhandlers\\Ftp\\OnDownloadComplete.script"_s;

void Deliver(const QString& localPath, FtpDownloadThen then)
{
    if (!HasMainFrame() || IsMainFrameShuttingDown())
        return;
    if (then == FtpDownloadThen::OpenDocument) {
        QString path = localPath;
        SendMainFrameMessage(WM_IDE_OPEN_DOCUMENT, 1, LParam(&path));
        return;
    }
    const QString script = ResolveEventScriptPath(DownloadScript);
    if (script.isEmpty())
        return;
    CScriptFunctionCall call { script, u"OnNotify"_s, { Variant(localPath) }, {}, true };
    PostMainFrameMessage(WM_IDE_RUN_SCRIPT_FUNCTION, 0, 0, MakeRecord(std::move(call)));
}

} // namespace

std::optional<QString> FtpTempPath(const QString& remotePath)
{
    const QString name = remotePath.mid(remotePath.lastIndexOf(u'/') + 1);
    if (!IsSafeEntryName(name) || GetDataFolder().isEmpty())
        return std::nullopt;
    return PathHelpers::Join(PathHelpers::Join(GetDataFolder(), u"FtpTemp"_s), name);
}

CFtpDownloadResult DownloadFtpFile(const QString& siteName, const QString& remotePath)
{
    const qsizetype slash = remotePath.lastIndexOf(u'/');
    const QString folder = slash > 0 ? remotePath.left(slash) : u"/"_s;
    const QString name = remotePath.mid(slash + 1);
    const std::optional<QString> localPath = FtpTempPath(remotePath);
    if (!localPath)
        return { FileResult::Failure(u"\"%1\" is no name a local file may have"_s.arg(name)), {} };
    if (!CreateDirectoryPath(PathHelpers::Directory(*localPath)))
        return { FileResult::Failure(u"The folder of \"%1\" cannot be made"_s.arg(*localPath)), {} };
    FtpConnection connection;
    const CFtpSiteLogOn logOn = LogOnToFtpSite(connection, siteName);
    if (!logOn.ok)
        return { FileResult::Failure(logOn.errorText), {} };
    const bool done = connection.SetCurrentDirectory(folder)
        && connection.Download(name, *localPath, FtpTransferType::Binary, ExistingFile::Replace);
    const InetError error = connection.Error();
    connection.Close();
    if (!done)
        return { FileResult::Failure(u"Download of %1 failed: %2"_s.arg(remotePath, error.text.left(1024))),
            {} };
    return { FileResult::Success(), *localPath };
}

void StartFtpDownload(const QString& siteName, const QString& remotePath, FtpDownloadThen then)
{
    if (!remotePath.contains(u'/'))
        return;
    std::thread([siteName, remotePath, then] {
        const CFtpDownloadResult download = DownloadFtpFile(siteName, remotePath);
        if (download.result) {
            if (then == FtpDownloadThen::OpenDocument)
                RememberFtpRemoteCopy(download.localPath, { siteName, remotePath });
            Deliver(download.localPath, then);
        } else
            PostFtpOutputText(download.result.message, OUTPUT_APPEND_LINE);
    }).detach();
}
