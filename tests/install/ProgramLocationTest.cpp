/*
 * Checks how the program's folders are worked out from the folder its executable lies in, using
 * small directory trees under a scratch root. A folder named bin with share/tavelin-prime/Tools
 * beside it counts as an install and gives that share folder and the prefix. In the remaining
 * cases the executable's own folder and /usr are expected.
 */
#include "app/ProgramLocation.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(CProgramLocation, AnInstalledProgramUsesItsShareFolderAndItsPrefix)
{
    struct Case {
        QStringView name;
        QStringView madeFolder; // made under the scratch root before the look-up
        QStringView executableFolder;
        QStringView programFolder; // empty: the executable's folder
        QStringView programFiles; // empty: /usr
    };
    const Case cases[] = {
        { u"a build tree", u"build/bin", u"build/bin", u"", u"" },
        { u"an install", u"usr/share/tavelin-prime/Tools", u"usr/bin", u"usr/share/tavelin-prime", u"usr" },
        { u"an install named with a final slash", u"usr/share/tavelin-prime/Tools", u"usr/bin/",
            u"usr/share/tavelin-prime", u"usr" },
        { u"an install in another prefix", u"opt/tp/share/tavelin-prime/Tools", u"opt/tp/bin",
            u"opt/tp/share/tavelin-prime", u"opt/tp" },
        { u"a share folder without its Tools", u"usr/share/tavelin-prime/Documents", u"usr/bin", u"", u"" },
        { u"a program folder not named bin", u"usr/share/tavelin-prime/Tools", u"usr/libexec", u"", u"" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name.toString().toStdString());
        // A new root for each case keeps the Tools folder made for one install from turning a
        // later case, such as the share folder without Tools, into an install as well.
        QTemporaryDir root;
        const auto path = [&](QStringView relative) { return root.path() + u'/' + relative.toString(); };
        ASSERT_TRUE(QDir().mkpath(path(test.madeFolder)));
        QDir().mkpath(path(test.executableFolder));
        const CProgramLocation location = CProgramLocation::ForExecutableFolder(path(test.executableFolder));
        const QString executableFolder = QDir::cleanPath(path(test.executableFolder));
        EXPECT_EQ(location.programFolder,
            test.programFolder.isEmpty() ? executableFolder : path(test.programFolder));
        EXPECT_EQ(location.programFiles, test.programFiles.isEmpty() ? u"/usr"_s : path(test.programFiles));
    }
}
