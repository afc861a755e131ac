// Class-path folders as the Java class search and completion read them: a
// folder tree of any names, links among them included, searched for a class
// and listed for a package. The first line is the class name asked for (also
// the package completed); each further line makes one entry under the class
// path's folder: "a/b.class" a file, "a/b/" a folder, "a/l -> ../x" a
// symbolic link. Entries stay inside the scratch folder. The package of the
// class name (up to its last '.') is completed.

#include "FuzzTarget.h"
#include "java/classes/ClassPathSearch.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <optional>

namespace {

constexpr int MaxEntries = 64;
constexpr qsizetype MaxPathBytes = 200;

// The path made of the components below the root (empty for the root
// itself), or nothing when it leaves the root.
std::optional<QString> InsideRoot(const QString& relative)
{
    QStringList kept;
    for (const QString& part : relative.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u"..") {
            if (kept.isEmpty())
                return std::nullopt;
            kept.removeLast();
        } else if (part != u".") {
            kept << part;
        }
    }
    return kept.join(u'/');
}

void MakeEntry(const QDir& root, const QString& line)
{
    const qsizetype arrow = line.indexOf(u" -> ");
    const QString name = InsideRoot(arrow < 0 ? line : line.left(arrow)).value_or(QString());
    if (name.isEmpty() || name.size() > MaxPathBytes)
        return;
    const QString path = root.filePath(name);
    root.mkpath(QFileInfo(path).path());
    if (arrow >= 0) {
        // The link's target is read from the link's own folder.
        const QString target = line.mid(arrow + 4);
        const QString folder = QFileInfo(name).path();
        if (!target.startsWith(u'/') && InsideRoot((folder == u"." ? QString() : folder + u'/') + target))
            QFile::link(target, path);
    } else if (line.endsWith(u'/')) {
        root.mkpath(name);
    } else {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("\xCA\xFE\xBA\xBE");
    }
}

} // namespace

TAVELIN_FUZZ_TARGET(class_path)
{
    const QStringList lines
        = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)).split(u'\n');
    QDir root(FuzzScratchFolder().filePath(QStringLiteral("class_path")));
    root.removeRecursively();
    root.mkpath(QStringLiteral("."));
    for (qsizetype i = 1; i < lines.size() && i <= MaxEntries; ++i)
        MakeEntry(root, lines[i]);

    const QString asked = lines.value(0);
    CClassSearchPath search;
    search.start = root.path();
    search.classPaths = { root.filePath(QStringLiteral("lib")), root.path() };
    if (const std::optional<CClassLocation> found = LocateClassFile(asked, search))
        FuzzCheck(found->archive || found->location.endsWith(QStringLiteral(".class")),
            "a class found is a class file");
    const QString package = asked.left(std::max<qsizetype>(asked.lastIndexOf(u'.'), 0)).replace(u'.', u'/');
    for (const CClassNameEntry& entry : CompleteClassName(package, { root.path() }, search.classPaths, {}))
        FuzzCheck(
            !entry.name.isEmpty() && !entry.name.contains(u'$'), "a completion names a class or package");
    std::map<QString, bool> all;
    ListFolderClasses(all, root.path(), root.path().size() + 1, FolderDepth::Deep);
    FuzzCheck(all.size() <= std::size_t(MaxEntries), "a deep listing names each class once");
    root.removeRecursively();
}
