/*
 * Picks headers and bodies out of a message held as one string, working with offsets and copying
 * only the result. WalkHeaders is the shared core: it joins continuation lines into one header,
 * hands each to a visitor and reports where the body starts. MailHeader stops it at the first
 * match. MailBody runs it once over the message to find the boundary, then once over each part
 * between two boundaries.
 */
#include "tools/mail/MailText.h"

#include "base/Base64Coder.h"
#include "platform/TextCodec.h"

using namespace Qt::StringLiterals;

namespace {

// RFC 2046 allows 70 characters; longer texts are not taken as boundaries.
constexpr qsizetype MaxBoundary = 70;

struct Line {
    qsizetype start = 0;
    qsizetype end = 0; // before the line break
    qsizetype next = 0; // after the line break
    bool IsEmpty() const { return start == end; }
};

Line LineAt(const QString& text, qsizetype at)
{
    // Starts as a last line without a break, reaching to the end of the text. For "ab\r\n" at 0
    // the line feed is at 3, so next becomes 4 and end goes from 3 back to 2.
    Line line { at, text.size(), text.size() };
    const qsizetype feed = text.indexOf(u'\n', at);
    if (feed >= 0) {
        line.end = feed;
        line.next = feed + 1;
    }
    if (line.end > line.start && text.at(line.end - 1) == u'\r')
        --line.end;
    return line;
}

struct Header {
    qsizetype start = 0;
    qsizetype end = 0;
};

// The headers from `at` to the first empty line; the body's start through
// `bodyStart`, or -1 when no empty line ends the headers before `limit`.
template <typename Visit>
void WalkHeaders(const QString& text, qsizetype at, qsizetype limit, qsizetype& bodyStart, Visit&& visit)
{
    // Set before the walk, so it also stays -1 when the visitor stops early; a caller that needs
    // the body's start must return false for every header.
    bodyStart = -1;
    while (at < limit) {
        Line line = LineAt(text, at);
        if (line.IsEmpty()) {
            bodyStart = line.next;
            return;
        }
        Header header { line.start, line.end };
        // A line that opens with a blank or tab continues the header above it. The limit is tested
        // first, which also keeps at() inside the text.
        while (line.next < limit && (text.at(line.next) == u' ' || text.at(line.next) == u'\t')) {
            line = LineAt(text, line.next);
            header.end = line.end;
        }
        if (visit(header))
            return;
        at = line.next;
    }
}

bool NameMatches(QStringView header, const QString& name)
{
    if (!header.startsWith(name, Qt::CaseInsensitive))
        return false;
    if (name.endsWith(u':') || name.endsWith(u' ') || name.endsWith(u'\t'))
        return true;
    // "To" names the To header, not a Topic header.
    const QStringView rest = header.mid(name.size()).trimmed();
    return rest.startsWith(u':');
}

QString Boundary(QStringView contentType)
{
    const qsizetype at = contentType.indexOf(u"boundary="_s, 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    // Skips the 9 characters of "boundary=". A quoted value runs to the closing quote and may hold
    // blanks or semicolons; an unquoted one stops at either.
    QStringView rest = contentType.mid(at + 9);
    qsizetype end;
    if (rest.startsWith(u'"')) {
        rest = rest.mid(1);
        end = rest.indexOf(u'"');
    } else {
        end = 0;
        while (end < rest.size() && rest.at(end) != u';' && !rest.at(end).isSpace())
            ++end;
    }
    // No closing quote was found, so the value takes the rest of the header.
    if (end < 0)
        end = rest.size();
    const QStringView boundary = rest.left(end);
    // An overlong boundary comes back empty, and MailBody then treats the message as not
    // multipart.
    return boundary.size() <= MaxBoundary ? boundary.toString() : QString();
}

QString DecodeBase64(const QString& body)
{
    CBase64Coder coder;
    coder.Decode(body.toLatin1());
    QByteArray bytes = coder.GetDecodedBuffer();
    // The decoded text ends at the first zero byte; whatever follows it is dropped.
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return platform::TextCodec::DecodeAnsi(bytes);
}

} // namespace

QString MailHeader(const QString& message, const QString& name)
{
    if (name.isEmpty())
        return {};
    QString found;
    qsizetype bodyStart;
    WalkHeaders(message, 0, message.size(), bodyStart, [&](const Header& header) {
        const QStringView text = QStringView(message).mid(header.start, header.end - header.start);
        if (!NameMatches(text, name))
            return false;
        found = text.toString();
        return true;
    });
    return found;
}

QString MailBody(const QString& message, const QString& contentType)
{
    const QString wanted = contentType.isEmpty() ? u"text"_s : contentType;
    QString boundary;
    qsizetype bodyStart;
    // Returning false for each header lets the walk reach the empty line, without which bodyStart
    // would stay -1. If Content-Type occurs twice, the last one decides.
    WalkHeaders(message, 0, message.size(), bodyStart, [&](const Header& header) {
        const QStringView text = QStringView(message).mid(header.start, header.end - header.start);
        if (text.startsWith(u"Content-Type:"_s, Qt::CaseInsensitive))
            boundary = Boundary(text);
        return false;
    });
    if (bodyStart < 0)
        return {};
    if (boundary.isEmpty())
        return message.mid(bodyStart);

    // The boundary is searched without its leading "--", so those two dashes fall at the end of
    // the part before it and are cut off there.
    qsizetype occurrence = message.indexOf(boundary, bodyStart);
    while (occurrence >= 0) {
        qsizetype partStart = occurrence + boundary.size();
        // Steps over the break that ends the boundary line. Left in place, it would read as an
        // empty line and end the part's headers before the first one.
        if (partStart < message.size() && message.at(partStart) == u'\r')
            ++partStart;
        if (partStart < message.size() && message.at(partStart) == u'\n')
            ++partStart;
        const qsizetype next = message.indexOf(boundary, partStart);
        const qsizetype partLimit = next < 0 ? message.size() : next;
        bool base64 = false;
        qsizetype partBody;
        WalkHeaders(message, partStart, partLimit, partBody, [&](const Header& header) {
            const QStringView text = QStringView(message).mid(header.start, header.end - header.start);
            if (text.startsWith(u"Content-Transfer-Encoding"_s, Qt::CaseInsensitive))
                base64 = text.toString().toLower().contains(u"base64"_s);
            return false;
        });
        // No empty line follows the headers. The closing boundary usually ends here: its trailing
        // "--" is read as a header line with nothing after it.
        if (partBody < 0)
            return {};
        // The dashes and the line break before the next boundary belong to the delimiter, not to
        // the body: "Hi\r\n--" shrinks to "Hi". The order matters, as the break only shows once
        // the dashes are gone, and the comparisons with partBody keep an empty body from running
        // into its headers. A last part with no boundary after it keeps its whole text.
        qsizetype partEnd = partLimit;
        if (next >= 0) {
            if (partEnd - 2 >= partBody && QStringView(message).mid(partEnd - 2, 2) == u"--"_s)
                partEnd -= 2;
            if (partEnd > partBody && message.at(partEnd - 1) == u'\n')
                --partEnd;
            if (partEnd > partBody && message.at(partEnd - 1) == u'\r')
                --partEnd;
        }
        const QStringView headers = QStringView(message).mid(partStart, partBody - partStart);
        if (partEnd > partBody && headers.contains(wanted)) {
            const QString body = message.mid(partBody, partEnd - partBody);
            return base64 ? DecodeBase64(body) : body;
        }
        occurrence = next;
    }
    return {};
}
