#pragma once

#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A small tmpfs mounted on a temporary folder for the life of the object, so
// that a test can write to a disk that really is full. Mounting needs root
// (CAP_SYS_ADMIN); where it is refused, Mounted() is false and the test skips
// with SkipReason(). Test thread only.
class SmallDisk {
public:
    explicit SmallDisk(int kilobytes = 64);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const noexcept { return m_mounted; }
    const QString& SkipReason() const noexcept { return m_skipReason; }
    QString Path() const { return m_folder.path(); }
    QString FilePath(const QString& name) const { return m_folder.filePath(name); }
    // Takes every byte still free with one filler file.
    void Fill();
    // Gives the filler's room back.
    void Empty();

private:
    QTemporaryDir m_folder;
    QString m_skipReason;
    bool m_mounted = false;
};

} // namespace testsupport
