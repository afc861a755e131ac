/*
 * Performs one HTTP request through libcurl and keeps only the first line of the response body.
 * The address and the header lines are checked before a curl handle exists; then the options are
 * set, the transfer runs, and the write callback collects bytes in a Reception on the caller's
 * stack. The callback ends the transfer early on purpose, so the result code has to be read
 * together with the Reception.
 */
#include "platform/inet/HttpExchange.h"

#include "platform/CurlLibrary.h"

#include <QStringList>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace platform::inet {

namespace {

constexpr qsizetype MaxFirstLine = 1 << 20;

struct Reception {
    QByteArray line;
    bool complete = false;
};

// Keeps the bytes up to the first line feed and then stops the transfer:
// the rest of the answer is never read.
std::size_t TakeFirstLine(char* data, std::size_t size, std::size_t count, void* context)
{
    auto* reception = static_cast<Reception*>(context);
    const qsizetype bytes = qsizetype(size * count);
    const qsizetype end = QByteArrayView(data, bytes).indexOf('\n');
    reception->line.append(data, end < 0 ? bytes : end);
    // Returning fewer bytes than were delivered makes libcurl stop with CURLE_WRITE_ERROR; the
    // flag lets SendHttpRequest tell this intended stop from a real failure.
    if (end >= 0 || reception->line.size() > MaxFirstLine) {
        reception->complete = true;
        return 0;
    }
    return std::size_t(bytes);
}

} // namespace

HttpAnswer SendHttpRequest(const QByteArray& method, const QString& url, const QString& headers,
    const QByteArray& body, std::chrono::seconds timeout)
{
    HttpAnswer answer;
    if (!url.startsWith(u"http://"_s, Qt::CaseInsensitive) || url.size() <= 7) {
        answer.error = u"Not an http address: %1"_s.arg(url);
        return answer;
    }
    const CurlLoad& load = Curl();
    if (!load.functions) {
        answer.error = load.error;
        return answer;
    }
    const CurlFunctions& libcurl = *load.functions;
    curl_slist* headerList = nullptr;
    for (QString line : headers.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        // Only the CR at the very end was removed above, so one left inside the line is refused
        // here.
        const bool clean = std::none_of(line.cbegin(), line.cend(),
            [](QChar c) { return (c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7F; });
        if (!clean || !line.contains(u':')) {
            libcurl.slistFreeAll(headerList);
            answer.error = u"Not a header line: %1"_s.arg(line.left(200));
            return answer;
        }
        headerList = libcurl.slistAppend(headerList, line.toUtf8().constData());
    }
    CURL* curl = libcurl.easyInit();
    if (!curl) {
        libcurl.slistFreeAll(headerList);
        answer.error = u"The request could not be made"_s;
        return answer;
    }
    Reception reception;
    const QByteArray address = url.toUtf8();
    libcurl.easySetopt(curl, CURLOPT_URL, address.constData());
    libcurl.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http");
    // CURLOPT_POST makes libcurl send the body, while the custom request puts the caller's method
    // in place of the word POST.
    libcurl.easySetopt(curl, CURLOPT_CUSTOMREQUEST, method.constData());
    libcurl.easySetopt(curl, CURLOPT_POST, 1L);
    // libcurl keeps this pointer without copying the bytes, so the body must live until the
    // transfer ends. The explicit size lets it contain zero bytes.
    libcurl.easySetopt(curl, CURLOPT_POSTFIELDS, body.constData());
    libcurl.easySetopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    libcurl.easySetopt(curl, CURLOPT_HTTPHEADER, headerList);
    libcurl.easySetopt(curl, CURLOPT_USERAGENT, "Tavelin Prime");
    libcurl.easySetopt(curl, CURLOPT_TIMEOUT, long(timeout.count()));
    // Keeps libcurl from using signals for its time-outs, which would not suit calls from several
    // threads.
    libcurl.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    libcurl.easySetopt(curl, CURLOPT_WRITEFUNCTION, &TakeFirstLine);
    libcurl.easySetopt(curl, CURLOPT_WRITEDATA, &reception);
    const CURLcode code = libcurl.easyPerform(curl);
    libcurl.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    libcurl.easyCleanup(curl);
    libcurl.slistFreeAll(headerList);
    if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && reception.complete)) {
        answer.error = QString::fromUtf8(libcurl.easyStrerror(code));
        // A status means the server had begun to answer, so a time-out in the middle of the body
        // gives both sent and an error.
        answer.sent = answer.status != 0;
        return answer;
    }
    answer.sent = true;
    if (answer.status == 200) {
        answer.firstLine = reception.line.left(MaxFirstLine);
        if (answer.firstLine.endsWith('\r'))
            answer.firstLine.chop(1);
    }
    return answer;
}

} // namespace platform::inet
