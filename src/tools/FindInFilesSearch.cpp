#include "tools/FindInFilesSearch.h"

#include "base/Utilities.h"

#include <QFile>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <set>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Files the walk lists before the workers are told of them.
constexpr std::size_t ListBatch = 64;
// Files up to this size are read into memory; larger ones are mapped.
constexpr off_t MapThreshold = 4 << 20;

// A file's bytes for one search, read or mapped; empty when the file is not
// a regular file or cannot be read.
class CFileBytes {
public:
    explicit CFileBytes(const QString& path)
    {
        const QByteArray name = QFile::encodeName(path);
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat info { };
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
            Load(fd, info.st_size);
        ::close(fd);
    }
    ~CFileBytes()
    {
        if (m_mapped)
            ::munmap(const_cast<char*>(m_view.data()), m_view.size());
    }
    CFileBytes(const CFileBytes&) = delete;
    CFileBytes& operator=(const CFileBytes&) = delete;

    std::string_view View() const noexcept { return m_view; }

private:
    void Load(int fd, off_t size)
    {
        if (size >= MapThreshold) {
            void* data = ::mmap(nullptr, std::size_t(size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (data != MAP_FAILED) {
                ::madvise(data, std::size_t(size), MADV_SEQUENTIAL);
                m_view = std::string_view(static_cast<const char*>(data), std::size_t(size));
                m_mapped = true;
                return;
            }
        }
        m_buffer.resize(std::size_t(size));
        std::size_t done = 0;
        while (done < m_buffer.size()) {
            const ssize_t got = ::read(fd, m_buffer.data() + done, m_buffer.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break; // the file shrank, or a read error: search what was read
            done += std::size_t(got);
        }
        m_buffer.resize(done);
        m_view = m_buffer;
    }

    std::string m_buffer;
    std::string_view m_view;
    bool m_mapped = false;
};

using FileSink = std::function<void(QString)>;

struct CFolderEntry {
    QByteArray name;
    unsigned char type = DT_UNKNOWN;
};

// The walk of one search: the folders entered so far by device and inode.
class CTreeWalk {
public:
    CTreeWalk(const CFindInFilesPlace& place, const std::atomic<bool>& stop, const FileSink& files)
        : m_place(place)
        , m_stop(stop)
        , m_files(files)
    {
    }

    void Walk(const QByteArray& folder)
    {
        struct stat info { };
        if (::stat(folder.constData(), &info) != 0 || !S_ISDIR(info.st_mode)
            || !m_entered.insert({ info.st_dev, info.st_ino }).second)
            return;
        for (const CFolderEntry& entry : SortedEntries(folder)) {
            if (m_stop.load(std::memory_order_relaxed))
                return;
            const QByteArray path = folder.endsWith('/') ? folder + entry.name : folder + '/' + entry.name;
            bool isFolder = entry.type == DT_DIR;
            if (entry.type == DT_LNK || entry.type == DT_UNKNOWN) {
                struct stat target { };
                isFolder = ::stat(path.constData(), &target) == 0 && S_ISDIR(target.st_mode);
            }
            if (isFolder) {
                if (m_place.lookInSubfolders && !(m_place.ignoreHiddenFolders && entry.name.startsWith('.')))
                    Walk(path);
            } else if (NameMatches(QFile::decodeName(entry.name))) {
                m_files(QFile::decodeName(path));
            }
        }
    }

    bool NameMatches(const QString& name) const
    {
        return std::any_of(m_place.masks.begin(), m_place.masks.end(),
            [&](const QString& mask) { return MatchesWildcard(name, mask); });
    }

private:
    static std::vector<CFolderEntry> SortedEntries(const QByteArray& folder)
    {
        std::vector<CFolderEntry> entries;
        DIR* dir = ::opendir(folder.constData());
        if (!dir)
            return entries;
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                entries.push_back({ name, entry->d_type });
        }
        ::closedir(dir);
        std::sort(entries.begin(), entries.end(),
            [](const CFolderEntry& a, const CFolderEntry& b) { return a.name < b.name; });
        return entries;
    }

    const CFindInFilesPlace& m_place;
    const std::atomic<bool>& m_stop;
    const FileSink& m_files;
    std::set<std::pair<dev_t, ino_t>> m_entered;
};

} // namespace

namespace {

void WalkSearchFiles(const CFindInFilesPlace& place, const std::atomic<bool>& stop, const FileSink& files)
{
    CTreeWalk walk(place, stop, files);
    if (place.fileList.isEmpty() && !place.listOnly) {
        walk.Walk(QFile::encodeName(place.folder));
        return;
    }
    std::set<QString> seen;
    for (const QString& path : place.fileList) {
        const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        if (walk.NameMatches(name) && seen.insert(path).second)
            files(path);
    }
}

} // namespace

std::vector<QString> CollectSearchFiles(const CFindInFilesPlace& place, const std::atomic<bool>& stop)
{
    std::vector<QString> files;
    WalkSearchFiles(place, stop, [&](QString path) { files.push_back(std::move(path)); });
    return files;
}

CFindInFilesSearch::CFindInFilesSearch(const CFileTextMatcher& matcher, std::atomic<bool>& stop)
    : m_matcher(matcher)
    , m_stop(stop)
{
}

int CFindInFilesSearch::DefaultThreadCount()
{
    return int(std::clamp(std::thread::hardware_concurrency(), 1U, 8U));
}

CFileSearchResult CFindInFilesSearch::SearchFile(const QString& path) const
{
    const CFileBytes bytes(path);
    if (bytes.View().empty() || CFileTextMatcher::IsBinary(bytes.View()))
        return {};
    return m_matcher.Search(bytes.View(), m_stop);
}

CFindInFilesSummary CFindInFilesSearch::Run(
    const std::vector<QString>& files, const HitSink& sink, int threads)
{
    return Run(
        [&](const FileSink& add) {
            for (const QString& path : files)
                add(path);
        },
        sink, threads);
}

CFindInFilesSummary CFindInFilesSearch::Run(const CFindInFilesPlace& place, const HitSink& sink, int threads)
{
    return Run([&](const FileSink& add) { WalkSearchFiles(place, m_stop, add); }, sink, threads);
}

// A thread of its own lists the files while the workers search them: each
// worker takes the next file listed and leaves its result in the file's
// slot; the calling thread hands the results to the sink in list order as
// they fill, so the order never depends on the threads. Deques keep the
// listed files and slots in place as the lists grow.
CFindInFilesSummary CFindInFilesSearch::Run(
    const std::function<void(const FileSink&)>& listFiles, const HitSink& sink, int threads)
{
    std::deque<QString> files;
    std::deque<std::optional<CFileSearchResult>> pending;
    bool listed = false;
    std::size_t next = 0;
    std::size_t awaited = 0; // the slot the calling thread waits for
    std::mutex mutex;
    std::condition_variable more; // a file was listed, or the list is complete
    std::condition_variable filled; // a result came, or the list is complete
    std::jthread lister([&] {
        // Files are handed over in batches: one hand-over (and wake-up) per
        // file costs more than searching a small file for a rare text.
        std::vector<QString> batch;
        const auto handOver = [&](bool last) {
            const std::lock_guard lock(mutex);
            for (QString& path : batch) {
                files.push_back(std::move(path));
                pending.emplace_back();
            }
            batch.clear();
            listed = last;
            more.notify_all();
            if (last)
                filled.notify_one();
        };
        listFiles([&](QString path) {
            batch.push_back(std::move(path));
            if (batch.size() == ListBatch)
                handOver(false);
        });
        handOver(true);
    });
    const auto work = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            more.wait(lock, [&] { return next < files.size() || listed; });
            if (next >= files.size())
                return;
            const std::size_t i = next++;
            const QString& path = files[i];
            lock.unlock();
            CFileSearchResult result
                = m_stop.load(std::memory_order_relaxed) ? CFileSearchResult {} : SearchFile(path);
            lock.lock();
            pending[i] = std::move(result);
            // Results ahead of the awaited one need not wake the calling
            // thread: it takes them when it gets there.
            if (i == awaited)
                filled.notify_one();
        }
    };
    std::vector<std::jthread> workers;
    for (int i = 0; i < std::max(threads, 1); ++i)
        workers.emplace_back(work);
    CFindInFilesSummary summary;
    for (std::size_t i = 0;; ++i) {
        CFileSearchResult result;
        QString path;
        {
            std::unique_lock lock(mutex);
            awaited = i;
            filled.wait(lock, [&] {
                return (i < pending.size() && pending[i].has_value()) || (listed && i >= files.size());
            });
            if (i >= files.size())
                break;
            result = std::move(*pending[i]);
            pending[i].reset();
            path = files[i];
        }
        ++summary.filesSearched;
        if (!result.hits.empty() && !m_stop.load(std::memory_order_relaxed)) {
            summary.hitCount += qint64(result.hits.size());
            sink(path, result.hits);
        }
        if (!result.error.isEmpty() && summary.error.isEmpty()) {
            summary.error = result.error;
            m_stop.store(true);
        }
    }
    return summary;
}
