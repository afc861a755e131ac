// The file lists of a package: the folder scans below its source folder and
// the destination file each source becomes.

#include "base/FileNames.h"
#include "base/FileUtilities.h"
#include "platform/PathHelpers.h"
#include "workspace/project/Package.h"
#include "workspace/project/WorkspaceLinks.h"

#include <QDir>
#include <QFileInfo>
#include <unordered_set>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// Only the last path component is examined, so a dot in a folder name is not taken for an
// extension. The result has exactly the length that DestinationFileOf chops off before it appends
// a new ending, and is empty when there is none.
QString Extension(const QString& path)
{
    const QString name = PathHelpers::FileName(path);
    const qsizetype dot = FindFileExtension(name);
    return dot < 0 ? QString() : name.mid(dot);
}

// An empty destination means the source produces nothing, so it does not count as out of date.
// Existence is tested before age, so IsSourceNewer is only asked about a destination that is
// there.
bool DestinationMissingOrOlder(const QString& destination, const QString& source)
{
    return !destination.isEmpty()
        && (!QFileInfo::exists(destination) || IsSourceNewer(destination, QFileInfo(source)));
}

// Walks a folder tree in the order every package scan uses: a folder's files
// first (name order), then its subfolders. A folder reached twice through
// links is entered once, so a link to an ancestor cannot recurse for ever.
class CFolderWalk {
public:
    CFolderWalk(
        std::function<bool(const QFileInfo&)> enterFolder, std::function<void(const QFileInfo&)> visitFile)
        : m_enterFolder(std::move(enterFolder))
        , m_visitFile(std::move(visitFile))
    {
    }

    // Works through an explicit list instead of recursion, so a deep tree costs no call stack. The
    // start folder is not passed to m_enterFolder; the callback decides about subfolders only.
    void Walk(const QString& folder)
    {
        QStringList pending { folder };
        while (!pending.isEmpty()) {
            const QString current = pending.takeFirst();
            const QString canonical = QFileInfo(current).canonicalFilePath();
            // canonicalFilePath() is empty for a path that does not exist, so a missing start
            // folder simply gives no files. insert().second is false for a folder already entered
            // under another name.
            if (canonical.isEmpty() || !m_visited.insert(canonical).second)
                continue;
            // With a and b found here and c still pending, the loop at the end leaves a, b, c, so
            // the whole tree of a is visited before b. It prepends from last to first to keep that
            // order.
            QStringList subfolders;
            const QDir dir(current);
            for (const QFileInfo& entry : dir.entryInfoList(
                     QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name)) {
                // isDir() follows links, so a link to a folder is treated as a folder. Paths are
                // reported as they were reached, not in canonical form; the canonical path serves
                // only to recognise repeats.
                if (entry.isDir()) {
                    if (m_enterFolder(entry))
                        subfolders.append(entry.filePath());
                } else {
                    m_visitFile(entry);
                }
            }
            // Depth first, in the order found: the subfolders go in front of what is pending.
            for (qsizetype i = subfolders.size() - 1; i >= 0; --i)
                pending.prepend(subfolders[i]);
        }
    }

private:
    std::function<bool(const QFileInfo&)> m_enterFolder;
    std::function<void(const QFileInfo&)> m_visitFile;
    std::unordered_set<QString> m_visited; // canonical paths of the folders entered
};

} // namespace

// Combines the folder filter, ScanAccepts and the walk. Results are appended to found, which is
// not cleared first.
void CXPackage::RunScan(Scan scan, const QString& folder, QStringList& found) const
{
    const bool ignoreHidden = IgnoreHiddenFolders();
    CFolderWalk walk(
        [&](const QFileInfo& entry) {
            if (ignoreHidden && entry.fileName().startsWith(u'.'))
                return false;
            // A scan for excluded files has to enter excluded folders too, since it is looking for
            // what lies in them. The other scans skip the whole tree below such a folder.
            return scan == Scan::ExcludedFiles || !IsExcludedFolder(entry.filePath());
        },
        [&](const QFileInfo& entry) {
            if (!ScanAccepts(scan, entry))
                return;
            // DestinationFileOf cannot give an empty string here, because ScanAccepts has already
            // turned away files without a destination.
            found.append(
                scan == Scan::DestinationFiles ? DestinationFileOf(entry.filePath()) : entry.filePath());
        });
    walk.Walk(folder);
}

// The source type is checked before anything else, so even the scan for excluded files lists only
// files of the package's source type, not everything else in the folder.
bool CXPackage::ScanAccepts(Scan scan, const QFileInfo& file) const
{
    const QString path = file.filePath();
    if (!IsSourceType(path))
        return false;
    switch (scan) {
    case Scan::PackageFiles:
        return ContainsFile(path);
    case Scan::ExcludedFiles:
        return !ContainsFile(path);
    case Scan::OutOfDateFiles:
        return ContainsFile(path) && DestinationMissingOrOlder(DestinationFileOf(path), path);
    case Scan::DestinationFiles:
        return ContainsFile(path) && !DestinationFileOf(path).isEmpty();
    }
    return false;
}

QStringList CXPackage::CollectFileList() const
{
    return FileList(false);
}

// Looks only at the extra view types and ignores the included and excluded sets, so files from
// excluded folders are found as well.
QStringList CXPackage::ScanSourceFolder(const QString& folder) const
{
    QStringList found;
    const bool ignoreHidden = IgnoreHiddenFolders();
    CFolderWalk walk(
        [&](const QFileInfo& entry) { return !ignoreHidden || !entry.fileName().startsWith(u'.'); },
        [&](const QFileInfo& entry) {
            const QString extension = Extension(entry.filePath());
            // Entries with wildcards are passed over because the comparison is with a literal
            // extension. The return after the first match keeps a file from being listed twice
            // when two entries are equal.
            for (const QString& type : m_extraViewList)
                if (!type.contains(u'*') && !type.contains(u'?')
                    && type.compare(extension, Qt::CaseInsensitive) == 0) {
                    found.append(entry.filePath());
                    return;
                }
        });
    walk.Walk(folder);
    return found;
}

// The side that is stored depends on the mode. With auto-include on, the excluded set is stored
// and the included files come from a scan; with it off, the included set is stored and the
// excluded files come from a scan.
QStringList CXPackage::FileList(bool excluded) const
{
    QStringList found;
    if (excluded && !m_autoInclude) {
        RunScan(Scan::ExcludedFiles, m_sourcePath, found);
        return found;
    }
    if (!excluded && m_autoInclude) {
        RunScan(Scan::PackageFiles, m_sourcePath, found);
        return found;
    }
    // A stored path whose file is gone is left out of the result but stays in the set, so it is
    // listed again once the file is back.
    for (const QString& path : (excluded ? m_excluded : m_included).Paths())
        if (!path.isEmpty() && QFileInfo::exists(path))
            found.append(path);
    return found;
}

// Has the same two sources as FileList(false), a scan or the included set, narrowed to files whose
// destination is missing or older than the source.
QStringList CXPackage::BuildFileList(bool outOfDateOnly) const
{
    if (!outOfDateOnly)
        return FileList(false);
    QStringList found;
    if (m_autoInclude) {
        RunScan(Scan::OutOfDateFiles, m_sourcePath, found);
        return found;
    }
    for (const QString& path : m_included.Paths())
        if (!path.isEmpty() && QFileInfo::exists(path)
            && DestinationMissingOrOlder(DestinationFileOf(path), path))
            found.append(path);
    return found;
}

QStringList CXPackage::DestinationFileList() const
{
    QStringList found;
    if (m_autoInclude) {
        RunScan(Scan::DestinationFiles, m_sourcePath, found);
        return found;
    }
    for (const QString& path : m_included.Paths()) {
        // An empty path must not reach DestinationFileOf, which would build a destination from the
        // folder and the type alone.
        const QString destination = path.isEmpty() ? QString() : DestinationFileOf(path);
        if (!destination.isEmpty())
            found.append(destination);
    }
    return found;
}

// Maps by position below the class path root: with root C:/p/src, destination C:/p/out and type
// .js, C:/p/src/a/b.ts becomes C:/p/out/a/b.js. A source outside the root keeps only its file name
// and lands directly in the destination folder. An empty result means there is no destination, and
// callers test for it.
QString CXPackage::DestinationFileOf(const QString& source) const
{
    if (m_autoInclude && !IsInSourceFolder(source))
        return QString();
    const QString normalized = PathHelpers::NormalizeSeparators(source);
    QString relative = normalized.startsWith(m_classPathRoot + u'/', Qt::CaseInsensitive)
        ? normalized.mid(m_classPathRoot.size() + 1)
        : PathHelpers::FileName(normalized);
    const QString extension = Extension(relative);
    const bool javaLike = IsJavaLike() || normalized.contains(u".java"_s, Qt::CaseInsensitive);
    if (javaLike) {
        // A package name decides the folder, wherever the source lies: Tool.java with the name
        // demo.util goes to demo/util/Tool.class below the destination. Without the link or a
        // name, the relative path is used instead.
        const auto& packageName = WorkspaceLinks().javaPackageName;
        if (const std::optional<QString> name = packageName ? packageName(normalized) : std::nullopt) {
            QString base;
            GetFileBaseName(normalized, base);
            QString folders = *name;
            folders.replace(u'.', u'/');
            return m_destinationPath + u'/' + folders + u'/' + base + u".class"_s;
        }
        relative.chop(extension.size());
        return m_destinationPath + u'/' + relative + u".class"_s;
    }
    const QString destinationType = GetDestinationType();
    // A type with wildcards is a pattern and cannot serve as an ending, so the file then keeps its
    // own extension, as it does when the type is empty.
    if (!destinationType.isEmpty() && !destinationType.contains(u'*') && !destinationType.contains(u'?')) {
        relative.chop(extension.size());
        relative += destinationType;
    }
    return m_destinationPath + u'/' + relative;
}

// Empty when source and destination folder are the same. For a Java package whose source has a
// package name, the result is the destination root, without the folders DestinationFileOf derives
// from that name.
QString CXPackage::DestinationFolderOf(const QString& source) const
{
    if (!m_destinationDiffers)
        return QString();
    const auto& packageName = WorkspaceLinks().javaPackageName;
    if (m_packageType.compare(u"Java"_s, Qt::CaseInsensitive) == 0 && packageName && packageName(source))
        return m_destinationPath;
    return PathHelpers::Directory(DestinationFileOf(source));
}
