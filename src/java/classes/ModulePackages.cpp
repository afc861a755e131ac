#include "java/classes/ModulePackages.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr QByteArrayView ModuleClassesPrefix("classes/");

constexpr qsizetype EndRecordBytes = 22;
constexpr qsizetype DirectoryRecordBytes = 46;
constexpr qsizetype MaxCommentBytes = 0xFFFF;

quint32 ReadU16(const char* at)
{
    return quint32(quint8(at[0])) | quint32(quint8(at[1])) << 8;
}

quint32 ReadU32(const char* at)
{
    return ReadU16(at) | ReadU16(at + 2) << 16;
}

struct CCentralDirectory {
    QByteArray records;
    quint32 entries = 0; // the number of records the end record gives
};

// The central directory of the zip archive in the file, read in one piece:
// it ends where the end record begins, which also holds for a module, whose
// offsets count from after its four-byte header. Nothing for an archive
// that needs the 64-bit records (no JDK module does), or whose end record or
// directory does not fit the file.
std::optional<CCentralDirectory> ReadCentralDirectory(QFile& file)
{
    const qint64 size = file.size();
    const qint64 tailStart = std::max<qint64>(0, size - EndRecordBytes - MaxCommentBytes);
    if (!file.seek(tailStart))
        return std::nullopt;
    const QByteArray tail = file.read(size - tailStart);
    const qsizetype endRecord = tail.lastIndexOf("PK\x05\x06");
    if (endRecord < 0 || tail.size() - endRecord < EndRecordBytes)
        return std::nullopt;
    if (endRecord >= 20 && tail.sliced(endRecord - 20, 4) == "PK\x06\x07")
        return std::nullopt;
    const char* record = tail.constData() + endRecord;
    const quint32 entries = ReadU16(record + 10);
    const quint32 directorySize = ReadU32(record + 12);
    const quint32 directoryOffset = ReadU32(record + 16);
    if (entries == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF)
        return std::nullopt;
    const qint64 directoryStart = tailStart + endRecord - qint64(directorySize);
    if (directoryStart < qint64(directoryOffset) || !file.seek(directoryStart))
        return std::nullopt;
    CCentralDirectory directory { file.read(directorySize), entries };
    if (directory.records.size() != qsizetype(directorySize))
        return std::nullopt;
    return directory;
}

QString FolderOf(const QString& entryName)
{
    const qsizetype slash = entryName.lastIndexOf(u'/');
    return slash < 0 ? QString() : entryName.left(slash);
}

} // namespace

CModulePackages::CModulePackages(const QString& path)
    : m_path(path)
{
}

std::unique_ptr<CModulePackages> CModulePackages::Load(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return nullptr;
    std::unique_ptr<CModulePackages> packages(new CModulePackages(path));
    packages->m_lastWrite = info.lastModified();
    packages->m_size = info.size();
    if (!packages->ReadDirectory())
        return nullptr;
    return packages;
}

bool CModulePackages::ReadDirectory()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const std::optional<CCentralDirectory> directory = ReadCentralDirectory(file);
    if (!directory)
        return false;
    // Entries come grouped by folder, so a name is made only when the folder
    // differs from the one before.
    QByteArrayView lastFolder;
    bool first = true;
    qsizetype at = 0;
    quint32 count = 0;
    const qsizetype end = directory->records.size();
    const char* bytes = directory->records.constData();
    for (; at < end; ++count) {
        if (end - at < DirectoryRecordBytes || std::memcmp(bytes + at, "PK\x01\x02", 4) != 0)
            return false;
        const qsizetype nameLength = ReadU16(bytes + at + 28);
        const qsizetype recordLength
            = DirectoryRecordBytes + nameLength + ReadU16(bytes + at + 30) + ReadU16(bytes + at + 32);
        if (end - at < recordLength)
            return false;
        const QByteArrayView name(bytes + at + DirectoryRecordBytes, nameLength);
        at += recordLength;
        if (!name.startsWith(ModuleClassesPrefix))
            continue;
        const QByteArrayView entry = name.sliced(ModuleClassesPrefix.size());
        const QByteArrayView folder = entry.first(std::max<qsizetype>(entry.lastIndexOf('/'), 0));
        if (!first && folder == lastFolder)
            continue;
        first = false;
        lastFolder = folder;
        m_folders.insert(QString::fromUtf8(folder));
    }
    // The zip reader walks as many records as the end record counts: a list
    // read from a directory that disagrees might lack packages it shows.
    return count == directory->entries;
}

bool CModulePackages::MayHold(const QString& entryName) const
{
    return m_folders.contains(FolderOf(entryName));
}

bool CModulePackages::HoldsWithin(const QString& package) const
{
    const QString folder = package.endsWith(u'/') ? package.chopped(1) : package;
    if (folder.isEmpty())
        return !m_folders.isEmpty();
    const QString below = folder + u'/';
    for (const QString& held : m_folders) {
        if (held == folder || held.startsWith(below))
            return true;
    }
    return false;
}

bool CModulePackages::ChangedOnDisk() const
{
    const QFileInfo info(m_path);
    return info.lastModified() != m_lastWrite || info.size() != m_size;
}

namespace {

std::mutex cacheMutex;
std::map<QString, std::shared_ptr<const CModulePackages>> packagesCache; // guarded by cacheMutex

// The package list of a module, loaded on first use and again when the file
// changed; null for any other archive and for a module whose list is unread.
std::shared_ptr<const CModulePackages> GetModulePackages(const QString& path)
{
    if (!path.endsWith(u".jmod"_s))
        return nullptr;
    {
        std::lock_guard lock(cacheMutex);
        const auto cached = packagesCache.find(path);
        if (cached != packagesCache.end() && !cached->second->ChangedOnDisk())
            return cached->second;
    }
    std::shared_ptr<const CModulePackages> loaded = CModulePackages::Load(path);
    std::lock_guard lock(cacheMutex);
    if (loaded)
        packagesCache[path] = loaded;
    else
        packagesCache.erase(path);
    return loaded;
}

} // namespace

bool ClassArchiveMayHold(const QString& archivePath, const QString& entryName)
{
    const std::shared_ptr<const CModulePackages> packages = GetModulePackages(archivePath);
    return !packages || packages->MayHold(entryName);
}

bool ClassArchiveMayHoldWithin(const QString& archivePath, const QString& package)
{
    const std::shared_ptr<const CModulePackages> packages = GetModulePackages(archivePath);
    return !packages || packages->HoldsWithin(package);
}

void ClearModulePackagesCache()
{
    std::lock_guard lock(cacheMutex);
    packagesCache.clear();
}
