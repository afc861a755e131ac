/*
 * Keeps file records in one table per folder, so that repeated passes create records only for new
 * files. Take stamps what it meets with the pass number, and ForgetBefore later drops whatever
 * carries an older stamp. The outer lock guards the folder map, each folder's lock its own table.
 */
#include "workspace/panel/ListedFiles.h"

#include "platform/PathHelpers.h"

using namespace platform;

std::vector<std::shared_ptr<CTreeItemRecord>> CListedFiles::Take(
    const QStringList& files, std::uint64_t pass, const MakeRecord& make)
{
    std::vector<std::shared_ptr<CTreeItemRecord>> fresh;
    QStringView folderPath;
    Folder* folder = nullptr;
    std::unique_lock<std::mutex> folderLock;
    for (const QString& file : files) {
        const qsizetype nameAt = PathHelpers::FindLastSeparator(file) + 1;
        const QStringView name = QStringView(file).sliced(nameAt);
        if (!folder || QStringView(file).first(nameAt) != folderPath) {
            // Released before FolderOf takes the map's lock: ForgetBefore and Size lock the map
            // first and then a folder, so holding a folder here could deadlock.
            folderLock = {};
            folderPath = QStringView(file).first(nameAt);
            folder = &FolderOf(folderPath);
            folderLock = std::unique_lock(folder->mutex);
        }
        if (const auto listed = folder->files.find(name); listed != folder->files.end()) {
            listed->second->pass = pass;
            continue;
        }
        std::shared_ptr<CTreeItemRecord> record = make(file);
        record->pass = pass;
        // The key must view the record's own path, since the caller's string may go while the
        // record stays listed.
        const QStringView ownName = QStringView(record->path).sliced(nameAt);
        Q_ASSERT(ownName == name);
        folder->files.emplace(ownName, record);
        fresh.push_back(std::move(record));
    }
    return fresh;
}

CListedFiles::Folder& CListedFiles::FolderOf(QStringView folder)
{
    std::lock_guard lock(m_mutex);
    std::unique_ptr<Folder>& entry = m_folders[folder.toString()];
    if (!entry)
        entry = std::make_unique<Folder>();
    return *entry;
}

void CListedFiles::ForgetBefore(std::uint64_t pass)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_folders, [pass](const auto& entry) {
        Folder& folder = *entry.second;
        std::lock_guard folderLock(folder.mutex);
        // With pass 5, a file stamped 4 goes and one stamped 5 stays.
        std::erase_if(folder.files, [pass](const auto& file) { return file.second->pass < pass; });
        return folder.files.empty();
    });
}

std::size_t CListedFiles::Size() const
{
    std::lock_guard lock(m_mutex);
    std::size_t size = 0;
    for (const auto& [path, folder] : m_folders) {
        std::lock_guard folderLock(folder->mutex);
        size += folder->files.size();
    }
    return size;
}
