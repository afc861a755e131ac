#pragma once

#include "platform/automation/AutomationObject.h"
#include "platform/automation/Variant.h"
#include "tools/mail/SmtpSession.h"

#include <QString>
#include <mutex>

// A script's SMTP connection (the conversation is a CSmtpSession): greet the
// server, make messages, send them to one or more recipients, test an
// address, quit. Header values that hold a line break or another control
// character are refused, so that no text from outside can add headers.
// Used on the calling script's thread; one lock serialises the members.
class CXSMTP final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXSMTP;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXSMTP; }
    const platform::MemberTable& DispatchMembers() const override;

    CXSMTP() = default;

    // Script members.
    QString GetHost() const;
    void SetHost(QString host);
    QString GetErrorMessage() const;
    bool Connect();
    bool Disconnect();
    bool Send(platform::Variant message, QString from, platform::Variant to);
    platform::Variant NewMessage(QString subject, QString from, QString body);
    bool ValidAddress(QString address);

    void SetTimeout(std::chrono::milliseconds timeout);

private:
    mutable std::mutex m_mutex;
    CSmtpSession m_session; // guarded by m_mutex
    QString m_host; // guarded by m_mutex
};
