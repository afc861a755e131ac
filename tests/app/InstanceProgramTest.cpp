#include "ProgramFolder.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace {

// A running program, and second starts of it in the same folders. The Results
// tab is saved at exit (its file exists), so it shows what the running
// program wrote while it handled the second starts' requests.
class SecondStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::WriteFile(ResultsPath(), "");
        // The script whose function the exec requests call: it reports its
        // parameter by raising an error, which the output panel shows.
        testsupport::WriteFile(folder.Tools() + u"/Requests/Report.script"_s,
            "!!script\nfunction Run(text) {\n    throw new Error('request ' + text);\n}\n!!/script\n");
    }

    QString ResultsPath() const { return folder.Data() + u"/Output/Results.output"_s; }
    QByteArray Results() const { return testsupport::ReadFile(ResultsPath()); }
    void StartFirst()
    {
        folder.Start();
        ASSERT_TRUE(folder.WaitForLog(folder.Data(), "Start-up complete"));
    }
    QByteArray EndFirst()
    {
        EXPECT_EQ(folder.Terminate(SIGTERM), 0);
        return Results();
    }

    ProgramFolder folder;
};

} // namespace

TEST_F(SecondStart, AnExecRequestRunsInTheRunningProgramAndTheSecondStartEnds)
{
    StartFirst();
    const QString profile = folder.Data() + u"/Tavelin Prime.ini"_s;
    const QDateTime profileTime = QFileInfo(profile).lastModified();
    const QByteArray profileBytes = testsupport::ReadFile(profile);
    QByteArray errors;
    EXPECT_EQ(
        folder.RunAnother({ u"-exec"_s, u"Requests/Report.script"_s, u"-method=Run"_s,
                              u"-param=with \"quotes\", a \",\" and\na line break"_s, u"-noactivate"_s },
            &errors),
        0)
        << errors.toStdString();
    EXPECT_TRUE(folder.IsRunning());
    const QByteArray log = testsupport::ReadFile(folder.Data() + u"/BrackWater.log"_s);
    EXPECT_TRUE(log.contains("The request was handed to the running instance"));
    EXPECT_EQ(QFileInfo(profile).lastModified(), profileTime) << "the second start wrote no settings";
    EXPECT_EQ(testsupport::ReadFile(profile), profileBytes);
    const QByteArray results = EndFirst();
    EXPECT_TRUE(results.contains("request with \"quotes\", a \",\" and\na line break"))
        << results.constData();
    EXPECT_EQ(testsupport::ReadFile(folder.Data() + u"/BrackWater.log"_s).count("Start-up complete"), 1)
        << "no second program started";
}

TEST_F(SecondStart, AnOpenRequestOpensTheFileInTheRunningProgram)
{
    StartFirst();
    const QString file = folder.Root() + u"/work/notes.txt"_s;
    testsupport::WriteFile(file, "first line\nsecond line\n");
    // A relative name is made absolute where it was given.
    EXPECT_EQ(folder.RunAnother({ u"-row=1"_s, u"-col=3"_s, u"work/notes.txt"_s }), 0);
    // The opened document keeps a backup copy of the file in the Temp folder while it is open.
    const QString temp = folder.Data() + u"/Temp"_s;
    QElapsedTimer timer;
    timer.start();
    while (QDir(temp).entryList({ u"notes_txt*"_s }, QDir::Files).isEmpty() && timer.elapsed() < 20000)
        QThread::msleep(50);
    EXPECT_FALSE(QDir(temp).entryList({ u"notes_txt*"_s }, QDir::Files).isEmpty());
    EXPECT_EQ(folder.RunAnother({ folder.Root() + u"/work/missing.txt"_s }), 0);
    const QByteArray results = EndFirst();
    EXPECT_TRUE(results.contains("Warning: The file \"" + folder.Root().toUtf8()
        + "/work/missing.txt\" of an open "
          "request does not exist."))
        << results.constData();
}

TEST_F(SecondStart, ARequestThatCannotBeCarriedOutSaysWhy)
{
    StartFirst();
    QDir().mkpath(folder.Root() + u"/work"_s);
    EXPECT_EQ(folder.RunAnother({ folder.Root() + u"/work"_s }), 0);
    EXPECT_EQ(folder.RunAnother({ u"-exec"_s, u"Requests/Report.script"_s, u"-method=Missing"_s }), 0);
    const QByteArray results = EndFirst();
    EXPECT_TRUE(results.contains("\"" + folder.Root().toUtf8() + "/work\" is a folder, not a file."))
        << results.constData();
    EXPECT_FALSE(results.contains("/work\" of an open request does not exist")) << results.constData();
    EXPECT_TRUE(results.contains("Error: The script \"" + folder.Tools().toUtf8()
        + "/Requests/Report.script\" has no function \"Missing\"."))
        << results.constData();
}

TEST_F(SecondStart, RequestsThatArriveDuringStartUpWaitAndRunInOrder)
{
    // The first program pauses in its start-up script (the pause lets it
    // serve its channel), then reports the end of its start-up script.
    testsupport::WriteFile(folder.Tools() + u"/EventHandlers/Startup/onStartup.script"_s,
        "!!script\nfunction OnNotify(text) {\n    Host.wait(4000);\n    throw new Error('start-up script "
        "done');\n}\n"
        "!!/script\n");
    folder.Start();
    ASSERT_TRUE(folder.WaitForLog(folder.Data(), "starting"));
    for (const char16_t* text : { u"-param=one", u"-param=two", u"-param=three" }) {
        EXPECT_EQ(folder.RunAnother({ u"-exec"_s, u"Requests/Report.script"_s, u"-method=Run"_s,
                      QString::fromUtf16(text), u"-noactivate"_s }),
            0);
    }
    ASSERT_TRUE(folder.WaitForLog(folder.Data(), "Start-up complete"));
    const QByteArray results = EndFirst();
    const qsizetype done = results.indexOf("start-up script done");
    const qsizetype one = results.indexOf("request one");
    const qsizetype two = results.indexOf("request two");
    const qsizetype three = results.indexOf("request three");
    ASSERT_GE(done, 0) << results.constData();
    EXPECT_LT(done, one) << "held back until start-up had ended";
    EXPECT_LT(one, two);
    EXPECT_LT(two, three);
}

TEST_F(SecondStart, AProjectOrAPlainStartDoesNotForward)
{
    StartFirst();
    // A start that names nothing to open is a program of its own; it finds
    // the channel taken and runs without one.
    EXPECT_EQ(folder.RunAnother({}), 0);
    const QByteArray log = testsupport::ReadFile(folder.Data() + u"/BrackWater.log"_s);
    EXPECT_FALSE(log.contains("The request was handed"));
    EXPECT_TRUE(log.contains("takes no requests"));
    EndFirst();
}

namespace {

// One record of "Hotkeys.bin": two short length-prefixed texts and three
// little-endian 32-bit numbers.
QByteArray HotKeyRecord(
    const QByteArray& path, const QByteArray& accelerator, int modifiers, int key, int async)
{
    QByteArray bytes;
    const auto number = [&bytes](qint32 value) {
        for (int i = 0; i < 4; ++i)
            bytes += char((quint32(value) >> (8 * i)) & 0xFF);
    };
    bytes += char(path.size());
    bytes += path;
    bytes += char(accelerator.size());
    bytes += accelerator;
    number(modifiers);
    number(key);
    number(async);
    return bytes;
}

} // namespace

TEST(TavelinProgramState, HotKeysSurviveRestartsAndAHotKeyOfAGoneScriptIsDropped)
{
    ProgramFolder folder;
    const QString kept = folder.Tools() + u"/Keys/Kept.script"_s;
    testsupport::WriteFile(kept, "!!script\nfunction DoCommand() {}\n!!/script\n");
    const QByteArray version("\x01\x00\x00\x00", 4);
    const QByteArray end = HotKeyRecord({}, {}, 0, 0, 0);
    const QByteArray keptRecord = HotKeyRecord(kept.toUtf8(), "Ctrl + Alt + K", 3, 'K', 1);
    const QString hotKeys = folder.Data() + u"/Hotkeys.bin"_s;
    testsupport::WriteFile(hotKeys,
        version + keptRecord
            + HotKeyRecord(folder.Tools().toUtf8() + "/Keys/Gone.script", "Ctrl + G", 2, 'G', 0) + end);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_EQ(folder.RunToEnd(), 0);
        EXPECT_EQ(testsupport::ReadFile(hotKeys), version + keptRecord + end);
    }
}

TEST(TavelinProgramState, TheBarLayoutSurvivesRestartsAndTheOlderStateFileIsReadOnce)
{
    ProgramFolder folder;
    // A layout from an older run: the output panel (the first named bar, 59425) hidden.
    const QString ini = folder.Data() + u"/Tavelin Prime ToolBarStates.ini"_s;
    testsupport::WriteFile(ini,
        "[WorkspaceDockState-Summary]\nBars=1\nScreenCX=1024\nScreenCY=768\n"
        "[WorkspaceDockState-Bar0]\nBarID=59425\nBarName=Output Panel\nScaleBar=1\nVisible=0\n");
    const QString profilePath = folder.Data() + u"/Tavelin Prime.ini"_s;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        if (run == 1) {
            // The panel preference says shown; the stored layout still decides.
            platform::Profile profile = folder.Profile(folder.Data());
            profile.WriteInt(u"Preferences", u"ShowOutputPanel", 1);
            ASSERT_TRUE(profile.Save());
        }
        ASSERT_EQ(folder.RunToEnd(), 0);
        EXPECT_FALSE(QFileInfo::exists(ini)) << "read once, then gone";
        EXPECT_EQ(folder.Profile(folder.Data()).GetInt(u"Preferences", u"ShowOutputPanel", -1), 0);
        const QByteArray map = testsupport::ReadFile(folder.Data() + u"/Tavelin Prime ToolBarStates.map"_s);
        EXPECT_TRUE(map.contains("[WorkspaceDockState-Summary]QtWindowState"));
        EXPECT_TRUE(testsupport::ReadFile(folder.Data() + u"/RestoreState.map"_s).contains("Output Panel"));
    }
}
