/*
 * Turns file system events under one folder into refresh requests for a tree builder, on a thread
 * of its own. Start launches the thread and blocks until Watch has placed the first watches; Watch
 * then sleeps in poll on the inotify queue and the builder's stop descriptor, and empties the
 * queue before it asks for one refresh. The watch set lives on that thread's stack, so it needs no
 * lock. Join just waits: the thread is told to end through the shared signals.
 */
#include "workspace/panel/FolderWatch.h"

#include "base/OutputWriter.h"
#include "workspace/panel/BuilderSignals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

using namespace Qt::StringLiterals;

namespace {

// Writes count when the file is closed, so a long save does not wake the builder at each block.
constexpr std::uint32_t WatchedChanges
    = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF;

// The inotify watches of one tree: descriptor -> folder, and the folders
// (by their real path) already watched.
class CWatchSet {
public:
    explicit CWatchSet(int descriptor)
        : m_descriptor(descriptor)
    {
    }

    // Watches the folder and every folder below it; the error of the first
    // failure (the system's watch limit, a folder that went), or 0.
    int AddTree(const QString& folder)
    {
        QStringList pending { folder };
        int error = 0;
        while (!pending.isEmpty()) {
            const QString current = pending.takeLast();
            const QString canonical = QFileInfo(current).canonicalFilePath();
            if (canonical.isEmpty()) {
                // A folder that went meanwhile; the tree itself is an error.
                error = error ? error : (current == folder ? ENOENT : 0);
                continue;
            }
            // Keyed by real path, which ends the walk at links that point back up: with /a/loop
            // linking to /a, the second visit finds /a in the set and stops.
            if (!m_watched.insert(canonical).second)
                continue;
            // The watch goes on before the subfolders are listed, so one created in between is
            // listed, reported as an event, or both; the set drops the duplicate.
            const int watch
                = ::inotify_add_watch(m_descriptor, QFile::encodeName(current).constData(), WatchedChanges);
            if (watch < 0) {
                error = error ? error : errno;
                continue;
            }
            m_folders[watch] = current;
            for (const QString& name :
                QDir(current).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
                pending.append(current + u'/' + name);
        }
        return error;
    }

    QString FolderOf(int watch) const
    {
        const auto it = m_folders.find(watch);
        return it == m_folders.end() ? QString() : it->second;
    }

private:
    int m_descriptor;
    std::unordered_map<int, QString> m_folders;
    std::unordered_set<QString> m_watched;
};

} // namespace

CFolderWatch::CFolderWatch(std::shared_ptr<CBuilderSignals> builderSignals, QString folder, QString viewKind)
    : m_signals(std::move(builderSignals))
    , m_folder(std::move(folder))
    , m_viewKind(std::move(viewKind))
{
}

void CFolderWatch::ReportFailure(int error)
{
    if (m_reported || m_viewKind.isEmpty())
        return;
    m_reported = true;
    PostOutputText(u"Warning - automatic update of %1 watched directory %2 failed (error: %3)\n"_s.arg(
                       m_viewKind, m_folder, QString::fromLocal8Bit(std::strerror(error)).trimmed())
            + u"You will need to update the tree view manually. You can do this by using the context menu.\n"_s,
        OUTPUT_APPEND_TEXT, nullptr, 1);
}

CFolderWatch::~CFolderWatch()
{
    Join();
}

void CFolderWatch::Start()
{
    std::promise<void> ready;
    std::future<void> watching = ready.get_future();
    m_thread = std::thread([this, ready = std::move(ready)]() mutable { Watch(ready); });
    watching.wait();
}

void CFolderWatch::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void CFolderWatch::Watch(std::promise<void>& ready)
{
    // Non-blocking, so that the read loop below ends once the queue is empty instead of hanging
    // where the stop descriptor cannot wake it.
    const int descriptor = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor < 0) {
        ReportFailure(errno);
        ready.set_value();
        return;
    }
    CWatchSet watches(descriptor);
    const int error = watches.AddTree(m_folder);
    ready.set_value();
    if (error)
        ReportFailure(error);
    alignas(inotify_event) char buffer[16384];
    while (m_signals->KeepRunning()) {
        pollfd waits[2] = { { descriptor, POLLIN, 0 }, { m_signals->StopDescriptor(), POLLIN, 0 } };
        // Without a stop descriptor (poll ignores a negative one) nothing would interrupt an
        // endless wait, so KeepRunning is asked about every 500 ms. EINTR leaves revents at zero
        // and goes round again.
        if (::poll(waits, 2, m_signals->StopDescriptor() < 0 ? 500 : -1) < 0 && errno != EINTR)
            break;
        WaitWhileBuildersPaused(m_signals.get());
        if (!m_signals->KeepRunning() || !(waits[0].revents & POLLIN))
            continue;
        bool changed = false;
        for (ssize_t size; (size = ::read(descriptor, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // Events vary in size: a 16-byte header with len 16 puts the next one 32 bytes on.
                at += ssize_t(sizeof(inotify_event) + event->len);
                changed = true;
                // A new folder may have filled before its watch existed (a/b made in one go
                // reports only a), so its whole tree is walked.
                if ((event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO)) && event->len > 0)
                    if (const int added = watches.AddTree(
                            watches.FolderOf(event->wd) + u'/' + QFile::decodeName(event->name)))
                        ReportFailure(added);
            }
        }
        if (changed)
            m_signals->RequestRefresh();
    }
    ::close(descriptor);
}
