#include "platform/inet/HttpExchange.h"

#include <QStringList>
#include <algorithm>
#include <curl/curl.h>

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
    if (end >= 0 || reception->line.size() > MaxFirstLine) {
        reception->complete = true;
        return 0;
    }
    return std::size_t(bytes);
}

void InitialiseCurl()
{
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    Q_UNUSED(initialised);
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
    curl_slist* headerList = nullptr;
    for (QString line : headers.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const bool clean = std::none_of(line.cbegin(), line.cend(),
            [](QChar c) { return (c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7F; });
        if (!clean || !line.contains(u':')) {
            curl_slist_free_all(headerList);
            answer.error = u"Not a header line: %1"_s.arg(line.left(200));
            return answer;
        }
        headerList = curl_slist_append(headerList, line.toUtf8().constData());
    }
    InitialiseCurl();
    CURL* curl = curl_easy_init();
    if (!curl) {
        curl_slist_free_all(headerList);
        answer.error = u"The request could not be made"_s;
        return answer;
    }
    Reception reception;
    const QByteArray address = url.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.constData());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Tavelin Prime");
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(timeout.count()));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &TakeFirstLine);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reception);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    curl_easy_cleanup(curl);
    curl_slist_free_all(headerList);
    if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && reception.complete)) {
        answer.error = QString::fromUtf8(curl_easy_strerror(code));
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
