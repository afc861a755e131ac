#include "platform/HttpDownload.h"

#include <QFile>
#include <QSaveFile>
#include <curl/curl.h>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

struct Transfer {
    QSaveFile* file;
    qint64 maxBytes;
    qint64 written = 0;
    bool tooLarge = false;
    bool writeFailed = false;
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* context)
{
    auto* transfer = static_cast<Transfer*>(context);
    const qint64 bytes = qint64(size * count);
    if (transfer->written + bytes > transfer->maxBytes) {
        transfer->tooLarge = true;
        return 0; // ends the transfer
    }
    if (transfer->file->write(data, bytes) != bytes) {
        transfer->writeFailed = true;
        return 0;
    }
    transfer->written += bytes;
    return std::size_t(bytes);
}

// libcurl's process-wide set-up, once and before any thread uses it.
void InitialiseCurl()
{
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    Q_UNUSED(initialised);
}

} // namespace

bool IsHttpAddress(const QString& address)
{
    return address.startsWith(u"http://"_s, Qt::CaseInsensitive)
        || address.startsWith(u"https://"_s, Qt::CaseInsensitive);
}

FileResult DownloadToFile(
    const QString& url, const QString& path, qint64 maxBytes, std::chrono::seconds timeout)
{
    if (!IsHttpAddress(url))
        return FileResult::Failure(u"Only http and https addresses are fetched: %1"_s.arg(url));
    InitialiseCurl();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return FileResult::Failure(
            u"The file \"%1\" could not be written: %2"_s.arg(path, file.errorString()));
    Transfer transfer { &file, maxBytes };
    CURL* curl = curl_easy_init();
    if (!curl)
        return FileResult::Failure(u"The download of %1 could not start."_s.arg(url));
    const QByteArray address = url.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(timeout.count()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(std::min<long long>(timeout.count(), 15)));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(maxBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);

    if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return FileResult::Failure(u"%1 is larger than %2 bytes."_s.arg(url).arg(maxBytes));
    if (transfer.writeFailed)
        return FileResult::Failure(u"The file \"%1\" could not be written."_s.arg(path));
    if (code != CURLE_OK)
        return FileResult::Failure(
            u"%1 could not be fetched: %2"_s.arg(url, QString::fromUtf8(curl_easy_strerror(code))));
    if (status != 200)
        return FileResult::Failure(u"%1 answered %2."_s.arg(url).arg(status));
    if (!file.commit())
        return FileResult::Failure(
            u"The file \"%1\" could not be written: %2"_s.arg(path, file.errorString()));
    return FileResult::Success();
}

} // namespace platform
