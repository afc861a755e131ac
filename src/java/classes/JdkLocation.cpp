#include "java/classes/JdkLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

bool HasModules(const QString& home)
{
    return !home.isEmpty() && QFileInfo(home + u"/jmods/java.base.jmod"_s).isFile();
}

} // namespace

QString HomeOfTool(const QString& tool)
{
    const QString path = QStandardPaths::findExecutable(tool);
    if (path.isEmpty())
        return {};
    const QString target = QFileInfo(path).canonicalFilePath();
    return target.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(target).dir().absoluteFilePath(u".."_s));
}

QString FindJdkHome()
{
    const QString candidates[]
        = { qEnvironmentVariable("JAVA_HOME"), HomeOfTool(u"javac"_s), u"/usr/lib/jvm/default-java"_s };
    for (const QString& home : candidates) {
        if (HasModules(home))
            return QDir::cleanPath(home);
    }
    return {};
}

QStringList PlatformClassArchives()
{
    const QString home = FindJdkHome();
    if (home.isEmpty())
        return {};
    const QDir modules(home + u"/jmods"_s);
    QStringList archives;
    for (const QString& name : modules.entryList({ u"*.jmod"_s }, QDir::Files, QDir::Name)) {
        if (name == u"java.base.jmod")
            archives.prepend(modules.filePath(name));
        else
            archives.append(modules.filePath(name));
    }
    return archives;
}
