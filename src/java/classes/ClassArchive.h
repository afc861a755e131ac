#pragma once

#include "java/classes/TreeElementsMapFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

// The directory of one class archive: a `.jar` or `.zip`, or a JDK module
// (`.jmod`, a zip behind a four-byte header) whose "classes/" section it
// shows as if it were the archive's root. The entry map keeps every entry's
// place in the central directory, so an entry is read without scanning
// again; the package tree serves the listing of a package. Entries are read
// into memory and never written anywhere. Archives come from anywhere: an
// entry whose name is absolute or climbs with ".." is left out, and a read
// stops at MaxEntryBytes and at the size the entry's record gives. A loaded
// archive never changes; any thread may read it. Entries are read through one
// reader kept open for the archive's life: opening the archive again for each
// entry read its end records again every time, which cost more than the entry.
class CClassArchive {
public:
    static constexpr qint64 MaxEntryBytes = qint64(64) << 20;

    // The directory of the archive at the path, or null when the file is
    // missing, is no zip archive or holds no entries.
    static std::unique_ptr<CClassArchive> Load(const QString& path);

    const QString& Path() const noexcept { return m_path; }
    // Whether the archive was changed on disk since it was loaded; a file
    // that went away counts as unchanged (its directory is kept).
    bool ChangedOnDisk() const;
    bool Contains(const QString& name) const;
    // The bytes of the entry (its name with '\' read as '/'); nothing when
    // it is missing, damaged or larger than allowed.
    std::optional<QByteArray> ReadEntry(const QString& name) const;
    // The class names under the package prefix ('/' separated, ending in
    // '/'): deep, every class below it (nested ones too) with the value
    // false; otherwise its classes and sources (without '$') with true and
    // its sub-packages with false.
    std::map<QString, bool> GetMatchedClasses(const QString& prefix, bool deep) const;
    const CTreeElementsMapFile& PackageTree() const noexcept { return m_packageTree; }
    qsizetype EntryCount() const noexcept { return m_entries.size(); }
    QStringList EntryNames() const { return m_entries.keys(); }

private:
    struct EntryLocator {
        std::uint64_t directoryPosition;
        std::uint64_t entryNumber;
    };

    struct ReaderCloser {
        void operator()(void* reader) const noexcept;
    };

    explicit CClassArchive(QString path);
    bool ReadDirectory();
    std::optional<QByteArray> ReadEntryLocked(const EntryLocator& entry) const;

    QString m_path;
    QDateTime m_lastWrite;
    qint64 m_size = 0;
    bool m_isModule = false; // a JDK module: only its "classes/" entries, without that prefix
    QHash<QString, EntryLocator> m_entries; // entry name as stored ('/' separators, case kept)
    CTreeElementsMapFile m_packageTree;
    mutable std::mutex m_readerLock; // one entry read at a time through the kept reader
    mutable std::unique_ptr<void, ReaderCloser> m_reader; // opened at the first entry read
};

// The directory of an archive from the process-wide cache, loaded on first
// use and loaded again when the file changed on disk. Paths are compared
// exactly. Null when the file is no archive (nothing is cached, so a later
// call tries again). Any thread; the cache has its own lock, and an archive
// handed out stays valid while its holder keeps it, even when a refresh
// replaces it in the cache.
std::shared_ptr<const CClassArchive> GetClassArchive(const QString& path);
// Empties the cache and the kept package lists of JDK modules (at exit, and
// in tests).
void ClearClassArchiveCache();
