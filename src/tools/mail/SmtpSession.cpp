/*
 * Runs one SMTP conversation over `m_link` as command and reply pairs: `Exchange` writes a line,
 * and `ReadReply` turns the answer into its number, with 0 for no usable reply. The public calls
 * compare that number with the one they need and copy `m_reply` into `m_errorMessage` when it
 * differs. `Connect` comes first, since `Exchange` fails on a closed link. A mail then goes
 * through MAIL, RCPT and DATA in that order, and RSET drops a transaction that is not carried
 * through to DATA.
 */
#include "tools/mail/SmtpSession.h"

#include "platform/TextCodec.h"

#include <QHostInfo>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

constexpr quint16 SmtpPort = 25;
constexpr qsizetype MaxReplyLine = 998;
// Bounds the loop in `ReadReply`, so a server that keeps sending continuation lines cannot hold
// the caller for ever.
constexpr int MaxReplyLines = 100;
// The sender `validAddress` names; no mail is ever sent from it.
const QString ProbeSender = u"postmaster@localhost"_s;

} // namespace

bool HoldsControlCharacter(const QString& text)
{
    return std::any_of(
        text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

QString MailAddressOf(const QString& text)
{
    QString address = text;
    // "Ann <x>" has '<' at 4 and '>' at 6, so `mid(5, 1)` gives "x".
    const qsizetype open = text.indexOf(u'<');
    const qsizetype close = open >= 0 ? text.indexOf(u'>', open) : -1;
    if (close > open && open >= 0)
        address = text.mid(open + 1, close - open - 1);
    if (address.size() >= 64 || HoldsControlCharacter(address))
        return {};
    return address;
}

int CSmtpSession::ReadReply()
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
        // A bare "250" is shorter than 4 characters and ends the reply too. A line that does not
        // start with a number gives 0, the same as a lost link.
        if (m_reply.size() < 4 || m_reply.at(3) != u'-')
            return m_reply.left(3).toInt();
    }
    m_reply = u"The server's reply does not end"_s;
    return 0;
}

int CSmtpSession::Exchange(const QString& line)
{
    // The CR LF is added here, so callers pass the bare command.
    if (!m_link.IsOpen() || !m_link.WriteAll(line.toUtf8() + "\r\n")) {
        m_reply = u"Server cannot be connected"_s;
        return 0;
    }
    return ReadReply();
}

bool CSmtpSession::Connect(const QString& host)
{
    const std::optional<inet::HostAndPort> server = inet::SplitHostAndPort(host, SmtpPort);
    // An open link refuses a second `Connect`. `server` is tested before it is dereferenced, so
    // the order of these conditions matters.
    if (m_link.IsOpen() || !server || !m_link.Connect(server->host, server->port, m_link.Timeout())) {
        m_errorMessage = u"Server cannot be connected"_s;
        return false;
    }
    // The server speaks first: its 220 greeting must be read before HELO, or it would be taken for
    // the reply to HELO.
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

bool CSmtpSession::Quit()
{
    if (Exchange(u"QUIT "_s) != 221) {
        m_errorMessage = m_reply;
        return false;
    }
    return true;
}

bool CSmtpSession::SendRecipient(const QString& text)
{
    const QString address = MailAddressOf(text);
    if (address.isEmpty())
        return false;
    if (Exchange(u"RCPT TO:<%1>"_s.arg(address)) == 250)
        return true;
    m_errorMessage = m_reply;
    return false;
}

bool CSmtpSession::Send(const QString& from, const QStringList& recipients, const QString& text)
{
    // Tested before `MailAddressOf`, which answers an empty address for such a sender; the command
    // would then go out as "MAIL From:<>".
    if (HoldsControlCharacter(from)) {
        m_errorMessage = u"The sender holds a line break"_s;
        return false;
    }
    if (Exchange(u"MAIL From:<%1>"_s.arg(MailAddressOf(from))) != 250) {
        m_errorMessage = m_reply;
        return false;
    }
    // One accepted recipient is enough to go on; the refused ones do not stop the mail.
    bool accepted = false;
    for (const QString& recipient : recipients) {
        if (!recipient.isEmpty() && SendRecipient(recipient))
            accepted = true;
    }
    if (!accepted) {
        // Ends the transaction MAIL opened, so the next `Send` on this connection can start
        // afresh.
        Exchange(u"RSET"_s);
        return false;
    }
    if (Exchange(u"DATA"_s) != 354) {
        m_errorMessage = m_reply;
        return false;
    }
    // Dot-stuffing, and a line end before the final "." when the text lacks one.
    QByteArray data = text.toUtf8();
    // The first line has no "\n" before it, so the replacement below would miss its dot.
    if (data.startsWith('.'))
        data.prepend('.');
    // "a\n.b" becomes "a\n..b"; otherwise a text line of a single dot would end the mail early.
    data.replace("\n.", "\n..");
    // "hi" and "hi\r" both become "hi\r\n", so the final dot stands on its own line.
    if (!data.isEmpty() && !data.endsWith("\r\n"))
        data += data.endsWith('\r') ? "\n" : "\r\n";
    data += ".\r\n";
    // Written straight to the link because `data` already ends in CR LF, which `Exchange` would
    // add again.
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

bool CSmtpSession::ValidAddress(const QString& address)
{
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
    // Sent on success and failure alike. The refusal was copied to `m_errorMessage` beforehand,
    // because this reply overwrites `m_reply`.
    Exchange(u"RSET"_s);
    return valid;
}
