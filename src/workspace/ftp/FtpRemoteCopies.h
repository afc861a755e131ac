#pragma once

#include "platform/FileResult.h"
#include "workspace/ftp/FtpSiteWork.h"

#include <QString>
#include <optional>

// The local copies of remote files that the FTP tab opened as documents, and
// what becomes of them when the user saves one: the saved copy goes back to
// the server it came from, on a thread of its own, and the user hears how it
// went ("FTP" output tab and status bar on success; a message that says the
// file was saved only locally when the upload failed). Copies are known by
// their local path for the session. Any thread.

struct CFtpRemoteFile {
    QString siteName;
    QString remotePath; // with its folder, '/'-separated
};

// Remembers where a local copy came from (a later download of the same
// name replaces the entry).
void RememberFtpRemoteCopy(const QString& localPath, const CFtpRemoteFile& remote);
std::optional<CFtpRemoteFile> FtpRemoteFileOfCopy(const QString& localPath);

// The work that puts a local file over a remote one ('/' path with its folder).
FtpWork UploadWork(const QString& localPath, const QString& remotePath);

// A document wrote this file at the user's request: when it is the copy of a
// remote file, starts its upload and reports the outcome on the
// user-interface thread. Other files are left alone.
void UploadSavedFtpCopy(const QString& localPath);
