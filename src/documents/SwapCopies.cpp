#include "documents/SwapCopies.h"

#include "base/FileUtilities.h"
#include "documents/CrashCopies.h"
#include "documents/EditorsDoc.h"
#include "documents/SessionBackups.h"
#include "documents/SourceDoc.h"
#include "platform/Profile.h"
#include "platform/SaveWholeFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <fcntl.h>
#include <optional>
#include <set>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// What one pass hands the writer: the index as it must be afterwards, the
// texts that changed, and the copies that went.
struct CSwapWrite {
    struct Copy {
        QString file;
        QString document;
        QString name;
        QString time;
        std::optional<QString> text; // none: the copy on disk is current
    };
    QString folder;
    std::vector<Copy> copies;
    QStringList removed;
};

// The text as the copy keeps it: UTF-8, which holds every text and which the
// offer reads back as such; a text that starts with U+FEFF gets the mark
// that keeps that character.
QByteArray Encoded(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    if (text.startsWith(u'\xFEFF'))
        bytes.prepend("\xEF\xBB\xBF");
    return bytes;
}

void Write(const CSwapWrite& write)
{
    for (const CSwapWrite::Copy& copy : write.copies) {
        if (copy.text)
            platform::SaveWholeFile(write.folder + u'/' + copy.file, Encoded(*copy.text),
                QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // The index last: it never names a copy that is not there yet.
    const QString indexPath = write.folder + u'/' + CSessionBackups::IndexName.toString();
    if (write.copies.empty()) {
        QFile::remove(indexPath);
    } else {
        platform::Profile index(indexPath);
        int number = 0;
        for (const CSwapWrite::Copy& copy : write.copies) {
            const QString section = u"Copy %1"_s.arg(++number);
            index.WriteString(section, u"File"_s, copy.file);
            index.WriteString(section, u"Document"_s, copy.document);
            index.WriteString(section, u"Name"_s, copy.name);
            index.WriteString(section, u"Time"_s, copy.time);
        }
        index.Save();
    }
    for (const QString& file : write.removed)
        QFile::remove(write.folder + u'/' + file);
}

// A name for a copy that keeps what the user knew the document as and that
// no other copy in the folder has.
QString CopyFileName(int number, const QString& name)
{
    QString base = QFileInfo(name).fileName();
    if (base.isEmpty())
        base = u"Untitled"_s;
    return u"%1 %2"_s.arg(number).arg(base);
}

int OpenLock(const QString& folder, int operation)
{
    const QString path = folder + u'/' + CSwapCopies::LockName.toString();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (::flock(fd, operation | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The keeper of the running session, which a save tells; null when none runs.
CSwapCopies* g_running = nullptr;

} // namespace

CSwapCopies::CSwapCopies(QString root, std::chrono::milliseconds interval, QObject* parent)
    : QObject(parent)
    , m_root(QDir::cleanPath(std::move(root)))
    , m_timer(new QTimer(this))
    , m_writer(std::make_unique<QThreadPool>())
{
    m_writer->setMaxThreadCount(1);
    m_timer->setInterval(interval);
    connect(m_timer, &QTimer::timeout, this, &CSwapCopies::Pass);
    m_timer->start();
    g_running = this;
}

CSwapCopies::~CSwapCopies()
{
    if (g_running == this)
        g_running = nullptr;
    m_timer->stop();
    RemoveFolder();
}

bool CSwapCopies::MakeFolder()
{
    if (!m_folder.isEmpty())
        return true;
    const QString folder = CSessionBackups(m_root).NewSessionFolder();
    if (!CreateDirectoryPath(folder))
        return false;
    m_lockFd = OpenLock(folder, LOCK_EX);
    if (m_lockFd < 0) {
        QDir().rmdir(folder);
        return false;
    }
    m_folder = folder;
    CCrashCopies::SetSupersededIndex(m_folder + u'/' + CSessionBackups::IndexName.toString());
    return true;
}

void CSwapCopies::RemoveFolder()
{
    WaitForWriter();
    if (m_folder.isEmpty())
        return;
    CCrashCopies::SetSupersededIndex({});
    QDir(m_folder).removeRecursively();
    ::close(m_lockFd);
    m_lockFd = -1;
    m_folder.clear();
    m_kept.clear();
}

void CSwapCopies::Pass()
{
    CSwapWrite write;
    bool changed = false;
    std::set<const CSourceDoc*> live;
    for (CEditorsDoc* document : CEditorsDoc::LiveDocuments()) {
        const auto* source = dynamic_cast<const CSourceDoc*>(document);
        if (!source || !source->IsModified())
            continue;
        live.insert(source);
        auto kept = m_kept.find(source);
        const bool current = kept != m_kept.end() && !m_edited.contains(source);
        if (!current && !MakeFolder())
            return;
        const QString path = source->GetPathName();
        CSwapWrite::Copy copy;
        copy.document = path;
        copy.name = path.isEmpty() ? source->DefaultSaveName() : path;
        copy.time = QDateTime::currentDateTime().toString(Qt::ISODate);
        if (kept == m_kept.end())
            kept = m_kept.emplace(source, CKept { CopyFileName(m_nextNumber++, copy.name) }).first;
        copy.file = kept->second.file;
        if (!current) {
            copy.text = source->TextWithViewEdits();
            changed = true;
        }
        write.copies.push_back(std::move(copy));
    }
    m_edited.clear();
    for (auto kept = m_kept.begin(); kept != m_kept.end();) {
        if (live.contains(kept->first)) {
            ++kept;
            continue;
        }
        write.removed << kept->second.file;
        kept = m_kept.erase(kept);
        changed = true;
    }
    if (!changed || m_folder.isEmpty())
        return;
    write.folder = m_folder;
    m_writer->start([write = std::move(write)] { Write(write); });
}

void CSwapCopies::DocumentWasSaved()
{
    if (g_running)
        g_running->Pass();
}

bool CSwapCopies::KeepNow(const CSourceDoc& document)
{
    if (!g_running)
        return false;
    // Written afresh even when the copy on disk should be current: this is
    // the copy that another one's text is about to depend on.
    NoteEdited(document);
    g_running->Pass();
    g_running->WaitForWriter();
    return g_running->HoldsCurrentCopy(document);
}

bool CSwapCopies::HoldsCurrentCopy(const CSourceDoc& document) const
{
    const auto kept = m_kept.find(&document);
    if (kept == m_kept.end() || m_folder.isEmpty())
        return false;
    // Read back rather than trusted: the writer reports no failure, and a
    // full disk or a folder taken away leaves the copy short or missing.
    platform::Profile index(m_folder + u'/' + CSessionBackups::IndexName.toString());
    if (!index.Load())
        return false;
    const QStringList sections = index.Sections();
    const bool indexed = std::any_of(sections.cbegin(), sections.cend(),
        [&](const QString& section) { return index.GetString(section, u"File"_s) == kept->second.file; });
    QFile copy(m_folder + u'/' + kept->second.file);
    return indexed && copy.open(QIODevice::ReadOnly)
        && copy.readAll() == Encoded(document.TextWithViewEdits());
}

void CSwapCopies::NoteEdited(const CSourceDoc& document)
{
    // With no keeper running, the first pass of one takes every changed text anyway.
    if (g_running)
        g_running->m_edited.insert(&document);
}

void CSwapCopies::WaitForWriter()
{
    m_writer->waitForDone();
}

bool CSwapCopies::IsSwapFolder(const QString& folder)
{
    return QFileInfo::exists(folder + u'/' + LockName.toString());
}

bool CSwapCopies::IsLiveFolder(const QString& folder)
{
    if (!IsSwapFolder(folder))
        return false;
    const int fd = OpenLock(folder, LOCK_SH);
    if (fd < 0)
        return true;
    ::close(fd);
    return false;
}

void CSwapCopies::RemoveEmptySwapFolders(const QString& root)
{
    for (const QString& name : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString folder = root + u'/' + name;
        if (IsSwapFolder(folder) && !IsLiveFolder(folder)
            && !QFileInfo::exists(folder + u'/' + CSessionBackups::IndexName.toString()))
            QDir(folder).removeRecursively();
    }
}
