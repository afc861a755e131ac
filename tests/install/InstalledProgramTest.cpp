#include "platform/Profile.h"
#include "support/ScratchUser.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The build tree installed with `cmake --install` into a scratch prefix, and
// the installed program run from there offscreen, with its home and XDG
// folders in the same scratch folder: what an install under /usr does, without
// touching /usr.
class InstalledProgram : public ::testing::Test {
protected:
    QString Prefix() const { return m_root.path() + u"/usr"_s; }
    QString ProgramFolder() const { return Prefix() + u"/share/tavelin-prime"_s; }
    QString UserData() const { return m_root.path() + u"/home/.local/share/Brackwater/Tavelin Prime/Data"_s; }
    QString Scratch(const QString& name) const { return m_root.path() + u'/' + name; }

    void Install() const
    {
        QProcess cmake;
        cmake.start(QStringLiteral(TAVELIN_CMAKE_COMMAND),
            { u"--install"_s, QStringLiteral(TAVELIN_BUILD_DIR), u"--prefix"_s, Prefix() });
        ASSERT_TRUE(cmake.waitForFinished(120000));
        ASSERT_EQ(cmake.exitCode(), 0) << cmake.readAllStandardError().toStdString();
    }

    // Runs the installed program until it ends after its start-up: its exit code, or -1.
    int Run(const QStringList& arguments = {}) const
    {
        QProcess program;
        QProcessEnvironment environment = testsupport::ScratchUserEnvironment(m_root.path());
        environment.insert(u"TAVELIN_QUIT_AFTER_STARTUP"_s, u"0"_s);
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(m_root.path());
        program.start(Prefix() + u"/bin/tavelin"_s, arguments);
        if (!program.waitForFinished(60000)) {
            ADD_FAILURE() << "the installed program did not end";
            return -1;
        }
        const QByteArray errors = program.readAllStandardError();
        if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0)
            ADD_FAILURE() << errors.toStdString();
        return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    }

    // Every file and folder under the prefix, with its size and time of change.
    QStringList PrefixContents() const
    {
        QStringList entries;
        QDirIterator it(Prefix(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo entry(it.next());
            entries << u"%1 %2 %3"_s.arg(entry.filePath())
                           .arg(entry.size())
                           .arg(entry.lastModified().toMSecsSinceEpoch());
        }
        entries.sort();
        return entries;
    }

    platform::Profile UserProfile() const
    {
        platform::Profile profile(UserData() + u"/Tavelin Prime.ini"_s);
        profile.Load();
        return profile;
    }

private:
    QTemporaryDir m_root;
};

} // namespace

TEST_F(InstalledProgram, RunsFromThePrefixWithItsDataInTheUserFoldersAndWritesNothingThere)
{
    Install();
    // A tool in the installed Tools folder, named as "-exec" names it: it
    // copies a file of the installed Documents folder to the path it is given.
    testsupport::WriteFile(ProgramFolder() + u"/Tools/Probe/Copy.script"_s,
        "!!script\nfunction DoCommand(target) {\n"
        "    File.copy(File.getDocumentsPath() + \"/README.md\", target);\n}\n!!/script\n");
    const QStringList installed = PrefixContents();

    ASSERT_EQ(Run({ u"-exec"_s, u"Probe/Copy.script"_s, u"-param="_s + Scratch(u"copied.md"_s) }), 0);
    const QByteArray readme = testsupport::ReadFile(ProgramFolder() + u"/Documents/README.md"_s);
    EXPECT_FALSE(readme.isEmpty());
    EXPECT_EQ(testsupport::ReadFile(Scratch(u"copied.md"_s)), readme);

    EXPECT_TRUE(testsupport::ReadFile(UserData() + u"/BrackWater.log"_s).contains("Start-up complete"));
    EXPECT_EQ(UserProfile().GetInt(u"Conversions", u"Count", 0), 1);
    for (const QString& folder : { UserData() + u"/Temp"_s, Scratch(u"home/Documents/Brackwater/Library"_s),
             Scratch(u"home/Documents/Brackwater/MyProjects"_s) })
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
    EXPECT_EQ(PrefixContents(), installed) << "a read-only /usr must do";
}

TEST_F(InstalledProgram, InstallingOverAnOlderVersionKeepsTheUserData)
{
    Install();
    ASSERT_EQ(Run(), 0);
    {
        platform::Profile profile = UserProfile();
        profile.WriteString(u"Preferences", u"ShowLineNumbers", u"0"_s);
        ASSERT_TRUE(profile.Save());
    }
    testsupport::WriteFile(UserData() + u"/Mine.txt"_s, "the user's own\n");
    // The older version: a program file that differs and one that it lacked.
    const QString readme = ProgramFolder() + u"/Documents/README.md"_s;
    const QByteArray newReadme = testsupport::ReadFile(readme);
    testsupport::WriteFile(readme, "older\n");
    const QString master = ProgramFolder() + u"/Ide/master.ini"_s;
    ASSERT_TRUE(QFile::remove(master));

    Install();
    EXPECT_EQ(testsupport::ReadFile(readme), newReadme);
    EXPECT_TRUE(QFileInfo::exists(master));
    ASSERT_EQ(Run(), 0);
    const platform::Profile profile = UserProfile();
    EXPECT_EQ(profile.GetInt(u"Conversions", u"Count", 0), 2) << "the second start read the first's settings";
    EXPECT_EQ(profile.GetInt(u"Preferences", u"ShowLineNumbers", 1), 0);
    EXPECT_EQ(testsupport::ReadFile(UserData() + u"/Mine.txt"_s), "the user's own\n");
}
