#include "workspace/tree/FolderWatch.h"

#include "base/OutputWriter.h"
#include "workspace/tree/BuilderSignals.h"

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

constexpr std::uint32_t WatchedChanges
    = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF;

} // namespace

// The inotify watches of one tree: descriptor -> the paths it was asked for
// (one folder reached through a link and directly has two), and the folders
// (by their real path) already watched whole. Used under its watch's lock.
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
            if (!m_watched.insert(canonical).second)
                continue;
            const int watch
                = ::inotify_add_watch(m_descriptor, QFile::encodeName(current).constData(), WatchedChanges);
            if (watch < 0) {
                error = error ? error : errno;
                continue;
            }
            Remember(watch, current);
            // A link to a folder is its builder's to watch, or not (WatchLinkedFolder).
            for (const QString& name :
                QDir(current).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks))
                pending.append(current + u'/' + name);
        }
        return error;
    }

    // Watches the folder alone; the error, or 0. The system answers a
    // folder watched already with its watch, so nothing is watched twice.
    int AddFolder(const QString& folder)
    {
        const int watch
            = ::inotify_add_watch(m_descriptor, QFile::encodeName(folder).constData(), WatchedChanges);
        if (watch < 0)
            return errno;
        Remember(watch, folder);
        return 0;
    }

    // The paths of a watch; none for one this set did not make.
    QStringList FoldersOf(int watch) const
    {
        const auto it = m_folders.find(watch);
        return it == m_folders.end() ? QStringList() : it->second;
    }

private:
    void Remember(int watch, const QString& folder)
    {
        QStringList& paths = m_folders[watch];
        if (!paths.contains(folder))
            paths.append(folder);
    }

    int m_descriptor;
    std::unordered_map<int, QStringList> m_folders;
    std::unordered_set<QString> m_watched;
};

CFolderWatch::CFolderWatch(std::shared_ptr<CBuilderSignals> builderSignals, QString folder, QString viewKind)
    : m_signals(std::move(builderSignals))
    , m_folder(std::move(folder))
    , m_viewKind(std::move(viewKind))
{
}

void CFolderWatch::ReportFailure(int error)
{
    if (m_viewKind.isEmpty() || m_reported.exchange(true))
        return;
    PostOutputText(u"Warning - automatic update of %1 watched directory %2 failed (error: %3)\n"_s.arg(
                       m_viewKind, m_folder, QString::fromLocal8Bit(std::strerror(error)).trimmed())
            + u"You will need to update the tree view manually. You can do this by using the context menu.\n"_s,
        OUTPUT_APPEND_TEXT, nullptr, 1);
}

void CFolderWatch::ReportLinkedFailure(const QString& folder, int error)
{
    PostOutputText(u"Warning - watched directory, %1, failed (error: %2)\n"_s.arg(
                       folder, QString::fromLocal8Bit(std::strerror(error)).trimmed())
            + u"You may want to turn off \"Watch shortcut folders for changes\" in View/Preferences...\n"_s,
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

void CFolderWatch::AddFolder(const QString& folder)
{
    int error = 0;
    {
        std::lock_guard lock(m_watchesMutex);
        if (!m_watches)
            return;
        error = m_watches->AddFolder(folder);
    }
    // A folder below the root may go between its listing and here.
    if (error && (error != ENOENT || folder == m_folder))
        ReportFailure(error);
}

void CFolderWatch::WatchLinkedFolder(const QString& folder)
{
    int error = 0;
    {
        std::lock_guard lock(m_watchesMutex);
        // Without a watch set the thread ended: at a stop, nothing to say.
        error = m_watches ? m_watches->AddFolder(folder) : m_startError;
    }
    if (error)
        ReportLinkedFailure(folder, error);
}

void CFolderWatch::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void CFolderWatch::Watch(std::promise<void>& ready)
{
    const int descriptor = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor < 0) {
        const int error = errno;
        {
            std::lock_guard lock(m_watchesMutex);
            m_startError = error;
        }
        ReportFailure(error);
        ready.set_value();
        return;
    }
    {
        std::lock_guard lock(m_watchesMutex);
        m_watches = std::make_unique<CWatchSet>(descriptor);
    }
    ready.set_value();
    alignas(inotify_event) char buffer[16384];
    while (m_signals->KeepRunning()) {
        pollfd waits[2] = { { descriptor, POLLIN, 0 }, { m_signals->StopDescriptor(), POLLIN, 0 } };
        if (::poll(waits, 2, m_signals->StopDescriptor() < 0 ? 500 : -1) < 0 && errno != EINTR)
            break;
        WaitWhileBuildersPaused(m_signals.get());
        if (!m_signals->KeepRunning() || !(waits[0].revents & POLLIN))
            continue;
        // Where things changed, so that the builder asks again only about
        // those places; a lost event (the queue overflowed) leaves it anywhere.
        bool changed = false;
        bool anywhere = false;
        QStringList paths;
        for (ssize_t size; (size = ::read(descriptor, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                changed = true;
                const QString name = event->len > 0 ? QFile::decodeName(event->name) : QString();
                QStringList folders;
                if (!(event->mask & IN_Q_OVERFLOW)) {
                    std::lock_guard lock(m_watchesMutex);
                    folders = m_watches->FoldersOf(event->wd);
                }
                anywhere = anywhere || folders.isEmpty();
                for (const QString& folder : folders)
                    paths.append(name.isEmpty() ? folder : folder + u'/' + name);
                if ((event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO)) && !name.isEmpty())
                    WatchNewFolder(event->wd, name);
            }
        }
        if (changed && anywhere)
            m_signals->RequestRefresh();
        else if (changed)
            m_signals->RequestRefreshOf(paths);
    }
    {
        std::lock_guard lock(m_watchesMutex);
        m_watches.reset();
    }
    ::close(descriptor);
}

void CFolderWatch::WatchNewFolder(int parentWatch, const QString& name)
{
    int error = 0;
    {
        std::lock_guard lock(m_watchesMutex);
        const QStringList folders = m_watches->FoldersOf(parentWatch);
        if (!folders.isEmpty())
            error = m_watches->AddTree(folders.constFirst() + u'/' + name);
    }
    if (error)
        ReportFailure(error);
}
