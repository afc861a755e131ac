/*
 * Speaks POP3 over one link, a command and a reply at a time. Exchange sends a command and
 * ReadReply keeps the answer in m_reply, where the callers look for numbers. Connect must succeed
 * before the other calls, which fail while the link is closed. NextMessage goes through the
 * mailbox by a running message number.
 */
#include "tools/mail/Pop3Session.h"

#include "platform/TextCodec.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

constexpr quint16 Pop3Port = 110;
constexpr qsizetype MaxReplyLine = 8192;
// A message line may be longer than the 998 characters mail allows, but not
// without bound; a whole message is capped too.
constexpr qsizetype MaxMessageLine = 1 << 20;
constexpr qsizetype MaxMessage = qsizetype(256) << 20;

bool HasLineBreak(const QString& text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

} // namespace

bool CPop3Session::ReadReply(const QString& failure)
{
    const std::optional<QByteArray> line = m_link.ReadLine(MaxReplyLine);
    if (!line) {
        m_errorMessage = failure;
        return false;
    }
    m_reply = TextCodec::DecodeAnsi(*line);
    // Only a reply that starts with -ERR counts as a refusal; any other line passes as success.
    if (m_reply.startsWith(u"-ERR"_s, Qt::CaseInsensitive)) {
        m_errorMessage = failure;
        return false;
    }
    return true;
}

bool CPop3Session::Exchange(const QString& command, const QString& failure)
{
    if (!m_link.IsOpen() || !m_link.WriteAll(command.toUtf8())) {
        m_errorMessage = failure;
        return false;
    }
    return ReadReply(failure);
}

bool CPop3Session::Connect(const QString& host, const QString& user, const QString& password)
{
    const std::optional<inet::HostAndPort> server = inet::SplitHostAndPort(host, Pop3Port);
    if (m_link.IsOpen() || !server || !m_link.Connect(server->host, server->port, m_link.Timeout())) {
        m_errorMessage = u"Server cannot be connected"_s;
        return false;
    }
    if (!ReadReply(u"Bad Connection"_s))
        return false;
    // A line break inside the name would end the USER command early and send the rest as another
    // command, so such a name is refused before it is sent. The password is checked the same way.
    if (HasLineBreak(user) || !Exchange(u"USER %1\r\n"_s.arg(user), u"Bad User Name"_s)) {
        m_errorMessage = u"Bad User Name"_s;
        return false;
    }
    if (HasLineBreak(password) || !Exchange(u"PASS %1\r\n"_s.arg(password), u"Bad Password Name"_s)) {
        m_errorMessage = u"Bad Password Name"_s;
        return false;
    }
    return true;
}

std::int32_t CPop3Session::MessageCount()
{
    if (!Exchange(u"STAT\r\n"_s, u"Error occured during STAT"_s))
        return 0;
    // "+OK <count> <size>": the numbers after the first and second blank.
    static const QRegularExpression blank(u"[ \t]"_s);
    // "+OK 3 1200" splits into "+OK", "3" and "1200", giving 3 messages and a size of 1200. A
    // missing or non-numeric field counts as 0.
    const QStringList fields = m_reply.split(blank);
    m_messageCount = fields.size() > 1 ? fields.at(1).toInt() : 0;
    m_mailboxSize = fields.size() > 2 ? fields.at(2).toInt() : 0;
    return m_messageCount;
}

std::optional<QByteArray> CPop3Session::ReadMessageText()
{
    // Lines up to the lone "." with the transparency dots taken off again,
    // so the text is the message as it was sent.
    QByteArray text;
    for (;;) {
        std::optional<QByteArray> line = m_link.ReadLine(MaxMessageLine);
        if (!line)
            return std::nullopt;
        // The end is tested before a dot is removed, so a sent ".." becomes the text line "." and
        // does not end the message.
        if (*line == ".")
            return text;
        if (line->startsWith('.'))
            line->remove(0, 1);
        text += *line + "\r\n";
        // Checked after each line is added, so the text can pass the cap by one line at most
        // before it is given up.
        if (text.size() > MaxMessage)
            return std::nullopt;
    }
}

std::optional<QString> CPop3Session::NextMessage()
{
    // The number moves on even when a command below fails, so the next call asks for the following
    // message.
    const std::int32_t number = m_messageNumber++;
    if (!Exchange(u"LIST %1\r\n"_s.arg(number), u"Error occured during LIST"_s))
        return std::nullopt;
    static const QRegularExpression lastNumber(u"[ \t](\\d+)\\s*$"_s);
    m_messageSize = lastNumber.match(m_reply).captured(1).toInt();
    if (!Exchange(u"RETR %1\r\n"_s.arg(number), u"Error occured during RETR"_s))
        return std::nullopt;
    const std::optional<QByteArray> text = ReadMessageText();
    m_messageSize = 0;
    if (!text) {
        // Not deleted: the server keeps a message that did not arrive whole.
        m_errorMessage = u"Error occured during RETR"_s;
        // The rest of the message may still be on its way and would be read as the reply to the
        // next command. With the link closed, later commands fail at once.
        m_link.Close();
        return std::nullopt;
    }
    // The message is already complete, so it is returned even if the deletion fails; only the
    // error message tells of that.
    Exchange(u"DELE %1\r\n"_s.arg(number), u"Error occured during DELE"_s);
    return TextCodec::DecodeAnsi(*text);
}

// A POP3 server carries out the deletions asked for by DELE when it receives QUIT, so a session
// that ends without it leaves the messages in the mailbox.
bool CPop3Session::Quit()
{
    return Exchange(u"QUIT \r\n"_s, u"Error occured during QUIT"_s);
}
