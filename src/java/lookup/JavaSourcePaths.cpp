/*
 * Finds the source root of a Java file by taking its declared package off the end of its folder,
 * and puts that root at the head of the search path.
 */
#include "java/lookup/JavaSourcePaths.h"

#include "java/parser/JavaPackageStatement.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

QString WithoutTrailingSeparator(QString path)
{
    while (path.size() > 1 && (path.endsWith(u'/') || path.endsWith(u'\\')))
        path.chop(1);
    return path;
}

} // namespace

QString SourceRootFromClassName(const QString& className, const QString& folder)
{
    QStringList package = className.split(u'.');
    package.removeLast();
    const QString plain = WithoutTrailingSeparator(folder);
    if (package.isEmpty())
        return plain;
    const QString normalised = QString(plain).replace(u'\\', u'/');
    // The name may hold outer classes besides the package: for a.b.Outer.Inner in C:/src/a/b the
    // tail /a/b/Outer fails, then /a/b fits and gives C:/src.
    while (!package.isEmpty()) {
        const QString tail = u'/' + package.join(u'/');
        // Swapping separators keeps the length, so the tail's size also fits the unswapped path.
        // The extra character kept saves a root of / from becoming empty.
        if (normalised.endsWith(tail, Qt::CaseInsensitive))
            return WithoutTrailingSeparator(plain.left(plain.size() - tail.size() + 1));
        if (package.size() == 1)
            break;
        package.removeLast();
    }
    return plain;
}

QString SourceRootOfJavaFile(const QString& file)
{
    const QString folder = QFileInfo(file).absolutePath();
    const std::optional<QString> package = ReadJavaPackageName(file);
    if (!package || package->isEmpty())
        return folder;
    // The base name fills the place of the class name, which SourceRootFromClassName drops.
    return SourceRootFromClassName(*package + u'.' + QFileInfo(file).completeBaseName(), folder);
}

QStringList BuildSourcePathList(const QString& file, const QStringList& projectFolders)
{
    if (file.isEmpty())
        return projectFolders;
    QStringList paths { SourceRootOfJavaFile(file), QFileInfo(file).absolutePath() };
    paths << projectFolders;
    paths.removeDuplicates();
    return paths;
}
