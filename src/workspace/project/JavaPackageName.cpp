/*
 * Finds the Java package a folder stands for by reading the package statements of sources on disk.
 * The folder's own files are asked first; when none declares a package, a depth-first walk through
 * its subfolders takes the first one found and cuts its dotted name back to what the folder's path
 * bears out. No state is kept between calls.
 */
#include "workspace/project/JavaPackageName.h"

#include "java/parser/JavaPackageStatement.h"
#include "platform/PathHelpers.h"
#include "workspace/project/WorkspaceLinks.h"

#include <QDir>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

std::optional<CDefaultJavaPackage> PackageOfOwnSources(const QString& folder)
{
    for (const QString& name :
        QDir(folder).entryList({ u"*.java"_s }, QDir::Files | QDir::Hidden, QDir::Name)) {
        const QString file = folder + u'/' + name;
        if (const std::optional<QString> package = ReadJavaPackageName(file))
            return CDefaultJavaPackage { *package, file };
    }
    return std::nullopt;
}

std::optional<CDefaultJavaPackage> PackageBelow(const QString& folder)
{
    // Hidden folders follow the user's setting, while PackageOfOwnSources reads hidden files in
    // either case.
    const QDir::Filters hidden = IgnoreHiddenFolders() ? QDir::Filters() : QDir::Hidden;
    for (const QFileInfo& entry :
        QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | hidden, QDir::Name)) {
        if (entry.isSymLink())
            continue; // a link to an ancestor would never end
        const QString below = folder + u'/' + entry.fileName();
        if (auto found = PackageOfOwnSources(below))
            return found;
        if (auto found = PackageBelow(below))
            return found;
    }
    return std::nullopt;
}

// The longest leading part of the dotted name that the folder's path ends with.
QString PartTheFolderStandsFor(const QString& folder, const QString& name)
{
    const QString path = PathHelpers::NormalizeSeparators(folder);
    const QStringList parts = name.split(u'.');
    QString result;
    QString leading;
    for (const QString& part : parts) {
        // Each round adds one part and a later match replaces an earlier one: for /src/com/acme
        // and com.acme.util, "com" fails, "com/acme" matches, "com/acme/util" fails, which leaves
        // com.acme.
        leading += (leading.isEmpty() ? QString() : u"/"_s) + part;
        if (path.endsWith(u'/' + leading, Qt::CaseInsensitive)
            || path.compare(leading, Qt::CaseInsensitive) == 0)
            result = leading;
    }
    return result.replace(u'/', u'.');
}

} // namespace

std::optional<CDefaultJavaPackage> GetDefaultJavaPackage(const QString& folder)
{
    if (folder.isEmpty())
        return std::nullopt;
    if (auto own = PackageOfOwnSources(folder))
        return own;
    // Below a root such as "C:/" the search would walk a whole drive.
    if (folder.size() <= 3)
        return std::nullopt;
    std::optional<CDefaultJavaPackage> below = PackageBelow(folder);
    if (!below)
        return std::nullopt;
    // Only the name is cut back; sourceFile still names the deeper source it came from.
    below->name = PartTheFolderStandsFor(folder, below->name);
    if (below->name.isEmpty())
        return std::nullopt;
    return below;
}
