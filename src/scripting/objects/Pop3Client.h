#pragma once

#include "platform/automation/AutomationObject.h"
#include "platform/automation/Variant.h"
#include "platform/inet/TcpLink.h"

#include <QString>
#include <cstdint>
#include <mutex>

// A script's POP3 mailbox: connect and log in, ask how many messages wait,
// and take them one by one as mail message objects; each message taken whole
// is deleted on the server. The host may name a port ("host:110"); without
// one the POP3 port is used. Every wait on the server has a time-out.
// Failures come back as results with a text in `errorMessage`; the password
// is never part of one. Used on the calling script's thread; one lock
// serialises the members.
class CXPOP3 final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXPOP3;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXPOP3; }
    const platform::MemberTable& DispatchMembers() const override;

    CXPOP3() = default;

    // Script members.
    QString GetPassword() const;
    void SetPassword(QString password);
    QString GetHost() const;
    void SetHost(QString host);
    QString GetUser() const;
    void SetUser(QString user);
    QString GetErrorMessage() const;
    bool Connect();
    std::int32_t GetMessageCount();
    platform::Variant GetNextMessage(platform::Variant);
    bool Disconnect();

    // The time-out of each wait on the server (tests shorten it).
    void SetTimeout(std::chrono::milliseconds timeout);

private:
    bool Exchange(const QString& command, const QString& failure);
    bool ReadReply(const QString& failure);
    std::optional<QByteArray> ReadMessageText();

    mutable std::mutex m_mutex;
    platform::inet::TcpLink m_link;
    QString m_errorMessage;
    QString m_reply; // the last reply line
    std::int32_t m_messageCount = 0;
    std::int32_t m_mailboxSize = 0;
    std::int32_t m_messageSize = 0;
    std::int32_t m_messageNumber = 1;
    QString m_password;
    QString m_host;
    QString m_user;
};
