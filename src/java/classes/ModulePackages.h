#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <memory>

// The packages of a JDK module (`.jmod`): the folders of its "classes/"
// section that hold entries, read from the central directory without
// keeping the entries. A package lives in one module only, so a class looked
// for in a package a module lacks is not there, and the module's directory
// need not be loaded to know it. A read list never changes; any thread may
// read it.
class CModulePackages {
public:
    // The packages of the module at the path, or null when they cannot all
    // be read (a missing file, no zip archive, a damaged directory).
    static std::unique_ptr<CModulePackages> Load(const QString& path);

    // Whether the module may hold the entry ('/' separated, no leading
    // separator): false only when no entry of the module is in its folder.
    bool MayHold(const QString& entryName) const;
    // Whether the module holds the package ('/' separated, empty for the
    // root, with or without a closing '/') or a package below it.
    bool HoldsWithin(const QString& package) const;
    bool ChangedOnDisk() const;

private:
    explicit CModulePackages(const QString& path);
    bool ReadDirectory();

    QString m_path;
    QDateTime m_lastWrite;
    qint64 m_size = 0;
    QSet<QString> m_folders; // every folder holding an entry, '/' separated, "" for the root
};

// Whether the archive may hold the entry: true for anything but a JDK module
// whose package list, kept per process and read again when the file
// changes, lacks the entry's folder. A module whose list cannot be read may
// hold anything, so its own directory decides. Any thread.
bool ClassArchiveMayHold(const QString& archivePath, const QString& entryName);
// Whether the archive may hold the package or one below it, as above.
bool ClassArchiveMayHoldWithin(const QString& archivePath, const QString& package);
// Empties the kept package lists.
void ClearModulePackagesCache();
