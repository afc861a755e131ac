/*
 * Downloads one web address into a file within a size and a time limit. DownloadToFile() sets up a
 * curl handle whose body callback, WriteBody(), writes to a QSaveFile; the two share a Transfer on
 * the stack, which records why the callback stopped. Only commit() puts the file at the target
 * path, so each earlier return leaves the target as it was.
 */
#include "platform/HttpDownload.h"

#include "platform/CurlLibrary.h"

#include <QFile>
#include <QSaveFile>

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
    // Checked before writing: with a limit of 1000 and 900 written, 100 more bytes pass, while 200
    // would make 1100 and stop the transfer.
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
    const CurlLoad& load = Curl();
    if (!load.functions)
        return FileResult::Failure(load.error);
    const CurlFunctions& libcurl = *load.functions;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return FileResult::Failure(
            u"The file \"%1\" could not be written: %2"_s.arg(path, file.errorString()));
    Transfer transfer { &file, maxBytes };
    CURL* curl = libcurl.easyInit();
    if (!curl)
        return FileResult::Failure(u"The download of %1 could not start."_s.arg(url));
    const QByteArray address = url.toUtf8();
    libcurl.easySetopt(curl, CURLOPT_URL, address.constData());
    libcurl.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    libcurl.easySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    libcurl.easySetopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    libcurl.easySetopt(curl, CURLOPT_MAXREDIRS, 5L);
    libcurl.easySetopt(curl, CURLOPT_TIMEOUT, long(timeout.count()));
    // Connecting gets at most 15 seconds of the total: a timeout of 60 gives 15, one of 5 gives 5.
    libcurl.easySetopt(curl, CURLOPT_CONNECTTIMEOUT, long(std::min<long long>(timeout.count(), 15)));
    // Keeps libcurl from using signals for time-outs, which would not suit calls from several
    // threads.
    libcurl.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Refuses early when the server announces a larger size; WriteBody() catches a body whose size
    // was not announced.
    libcurl.easySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(maxBytes));
    libcurl.easySetopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
    libcurl.easySetopt(curl, CURLOPT_WRITEDATA, &transfer);
    const CURLcode code = libcurl.easyPerform(curl);
    long status = 0;
    libcurl.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    libcurl.easyCleanup(curl);

    // The flags are tested before the general code check, because curl reports a stopped callback
    // only as a write error.
    if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return FileResult::Failure(u"%1 is larger than %2 bytes."_s.arg(url).arg(maxBytes));
    if (transfer.writeFailed)
        return FileResult::Failure(u"The file \"%1\" could not be written."_s.arg(path));
    if (code != CURLE_OK)
        return FileResult::Failure(
            u"%1 could not be fetched: %2"_s.arg(url, QString::fromUtf8(libcurl.easyStrerror(code))));
    // Curl counts an error page such as a 404 as a successful transfer, so the status needs its
    // own test.
    if (status != 200)
        return FileResult::Failure(u"%1 answered %2."_s.arg(url).arg(status));
    if (!file.commit())
        return FileResult::Failure(
            u"The file \"%1\" could not be written: %2"_s.arg(path, file.errorString()));
    return FileResult::Success();
}

} // namespace platform
