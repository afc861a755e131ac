#include "browser/PageMemory.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <cctype>

using namespace Qt::StringLiterals;

namespace {

// A host name that is no number, which the address parser would read as an IPv4 address.
const QString HostPrefix = u"page"_s;

bool IsInsideFolder(const QString& path, const QString& folder)
{
    const QString base = QDir::cleanPath(folder);
    return path.startsWith(base == u"/"_s ? base : base + u'/');
}

const QByteArray ShowOnlyPolicy
    = "<meta http-equiv=\"Content-Security-Policy\" content=\"connect-src 'none'; "
      "frame-src 'none'; child-src 'none'; object-src 'none'; worker-src 'none'\">";

// Where the policy goes: at the start, where it lands in the page's head
// whatever the text holds, but behind a leading doctype, which would no
// longer count after it (the page would render in quirks mode).
qsizetype PolicyOffset(const QByteArray& bytes)
{
    qsizetype at = 0;
    while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at])))
        ++at;
    if (bytes.mid(at, 9).compare("<!doctype", Qt::CaseInsensitive) != 0)
        return 0;
    const qsizetype end = bytes.indexOf('>', at);
    return end < 0 ? 0 : end + 1;
}

// The engine takes schemes only before it starts, which the first engine
// class of the program does: the library makes the scheme known as it loads.
const bool SchemeRegistered = (CPageMemory::RegisterScheme(), true);

void ReplyWith(QWebEngineUrlRequestJob* job, const QByteArray& contentType, const QByteArray& bytes)
{
    auto* buffer = new QBuffer;
    buffer->setData(bytes);
    QObject::connect(job, &QObject::destroyed, buffer, &QObject::deleteLater);
    job->reply(contentType, buffer);
}

} // namespace

void CPageMemory::RegisterScheme()
{
    QWebEngineUrlScheme scheme(Scheme.toLatin1());
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

CPageMemory& CPageMemory::Instance()
{
    static CPageMemory* memory = new CPageMemory; // lives as long as the engine's profiles may ask
    return *memory;
}

int CPageMemory::NewPageNumber()
{
    return m_nextNumber++;
}

QUrl CPageMemory::Keep(int number, const QString& path, const QString& text, Reach reach)
{
    QByteArray bytes = text.toUtf8();
    if (reach == Reach::ShowFilesOnly)
        bytes.insert(PolicyOffset(bytes), ShowOnlyPolicy);
    m_pages.insert(number, { QDir::cleanPath(path), bytes });
    QUrl address;
    address.setScheme(Scheme.toString());
    address.setHost(HostPrefix + QString::number(number));
    address.setPath(QDir::cleanPath(path));
    return address;
}

void CPageMemory::Forget(int number)
{
    m_pages.remove(number);
}

QString CPageMemory::LocalPathOf(const QUrl& address)
{
    if (!IsPageAddress(address))
        return {};
    return QDir::cleanPath(address.path());
}

void CPageMemory::requestStarted(QWebEngineUrlRequestJob* job)
{
    const QUrl address = job->requestUrl();
    // Only the program and the page itself ask for a page's address and the
    // files beside it; another page gets nothing.
    const QUrl initiator = job->initiator();
    if (initiator.isValid() && !initiator.isEmpty()
        && (!IsPageAddress(initiator) || initiator.host() != address.host())) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const QString host = address.host();
    bool numbered = false;
    const int number = host.startsWith(HostPrefix) ? host.mid(HostPrefix.size()).toInt(&numbered) : 0;
    const auto page = m_pages.constFind(number);
    if (!numbered || page == m_pages.cend()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    const QString path = LocalPathOf(address);
    if (path == page->path) {
        ReplyWith(job, "text/html;charset=utf-8", page->text);
        return;
    }
    const QFileInfo file(path);
    const QString canonical = file.canonicalFilePath();
    const QString folder = QFileInfo(QFileInfo(page->path).absolutePath()).canonicalFilePath();
    if (canonical.isEmpty() || folder.isEmpty() || !file.isFile() || !IsInsideFolder(canonical, folder)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    QFile source(canonical);
    if (!source.open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    ReplyWith(job, QMimeDatabase().mimeTypeForFile(canonical).name().toLatin1(), source.readAll());
}
