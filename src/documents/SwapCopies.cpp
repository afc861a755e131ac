#include "documents/SwapCopies.h"

#include "base/MainFrameRequests.h"
#include "documents/CrashCopies.h"
#include "documents/DocumentTexts.h"
#include "documents/EditorsDoc.h"
#include "documents/SessionBackups.h"
#include "documents/SourceDoc.h"
#include "platform/Profile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A name for a copy that keeps what the user knew the document as and that
// no other copy in the folder has.
QString CopyFileName(int number, const QString& name)
{
    QString base = QFileInfo(name).fileName();
    if (base.isEmpty())
        base = u"Untitled"_s;
    return u"%1 %2"_s.arg(number).arg(base);
}

// The lock's descriptor, or -1 with errno telling why.
int OpenLock(const QString& folder, int operation)
{
    const QString path = folder + u'/' + CSwapCopies::LockName.toString();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (::flock(fd, operation | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

QString NotCopied(const QString& path, const QString& reason)
{
    return doctext::CopiesNotWritten.toString().arg(path, reason);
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

platform::FileResult CSwapCopies::MakeFolder()
{
    if (m_lockFd >= 0)
        return platform::FileResult::Success();
    // A folder taken away is made again under its name, which the crash
    // copies know; a first one's name holds the time, so the root stands for
    // it in what the user reads, which then stays the same from pass to pass.
    const bool first = m_folder.isEmpty();
    const QString folder = first ? CSessionBackups(m_root).NewSessionFolder() : m_folder;
    const QString shown = first ? m_root : m_folder;
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), error);
    if (error)
        return platform::FileResult::Failure(NotCopied(shown, qt_error_string(error.value())));
    m_lockFd = OpenLock(folder, LOCK_EX);
    if (m_lockFd < 0) {
        const QString reason = qt_error_string(errno);
        if (first)
            QDir().rmdir(folder);
        return platform::FileResult::Failure(NotCopied(shown, reason));
    }
    m_folder = folder;
    CCrashCopies::SetSupersededIndex(m_folder + u'/' + CSessionBackups::IndexName.toString());
    return platform::FileResult::Success();
}

void CSwapCopies::NoticeLostFolder()
{
    if (m_lockFd < 0 || QFileInfo::exists(m_folder + u'/' + LockName.toString()))
        return;
    ReleaseLock();
    for (const auto& [document, kept] : m_kept)
        m_edited.insert(document);
}

void CSwapCopies::ReleaseLock()
{
    if (m_lockFd < 0)
        return;
    CCrashCopies::SetSupersededIndex({});
    ::close(m_lockFd);
    m_lockFd = -1;
}

void CSwapCopies::RemoveFolder()
{
    WaitForWriter();
    // Only a folder that still holds this session's lock is this session's to remove.
    if (m_lockFd >= 0)
        QDir(m_folder).removeRecursively();
    ReleaseLock();
    m_folder.clear();
    m_kept.clear();
}

void CSwapCopies::Pass()
{
    if (!CollectWrite()) {
        m_passDue = true;
        return;
    }
    m_passDue = false;
    NoticeLostFolder();
    CSwapWrite write;
    bool changed = m_indexStale;
    std::set<const CSourceDoc*> live;
    for (CEditorsDoc* document : CEditorsDoc::LiveDocuments()) {
        const auto* source = dynamic_cast<const CSourceDoc*>(document);
        if (!source || !source->IsModified())
            continue;
        live.insert(source);
        auto kept = m_kept.find(source);
        const bool current = kept != m_kept.end() && !m_edited.contains(source);
        if (!current) {
            // What is not taken now stays marked, for the next pass.
            if (const platform::FileResult made = MakeFolder(); !made) {
                Announce(made.message);
                return;
            }
        }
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
    // With no unsaved text left, a failure told before no longer holds; the next one is told again.
    if (live.empty())
        m_failure.clear();
    if (!changed || m_lockFd < 0)
        return;
    write.folder = m_folder;
    m_indexStale = false;
    StartWrite(std::move(write));
}

void CSwapCopies::StartWrite(CSwapWrite write)
{
    auto outcome = std::make_shared<std::promise<CSwapWritten>>();
    m_written = outcome->get_future();
    m_writer->start([this, outcome, write = std::move(write)] {
        outcome->set_value(WriteSwapCopies(write));
        // `this` is still there: its destructor waits for the writer. The
        // user hears of a failure now rather than at the next pass.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_passDue)
                    Pass();
                else
                    CollectWrite();
            },
            Qt::QueuedConnection);
    });
}

bool CSwapCopies::CollectWrite()
{
    if (!m_written.valid())
        return true;
    if (m_written.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return false;
    const CSwapWritten written = m_written.get();
    for (const auto& [document, kept] : m_kept) {
        if (written.unwritten.contains(kept.file))
            m_edited.insert(document);
    }
    m_indexStale = m_indexStale || !written.indexWritten;
    Announce(written.reason.isEmpty() ? QString() : NotCopied(m_folder, written.reason));
    return true;
}

void CSwapCopies::Announce(const QString& failure)
{
    if (failure == m_failure)
        return;
    m_failure = failure;
    MainFrameRequests().SetStatusText(failure.isEmpty() ? doctext::CopiesWrittenAgain.toString() : failure);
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
    g_running->WaitForWriter();
    g_running->Pass();
    g_running->WaitForWriter();
    return g_running->HoldsCurrentCopy(document);
}

bool CSwapCopies::HoldsCurrentCopy(const CSourceDoc& document) const
{
    const auto kept = m_kept.find(&document);
    if (kept == m_kept.end() || m_lockFd < 0)
        return false;
    // Read back rather than trusted: a write the pass has not taken up yet
    // may have failed, and a folder taken away leaves the copy missing.
    platform::Profile index(m_folder + u'/' + CSessionBackups::IndexName.toString());
    if (!index.Load())
        return false;
    const QStringList sections = index.Sections();
    const bool indexed = std::any_of(sections.cbegin(), sections.cend(),
        [&](const QString& section) { return index.GetString(section, u"File"_s) == kept->second.file; });
    QFile copy(m_folder + u'/' + kept->second.file);
    return indexed && copy.open(QIODevice::ReadOnly)
        && copy.readAll() == SwapCopyBytes(document.TextWithViewEdits());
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
