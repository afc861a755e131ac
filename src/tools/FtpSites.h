#pragma once

#include "platform/FileResult.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace platform {
class Archive;
}
namespace platform::inet {
class FtpConnection;
}

// One FTP site definition: where the server is, how to log on, which folder
// to start in. Stored in "FTPSites.bin" (see CFtpSiteList).
struct CFtpSite {
    QString name;
    QString initialDirectory;
    QString host;
    QString userName; // empty: anonymous
    QString password;
    QString proxyName;
    QString proxyBypass;
    quint16 port = 0; // 0: the FTP port, shown as 21
    int savePassword = 1;
    int lastChosen = 0;
    int passive = 0;

    // One record of the file, written or read.
    void Serialize(platform::Archive& archive);
};

// The program's FTP sites by exact name, loaded from "FTPSites.bin" in the
// data folder at start-up and written back at exit. The dialog edits it on
// the user-interface thread; FTP workers look sites up from any thread and
// get a copy, so an edit never pulls a site from under a connection. The
// file keeps a saved password scrambled (not encrypted) and is readable by
// its owner only.
class CFtpSiteList {
public:
    static CFtpSiteList& Instance();

    std::optional<CFtpSite> Find(const QString& name) const;
    QStringList Names() const;
    std::map<QString, CFtpSite> Sites() const;
    void Store(const CFtpSite& site);
    bool Remove(const QString& name);
    void Replace(std::map<QString, CFtpSite> sites);

    // Reads a file's sites into the list; damage ends the reading and keeps
    // the sites read before it.
    platform::FileResult Load(const QString& path);
    // Writes the list through a temporary file, owner-only; the list stays.
    platform::FileResult Save(const QString& path) const;

private:
    mutable std::mutex m_mutex;
    std::map<QString, CFtpSite> m_sites; // guarded by m_mutex
};

// At start-up and at exit: the file "FTPSites.bin" of the data folder.
void LoadFtpSites();
void SaveFtpSites();

// Logs a connection on to a site of the list (looked up now, so the latest
// edit counts): ok with the site's initial directory, or the text of what
// went wrong. The connection may be one that was open before (a reconnection).
struct CFtpSiteLogOn {
    bool ok = false;
    QString initialFolder;
    QString errorText;
};
CFtpSiteLogOn LogOnToFtpSite(platform::inet::FtpConnection& connection, const QString& siteName);

// As LogOnToFtpSite with a connection of its own: the connection, or nothing.
std::unique_ptr<platform::inet::FtpConnection> OpenFtpSiteConnection(
    const QString& siteName, QString& initialFolder, QString& errorText);

// The dialog's connection test, on a thread of its own: its course goes to
// the output panel's "FTP" tab.
void StartFtpConnectionTest(const QString& siteName);
// The test's lines, for any sink (the thread passes the output tab's writer).
void RunFtpConnectionTest(const QString& siteName, const std::function<void(const QString&)>& write);
