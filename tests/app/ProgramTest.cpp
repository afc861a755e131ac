/*
 * Checks the built program from outside, as a user's machine would run it. A test sets up a
 * scratch ProgramFolder, often writes a profile, master file or script into it first, then runs
 * the program to its end and reads back the exit code, error output, log, profile and saved output
 * tabs. The files must be written before the run that is to read them, and read after it has ended
 * when they are saved at exit. The ScriptedProgram tests go further and use scripts as probes,
 * whose thrown error text reaches the test through the saved Results tab.
 */
#include "ProgramFolder.h"
#include "languages/ColorClassTable.h"
#include "languages/SyntaxColorsFile.h"
#include "platform/Profile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(TavelinProgram, FirstStartMakesItsFoldersProfileAndLog)
{
    ProgramFolder folder;
    ASSERT_EQ(folder.RunToEnd(), 0) << folder.ErrorOutput().toStdString();
    for (const QString& path : { folder.Data(), folder.Data() + u"/Temp"_s, folder.Program() + u"/Tools"_s,
             folder.Program() + u"/Documents"_s })
        EXPECT_TRUE(QFileInfo(path).isDir()) << path.toStdString();
    const QByteArray log = testsupport::ReadFile(folder.Data() + u"/BrackWater.log"_s);
    EXPECT_TRUE(log.contains("Start-up complete"));
    EXPECT_TRUE(log.contains("ended with exit code 0"));
    // Loaded from disk after the process has ended, so the checks below see what the run really
    // saved, not what it held in memory.
    const platform::Profile profile = folder.Profile(folder.Data());
    EXPECT_EQ(profile.GetInt(u"Conversions", u"Count", 0), 1);
    EXPECT_EQ(profile.GetInt(u"StyleOn", u"Value", 0), 1);
    EXPECT_TRUE(profile.HasKey(u"Settings", u"Main"));
    EXPECT_EQ(
        profile.GetString(u"Preferences", u"WorkingDirectoryPath"), folder.Program() + u"/MyProjects"_s);
}

TEST(TavelinProgram, TerminationSavesAndARestartRestoresSettingsAndPlacement)
{
    ProgramFolder folder;
    // The seed holds values that differ from the defaults passed to the checks below, so a lost
    // key cannot pass as a restored one. It has no OutputWindowHeight, which the run itself must
    // add.
    testsupport::WriteFile(folder.Data() + u"/Tavelin Prime.ini"_s,
        "; kept\n[Settings]\nMain=0,1,-1,-1,-1,-1,40,50,640,450\n"
        "[Preferences]\nShowLineNumbers=0\n[CustomColors]\n5=77\n[Conversions]\nCount=6\n");
    const int endSignals[] = { SIGTERM, SIGINT };
    // Both runs share one folder: the second starts from the profile the first one saved, and the
    // two end by different signals.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        folder.Start();
        // The signal must not arrive before start-up is done. In the second run (run = 1) the log
        // already holds the first run's line, so two are needed.
        ASSERT_TRUE(folder.WaitForLog(folder.Data(), "Start-up complete", run + 1));
        QThread::msleep(200);
        // Terminate gives -1 when the signal itself killed the process, so 0 means that the
        // program caught the signal and closed in an orderly way.
        ASSERT_EQ(folder.Terminate(endSignals[run]), 0) << folder.ErrorOutput().toStdString();
        const platform::Profile profile = folder.Profile(folder.Data());
        EXPECT_EQ(profile.GetString(u"Settings", u"Main"), u"0,1,-1,-1,-1,-1,40,50,640,450"_s);
        EXPECT_EQ(profile.GetInt(u"Preferences", u"ShowLineNumbers", 1), 0);
        EXPECT_EQ(profile.GetInt(u"CustomColors", u"5", 0), 77);
        // The seed's count of 6 goes up by one with a start: 7 after the first run, 8 after the
        // second.
        EXPECT_EQ(profile.GetInt(u"Conversions", u"Count", 0), 7 + run);
        EXPECT_GT(profile.GetInt(u"Settings", u"OutputWindowHeight", 0), 0);
        // The comment line at the top must outlive the rewriting of the file, which the changed
        // count shows did take place.
        EXPECT_TRUE(testsupport::ReadFile(profile.Path()).startsWith("; kept\n"));
    }
}

TEST(TavelinProgram, ColoursSurviveARestartAndADamagedColourFileIsKept)
{
    ProgramFolder folder;
    // The first run is there to create the colour file, which is then changed from outside while
    // no program is running.
    ASSERT_EQ(folder.RunToEnd(), 0) << folder.ErrorOutput().toStdString();
    const QString path = SyntaxColorsPath(folder.Data());
    ASSERT_TRUE(QFileInfo::exists(path));
    {
        CColorClassTable table;
        ASSERT_TRUE(LoadColorClasses(table, path).message.isEmpty());
        table.BuiltIn().comment->m_color = 0x123456;
        ASSERT_TRUE(SaveColorClasses(table, path, false, UserSaved::No));
    }
    ASSERT_EQ(folder.RunToEnd(), 0);
    // A fresh table, so that the colour can come only from the file as the second run left it.
    CColorClassTable reread;
    ASSERT_TRUE(LoadColorClasses(reread, path).message.isEmpty());
    EXPECT_EQ(reread.BuiltIn().comment->m_color, 0x123456u);

    const QByteArray damaged("\x06\x00\x00\x00damaged", 11);
    ASSERT_TRUE(testsupport::WriteFile(path, damaged));
    ASSERT_EQ(folder.RunToEnd(), 0);
    // Compared byte for byte: a run that finds the file unreadable must neither replace it with
    // defaults nor save over it at exit.
    EXPECT_EQ(testsupport::ReadFile(path), damaged);
    EXPECT_TRUE(testsupport::ReadFile(folder.Data() + u"/BrackWater.log"_s).contains("SyntaxColors.bin"));
}

TEST(TavelinProgram, MasterFileMovesTheDataFolder)
{
    struct Case {
        QByteArray value;
        QString data; // relative to the scratch root
    };
    // A relative path counts from the program folder, not from the Ide folder that holds
    // master.ini: prog/../Work is Work in the scratch root. The CSIDL names stand for folders
    // below the scratch home, and the lower-case one shows that their case does not matter.
    const Case cases[] = {
        { "../Work", u"Work"_s },
        { "CSIDL_APPDATA", u"home/.local/share/Brackwater/Tavelin Prime/Data"_s },
        { "csidl_personal", u"home/Documents/Brackwater/Data"_s },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        // A new folder for each case, so that a data folder or log from the case before cannot
        // satisfy the checks.
        ProgramFolder folder;
        testsupport::WriteFile(
            folder.Program() + u"/Ide/master.ini"_s, "[Workspace]\nDataPath=" + c.value + "\n");
        ASSERT_EQ(folder.RunToEnd(), 0);
        const QString data = folder.Root() + u'/' + c.data;
        EXPECT_TRUE(QFileInfo(data + u"/Tavelin Prime.ini"_s).isFile());
        EXPECT_TRUE(QFileInfo(data + u"/Temp"_s).isDir());
        EXPECT_TRUE(testsupport::ReadFile(data + u"/BrackWater.log"_s).contains("Start-up complete"));
        // The usual data folder must not appear as well; a leftover one would mean that something
        // was written before the master file was applied.
        EXPECT_FALSE(QFileInfo::exists(folder.Data()));
    }
}

TEST(TavelinProgram, PrintingFromTheCommandLinePrintsTheFileAndEnds)
{
    ProgramFolder folder;
    const QString file = folder.Root() + u"/notes.txt"_s;
    testsupport::WriteFile(file, "first printed line\nsecond printed line\n");
    const QString pdf = folder.Root() + u"/notes.pdf"_s;
    // The argument after the file is the printer's place. A path to a PDF there makes the program
    // write that PDF, so the test needs no real printer.
    ASSERT_EQ(folder.RunToEnd({ u"-pt"_s, file, pdf }), 0) << folder.ErrorOutput().toStdString();
    // The "-" makes pdftotext write the text to its standard output instead of a file.
    const std::optional<QByteArray> text = testsupport::RunTool(u"pdftotext"_s, { pdf, u"-"_s });
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->contains("first printed line")) << text->toStdString();
    EXPECT_TRUE(text->contains("second printed line"));
    EXPECT_TRUE(text->contains("notes.txt")) << "the page header names the file";

    // What cannot be printed is said, and the start fails.
    struct Case {
        QStringList arguments;
        QByteArray reason;
    };
    std::vector<Case> cases = {
        { { u"-pt"_s, file, u"No Such Printer"_s }, "there is no printer named \"No Such Printer\"" },
        { { u"-p"_s, folder.Root() + u"/missing.txt"_s }, "there is no such file" },
    };
    // This case depends on the machine: where a default printer is set, the program would really
    // print to it, so the case is added only when there is none.
    if (QPrinterInfo::defaultPrinter().isNull())
        cases.push_back({ { u"-p"_s, file }, "there is no default printer" });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        EXPECT_EQ(folder.RunToEnd(c.arguments), 1);
        // Kept in a variable because reading the error output also empties it; a second call for
        // the failure message would return nothing.
        const QByteArray error = folder.ErrorOutput();
        EXPECT_TRUE(error.contains("was not printed: " + c.reason)) << error.toStdString();
    }
}

TEST(TavelinProgram, UnusableToolsFolderEndsStartUpWithItsMessage)
{
    ProgramFolder folder;
    // With a plain file where a parent folder would have to be, the Tools folder cannot be
    // created, whatever rights the user running the test has.
    testsupport::WriteFile(folder.Root() + u"/afile"_s, "not a folder");
    const QString tools = folder.Root() + u"/afile/Tools"_s;
    testsupport::WriteFile(
        folder.Program() + u"/Ide/master.ini"_s, "[Workspace]\nToolsPath=" + tools.toUtf8() + "\n");
    EXPECT_NE(folder.RunToEnd(), 0);
    const QByteArray message
        = u"The Tools Path, \"%1\", is not a valid path - Program terminating"_s.arg(tools).toUtf8();
    EXPECT_TRUE(folder.ErrorOutput().contains(message));
    EXPECT_TRUE(testsupport::ReadFile(folder.Data() + u"/BrackWater.log"_s).contains(message));
    // The start that fails here must leave no settings behind in the profile.
    EXPECT_EQ(testsupport::ReadFile(folder.Data() + u"/Tavelin Prime.ini"_s), QByteArray());
}

TEST(TavelinProgram, DamagedProfileIsLeftAloneAndDefaultsAreUsed)
{
    ProgramFolder folder;
    // The length is given because the text contains NUL bytes; without it the array would stop
    // after "Show", at 18 bytes.
    const QByteArray damaged("[Preferences]\nShow\0\0\x01Line=1\n", 29);
    testsupport::WriteFile(folder.Data() + u"/Tavelin Prime.ini"_s, damaged);
    ASSERT_EQ(folder.RunToEnd(), 0);
    // Even the save at exit, which rewrites a sound profile, must not touch this one.
    EXPECT_EQ(testsupport::ReadFile(folder.Data() + u"/Tavelin Prime.ini"_s), damaged);
    EXPECT_TRUE(testsupport::ReadFile(folder.Data() + u"/BrackWater.log"_s).contains("is damaged"));
}

TEST(TavelinProgram, AutoSavedOutputTabsSurviveARestart)
{
    ProgramFolder folder;
    testsupport::WriteFile(folder.Data() + u"/Output/Results.output"_s, "earlier text\nsecond line\n");
    ASSERT_EQ(folder.RunToEnd(), 0);
    // What this run wrote (the help index's start-up line) follows the earlier text.
    EXPECT_TRUE(testsupport::ReadFile(folder.Data() + u"/Output/Results.output"_s)
                    .startsWith("earlier text\nsecond line\n"));
    // Only a tab whose file was there beforehand is saved, so the run must not create one for
    // Build.
    EXPECT_FALSE(QFileInfo::exists(folder.Data() + u"/Output/Build.output"_s));
}

// A copied program folder runs the library copied with it, not the one of
// the build it came from: the loader finds the library beside the program.
TEST(TavelinProgram, ACopiedProgramFolderLoadsItsOwnLibrary)
{
    ProgramFolder folder;
    QProcess loader;
    loader.start(u"ldd"_s, { folder.Program() + u"/tavelin"_s });
    ASSERT_TRUE(loader.waitForFinished(30000));
    const QByteArray libraries = loader.readAllStandardOutput();
    const QByteArray expected = "libtavelin.so => " + folder.Program().toUtf8() + "/libtavelin.so";
    EXPECT_TRUE(libraries.contains(expected)) << libraries.constData();
}

// The browser engine is opened at the first page and libcurl (with the TLS,
// Kerberos and LDAP libraries it brings) at the first transfer, never at
// start-up: the program does not link them, and an idle window has not
// loaded them.
TEST(TavelinProgram, AnIdleStartLeavesTheBrowserEngineAndTheInternetLibraryUnloaded)
{
    const QByteArray unloaded[] = { "WebEngine", "libcurl" };
    ProgramFolder folder;
    QProcess loader;
    // ldd lists what the loader would bring in at start, including the libraries of libraries. It
    // cannot show one opened later by the running program, which is why the memory maps are read
    // below.
    loader.start(u"ldd"_s, { folder.Program() + u"/tavelin"_s });
    ASSERT_TRUE(loader.waitForFinished(30000));
    const QByteArray linked = loader.readAllStandardOutput();
    for (const QByteArray& library : unloaded)
        EXPECT_FALSE(linked.contains(library)) << library.constData();

    folder.Start({}, u"1500"_s);
    const QString maps = u"/proc/%1/maps"_s.arg(folder.ProcessId());
    bool sawProgram = false;
    // Samples the mapped libraries at once and then about every 100 ms until the program ends, so
    // one that is loaded late is caught too.
    do {
        const QByteArray mapped = testsupport::ReadFile(maps);
        // An unreadable or empty maps file contains neither library and would pass unnoticed;
        // seeing the program's own library at least once proves that the samples were real.
        sawProgram = sawProgram || mapped.contains("libtavelin.so");
        for (const QByteArray& library : unloaded)
            EXPECT_FALSE(mapped.contains(library)) << library.constData();
    } while (!folder.WaitForEnd(100));
    EXPECT_TRUE(sawProgram);
}

// The Results tab is saved at exit when its file exists, so it shows what
// start-up and close wrote to the output panel.
class ScriptedProgram : public ::testing::Test {
protected:
    // Must come before the run: the empty file is what makes the program save the tab.
    void SetUp() override { testsupport::WriteFile(ResultsPath(), ""); }
    QString ResultsPath() const { return folder.Data() + u"/Output/Results.output"_s; }
    QByteArray Results() const { return testsupport::ReadFile(ResultsPath()); }
    // The path lies in the scratch copy of Tools, so a test may remove or overwrite a script
    // without harming the build's own.
    QString StartupScript(const QString& name) const
    {
        return folder.Tools() + u"/EventHandlers/Startup/"_s + name;
    }

    ProgramFolder folder;
};

TEST_F(ScriptedProgram, InstalledStartUpAndCleanUpScriptsRunWithoutErrorLines)
{
    ASSERT_EQ(folder.RunToEnd(), 0);
    EXPECT_FALSE(Results().contains("Error"));
    EXPECT_FALSE(Results().contains("Line"));
}

TEST_F(ScriptedProgram, AMissingInitScriptAsksForAReinstallAndStartUpGoesOn)
{
    ASSERT_TRUE(QFile::remove(StartupScript(u"onInit.script"_s)));
    ASSERT_EQ(folder.RunToEnd(), 0);
    EXPECT_EQ(Results().count("You are missing one or more script files. You will need to reinstall "
                              "Tavelin Prime to fix this problem"),
        1);
    // The program has already ended, so this returns at the first look if the line is there and
    // waits out its minute only on failure.
    EXPECT_TRUE(folder.WaitForLog(folder.Data(), "Start-up complete"));
}

TEST_F(ScriptedProgram, AScriptErrorAtStartUpNamesItsFileAndLine)
{
    testsupport::WriteFile(StartupScript(u"onStartup.script"_s),
        "!!script\nfunction OnNotify(text) {\n    var x = ;\n}\n!!/script\n");
    ASSERT_EQ(folder.RunToEnd(), 0);
    const QByteArray expected = "File \"" + StartupScript(u"onStartup.script"_s).toUtf8() + "\" Line 3:";
    EXPECT_TRUE(Results().contains(expected)) << Results().constData();
}

TEST_F(ScriptedProgram, AnExecStartNamingAMissingFunctionSaysSo)
{
    const QString script = folder.Root() + u"/tool.script"_s;
    testsupport::WriteFile(script, "!!script\nfunction DoCommand(text) {}\n!!/script\n");
    // The exit code is still 0: the missing function is reported in the output panel and does not
    // make the start fail.
    ASSERT_EQ(folder.RunToEnd({ u"-exec"_s, script, u"-method=Missing"_s }), 0);
    EXPECT_TRUE(
        Results().contains("Error: The script \"" + script.toUtf8() + "\" has no function \"Missing\"."))
        << Results().constData();
}

// A restore script (it runs after the command line's files opened) whose
// error text, kept in the saved output panel, tells the active editor's kind
// and the colour classes at two columns of its first line.
static QByteArray ProbeOfActiveEditor(int first, int second)
{
    // For columns 2 and 16 of the TeX case below, the thrown text reads "probe TeX
    // file|attribute|line comment".
    return "!!script\nfunction OnNotify(text) {\n    var e = getActiveEditor();\n"
           "    throw new Error(\"probe \" + e.getDocumentTemplate().getFileTypeName() + \"|\"\n"
           "        + e.getSyntaxColorStyle(0, "
        + QByteArray::number(first) + ") + \"|\" + e.getSyntaxColorStyle(0, " + QByteArray::number(second)
        + "));\n}\n!!/script\n";
}

// A file of each kind opens in its kind's editor, coloured by its kind's
// classes. The output kind's error word comes from the "output" keyword
// folder, which is loaded at start-up.
TEST_F(ScriptedProgram, TheInstalledInitScriptOpensEachKindInItsEditor)
{
    struct Case {
        QString name;
        QByteArray text;
        int first;
        int second;
        QByteArray probe;
    };
    // The columns count from 0. In the TeX line, 2 falls inside "\section" and 16 on the "n" of
    // "note"; in the output line, 13 is the "e" of "error" and 0 the start of the file name.
    const Case cases[] = {
        { u"paper.tex"_s, "\\section{One} % note\n", 2, 16, "probe TeX file|attribute|line comment" },
        { u"orders.asp"_s, "<% Dim total %>\n", 0, 3, "probe ASP file|html server|vbscript keywords" },
        { u"build.output"_s, "Main.java:3: error: ';' expected\n", 13, 0,
            "probe Output file|output errors|plain text" },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name.toStdString());
        const QString file = folder.Root() + u'/' + each.name;
        testsupport::WriteFile(file, each.text);
        testsupport::WriteFile(
            StartupScript(u"onRestore.script"_s), ProbeOfActiveEditor(each.first, each.second));
        // The cases share one folder and saved output survives a restart, so the tab is emptied to
        // keep an earlier probe out of this case's result.
        testsupport::WriteFile(ResultsPath(), "");
        ASSERT_EQ(folder.RunToEnd({ file }), 0);
        EXPECT_TRUE(Results().contains(each.probe)) << Results().constData();
    }
}

// A C line and the colour the C editor gives at each of a few columns, in a
// source and in a header. The header kind shares the C kind's name for its
// keywords and colours but is not offered in New, so it names no kind of
// its own to scripts.
TEST_F(ScriptedProgram, TheInstalledInitScriptColoursCSourcesAndHeaders)
{
    // Columns in the line written below: 0 is the "#", 15 "int", 19 "x", 23 the 'a' literal, 29
    // "sizeof", 36 the "t" string, 41 the block comment and 52 the line comment.
    const std::pair<int, const char*> cases[] = { { 0, "c file preprocessor" }, { 15, "c file keywords" },
        { 19, "plain text" }, { 23, "quoted string" }, { 29, "c file keywords" }, { 36, "quoted string" },
        { 41, "comment" }, { 52, "line comment" } };
    QByteArray columns;
    QByteArray colours;
    for (const auto& [column, colour] : cases) {
        // Builds the script's array text, "0, 15, 19" and so on, while the colours are joined with
        // a leading "|" just as the script joins them, so the two must keep the same order.
        columns += (columns.isEmpty() ? "" : ", ") + QByteArray::number(column);
        colours += QByteArray("|") + colour;
    }
    testsupport::WriteFile(StartupScript(u"onRestore.script"_s),
        "!!script\nfunction OnNotify(text) {\n    var e = getActiveEditor();\n"
        "    var probe = \"probe \" + e.getDocumentTemplate().getFileTypeName();\n"
        "    var columns = ["
            + columns
            + "];\n"
              "    for (var i = 0; i < columns.length; ++i)\n"
              "        probe += \"|\" + e.getSyntaxColorStyle(0, columns[i]);\n"
              "    throw new Error(probe);\n}\n!!/script\n");
    // For the header the kind is empty, so the expected text runs "probe |c file
    // preprocessor|..."; a kind name between "probe " and the first bar would fail the check.
    const std::pair<QString, QByteArray> files[]
        = { { u"main.c"_s, "probe C file" }, { u"main.h"_s, "probe " } };
    for (const auto& [name, kind] : files) {
        SCOPED_TRACE(name.toStdString());
        const QString source = folder.Root() + u'/' + name;
        testsupport::WriteFile(source, "#include <s.h> int x = 'a' + sizeof \"t\"; /* note */ // end\n");
        testsupport::WriteFile(ResultsPath(), "");
        ASSERT_EQ(folder.RunToEnd({ source }), 0);
        EXPECT_TRUE(Results().contains(kind + colours)) << Results().constData();
    }
}
