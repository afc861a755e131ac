/*
 * Reads the directory of a zip archive once, then answers lookups, entry reads and package
 * listings from it. Load records the file's time and size and lets ReadDirectory fill the entry
 * map and the package tree, which do not change afterwards. ReadEntry finds an entry's place in
 * the map and has ReadEntryLocked inflate it through the one shared reader, under a lock.
 * GetClassArchive keeps loaded archives by path in a process-wide cache and replaces one once its
 * file differs from what Load recorded.
 */
#include "java/classes/ClassArchive.h"

#include "java/classes/BufferedZipInput.h"
#include "java/classes/ModulePackages.h"

#include <QFileInfo>
#include <minizip/unzip.h>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

constexpr QLatin1StringView ModuleClassesPrefix("classes/");

// Closes a minizip reader when it goes out of scope.
struct ZipCloser {
    void operator()(void* handle) const noexcept { unzClose(static_cast<unzFile>(handle)); }
};
using ZipHandle = std::unique_ptr<void, ZipCloser>;

ZipHandle OpenZip(const QString& path)
{
    return ZipHandle(OpenBufferedZip(path));
}

// An entry name that names a place inside the archive's own tree.
bool IsContainedName(const QString& name)
{
    // Names with a backslash are left out because lookups turn '\' into '/', so such a key could
    // never be found.
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\'))
        return false;
    // Only a whole part of two dots climbs: "a/../b" is refused, "a/..b" is kept.
    for (QStringView part : QStringView(name).split(u'/')) {
        if (part == u"..")
            return false;
    }
    return true;
}

} // namespace

void CClassArchive::ReaderCloser::operator()(void* reader) const noexcept
{
    ZipCloser()(reader);
}

CClassArchive::CClassArchive(QString path)
    : m_path(std::move(path))
    , m_packageTree(u"Embedded Member"_s)
{
}

std::unique_ptr<CClassArchive> CClassArchive::Load(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return nullptr;
    std::unique_ptr<CClassArchive> archive(new CClassArchive(path));
    // Recorded before the directory is read, so a rewrite during the read shows up later as a
    // change.
    archive->m_lastWrite = info.lastModified();
    archive->m_size = info.size();
    archive->m_isModule = path.endsWith(u".jmod"_s);
    if (!archive->ReadDirectory())
        return nullptr;
    return archive;
}

bool CClassArchive::ReadDirectory()
{
    ZipHandle handle = OpenZip(m_path);
    if (!handle)
        return false;
    unzFile zip = static_cast<unzFile>(handle.get());
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        char name[1024];
        unz_file_info64 info {};
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            continue;
        // A name longer than the buffer comes back cut: it is no entry we could name.
        if (info.size_filename >= sizeof name)
            continue;
        QString entry = QString::fromUtf8(name, qsizetype(info.size_filename));
        if (m_isModule) {
            // In a module, "classes/java/lang/Object.class" becomes "java/lang/Object.class";
            // other sections are passed over, and a bare "classes/" becomes empty and is dropped
            // by IsContainedName.
            if (!entry.startsWith(ModuleClassesPrefix))
                continue;
            entry.remove(0, ModuleClassesPrefix.size());
        }
        if (!IsContainedName(entry))
            continue;
        unz64_file_pos position {};
        if (unzGetFilePos64(zip, &position) != UNZ_OK)
            continue;
        // A name stored twice keeps the later entry's place.
        m_entries.insert(entry, { position.pos_in_zip_directory, position.num_of_file });
        m_packageTree.AddPath(entry);
    }
    return !m_entries.isEmpty();
}

bool CClassArchive::ChangedOnDisk() const
{
    const QFileInfo info(m_path);
    if (!info.exists())
        return false;
    return info.lastModified() != m_lastWrite || info.size() != m_size;
}

bool CClassArchive::Contains(const QString& name) const
{
    return m_entries.contains(QString(name).replace(u'\\', u'/'));
}

std::optional<QByteArray> CClassArchive::ReadEntry(const QString& name) const
{
    const auto found = m_entries.constFind(QString(name).replace(u'\\', u'/'));
    if (found == m_entries.constEnd())
        return std::nullopt;
    // The map needs no lock, being fixed after loading; the reader does, because it has a single
    // current entry that two reads would move under each other.
    const std::lock_guard lock(m_readerLock);
    if (!m_reader)
        m_reader.reset(OpenBufferedZip(m_path));
    if (!m_reader)
        return std::nullopt;
    return ReadEntryLocked(*found);
}

// Inflates one entry through m_reader; the caller holds m_readerLock and has opened the reader.
// The size limit is tested before memory is taken for the entry.
std::optional<QByteArray> CClassArchive::ReadEntryLocked(const EntryLocator& entry) const
{
    unzFile zip = static_cast<unzFile>(m_reader.get());
    unz64_file_pos position { entry.directoryPosition, entry.entryNumber };
    unz_file_info64 info {};
    if (unzGoToFilePos64(zip, &position) != UNZ_OK
        || unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK
        || info.uncompressed_size > quint64(MaxEntryBytes) || unzOpenCurrentFile(zip) != UNZ_OK)
        return std::nullopt;

    // The record's size bounds the read: an entry that inflates beyond it
    // (a zip bomb, or a damaged record) is refused, not followed.
    QByteArray bytes(qsizetype(info.uncompressed_size) + 1, Qt::Uninitialized);
    qsizetype total = 0;
    bool ok = true;
    // The buffer has one byte more than the record's size: an entry of 10 bytes has room for 11,
    // so an eleventh byte is noticed. A read at the exact end also still has room, so a result of
    // 0 means the entry has ended, not that the buffer is full.
    for (;;) {
        const qsizetype room = bytes.size() - total;
        const int got
            = unzReadCurrentFile(zip, bytes.data() + total, unsigned(std::min<qsizetype>(room, 1 << 20)));
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        total += got;
        if (total > qsizetype(info.uncompressed_size)) {
            ok = false;
            break;
        }
    }
    // A damaged checksum shows when the entry is closed.
    if (unzCloseCurrentFile(zip) != UNZ_OK || !ok || total != qsizetype(info.uncompressed_size))
        return std::nullopt;
    bytes.truncate(total);
    return bytes;
}

std::map<QString, bool> CClassArchive::GetMatchedClasses(const QString& prefix, bool deep) const
{
    std::map<QString, bool> classes;
    if (deep) {
        // The deep form gives full dotted names: with the prefix "java/util/", the entry
        // "java/util/Map$Entry.class" gives "java.util.Map$Entry". It goes through the whole entry
        // map.
        for (auto entry = m_entries.keyBegin(); entry != m_entries.keyEnd(); ++entry) {
            if (entry->startsWith(prefix) && entry->endsWith(u".class"_s)) {
                QString name = entry->chopped(6);
                classes.emplace(name.replace(u'/', u'.'), false);
            }
        }
        return classes;
    }
    // emplace keeps the first of two equal names, so a package with both Foo.class and Foo.java
    // lists Foo once.
    for (const auto& [child, isFile] : m_packageTree.ListChildren(prefix)) {
        if (!isFile) {
            // A folder whose name has a dot is no package.
            if (!child.contains(u'.'))
                classes.emplace(child, false);
        } else if (child.endsWith(u".class"_s) && !child.contains(u'$')) {
            classes.emplace(child.chopped(6), true);
        } else if (child.endsWith(u".java"_s)) {
            classes.emplace(child.chopped(5), true);
        }
    }
    return classes;
}

namespace {

std::mutex cacheMutex;
std::map<QString, std::shared_ptr<const CClassArchive>> archiveCache; // guarded by cacheMutex

} // namespace

std::shared_ptr<const CClassArchive> GetClassArchive(const QString& path)
{
    {
        std::lock_guard lock(cacheMutex);
        const auto cached = archiveCache.find(path);
        if (cached != archiveCache.end() && !cached->second->ChangedOnDisk())
            return cached->second;
    }
    // Loading reads the whole central directory: done outside the lock, so
    // other archives stay available meanwhile. Two threads may load the same
    // archive at once; the later one's directory is kept.
    std::shared_ptr<const CClassArchive> loaded = CClassArchive::Load(path);
    std::lock_guard lock(cacheMutex);
    // A failed load also removes the outdated archive, so the next call tries the file again.
    if (loaded)
        archiveCache[path] = loaded;
    else
        archiveCache.erase(path);
    return loaded;
}

void ClearClassArchiveCache()
{
    {
        std::lock_guard lock(cacheMutex);
        archiveCache.clear();
    }
    // Called with cacheMutex already released, so archive lookups on other threads do not wait for
    // it.
    ClearModulePackagesCache();
}
