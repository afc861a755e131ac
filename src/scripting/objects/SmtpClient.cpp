/*
 * Talks SMTP to a mail server for scripts and builds the messages they send. A script sets the
 * host, calls Connect, then Send or ValidAddress, and ends with Disconnect. Commands pass through
 * Exchange, which writes one line and returns the code ReadReply finds; the text of the reply
 * stays in m_reply and is copied to m_errorMessage when the code is not the wanted one. Members
 * that touch this shared state hold m_mutex for the whole dialogue, so commands and replies of two
 * calls cannot mix. The private helpers run under that lock and must not take it again, as
 * std::mutex is not recursive.
 */
#include "scripting/objects/SmtpClient.h"

#include "base/ScriptArguments.h"
#include "platform/TextCodec.h"
#include "scripting/objects/List.h"
#include "scripting/objects/MailMessage.h"

#include <QHostInfo>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

constexpr quint16 SmtpPort = 25;
constexpr qsizetype MaxReplyLine = 998;
// Together with MaxReplyLine this bounds a reply, so a server that keeps sending continuation
// lines cannot hold ReadReply in its loop.
constexpr int MaxReplyLines = 100;
// The sender `validAddress` names; no mail is ever sent from it.
const QString ProbeSender = u"postmaster@localhost"_s;

bool HasControlCharacter(const QString& text)
{
    return std::any_of(
        text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

} // namespace

QString MailAddressOf(const QString& text)
{
    QString address = text;
    const qsizetype open = text.indexOf(u'<');
    const qsizetype close = open >= 0 ? text.indexOf(u'>', open) : -1;
    // "A <a@b>" has open at 2 and close at 6, so mid(3, 3) gives "a@b". With no '>' after the '<',
    // the whole text is kept, bracket included.
    if (close > open && open >= 0)
        address = text.mid(open + 1, close - open - 1);
    // The limit applies to the extracted address, not to a display name before it: 63 characters
    // pass, 64 give an empty result.
    if (address.size() >= 64 || HasControlCharacter(address))
        return {};
    return address;
}

const RuntimeClass CXSMTP::classCXSMTP { "CXSMTP", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXSMTP> };
static const RegisterRuntimeClass registerSmtp(CXSMTP::classCXSMTP);

const MemberTable& CXSMTP::DispatchMembers() const
{
    static const MemberTable table {
        Property<&CXSMTP::GetHost, &CXSMTP::SetHost>(u"host"), // 1
        ReadOnlyProperty<&CXSMTP::GetErrorMessage>(u"errorMessage"), // 2
        Method<&CXSMTP::Connect>(u"connect"), // 3
        Method<&CXSMTP::Disconnect>(u"disconnect"), // 4
        Method<&CXSMTP::Send>(u"send"), // 5
        Method<&CXSMTP::NewMessage>(u"newMessage"), // 6
        Method<&CXSMTP::ValidAddress>(u"validAddress"), // 7
    };
    return table;
}

QString CXSMTP::GetHost() const
{
    std::lock_guard lock(m_mutex);
    return m_host;
}

void CXSMTP::SetHost(QString host)
{
    std::lock_guard lock(m_mutex);
    m_host = std::move(host);
}

QString CXSMTP::GetErrorMessage() const
{
    std::lock_guard lock(m_mutex);
    return m_errorMessage;
}

void CXSMTP::SetTimeout(std::chrono::milliseconds timeout)
{
    std::lock_guard lock(m_mutex);
    m_link.SetTimeout(timeout);
}

// Returns the three-digit code of the last line, or 0 when reading fails, the text does not start
// with a number, or the line limit is reached. Callers compare with one expected code, so 0 counts
// as a refusal and m_reply holds the reason.
int CXSMTP::ReadReply()
{
    // "250-first", "250-second", "250 last": the reply is complete with the
    // line whose code is followed by a blank (or nothing).
    for (int count = 0; count < MaxReplyLines; ++count) {
        const std::optional<QByteArray> line = m_link.ReadLine(MaxReplyLine);
        if (!line) {
            m_reply = m_link.Error().text;
            return 0;
        }
        m_reply = TextCodec::DecodeAnsi(*line);
        // A bare "250" has no fourth character and ends the reply too; the size test also keeps
        // at(3) within the string.
        if (m_reply.size() < 4 || m_reply.at(3) != u'-')
            return m_reply.left(3).toInt();
    }
    m_reply = u"The server's reply does not end"_s;
    return 0;
}

int CXSMTP::Exchange(const QString& line)
{
    // Nothing is read after a failed write, since no reply would belong to this command.
    if (!m_link.IsOpen() || !m_link.WriteAll(line.toUtf8() + "\r\n")) {
        m_reply = u"Server cannot be connected"_s;
        return 0;
    }
    return ReadReply();
}

bool CXSMTP::Connect()
{
    std::lock_guard lock(m_mutex);
    const std::optional<inet::HostAndPort> server = inet::SplitHostAndPort(m_host, SmtpPort);
    if (m_link.IsOpen() || !server || !m_link.Connect(server->host, server->port, m_link.Timeout())) {
        m_errorMessage = u"Server cannot be connected"_s;
        return false;
    }
    // The server speaks first: its 220 greeting has to be read before HELO, or each later command
    // would be matched with the reply to the one before it.
    if (ReadReply() != 220) {
        m_errorMessage = m_reply;
        return false;
    }
    if (Exchange(u"HELO "_s + QHostInfo::localHostName().left(256)) != 250) {
        m_errorMessage = m_reply;
        return false;
    }
    return true;
}

bool CXSMTP::Disconnect()
{
    std::lock_guard lock(m_mutex);
    if (Exchange(u"QUIT "_s) != 221) {
        m_errorMessage = m_reply;
        return false;
    }
    return true;
}

// True when the server takes the recipient. A text that yields no address is skipped without a
// command and leaves m_errorMessage as it was.
bool CXSMTP::SendRecipient(const QString& text)
{
    const QString address = MailAddressOf(text);
    if (address.isEmpty())
        return false;
    if (Exchange(u"RCPT TO:<%1>"_s.arg(address)) == 250)
        return true;
    m_errorMessage = m_reply;
    return false;
}

// Runs MAIL, RCPT, DATA and the text as one transaction. One accepted recipient is enough for the
// mail to go out, so the result can be true while m_errorMessage names a recipient that was
// refused.
bool CXSMTP::Send(Variant message, QString from, Variant to)
{
    const Variant& resolved = message.Resolved();
    auto* mail = resolved.BaseType() == VT_DISPATCH
        ? dynamic_cast<CXMailMessage*>(AutomationObject::FromDispatch(resolved.DispatchValue()))
        : nullptr;
    if (!mail)
        ThrowScriptError(u"Invalid parameter 1 in call to CXSMTP::send. Expected MailMessage object."_s);
    std::lock_guard lock(m_mutex);
    // Tested here because MailAddressOf would turn such a sender into an empty address, and the
    // command would then go out as "MAIL From:<>".
    if (HasControlCharacter(from)) {
        m_errorMessage = u"The sender holds a line break"_s;
        return false;
    }
    if (Exchange(u"MAIL From:<%1>"_s.arg(MailAddressOf(from))) != 250) {
        m_errorMessage = m_reply;
        return false;
    }
    bool accepted = false;
    const Variant& recipients = to.Resolved();
    auto* list = recipients.BaseType() == VT_DISPATCH
        ? dynamic_cast<CXList*>(AutomationObject::FromDispatch(recipients.DispatchValue()))
        : nullptr;
    if (list) {
        for (const Variant& value : list->Values()) {
            const QString text = VariantToString(value);
            if (!text.isEmpty() && SendRecipient(text))
                accepted = true;
        }
    }
    // Only a value that is no list is read as a single address; a list without an accepted entry
    // is a failure.
    if (!accepted && !list)
        accepted = SendRecipient(VariantToString(to));
    if (!accepted) {
        // Drops the sender already given, so that the next MAIL starts afresh. The reply
        // overwrites m_reply, but m_errorMessage was copied earlier and stays.
        Exchange(u"RSET"_s);
        return false;
    }
    if (Exchange(u"DATA"_s) != 354) {
        m_errorMessage = m_reply;
        return false;
    }
    // Dot-stuffing, and a line end before the final "." when the text lacks one.
    QByteArray data = mail->Text().value_or(QString()).toUtf8();
    // A line with a single "." ends the mail, so a leading dot is doubled and the server removes
    // it again. ".a\n.b" becomes "..a\n..b", then gains "\r\n" and the closing ".\r\n". The first
    // line needs its own test because no "\n" precedes it.
    if (data.startsWith('.'))
        data.prepend('.');
    data.replace("\n.", "\n..");
    if (!data.isEmpty() && !data.endsWith("\r\n"))
        data += data.endsWith('\r') ? "\n" : "\r\n";
    data += ".\r\n";
    if (!m_link.WriteAll(data)) {
        m_errorMessage = m_link.Error().text;
        return false;
    }
    if (ReadReply() != 250) {
        m_errorMessage = m_reply;
        return false;
    }
    return true;
}

Variant CXSMTP::NewMessage(QString subject, QString from, QString body)
{
    // A line break in either value would begin a further header line. The body is not tested,
    // since it may have several lines.
    if (HasControlCharacter(subject) || HasControlCharacter(from))
        ThrowScriptError(u"A mail header may not hold a line break or another control character."_s);
    auto* message = new CXMailMessage;
    const DispatchPtr holder(message);
    if (!from.isEmpty())
        message->AddHeader(u"From: "_s, from);
    if (!subject.isEmpty())
        message->AddHeader(u"Subject: "_s, subject);
    if (!body.isEmpty()) {
        // The empty text goes in ahead of the body because a mail's headers end at the first empty
        // line.
        message->Append(QString());
        message->Append(body);
    }
    return Variant(holder);
}

// Asks the server about a recipient without sending a mail: MAIL and RCPT are given, DATA is not.
bool CXSMTP::ValidAddress(QString address)
{
    std::lock_guard lock(m_mutex);
    bool valid = false;
    if (Exchange(u"MAIL From:<%1>"_s.arg(ProbeSender)) != 250) {
        m_errorMessage = m_reply;
    } else {
        const QString recipient = MailAddressOf(address);
        if (!recipient.isEmpty()) {
            valid = Exchange(u"RCPT TO:<%1>"_s.arg(recipient)) == 250;
            if (!valid)
                m_errorMessage = m_reply;
        }
    }
    // Sent on success and refusal alike, so that the probe leaves no half-open transaction for a
    // following Send.
    Exchange(u"RSET"_s);
    return valid;
}
