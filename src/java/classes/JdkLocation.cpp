#include "java/classes/JdkLocation.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

bool HasModules(const QString& home)
{
    return !home.isEmpty() && QFileInfo(home + u"/jmods/java.base.jmod"_s).isFile();
}

QString SearchJdkHome(const QString& javaHome)
{
    const QString candidates[] = { javaHome, HomeOfTool(u"javac"_s), u"/usr/lib/jvm/default-java"_s };
    for (const QString& home : candidates) {
        if (HasModules(home))
            return QDir::cleanPath(home);
    }
    return {};
}

QStringList ListModuleArchives(const QDir& modules)
{
    QStringList archives;
    for (const QString& name : modules.entryList({ u"*.jmod"_s }, QDir::Files, QDir::Name)) {
        if (name == u"java.base.jmod")
            archives.prepend(modules.filePath(name));
        else
            archives.append(modules.filePath(name));
    }
    return archives;
}

// The JDK found last and its module archives. Completion asks for them
// several times a keystroke, and the search walks the PATH and lists a folder,
// so they are kept while what decides them stays the same: the JAVA_HOME and
// PATH values, the home still having its modules, and the modules folder's
// time of change (a module added or removed changes it).
class CJdkCache {
public:
    QString Home()
    {
        std::lock_guard lock(m_mutex);
        return HomeLocked();
    }

    QStringList Archives()
    {
        std::lock_guard lock(m_mutex);
        const QString home = HomeLocked();
        if (home.isEmpty())
            return {};
        const QDir modules(home + u"/jmods"_s);
        const QDateTime changed = QFileInfo(modules.path()).lastModified();
        if (home != m_archivesHome || changed != m_archivesChanged) {
            m_archives = ListModuleArchives(modules);
            m_archivesHome = home;
            m_archivesChanged = changed;
        }
        return m_archives;
    }

private:
    QString HomeLocked()
    {
        const QString javaHome = qEnvironmentVariable("JAVA_HOME");
        const QString path = qEnvironmentVariable("PATH");
        if (!m_searched || javaHome != m_javaHome || path != m_path || !HasModules(m_home)) {
            m_home = SearchJdkHome(javaHome);
            m_javaHome = javaHome;
            m_path = path;
            m_searched = true;
        }
        return m_home;
    }

    std::mutex m_mutex;
    bool m_searched = false; // guarded by m_mutex, as is every member below
    QString m_javaHome; // the JAVA_HOME value m_home was found with
    QString m_path; // the PATH value m_home was found with
    QString m_home;
    QString m_archivesHome; // the home m_archives lists
    QDateTime m_archivesChanged; // its modules folder's time of change then
    QStringList m_archives;
};

CJdkCache& JdkCache()
{
    static CJdkCache cache;
    return cache;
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
    return JdkCache().Home();
}

QStringList PlatformClassArchives()
{
    return JdkCache().Archives();
}
