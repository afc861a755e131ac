// Where the platform classes come from: the JDK is searched once and kept,
// yet a changed JAVA_HOME, a home that lost its modules and a module added
// to the modules folder are each seen at the next question.

#include "java/classes/JdkLocation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <ctime>
#include <gtest/gtest.h>
#include <utime.h>

using namespace Qt::StringLiterals;

namespace {

// A folder that looks like a JDK to the search: jmods/ with the modules named.
QString MakeJdk(const QTemporaryDir& root, const QString& name, const QStringList& modules)
{
    const QString home = root.filePath(name);
    QDir().mkpath(home + u"/jmods"_s);
    for (const QString& module : modules) {
        QFile file(home + u"/jmods/"_s + module);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    }
    return home;
}

// The modules folder's time of change set well apart from the last one, as
// installing a module would move it.
void TouchModules(const QString& home, int secondsLater)
{
    const std::time_t when = std::time(nullptr) + secondsLater;
    const utimbuf times { when, when };
    ASSERT_EQ(utime(QFile::encodeName(home + u"/jmods"_s).constData(), &times), 0);
}

class JdkLocation : public ::testing::Test {
protected:
    void SetUp() override { m_javaHome = qgetenv("JAVA_HOME"); }
    void TearDown() override
    {
        if (m_javaHome.isNull())
            qunsetenv("JAVA_HOME");
        else
            qputenv("JAVA_HOME", m_javaHome);
    }

    QByteArray m_javaHome;
};

TEST_F(JdkLocation, FollowsJavaHomeAndTheModulesOnDisk)
{
    QTemporaryDir root;
    const QString first = MakeJdk(root, u"first"_s, { u"jdk.alpha.jmod"_s, u"java.base.jmod"_s });
    const QString second = MakeJdk(root, u"second"_s, { u"java.base.jmod"_s });

    qputenv("JAVA_HOME", QFile::encodeName(first));
    EXPECT_EQ(FindJdkHome(), first);
    EXPECT_EQ(PlatformClassArchives(),
        QStringList({ first + u"/jmods/java.base.jmod"_s, first + u"/jmods/jdk.alpha.jmod"_s }));

    // A module installed later is listed, still after java.base.
    QFile(first + u"/jmods/java.desktop.jmod"_s).open(QIODevice::WriteOnly);
    TouchModules(first, 5);
    EXPECT_EQ(PlatformClassArchives(),
        QStringList({ first + u"/jmods/java.base.jmod"_s, first + u"/jmods/java.desktop.jmod"_s,
            first + u"/jmods/jdk.alpha.jmod"_s }));

    qputenv("JAVA_HOME", QFile::encodeName(second));
    EXPECT_EQ(FindJdkHome(), second);
    EXPECT_EQ(PlatformClassArchives(), QStringList { second + u"/jmods/java.base.jmod"_s });

    // A home that lost its modules is no JDK any more: the search runs again.
    ASSERT_TRUE(QFile::remove(second + u"/jmods/java.base.jmod"_s));
    EXPECT_NE(FindJdkHome(), second);
    for (const QString& archive : PlatformClassArchives())
        EXPECT_FALSE(archive.startsWith(second)) << archive.toStdString();
}

} // namespace
