#include "workspace/panel/FolderWalk.h"

#include "workspace/tree/BuilderSignals.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Files handed over at a time: a folder of 10^5 files shows its first ones
// long before it is read to its end.
constexpr qsizetype HandOverSize = 1024;
constexpr int MostThreads = 4;

} // namespace

CFolderWalk::CFolderWalk(const QString& root, Options options, FolderHook beforeReading, FilesHook sift,
    const CBuilderSignals& builderSignals, PrepareHook prepare)
    : m_options(options)
    , m_beforeReading(std::move(beforeReading))
    , m_sift(std::move(sift))
    , m_prepare(std::move(prepare))
    , m_signals(builderSignals)
{
    m_folders.push_back(QFile::encodeName(root));
    // A walk of one folder has nothing to share.
    const int threads = m_options.subfolders ? std::max(1, m_options.threads) : 1;
    m_walkers = threads;
    m_threads.reserve(std::size_t(threads));
    for (int i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { WalkerMain(); });
}

CFolderWalk::~CFolderWalk()
{
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
    }
    m_folderPending.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

int CFolderWalk::DefaultThreads()
{
    return std::clamp(int(std::thread::hardware_concurrency()) / 2, 1, MostThreads);
}

bool CFolderWalk::KeepWalking() const
{
    return !m_cancelled.load(std::memory_order_relaxed) && m_signals.KeepRunning();
}

std::optional<CFolderWalk::Found> CFolderWalk::Next()
{
    std::unique_lock lock(m_mutex);
    m_filesFound.wait(lock, [this] { return !m_found.empty() || m_walkers == 0; });
    if (m_found.empty())
        return std::nullopt;
    return TakeFound();
}

CFolderWalk::Found CFolderWalk::TakeFoundSoFar()
{
    std::lock_guard lock(m_mutex);
    return TakeFound();
}

CFolderWalk::Found CFolderWalk::TakeFound()
{
    Found found;
    for (; !m_found.empty(); m_found.pop_front()) {
        found.files.append(std::move(m_found.front().files));
        std::move(m_found.front().records.begin(), m_found.front().records.end(),
            std::back_inserter(found.records));
    }
    return found;
}

void CFolderWalk::WalkerMain()
{
    try {
        for (;;) {
            QByteArray folder;
            {
                std::unique_lock lock(m_mutex);
                // A stop is seen when the last folder being read is done
                // (its reader gives up at its next entry and wakes everyone).
                m_folderPending.wait(
                    lock, [this] { return !m_folders.empty() || m_reading == 0 || m_cancelled.load(); });
                if (m_folders.empty() || !KeepWalking())
                    break;
                folder = std::move(m_folders.back());
                m_folders.pop_back();
                ++m_reading;
            }
            Read(std::move(folder));
            std::lock_guard lock(m_mutex);
            if (--m_reading == 0)
                m_folderPending.notify_all();
        }
    } catch (const std::exception&) {
        // A failed walk ends early; the builder lists what was found.
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
        m_folderPending.notify_all();
    }
    {
        std::lock_guard lock(m_mutex);
        --m_walkers;
    }
    m_filesFound.notify_all();
}

// readdir's entry types spare a stat per file; the stat a link or an
// unknown type needs is made relative to the open folder.
void CFolderWalk::Read(QByteArray folder)
{
    // A folder taken just before a stop is neither named to the hook nor opened.
    if (!KeepWalking())
        return;
    if (m_beforeReading)
        m_beforeReading(QFile::decodeName(folder));
    DIR* listing = opendir(folder.constData());
    if (!listing)
        return;
    if (!folder.endsWith('/'))
        folder += '/';
    // One buffer for every entry's path: no allocation per entry.
    QByteArray path = folder;
    QStringList files;
    std::vector<QByteArray> subfolders;
    while (const dirent* entry = readdir(listing)) {
        if (!KeepWalking())
            break;
        const bool hidden = entry->d_name[0] == '.';
        if (hidden
            && (!m_options.hiddenFolders || std::strcmp(entry->d_name, ".") == 0
                || std::strcmp(entry->d_name, "..") == 0))
            continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN || type == DT_LNK) {
            struct stat info { };
            if (fstatat(dirfd(listing), entry->d_name, &info, 0) != 0)
                continue;
            const bool link = type == DT_LNK;
            type = S_ISREG(info.st_mode) ? DT_REG : S_ISDIR(info.st_mode) && !link ? DT_DIR : DT_UNKNOWN;
        }
        if (type != DT_REG && (type != DT_DIR || !m_options.subfolders))
            continue;
        path.truncate(folder.size());
        path.append(entry->d_name);
        if (type == DT_DIR)
            subfolders.push_back(path);
        else if (!hidden)
            files.push_back(QFile::decodeName(path));
        if (files.size() >= HandOverSize)
            HandOver(files);
    }
    closedir(listing);
    {
        std::lock_guard lock(m_mutex);
        std::move(subfolders.begin(), subfolders.end(), std::back_inserter(m_folders));
    }
    m_folderPending.notify_all();
    HandOver(files);
}

void CFolderWalk::HandOver(QStringList& files)
{
    if (m_sift && !files.isEmpty())
        m_sift(files);
    if (files.isEmpty())
        return;
    Found found { std::move(files), {} };
    files = QStringList();
    if (m_prepare)
        m_prepare(found);
    if (found.IsEmpty())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_found.push_back(std::move(found));
    }
    m_filesFound.notify_one();
}
