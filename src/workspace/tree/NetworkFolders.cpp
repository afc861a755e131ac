/*
 * Tells whether a folder lies on a network file system and posts a one-time warning about it.
 * IsOnNetworkFileSystem gets the type from FileSystemType, which asks the replacement query if one
 * is set and statfs otherwise, and leaves the verdict to IsNetworkFileSystem. The replacement is
 * shared under a mutex, the warning flag is atomic.
 */
#include "workspace/tree/NetworkFolders.h"

#include "base/MountTable.h"
#include "base/OutputWriter.h"

#include <QFile>
#include <atomic>
#include <mutex>
#include <sys/statfs.h>

using namespace Qt::StringLiterals;

namespace {

struct Query {
    std::mutex mutex;
    FileSystemTypeQuery replacement; // guarded by mutex
};

Query& TypeQuery()
{
    // Built at the first call, so it is ready even for a caller that runs during static
    // initialization.
    static Query query;
    return query;
}

std::atomic<bool> g_networkFolderWarned { false };

std::optional<std::int64_t> StatfsType(const QString& folder)
{
    struct statfs status { };
    if (statfs(QFile::encodeName(folder).constData(), &status) != 0)
        return std::nullopt;
    return std::int64_t(status.f_type);
}

} // namespace

void SetFileSystemTypeQuery(FileSystemTypeQuery query)
{
    std::lock_guard lock(TypeQuery().mutex);
    TypeQuery().replacement = std::move(query);
}

std::optional<std::int64_t> FileSystemType(const QString& folder)
{
    // The query is copied under the lock and called outside it, so a slow one holds up no other
    // thread and one that sets a new query does not deadlock.
    FileSystemTypeQuery replacement;
    {
        std::lock_guard lock(TypeQuery().mutex);
        replacement = TypeQuery().replacement;
    }
    return replacement ? replacement(folder) : StatfsType(folder);
}

bool IsOnNetworkFileSystem(const QString& folder)
{
    const std::optional<std::int64_t> type = FileSystemType(folder);
    // A folder whose type cannot be told counts as local.
    if (!type)
        return false;
    return IsNetworkFileSystem(*type, folder);
}

void WarnOfNetworkFolderOnce()
{
    // The exchange lets exactly one of several threads calling at once go on to warn.
    if (g_networkFolderWarned.exchange(true))
        return;
    // Posted: the user-interface thread may be waiting for the builder that warns.
    for (const QString& line :
        { u"Warning: Wait for directory change is not working on your remote directory"_s,
            u"You should define an update interval - see Documents/Ide/How to/Add a new tools tab"_s,
            u"A default temporary value of %1 milliseconds has been set."_s.arg(NetworkFolderRefreshMs) })
        PostOutputText(line, OUTPUT_APPEND_LINE, nullptr, 1);
}

void ForgetNetworkFolderWarning()
{
    g_networkFolderWarned = false;
}
