#pragma once

#include "platform/FileResult.h"
#include "workspace/ftp/FtpSiteWork.h"

#include <QString>
#include <optional>

// Downloads of single files of an FTP tab into the data folder's "FtpTemp"
// folder, each on a thread of its own with its own connection.

// What happens to the local copy once it arrived.
enum class FtpDownloadThen {
    NotifyScript, // "OnNotify" of the FTP download event script gets its path
    OpenDocument, // the program opens it as a document
};

// The local copy's path for a remote file: the FtpTemp folder and the last
// part of the remote path. Nothing when that part is no safe file name (a
// name from a server must not lead out of the folder).
std::optional<QString> FtpTempPath(const QString& remotePath);

// The work that brings a remote file ('/' path with its folder) to a local
// path, replacing a file there.
FtpWork DownloadWork(const QString& remotePath, const QString& localPath);

// The download itself, on the calling thread: the site's log-on, the file
// into its FtpTemp path (a copy there before is replaced). The local path,
// or the text of what went wrong.
struct CFtpDownloadResult {
    platform::FileResult result;
    QString localPath;
};
CFtpDownloadResult DownloadFtpFile(const QString& siteName, const QString& remotePath);

// Starts a download thread; a failure is written to the "FTP" output tab.
// A remote path without '/' does nothing.
void StartFtpDownload(const QString& siteName, const QString& remotePath, FtpDownloadThen then);
