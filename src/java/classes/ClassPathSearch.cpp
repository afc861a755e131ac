/*
 * Resolves class names and packages against a mix of folders and archives. The text of a
 * class-path element alone decides which kind it is, and the two kinds then take separate
 * branches: folders go through the file system, archives through a shared CClassArchive. In the
 * archive branches a "may hold" question comes before GetClassArchive, so an archive that it rules
 * out is not fetched. A successful lookup gives a CClassLocation, from which ReadClassAt takes the
 * bytes and passes them to CJavaClassFile.
 */
#include "java/classes/ClassPathSearch.h"

#include "java/classes/ClassArchive.h"
#include "java/classes/JavaClassFile.h"
#include "java/classes/ModulePackages.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

QString WithSlash(const QString& folder)
{
    // An empty text comes back as "/", the file-system root, so ClassPathEntryExists and
    // LocateInClassPathElement turn an empty element away before they build a path.
    return folder.endsWith(u'/') || folder.endsWith(u'\\') ? folder : folder + u'/';
}

QString Slashed(QString path)
{
    return path.replace(u'\\', u'/');
}

QString FolderEntryPath(const QString& element, const QString& relativePath)
{
    return Slashed(WithSlash(element) + relativePath);
}

QString WithoutLeadingSeparator(const QString& relativePath)
{
    // Archive entry names have no leading separator, so "/java/lang/String.class" has to become
    // "java/lang/String.class" to match. Only one separator is removed.
    return relativePath.startsWith(u'/') || relativePath.startsWith(u'\\') ? relativePath.mid(1)
                                                                           : relativePath;
}

// A class or source file: a name before ".class" or ".java" (a file
// called just ".class" names no class).
bool NamesClassFile(const QString& fileName)
{
    for (const QString& suffix : { u".class"_s, u".java"_s }) {
        if (fileName.size() > suffix.size() && fileName.endsWith(suffix))
            return true;
    }
    return false;
}

} // namespace

std::optional<QByteArray> CClassLocation::ReadBytes() const
{
    // The archive pointer tells the two kinds apart: when it is set, location names the archive
    // and must not be read as the class itself.
    if (archive)
        return archive->ReadEntry(entryName);
    QFile file(location);
    // The size is tested before readAll, so an oversized file is refused without being loaded.
    // Folder files get the same limit that CClassArchive declares for entries.
    if (!file.open(QIODevice::ReadOnly) || file.size() > CClassArchive::MaxEntryBytes)
        return std::nullopt;
    return file.readAll();
}

bool IsClassArchiveElement(const QString& element)
{
    return element.endsWith(u".jar"_s) || element.endsWith(u".zip"_s) || element.endsWith(u".jmod"_s);
}

bool ClassPathEntryExists(const QString& element, const QString& relativePath)
{
    if (element.isEmpty())
        return false;
    if (IsClassArchiveElement(element)) {
        const QString entry = Slashed(WithoutLeadingSeparator(relativePath));
        // A yes here is only a maybe, so Contains still has to decide once the archive is there. A
        // null archive counts as not having the entry.
        if (!ClassArchiveMayHold(element, entry))
            return false;
        const std::shared_ptr<const CClassArchive> archive = GetClassArchive(element);
        return archive && archive->Contains(entry);
    }
    // This is also true for a folder, so a package path exists here, while
    // LocateInClassPathElement accepts only a file.
    return QFileInfo::exists(FolderEntryPath(element, relativePath));
}

std::optional<CClassLocation> LocateInClassPathElement(const QString& element, const QString& relativePath)
{
    if (element.isEmpty())
        return std::nullopt;
    if (IsClassArchiveElement(element)) {
        const QString entry = Slashed(WithoutLeadingSeparator(relativePath));
        if (!ClassArchiveMayHold(element, entry))
            return std::nullopt;
        std::shared_ptr<const CClassArchive> archive = GetClassArchive(element);
        if (!archive || !archive->Contains(entry))
            return std::nullopt;
        // The location shares ownership of the archive, so the archive object lives at least as
        // long as the location and ReadBytes can use it later.
        return CClassLocation { element, std::move(archive), entry };
    }
    const QString path = FolderEntryPath(element, relativePath);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return CClassLocation { path, nullptr, QString() };
}

std::optional<CClassLocation> LocateClassFile(const QString& className, const CClassSearchPath& search)
{
    // "java.lang.String" becomes "java/lang/String.class". Every '.' turns into a folder step, so
    // a nested class must come with its '$', as in "java.util.Map$Entry". The copy is needed
    // because replace changes the string in place.
    const QString relativePath = QString(className).replace(u'.', u'/') + u".class"_s;
    QStringList places;
    if (!search.start.isEmpty())
        places << search.start;
    // The order of this list is the order of precedence: a class in a project folder hides one of
    // the same name on the class path. The current folder is asked for on each call, so the same
    // search can end differently after the process changes it.
    places << QDir::currentPath() << search.projectFolders << search.classPaths << search.platformArchives;
    for (const QString& place : std::as_const(places)) {
        if (std::optional<CClassLocation> found = LocateInClassPathElement(place, relativePath))
            return found;
    }
    return std::nullopt;
}

bool ReadClassAt(const CClassLocation& location, CJavaClassFile& classFile)
{
    const std::optional<QByteArray> bytes = location.ReadBytes();
    // Pass a classFile that has not been read yet, since Read asserts that nothing is loaded.
    // False covers both unreadable bytes and bytes that do not parse.
    return bytes && classFile.Read(*bytes);
}

QString ClassNameFromPath(const QString& path)
{
    // The last '.' of the whole path is taken, not of the last part, so the path should end in an
    // extension: "java/util/List.class" gives "java.util.List".
    const qsizetype dot = path.lastIndexOf(u'.');
    QString name = dot < 0 ? path : path.left(dot);
    return name.replace(u'\\', u'.').replace(u'/', u'.');
}

void ListFolderClasses(std::map<QString, bool>& out, const QString& folder, qsizetype rootLength,
    FolderDepth depth, HiddenFolders hidden)
{
    // A work list replaces recursion. With Deep, sub-folders join its end and are taken from its
    // front, so the walk goes level by level; with ThisFolder nothing is added and the loop runs
    // once.
    QStringList pending { folder };
    while (!pending.isEmpty()) {
        const QDir dir(pending.takeFirst());
        QDir::Filters filters = QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot;
        if (hidden == HiddenFolders::Listed)
            filters |= QDir::Hidden;
        for (const QFileInfo& info : dir.entryInfoList(filters, QDir::Name)) {
            // Links to folders are not followed, so a link loop cannot make the walk endless.
            if (info.isDir() && !info.isSymLink()) {
                if (depth == FolderDepth::Deep)
                    pending << info.filePath();
                else
                    out.emplace(info.fileName(), false);
            } else if (info.isFile() && NamesClassFile(info.fileName())) {
                // rootLength has to include the separator after the root. For the folder
                // "src/java/util/" it is 14, so "src/java/util/List.class" is cut to "List.class"
                // and stored as "List". emplace keeps an existing entry, so a source and its class
                // file give one name.
                out.emplace(ClassNameFromPath(info.filePath().mid(rootLength)), true);
            }
        }
    }
}

std::vector<CClassNameEntry> CompleteClassName(const QString& prefix, const QStringList& sourcePaths,
    const QStringList& classPaths, const QStringList& platformArchives)
{
    // The map sorts the names and removes duplicates. Both emplace and merge leave an existing key
    // alone, so when a name turns up as a class in one place and a package in another, the first
    // place searched decides isClass.
    std::map<QString, bool> names;
    for (const QString& sourcePath : sourcePaths) {
        const QString folder = Slashed(WithSlash(sourcePath) + prefix);
        // WithSlash counts the separator that follows the folder even when the prefix came without
        // one. Without it the cut names would begin with a separator, and ClassNameFromPath would
        // turn that into a leading '.'.
        if (QFileInfo(folder).isDir())
            ListFolderClasses(names, folder, WithSlash(folder).size(), FolderDepth::ThisFolder);
    }
    QString package = Slashed(prefix).replace(u'.', u'/');
    // "java.util" becomes "java/util/", while an empty prefix stays empty: it stands for the top
    // level, and a lone "/" would not.
    if (!package.isEmpty())
        package = WithSlash(package);
    QStringList elements = classPaths;
    elements << platformArchives;
    for (const QString& element : std::as_const(elements)) {
        if (IsClassArchiveElement(element)) {
            if (!ClassArchiveMayHoldWithin(element, package))
                continue;
            if (const std::shared_ptr<const CClassArchive> archive = GetClassArchive(element))
                names.merge(archive->GetMatchedClasses(package, false));
        } else {
            // This folder already ends in a separator, with or without a package, so its own size
            // is the root length.
            const QString folder = WithSlash(element) + package;
            if (QFileInfo(folder).isDir())
                ListFolderClasses(names, folder, folder.size(), FolderDepth::ThisFolder);
        }
    }
    std::vector<CClassNameEntry> entries;
    for (const auto& [name, isClass] : names) {
        // Compiled nested classes carry a '$' in their file names, as in "Map$Entry". The test
        // looks at the name alone, so it also drops a top-level class or a package with '$' in it.
        if (!name.contains(u'$'))
            entries.push_back({ name, isClass });
    }
    return entries;
}

bool PackageHoldsClasses(const QString& package, const QStringList& sourcePaths,
    const QStringList& classPaths, const QStringList& platformArchives)
{
    const QString path = Slashed(package);
    // Links to folders are not followed, so that a link loop ends the walk.
    const auto folderHolds = [&path](const QString& root) {
        const QString folder = WithSlash(root) + path;
        // The iterator goes through the sub-folders only until hasNext can answer, so a large tree
        // is not walked to its end once a class or source turns up.
        return QFileInfo(folder).isDir()
            && QDirIterator(folder, { u"*.java"_s, u"*.class"_s }, QDir::Files | QDir::Hidden,
                QDirIterator::Subdirectories)
                   .hasNext();
    };
    // Source folders are asked first, so a hit there settles the answer without fetching an
    // archive.
    if (std::any_of(sourcePaths.begin(), sourcePaths.end(), folderHolds))
        return true;
    QStringList elements = classPaths;
    elements << platformArchives;
    for (const QString& element : std::as_const(elements)) {
        if (!IsClassArchiveElement(element)) {
            if (folderHolds(element))
                return true;
            continue;
        }
        if (!ClassArchiveMayHoldWithin(element, WithSlash(path)))
            continue;
        const std::shared_ptr<const CClassArchive> archive = GetClassArchive(element);
        // A null archive leaves node null too, so the one test below covers both cases and the
        // search moves on to the next element.
        const CTreeElementsMapFile* node = archive ? archive->PackageTree().FindNode(path) : nullptr;
        if (node && node->HoldsFileBelow({ u".class", u".java" }))
            return true;
    }
    return false;
}
