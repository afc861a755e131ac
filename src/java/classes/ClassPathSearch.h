#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class CClassArchive;
class CJavaClassFile;

// Where a class file was found: a file in a class-path folder (location is
// its full path), or an entry of an archive (location is the archive).
struct CClassLocation {
    QString location;
    std::shared_ptr<const CClassArchive> archive; // null for a folder hit
    QString entryName; // the entry in the archive

    // The class file's bytes; nothing when they cannot be read.
    std::optional<QByteArray> ReadBytes() const;
};

// A class or a package that completion offers for a package prefix.
struct CClassNameEntry {
    QString name;
    bool isClass = false;

    bool operator==(const CClassNameEntry&) const = default;
};

// Whether a class-path element names an archive: its text ends exactly in
// ".jar" or ".zip" (case counts: classes.JAR is a folder), or is a JDK
// module (".jmod").
bool IsClassArchiveElement(const QString& element);

// Whether the relative path ('/' or '\' separated) exists under the element.
bool ClassPathEntryExists(const QString& element, const QString& relativePath);

// The class file at the relative path in one class-path element.
std::optional<CClassLocation> LocateInClassPathElement(const QString& element, const QString& relativePath);

// The places a class is looked for, in this order: a start folder or
// archive the caller knows (the source's folder), the process's current
// folder, the open project's package folders, the class path, and last the
// JDK's own modules.
struct CClassSearchPath {
    QString start;
    QStringList projectFolders;
    QStringList classPaths;
    QStringList platformArchives; // usually PlatformClassArchives()
};

// The class file of a class named with '.' separators; the first place
// that has it wins.
std::optional<CClassLocation> LocateClassFile(const QString& className, const CClassSearchPath& search);

// Reads the class at a location; false when it did not load.
bool ReadClassAt(const CClassLocation& location, CJavaClassFile& classFile);

// The path without its extension, with '/' and '\' as '.'.
QString ClassNameFromPath(const QString& path);

enum class FolderDepth { ThisFolder, Deep };
enum class HiddenFolders { Listed, Ignored };

// Adds the classes and sources of a folder (true) and, unless deep, its
// sub-folders (false) to the map: names from rootLength on of the full path.
void ListFolderClasses(std::map<QString, bool>& out, const QString& folder, qsizetype rootLength,
    FolderDepth depth, HiddenFolders hidden = HiddenFolders::Listed);

// The classes and sub-packages of a package ('/' or '.' separated) in the
// source folders, the class path and the JDK's modules, by name, without
// nested classes. Empty when the package exists nowhere.
std::vector<CClassNameEntry> CompleteClassName(const QString& prefix, const QStringList& sourcePaths,
    const QStringList& classPaths, const QStringList& platformArchives);

// Whether a class or a source lies in the package ('/' separated) or in a
// package below it, in the source folders, the class path or the JDK's
// modules: a folder that holds none (a jar's META-INF, a folder of
// resources) is no package.
bool PackageHoldsClasses(const QString& package, const QStringList& sourcePaths,
    const QStringList& classPaths, const QStringList& platformArchives);
