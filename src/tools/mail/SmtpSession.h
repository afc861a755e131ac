#pragma once

#include "platform/inet/TcpLink.h"

#include <QString>
#include <QStringList>
#include <chrono>

// One SMTP conversation: greet the server, send mail to one or more
// recipients, test an address, quit. The host may name a port ("host:25");
// without one the SMTP port is used. Replies are read whole (continuation
// lines included) with a time-out. A sender or recipient that holds a line
// break or another control character is refused, so that no text from
// outside can add commands. A failure leaves its text in ErrorMessage (the
// server's reply, or why nothing was asked); a success leaves it as it was.
// Not thread-safe: the owner serialises the calls.
class CSmtpSession {
public:
    void SetTimeout(std::chrono::milliseconds timeout) { m_link.SetTimeout(timeout); }
    const QString& ErrorMessage() const noexcept { return m_errorMessage; }

    bool Connect(const QString& host);
    bool Quit();
    // Sends the text (dot-stuffed) from the sender to the recipients the
    // server accepts, empty ones left out; false when it accepts none.
    bool Send(const QString& from, const QStringList& recipients, const QString& text);
    // Whether the server would take mail for the address; nothing is sent.
    bool ValidAddress(const QString& address);

private:
    // Sends the line (without its CR LF) and reads the reply; its code, 0 when none came.
    int Exchange(const QString& line);
    int ReadReply();
    bool SendRecipient(const QString& text);

    platform::inet::TcpLink m_link;
    QString m_errorMessage;
    QString m_reply; // the last reply line (the final one of a multi-line reply)
};

// Whether the text holds a line break or another control character.
bool HoldsControlCharacter(const QString& text);

// The address in a sender or recipient text: what lies between '<' and a
// later '>', else the whole text; nothing when it is 64 characters or more
// or holds a control character.
QString MailAddressOf(const QString& text);
