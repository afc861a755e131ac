/*
 * Speaks the client side of FTP over a control link for commands and a second link for each
 * listing or file. Commands pass through Exchange, which sends one line and reads one complete
 * reply; m_reply keeps the last reply and m_error the last failure recorded. A transfer runs in a
 * fixed order: StartTransfer sets the type, prepares the data link and sends the command, the
 * caller moves the bytes, and FinishTransfer closes the link and takes the closing reply. Replies
 * must be read exactly once, or later commands would be paired with the wrong answers. Open comes
 * first and is also the way back after Abort or a dropped session.
 */
#include "platform/inet/FtpConnection.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace platform::inet {

namespace {

// The server decides how long its replies and listings are, so these limits bound what is held in
// memory for them.
constexpr qsizetype MaxReplyLine = 8192;
constexpr int MaxReplyLines = 1000;
constexpr qsizetype MaxListLine = 65536;
constexpr qint64 ChunkSize = 256 * 1024;

// A command ends at its line break, so one inside a name would cut the command short and send the
// remainder as another command. A NUL is refused as well.
bool HasLineBreak(const QString& text)
{
    return text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(0));
}

// Splits a data stream into lines without letting one line grow unbounded:
// the bytes of a line longer than the limit are dropped up to its end.
class LineSplitter {
public:
    // A line may span several calls: its bytes wait in m_line until the LF arrives. The sink gets
    // the line without its CR LF or LF.
    template <typename Sink> void Feed(const char* data, qint64 size, Sink&& sink)
    {
        for (qint64 i = 0; i < size; ++i) {
            const char c = data[i];
            if (c == '\n') {
                if (!m_overlong)
                    sink(m_line.endsWith('\r') ? m_line.chopped(1) : m_line);
                m_line.clear();
                m_overlong = false;
            } else if (!m_overlong) {
                m_line.append(c);
                // A line of 65537 bytes is given up here. The flag then swallows the remainder, so
                // its tail is not mistaken for a line of its own, and the LF clears the flag for
                // the next line.
                if (m_line.size() > MaxListLine) {
                    m_overlong = true;
                    m_line.clear();
                }
            }
        }
    }
    // Call once after the last Feed: a final line without an LF is still waiting in m_line and
    // would otherwise be lost.
    template <typename Sink> void Finish(Sink&& sink)
    {
        if (!m_overlong && !m_line.isEmpty())
            sink(m_line.endsWith('\r') ? m_line.chopped(1) : m_line);
    }

private:
    QByteArray m_line;
    bool m_overlong = false;
};

// Text-mode conversions between the wire's CR LF and the local LF.
class AsciiDecoder {
public:
    // A CR is held back until the next byte shows whether it belongs to a CR LF, even when that
    // byte comes in the next chunk. "a CR" followed by "LF b" gives "a", then "LF b"; a CR before
    // any other byte is written out unchanged.
    QByteArray Convert(const char* data, qint64 size)
    {
        QByteArray out;
        // The extra byte is for a CR held over from the previous chunk.
        out.reserve(size + 1);
        for (qint64 i = 0; i < size; ++i) {
            if (m_pendingCr && data[i] != '\n')
                out.append('\r');
            m_pendingCr = data[i] == '\r';
            if (!m_pendingCr)
                out.append(data[i]);
        }
        return out;
    }
    // A CR that was the very last byte of the stream has no successor to release it, so it is
    // handed out here.
    QByteArray Finish() { return m_pendingCr ? QByteArray(1, '\r') : QByteArray(); }

private:
    bool m_pendingCr = false;
};

// The caller keeps `previous` from chunk to chunk, starting at 0. A CR LF already in the local
// data, even one split between two chunks, therefore does not gain a second CR.
QByteArray AsciiEncode(const QByteArray& data, char& previous)
{
    QByteArray out;
    out.reserve(data.size() + data.size() / 32 + 1);
    for (const char c : data) {
        if (c == '\n' && previous != '\r')
            out.append('\r');
        out.append(c);
        previous = c;
    }
    return out;
}

} // namespace

FtpConnection::~FtpConnection()
{
    m_data.Close();
    m_control.Close();
}

void FtpConnection::Fail(int code, const QString& text)
{
    m_error = { code, text };
}

void FtpConnection::FailFromLink(const TcpLink& link)
{
    // Cancelling makes the pending socket call fail too, so this test comes first and the user's
    // cancel is reported instead of a socket error.
    if (m_cancelled || link.WasAborted()) {
        Fail(ErrorOperationCancelled, u"The operation was cancelled"_s);
        return;
    }
    Fail(link.Error().code, link.Error().text);
}

// A control connection the server closed is a dropped session: it is closed
// here too, so the caller knows to log on again.
void FtpConnection::FailFromControl()
{
    FailFromLink(m_control);
    if (m_error.code == ErrorConnectionAborted) {
        m_error.code = ErrorFtpDropped;
        m_control.Close();
    }
}

// The data connection failed in the middle of a transfer: its error stands,
// and unless the user cancelled, the server's closing reply is read so that
// the next command's reply is not taken for this one's.
void FtpConnection::FailDataTransfer()
{
    FailFromLink(m_data);
    // Reading the closing reply can record a failure of its own, so the data link's error is saved
    // before and put back after.
    const InetError failure = m_error;
    m_data.Close();
    if (failure.code != ErrorOperationCancelled)
        ReadReply();
    m_error = failure;
}

bool FtpConnection::Open(const FtpLogin& login)
{
    m_data.Close();
    m_control.Close();
    // Abort leaves this flag set, and it turns later link failures into cancellations, so a new
    // session has to clear it.
    m_cancelled = false;
    m_login = login;
    if (m_login.port == 0)
        m_login.port = 21;
    if (m_login.user.isEmpty())
        m_login.user = u"anonymous"_s;
    m_reply = {};
    m_error = {};
    if (HasLineBreak(m_login.user) || HasLineBreak(m_login.password)) {
        Fail(ErrorIncorrectUserName, u"The user name or password holds a line break"_s);
        return false;
    }
    m_control.SetTimeout(m_login.timeout);
    if (!m_control.Connect(m_login.host, m_login.port, m_login.timeout)) {
        // An unknown host name keeps its own code; other connection failures share one.
        Fail(m_control.Error().code == ErrorNameNotResolved ? ErrorNameNotResolved : ErrorCannotConnect,
            m_control.Error().text);
        return false;
    }
    std::optional<FtpReply> greeting = ReadReply();
    // A 1xx greeting, such as 120, announces a delay, and the real greeting follows it.
    while (greeting && greeting->code / 100 == 1)
        greeting = ReadReply();
    if (!LogOnStep(greeting, 2, ErrorCannotConnect))
        return false;
    const std::optional<FtpReply> user = Exchange(u"USER "_s + m_login.user);
    // A 2xx answer to USER means that the server wants no password. Otherwise a 3xx must ask for
    // one, and PASS is sent only after that check has passed.
    if (user && user->code / 100 == 2)
        return true;
    return LogOnStep(user, 3, ErrorIncorrectUserName)
        && LogOnStep(Exchange(u"PASS "_s + m_login.password), 2, ErrorIncorrectPassword);
}

// Without a reply the error is already recorded and stays as it is. Either way a failed step
// closes the control link, so no half-logged-on session remains open.
bool FtpConnection::LogOnStep(const std::optional<FtpReply>& reply, int wantedClass, int errorCode)
{
    if (reply && reply->code / 100 == wantedClass)
        return true;
    if (reply)
        Fail(errorCode, reply->text);
    m_control.Close();
    return false;
}

void FtpConnection::Close()
{
    if (m_control.IsOpen() && !m_cancelled) {
        const std::chrono::milliseconds previous = m_control.Timeout();
        // Leaving politely is not worth a long wait, so the timeout is capped at two seconds for
        // the QUIT exchange. A shorter one is kept, and Open sets the timeout anew.
        m_control.SetTimeout(std::min(previous, std::chrono::milliseconds(2000)));
        Exchange(u"QUIT"_s);
    }
    m_data.Close();
    m_control.Close();
}

void FtpConnection::Abort()
{
    // The flag is set before the links are aborted, so that a call failing because of it already
    // sees a cancel.
    m_cancelled = true;
    m_data.Abort();
    m_control.Abort();
}

// A reply is one line, "230 Done", or a block opened by "230-" that runs to a line with the same
// code and a blank. In "230-Welcome", "230-Rules", "230 Done" the third line ends it; numbered
// lines with another code are part of the text. Three digits alone count as a line with a blank.
std::optional<FtpReply> FtpConnection::ReadReply()
{
    FtpReply reply;
    QStringList lines;
    for (int count = 0; count < MaxReplyLines; ++count) {
        const std::optional<QByteArray> line = m_control.ReadLine(MaxReplyLine);
        if (!line) {
            FailFromControl();
            return std::nullopt;
        }
        const QString text = QString::fromUtf8(*line);
        lines.append(text);
        const bool numbered = text.size() >= 4 && text.at(0).isDigit() && text.at(1).isDigit()
            && text.at(2).isDigit() && (text.at(3) == u' ' || text.at(3) == u'-');
        const bool bare
            = text.size() == 3 && text.at(0).isDigit() && text.at(1).isDigit() && text.at(2).isDigit();
        if (count == 0) {
            if (!numbered && !bare) {
                Fail(ErrorProtocol, u"The server's reply is not an FTP reply: %1"_s.arg(text.left(200)));
                return std::nullopt;
            }
            reply.code = text.left(3).toInt();
            if (bare || text.at(3) == u' ')
                break;
        } else if ((numbered || bare) && text.left(3).toInt() == reply.code && (bare || text.at(3) == u' ')) {
            break;
        }
        // The limit is reached without a closing line, so the reply is refused instead of being
        // returned cut short.
        if (count == MaxReplyLines - 1) {
            Fail(ErrorProtocol, u"The server's reply does not end"_s);
            return std::nullopt;
        }
    }
    reply.text = lines.join(u"\r\n"_s);
    m_reply = reply;
    // 421 means that the server is ending the session, whatever the command was. It is treated as
    // a lost connection, not as an answer to the command.
    if (reply.code == 421) {
        Fail(ErrorFtpDropped, reply.text);
        m_control.Close();
        return std::nullopt;
    }
    return reply;
}

std::optional<FtpReply> FtpConnection::Exchange(const QString& command)
{
    if (!m_control.IsOpen()) {
        Fail(ErrorFtpDropped, u"The connection to the server is closed"_s);
        return std::nullopt;
    }
    if (!m_control.WriteAll(command.toUtf8() + "\r\n")) {
        FailFromControl();
        return std::nullopt;
    }
    return ReadReply();
}

// Only the wanted class passes, so a 3xx fails where a 2xx is expected. The reply's text stays in
// m_reply for callers that need it.
bool FtpConnection::Expect(const QString& command, int wantedClass)
{
    const std::optional<FtpReply> reply = Exchange(command);
    if (!reply)
        return false;
    if (reply->code / 100 != wantedClass) {
        Fail(ErrorExtended, reply->text);
        return false;
    }
    return true;
}

bool FtpConnection::Noop()
{
    return Command(u"NOOP"_s);
}

bool FtpConnection::Command(const QString& line)
{
    if (HasLineBreak(line)) {
        Fail(ErrorProtocol, u"A command may not hold a line break"_s);
        return false;
    }
    const std::optional<FtpReply> reply = Exchange(line);
    if (!reply)
        return false;
    // The line is the caller's own, so which success class it should get is unknown: 1xx, 2xx and
    // 3xx all pass.
    if (reply->code / 100 >= 4) {
        Fail(ErrorExtended, reply->text);
        return false;
    }
    return true;
}

std::optional<QString> FtpConnection::CurrentDirectory()
{
    if (!Expect(u"PWD"_s, 2))
        return std::nullopt;
    // 257 "<folder>" with embedded quotes doubled.
    const QString& text = m_reply.text;
    // The reply 257 "/a""b" gives the folder /a"b. Without an opening quote, whatever follows the
    // code and its separator is taken, and a missing closing quote takes the text to its end.
    const qsizetype open = text.indexOf(u'"');
    if (open < 0)
        return text.mid(4).trimmed();
    QString folder;
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        if (text.at(i) == u'"') {
            if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                folder.append(u'"');
                ++i;
                continue;
            }
            break;
        }
        folder.append(text.at(i));
    }
    return folder;
}

bool FtpConnection::SetCurrentDirectory(const QString& folder)
{
    return !HasLineBreak(folder) && Expect(u"CWD "_s + folder, 2);
}

bool FtpConnection::CreateDirectory(const QString& folder)
{
    return !HasLineBreak(folder) && Expect(u"MKD "_s + folder, 2);
}

bool FtpConnection::RemoveDirectory(const QString& folder)
{
    return !HasLineBreak(folder) && Expect(u"RMD "_s + folder, 2);
}

bool FtpConnection::RemoveFile(const QString& name)
{
    return !HasLineBreak(name) && Expect(u"DELE "_s + name, 2);
}

bool FtpConnection::Rename(const QString& from, const QString& to)
{
    if (HasLineBreak(from) || HasLineBreak(to))
        return false;
    // RNTO must directly follow an RNFR that the server answered with 3xx, so a refused source
    // name ends the rename before the new name is sent.
    return Expect(u"RNFR "_s + from, 3) && Expect(u"RNTO "_s + to, 2);
}

bool FtpConnection::ConnectData()
{
    m_data.Close();
    m_listener.reset();
    m_data.SetTimeout(m_login.timeout);
    if (m_login.passive) {
        // The data connection goes to the control connection's server,
        // whatever address a PASV reply names.
        quint16 port = 0;
        // EPSV answers with a port only: "(|||5001|)" gives 5001. A server that does not know the
        // command is asked with PASV, unless the control link went down meanwhile. A 229 whose
        // text does not match leaves the port 0.
        if (const std::optional<FtpReply> reply = Exchange(u"EPSV"_s); reply && reply->code == 229) {
            static const QRegularExpression epsv(uR"(\(([!-~])\1\1(\d+)\1\))"_s);
            port = quint16(epsv.match(reply->text).captured(2).toUInt());
        } else if (!m_control.IsOpen()) {
            return false;
        } else if (const std::optional<FtpReply> pasv = Exchange(u"PASV"_s); pasv && pasv->code == 227) {
            static const QRegularExpression numbers(uR"((\d+),(\d+),(\d+),(\d+),(\d+),(\d+))"_s);
            const QRegularExpressionMatch match = numbers.match(pasv->text);
            // The last two of the six numbers are the port's high and low byte: 19 and 137 give 19
            // * 256 + 137 = 5001.
            port = quint16(match.captured(5).toUInt() * 256 + match.captured(6).toUInt());
        } else {
            if (pasv)
                Fail(ErrorExtended, pasv->text);
            return false;
        }
        if (port == 0) {
            Fail(ErrorProtocol, u"The server named no data port: %1"_s.arg(m_reply.text));
            return false;
        }
        if (!m_data.Connect(m_control.PeerAddress(), port, m_login.timeout)) {
            FailFromLink(m_data);
            return false;
        }
        return true;
    }
    const QString local = m_control.LocalAddress();
    m_listener.emplace();
    // The listener must be open before PORT is sent, because its port number goes into the
    // command. It uses the control link's local address, by which this machine already talks to
    // the server.
    if (!m_listener->Listen(local)) {
        Fail(ErrorCannotConnect, u"No local port could be opened for the data connection"_s);
        return false;
    }
    QString address = local;
    address.replace(u'.', u',');
    const quint16 port = m_listener->Port();
    // PORT wants the address and port as comma-separated bytes, so port 5001 goes out as 19,137.
    if (!Expect(u"PORT %1,%2,%3"_s.arg(address).arg(port / 256).arg(port % 256), 2))
        return false;
    return true;
}

bool FtpConnection::StartTransfer(const QString& command, FtpTransferType type)
{
    // TYPE goes first because it is an exchange of its own, and none may come between the transfer
    // command and its closing reply.
    if (!Expect(type == FtpTransferType::Binary ? u"TYPE I"_s : u"TYPE A"_s, 2))
        return false;
    if (!ConnectData())
        return false;
    std::optional<FtpReply> reply = Exchange(command);
    if (!reply) {
        m_data.Close();
        return false;
    }
    if (reply->code / 100 != 1) {
        if (reply->code / 100 != 2) {
            Fail(ErrorExtended, reply->text);
            m_data.Close();
            return false;
        }
    }
    if (m_listener) {
        // In active mode the server connects only after it has accepted the command, so the wait
        // comes here. The listener serves a single transfer and goes either way.
        const bool accepted = m_listener->Accept(m_data, m_login.timeout);
        m_listener.reset();
        if (!accepted) {
            Fail(ErrorTimeout, u"The server did not open the data connection"_s);
            return false;
        }
    }
    // An Abort that came before the data link was open could not stop it, but the flag still ends
    // the transfer here.
    if (m_cancelled) {
        Fail(ErrorOperationCancelled, u"The operation was cancelled"_s);
        m_data.Close();
        return false;
    }
    if (reply->code / 100 == 2) // some servers answer at once for an empty transfer
        m_reply = *reply;
    return true;
}

bool FtpConnection::FinishTransfer()
{
    // Closing comes before reading the reply: after an upload, the close is what tells the server
    // that the file is complete.
    m_data.Close();
    if (m_reply.code / 100 == 2 && m_reply.code != 200)
        return true; // the server already said the transfer ended
    const std::optional<FtpReply> reply = ReadReply();
    if (!reply)
        return false;
    if (reply->code / 100 != 2) {
        Fail(ErrorExtended, reply->text);
        return false;
    }
    return true;
}

std::optional<std::vector<FtpEntry>> FtpConnection::List(const QString& folder)
{
    if (HasLineBreak(folder))
        return std::nullopt;
    if (!StartTransfer(folder.isEmpty() ? u"LIST"_s : u"LIST "_s + folder, FtpTransferType::Ascii))
        return std::nullopt;
    std::vector<FtpEntry> entries;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Lines that yield no entry, as a listing's heading may, are skipped without failing the
    // listing. All lines are judged against the same current time.
    auto take = [&](const QByteArray& line) {
        if (std::optional<FtpEntry> entry = ParseFtpListLine(QString::fromUtf8(line), now))
            entries.push_back(std::move(*entry));
    };
    LineSplitter splitter;
    QByteArray chunk(ChunkSize, Qt::Uninitialized);
    for (;;) {
        const qint64 got = m_data.ReadSome(chunk.data(), chunk.size());
        if (got < 0) {
            FailDataTransfer();
            return std::nullopt;
        }
        if (got == 0)
            break;
        splitter.Feed(chunk.constData(), got, take);
    }
    splitter.Finish(take);
    if (!FinishTransfer())
        return std::nullopt;
    return entries;
}

bool FtpConnection::Download(const QString& remote, const QString& localPath, FtpTransferType type,
    ExistingFile existing, const Progress& progress)
{
    if (HasLineBreak(remote))
        return false;
    if (existing == ExistingFile::Keep && QFileInfo::exists(localPath)) {
        Fail(80, u"The file %1 exists"_s.arg(localPath));
        return false;
    }
    // The data goes to a temporary file that replaces localPath only at commit, so each early
    // return leaves an existing file as it was. Opening it before RETR finds an unwritable place
    // before the server starts sending.
    QSaveFile file(localPath);
    if (!file.open(QIODevice::WriteOnly)) {
        Fail(5, u"The file %1 cannot be written: %2"_s.arg(localPath, file.errorString()));
        return false;
    }
    if (!StartTransfer(u"RETR "_s + remote, type))
        return false;
    AsciiDecoder decoder;
    QByteArray chunk(ChunkSize, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const qint64 got = m_data.ReadSome(chunk.data(), chunk.size());
        if (got < 0) {
            FailDataTransfer();
            return false;
        }
        if (got == 0)
            break;
        // Text shrinks when CR LF becomes LF, so the number of bytes written can be compared with
        // the number received only in binary mode.
        const bool written = type == FtpTransferType::Binary
            ? file.write(chunk.constData(), got) == got
            : file.write(decoder.Convert(chunk.constData(), got)) >= 0;
        if (!written) {
            Fail(5, u"The file %1 cannot be written: %2"_s.arg(localPath, file.errorString()));
            // The server is still sending, so both links are cut. The write error was recorded
            // first and stays the reported one, and the caller has to log on again.
            Abort();
            return false;
        }
        // Progress counts the bytes received, before line ends are converted.
        total += got;
        if (progress)
            progress(total);
    }
    file.write(decoder.Finish());
    // The end of the data alone does not prove that the file is complete; the server's closing
    // reply must confirm it before the commit.
    if (!FinishTransfer())
        return false;
    if (!file.commit()) {
        Fail(5, u"The file %1 cannot be written: %2"_s.arg(localPath, file.errorString()));
        return false;
    }
    return true;
}

bool FtpConnection::Upload(
    const QString& localPath, const QString& remote, FtpTransferType type, const Progress& progress)
{
    if (HasLineBreak(remote))
        return false;
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly)) {
        Fail(2, u"The file %1 cannot be read: %2"_s.arg(localPath, file.errorString()));
        return false;
    }
    if (!StartTransfer(u"STOR "_s + remote, type))
        return false;
    qint64 total = 0;
    char previous = 0;
    for (;;) {
        const QByteArray chunk = file.read(ChunkSize);
        if (chunk.isEmpty())
            break;
        const QByteArray wire = type == FtpTransferType::Binary ? chunk : AsciiEncode(chunk, previous);
        if (!m_data.WriteAll(wire)) {
            FailDataTransfer();
            return false;
        }
        // Progress counts local bytes, not the CRs added for the wire, so the total can be
        // compared with the file's size.
        total += chunk.size();
        if (progress)
            progress(total);
    }
    return FinishTransfer();
}

} // namespace platform::inet
