#include "java/lookup/JavaSourcePaths.h"

#include "platform/MessageHub.h"
#include "platform/PathHelpers.h"
#include "workspace/project/JavaPackageName.h"
#include "workspace/project/Package.h"
#include "workspace/project/ProjectHolder.h"
#include "workspace/project/WorkspaceDoc.h"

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
    while (!package.isEmpty()) {
        const QString tail = u'/' + package.join(u'/');
        if (normalised.endsWith(tail, Qt::CaseInsensitive))
            return WithoutTrailingSeparator(plain.left(plain.size() - tail.size() + 1));
        if (package.size() == 1)
            break;
        package.removeLast();
    }
    return plain;
}

QStringList ProjectSourceFolders(ProjectFolders which)
{
    QStringList folders;
    platform::MessageHub::Instance().RunOnUiThread([&] {
        if (const CWorkspaceDoc* project = CProjectHolder::Instance().Document()) {
            for (const auto& package : project->Packages()) {
                folders << package->GetClassPathRoot();
                if (which == ProjectFolders::RootsAndSources)
                    folders << package->GetSourcePath();
            }
        }
    });
    folders.removeAll(QString());
    return folders;
}

QString SourceRootOfJavaFile(const QString& file)
{
    const QString folder = QFileInfo(file).absolutePath();
    const std::optional<QString> package = ReadJavaPackageName(file);
    if (!package || package->isEmpty())
        return folder;
    return SourceRootFromClassName(*package + u'.' + QFileInfo(file).completeBaseName(), folder);
}

QStringList BuildSourcePathList(const QString& file)
{
    if (file.isEmpty())
        return ProjectSourceFolders();
    QStringList paths { SourceRootOfJavaFile(file), QFileInfo(file).absolutePath() };
    paths << ProjectSourceFolders();
    paths.removeDuplicates();
    return paths;
}
