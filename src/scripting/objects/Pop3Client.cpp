/*
 * Runs a POP3 session over one TCP link, one command and one reply line at a time. The script
 * members take the lock and then use the private helpers, which lock nothing themselves and rely
 * on the caller holding it. Each reply line is left in m_reply, where the member that sent the
 * command picks out its numbers. Connect has to come first, because a command on a closed link
 * fails at once with that command's error text.
 */
#include "scripting/objects/Pop3Client.h"

#include "platform/TextCodec.h"
#include "scripting/objects/MailMessage.h"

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

const RuntimeClass CXPOP3::classCXPOP3 { "CXPOP3", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXPOP3> };
static const RegisterRuntimeClass registerPop3(CXPOP3::classCXPOP3);

const MemberTable& CXPOP3::DispatchMembers() const
{
    static const MemberTable table {
        Property<&CXPOP3::GetPassword, &CXPOP3::SetPassword>(u"password"), // 1
        Property<&CXPOP3::GetHost, &CXPOP3::SetHost>(u"host"), // 2
        Property<&CXPOP3::GetUser, &CXPOP3::SetUser>(u"user"), // 3
        ReadOnlyProperty<&CXPOP3::GetErrorMessage>(u"errorMessage"), // 4
        Method<&CXPOP3::Connect>(u"connect"), // 5
        Method<&CXPOP3::GetMessageCount>(u"getMessageCount"), // 6
        Method<&CXPOP3::GetNextMessage>(u"getNextMessage"), // 7
        Method<&CXPOP3::Disconnect>(u"disconnect"), // 8
    };
    return table;
}

QString CXPOP3::GetPassword() const
{
    std::lock_guard lock(m_mutex);
    return m_password;
}

void CXPOP3::SetPassword(QString password)
{
    std::lock_guard lock(m_mutex);
    m_password = std::move(password);
}

QString CXPOP3::GetHost() const
{
    std::lock_guard lock(m_mutex);
    return m_host;
}

void CXPOP3::SetHost(QString host)
{
    std::lock_guard lock(m_mutex);
    m_host = std::move(host);
}

QString CXPOP3::GetUser() const
{
    std::lock_guard lock(m_mutex);
    return m_user;
}

void CXPOP3::SetUser(QString user)
{
    std::lock_guard lock(m_mutex);
    m_user = std::move(user);
}

QString CXPOP3::GetErrorMessage() const
{
    std::lock_guard lock(m_mutex);
    return m_errorMessage;
}

void CXPOP3::SetTimeout(std::chrono::milliseconds timeout)
{
    std::lock_guard lock(m_mutex);
    m_link.SetTimeout(timeout);
}

// A missing line (nothing could be read) and a reply starting with "-ERR" both fail with the
// caller's text; the server's own wording is not passed on. Any other line counts as success.
bool CXPOP3::ReadReply(const QString& failure)
{
    const std::optional<QByteArray> line = m_link.ReadLine(MaxReplyLine);
    if (!line) {
        m_errorMessage = failure;
        return false;
    }
    m_reply = TextCodec::DecodeAnsi(*line);
    if (m_reply.startsWith(u"-ERR"_s, Qt::CaseInsensitive)) {
        m_errorMessage = failure;
        return false;
    }
    return true;
}

// The command must bring its own line end. Nothing is read when the write fails, so m_reply then
// still holds an earlier reply and must not be used.
bool CXPOP3::Exchange(const QString& command, const QString& failure)
{
    if (!m_link.IsOpen() || !m_link.WriteAll(command.toUtf8())) {
        m_errorMessage = failure;
        return false;
    }
    return ReadReply(failure);
}

bool CXPOP3::Connect()
{
    std::lock_guard lock(m_mutex);
    const std::optional<inet::HostAndPort> server = inet::SplitHostAndPort(m_host, Pop3Port);
    if (m_link.IsOpen() || !server || !m_link.Connect(server->host, server->port, m_link.Timeout())) {
        m_errorMessage = u"Server cannot be connected"_s;
        return false;
    }
    if (!ReadReply(u"Bad Connection"_s))
        return false;
    // A line break inside the name would end the USER line early and turn the rest into a second
    // command, putting replies out of step with commands. This test skips Exchange, so the error
    // text is set here as well.
    if (HasLineBreak(m_user) || !Exchange(u"USER %1\r\n"_s.arg(m_user), u"Bad User Name"_s)) {
        m_errorMessage = u"Bad User Name"_s;
        return false;
    }
    if (HasLineBreak(m_password) || !Exchange(u"PASS %1\r\n"_s.arg(m_password), u"Bad Password Name"_s)) {
        m_errorMessage = u"Bad Password Name"_s;
        return false;
    }
    return true;
}

std::int32_t CXPOP3::GetMessageCount()
{
    std::lock_guard lock(m_mutex);
    if (!Exchange(u"STAT\r\n"_s, u"Error occured during STAT"_s))
        return 0;
    // "+OK <count> <size>": the numbers after the first and second blank.
    static const QRegularExpression blank(u"[ \t]"_s);
    // "+OK 3 1200" splits into "+OK", "3" and "1200", giving 3 messages and a size of 1200. Fields
    // that are absent or not numbers count as 0.
    const QStringList fields = m_reply.split(blank);
    m_messageCount = fields.size() > 1 ? fields.at(1).toInt() : 0;
    m_mailboxSize = fields.size() > 2 ? fields.at(2).toInt() : 0;
    return m_messageCount;
}

std::optional<QByteArray> CXPOP3::ReadMessageText()
{
    // Lines up to the lone "." with the transparency dots taken off again,
    // so the text is the message as it was sent.
    QByteArray text;
    for (;;) {
        std::optional<QByteArray> line = m_link.ReadLine(MaxMessageLine);
        if (!line)
            return std::nullopt;
        if (*line == ".")
            return text;
        // A sender doubles a leading dot so that a text line cannot look like the end mark:
        // "..end" arrives here and becomes ".end". The end test must come first, on the line as
        // received.
        if (line->startsWith('.'))
            line->remove(0, 1);
        // The line comes without its line end, so one is put back. The size is tested after
        // appending, so the text may pass the limit by one line before the read is given up.
        text += *line + "\r\n";
        if (text.size() > MaxMessage)
            return std::nullopt;
    }
}

Variant CXPOP3::GetNextMessage(Variant)
{
    std::lock_guard lock(m_mutex);
    // Counting up by one stays right although messages are deleted along the way, because POP3
    // does not renumber messages within a session.
    const std::int32_t number = m_messageNumber++;
    if (!Exchange(u"LIST %1\r\n"_s.arg(number), u"Error occured during LIST"_s))
        return {};
    // Takes the last number of the reply: "+OK 2 1500" gives 1500, the size, and not the message
    // number 2.
    static const QRegularExpression lastNumber(u"[ \t](\\d+)\\s*$"_s);
    m_messageSize = lastNumber.match(m_reply).captured(1).toInt();
    if (!Exchange(u"RETR %1\r\n"_s.arg(number), u"Error occured during RETR"_s))
        return {};
    const std::optional<QByteArray> text = ReadMessageText();
    m_messageSize = 0;
    if (!text) {
        // Not deleted: the server keeps a message that did not arrive whole.
        m_errorMessage = u"Error occured during RETR"_s;
        // The rest of the message may still be on its way and would be read as the reply to the
        // next command, so the link cannot be used any further.
        m_link.Close();
        return {};
    }
    const DispatchPtr message(new CXMailMessage(TextCodec::DecodeAnsi(*text)));
    // Sent only once the whole text is held in the message object. The result is ignored on
    // purpose of the return value: a refused deletion sets the error text, but the script still
    // gets its message.
    Exchange(u"DELE %1\r\n"_s.arg(number), u"Error occured during DELE"_s);
    return Variant(message);
}

bool CXPOP3::Disconnect()
{
    std::lock_guard lock(m_mutex);
    // In POP3, DELE only marks a message; the server removes the marked ones when it handles QUIT.
    return Exchange(u"QUIT \r\n"_s, u"Error occured during QUIT"_s);
}
