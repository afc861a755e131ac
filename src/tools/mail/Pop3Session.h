#pragma once

#include "platform/inet/TcpLink.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>

// One POP3 conversation: connect and log in, ask how many messages wait, and
// take them one by one, each message taken whole being deleted on the
// server. The host may name a port ("host:110"); without one the POP3 port is
// used. Every wait on the server has a time-out. A failure leaves its text in
// ErrorMessage; the password is never part of one. Not thread-safe: the
// owner serialises the calls.
class CPop3Session {
public:
    void SetTimeout(std::chrono::milliseconds timeout) { m_link.SetTimeout(timeout); }
    const QString& ErrorMessage() const noexcept { return m_errorMessage; }

    bool Connect(const QString& host, const QString& user, const QString& password);
    // The count the server gives; 0 when it gives none.
    std::int32_t MessageCount();
    // The text of the next message, as it was sent; nothing when it could not be had.
    std::optional<QString> NextMessage();
    bool Quit();

private:
    bool Exchange(const QString& command, const QString& failure);
    bool ReadReply(const QString& failure);
    std::optional<QByteArray> ReadMessageText();

    platform::inet::TcpLink m_link;
    QString m_errorMessage;
    QString m_reply; // the last reply line
    std::int32_t m_messageCount = 0;
    std::int32_t m_mailboxSize = 0;
    std::int32_t m_messageSize = 0;
    std::int32_t m_messageNumber = 1;
};
