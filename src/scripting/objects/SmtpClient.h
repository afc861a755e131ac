#pragma once

#include "platform/automation/AutomationObject.h"
#include "platform/automation/Variant.h"
#include "platform/inet/TcpLink.h"

#include <QString>
#include <mutex>

// A script's SMTP connection: greet the server, make messages, send them to
// one or more recipients, test an address, quit. The host may name a port
// ("host:25"); without one the SMTP port is used. Replies are read whole
// (continuation lines included) with a time-out. Addresses and header
// values that hold a line break or another control character are refused,
// so that no text from outside can add commands or headers. Used on the
// calling script's thread; one lock serialises the members.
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
    // Sends the line (without its CR LF) and reads the reply; its code, 0 when none came.
    int Exchange(const QString& line);
    int ReadReply();
    bool SendRecipient(const QString& text);

    mutable std::mutex m_mutex;
    platform::inet::TcpLink m_link;
    QString m_errorMessage;
    QString m_reply; // the last reply line (the final one of a multi-line reply)
    QString m_host;
};

// The address in a sender or recipient text: what lies between '<' and a
// later '>', else the whole text; nothing when it is 64 characters or more
// or holds a control character.
QString MailAddressOf(const QString& text);
