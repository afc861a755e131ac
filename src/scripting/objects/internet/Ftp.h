#pragma once

#include "platform/automation/AutomationObject.h"
#include "platform/automation/Variant.h"
#include "platform/inet/FtpConnection.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>

// A script's FTP connection: open a server, list, rename and delete on it,
// and upload and download files, at once or on a worker thread that reports
// to the handler script (see FtpTransfer.h). Members other than `type`,
// `open` and `close` need an open connection and otherwise answer FALSE, 0,
// "" or an empty value; none raises a script error. Log-on failures are
// written to the output panel; the password never is. Used on the calling
// script's thread; one lock serialises the members.
class CXftp final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXftp;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXftp; }
    const platform::MemberTable& DispatchMembers() const override;

    CXftp() = default;
    explicit CXftp(const QString& handlerScript);
    ~CXftp() override;

    // Script members.
    QString Type() const;
    platform::Variant Close();
    bool Open(QString server, platform::Variant user, platform::Variant password, platform::Variant port,
        platform::Variant proxyName, platform::Variant proxyBypass);
    bool SetDirectory(QString folder);
    QString GetDirectory();
    bool CreateDirectory(QString folder);
    bool Rename(QString from, QString to);
    bool RemoveFile(QString name);
    bool RemoveDirectory(QString folder);
    platform::Variant FindItems(QString pattern);
    std::int32_t GetLength(QString pattern);
    bool GetFile(QString remote, QString local, platform::Variant failIfExists, platform::Variant binary,
        platform::Variant asynchronous);
    bool PutFile(QString local, QString remote, platform::Variant binary, platform::Variant asynchronous);
    QString Command(QString command, platform::Variant);

    // The time-out of each wait on the server, for this object's connection
    // and its transfers (tests shorten it).
    void SetTimeout(std::chrono::milliseconds timeout);

private:
    struct Match {
        QString folder; // absolute, without a trailing '/' unless it is the root
        std::vector<platform::inet::FtpEntry> entries;
    };
    std::optional<Match> FindMatches(const QString& pattern);
    platform::inet::FtpLogin Login() const;

    mutable std::mutex m_mutex;
    QString m_agent;
    QString m_proxyName;
    QString m_proxyBypass;
    QString m_server;
    quint16 m_port = 0;
    QString m_user;
    QString m_password;
    std::chrono::milliseconds m_timeout { 30000 };
    std::unique_ptr<platform::inet::FtpConnection> m_connection; // null when not open
    QString m_handlerScript;
};
