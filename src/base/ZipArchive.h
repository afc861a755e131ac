#pragma once

#include "platform/FileResult.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <mutex>

// One open `.zip` or `.jar` archive, read with minizip: its entry names and
// the extraction of one entry into a file. Archives come from anywhere, so
// an entry is refused when its name is absolute or climbs out with "..",
// and when it would unpack to more than MaxEntryBytes (what its header
// claims and what it really gives are both checked); an extracted file is
// written beside its destination and renamed into place, so a refused or
// broken entry leaves nothing behind. Any thread: one lock serialises the
// reads of one archive.
class CZipArchive {
public:
    static constexpr std::int64_t MaxEntryBytes = std::int64_t(1) << 30;

    // The archive at the path, or null when it is missing or no zip archive.
    static std::unique_ptr<CZipArchive> Open(const QString& path);
    ~CZipArchive();
    CZipArchive(const CZipArchive&) = delete;
    CZipArchive& operator=(const CZipArchive&) = delete;

    QString Path() const { return m_path; }
    QStringList EntryNames();
    // Whether an entry has that name, compared exactly but with '\' read as
    // '/' in both the name given and the names stored.
    bool HasEntry(const QString& entryName);
    // Writes the entry (found as HasEntry finds it) into the file at the
    // destination, replacing a file there; the destination's folder must exist.
    platform::FileResult ExtractEntry(const QString& entryName, const QString& destination);

private:
    CZipArchive(void* handle, QString path);

    std::mutex m_mutex;
    void* m_handle; // guarded by m_mutex; the minizip reader
    const QString m_path;
};
