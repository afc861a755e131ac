#pragma once

#include "platform/FileResult.h"

#include <QString>
#include <functional>

namespace platform::inet {
class FtpConnection;
}

// One piece of work on an FTP site over a connection of its own: the site's
// log-on (which enters the site's initial folder), the work, the close. What
// went wrong comes back as "<failure>: <the server's or the network's text>".
// Passwords never appear in these texts. Any thread.

using FtpWork = std::function<bool(platform::inet::FtpConnection&)>;

platform::FileResult RunOnFtpSite(const QString& siteName, const QString& failure, const FtpWork& work);

// The same on a thread of its own; `done` gets the outcome on the
// user-interface thread (never when the program has gone by then).
void StartOnFtpSite(const QString& siteName, const QString& failure, FtpWork work,
    std::function<void(const platform::FileResult&)> done);

// The one line a transfer writes to the FTP tab once it has ended: what it
// did ("Uploading ... to ..."), then "done" or what went wrong.
QString FtpOutcomeLine(const QString& what, const platform::FileResult& result);

// The folder and the name of a remote '/' path: "/pub/a.txt" gives "/pub"
// and "a.txt", "/a.txt" gives "/" and "a.txt".
struct CRemotePathParts {
    QString folder;
    QString name;
};
CRemotePathParts SplitRemotePath(const QString& remotePath);

// Enters a remote folder; an empty folder stays in the log-on's folder.
bool EnterRemoteFolder(platform::inet::FtpConnection& connection, const QString& folder);
