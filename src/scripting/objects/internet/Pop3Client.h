#pragma once

#include "platform/automation/AutomationObject.h"
#include "platform/automation/Variant.h"
#include "tools/mail/Pop3Session.h"

#include <QString>
#include <cstdint>
#include <mutex>

// A script's POP3 mailbox (the conversation is a CPop3Session): connect and
// log in, ask how many messages wait, and take them one by one as mail
// message objects. Failures come back as results with a text in
// `errorMessage`; the password is never part of one. Used on the calling
// script's thread; one lock serialises the members.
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
    mutable std::mutex m_mutex;
    CPop3Session m_session; // guarded by m_mutex
    QString m_password; // guarded by m_mutex
    QString m_host; // guarded by m_mutex
    QString m_user; // guarded by m_mutex
};
