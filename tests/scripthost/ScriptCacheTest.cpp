#include "scripthost/ScriptCache.h"

#include "ScriptTestSupport.h"
#include "scripthost/ScriptCacheEntry.h"
#include "scripthost/ScriptHostLinks.h"
#include "scripthost/ScriptingStartup.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace platform;

namespace {

class CScriptCacheTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterScriptEngines(); }
    void TearDown() override { DeleteAllScriptCacheEntries(); }

    QString Write(const QString& name, const QByteArray& text)
    {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(testsupport::WriteFile(path, text));
        return path;
    }

    ScriptTestEnvironment environment;
    QTemporaryDir folder;
};

const QByteArray Counting
    = "!!script\nHost.output('loaded');\nvar calls = 0;\n"
      "function DoCommand(id, data) { Host.output('command ' + id + ' ' + (++calls)); }\n"
      "function Count() { return ++calls; }\n!!/script\n";

} // namespace

TEST_F(CScriptCacheTest, OneEnginePerPathWhateverTheCase)
{
    const QString path = Write(QStringLiteral("Counting.script"), Counting);
    EXPECT_TRUE(RunDoCommand(path, 1));
    EXPECT_TRUE(RunDoCommand(path.toUpper() == path ? path : path, 2));
    EXPECT_EQ(LookupScriptCacheEntry(path), LookupScriptCacheEntry(path.toUpper()));
    EXPECT_EQ(ScriptCacheSize(), 1);
    EXPECT_EQ(CXSiteTestHost::Outputs(),
        (QStringList {
            QStringLiteral("loaded"), QStringLiteral("command 1 1"), QStringLiteral("command 2 2") }));
}

TEST_F(CScriptCacheTest, ChangedFileLoadsAgainOnNextUse)
{
    const QString path = Write(QStringLiteral("Changing.script"), Counting);
    RunDoCommand(path, 1);
    Write(QStringLiteral("Changing.script"),
        "!!script\nfunction DoCommand(id, data) { Host.output('new text ' + id); }\n!!/script\n");
    RunDoCommand(path, 2);
    QStringList told;
    const CScriptHostLinks programLinks = ScriptHostLinks();
    CScriptHostLinks links = programLinks;
    links.scriptChanged = [&](const QString& changed) { told.append(changed); };
    SetScriptHostLinks(links);
    InvalidateCachedScript(path);
    InvalidateCachedScript(folder.filePath(QStringLiteral("NeverCalled.script")));
    InvalidateCachedScript(folder.filePath(QStringLiteral("NotAScript.txt")));
    SetScriptHostLinks(programLinks);
    EXPECT_EQ(told, QStringList { folder.filePath(QStringLiteral("NeverCalled.script")) })
        << "only scripts the cache does not hold";
    RunDoCommand(path, 3);
    EXPECT_EQ(CXSiteTestHost::Outputs(),
        (QStringList { QStringLiteral("loaded"), QStringLiteral("command 1 1"), QStringLiteral("command 2 2"),
            QStringLiteral("new text 3") }));
}

TEST_F(CScriptCacheTest, CallerOnAnotherThreadGetsACloneAndLeavesTheCachedEngineAlone)
{
    const QString path = Write(QStringLiteral("Threads.script"), Counting);
    Variant result;
    ASSERT_TRUE(InvokeScriptFunction(QStringLiteral("Count"), path, &result));
    EXPECT_EQ(result.ToInt32().value, 1);
    Variant workerResult;
    std::atomic<bool> workerDone { false };
    std::thread worker([&] {
        InvokeScriptFunction(QStringLiteral("Count"), path, &workerResult);
        workerDone = true;
    });
    ASSERT_TRUE(MessageHub::WaitPumping([&] { return workerDone.load(); }, WaitTime(10000)));
    worker.join();
    EXPECT_EQ(workerResult.ToInt32().value, 1) << "the clone has its own variables";
    ASSERT_TRUE(InvokeScriptFunction(QStringLiteral("Count"), path, &result));
    EXPECT_EQ(result.ToInt32().value, 2);
}

TEST_F(CScriptCacheTest, MissingFunctionsCallNothing)
{
    const QString path
        = Write(QStringLiteral("Empty.script"), "!!script\nfunction OnNotify() {}\n!!/script\n");
    SetTraceScripts(true);
    EXPECT_TRUE(RunDoCommand(path, 1)) << "the script was had, though it has no DoCommand";
    SetTraceScripts(false);
    EXPECT_TRUE(environment.OutputText().endsWith(
        QStringLiteral("Trace: \"%1\" does not have a DoCommand() function\r\n").arg(path)));
    Variant result;
    EXPECT_FALSE(InvokeOnEvent(path, &result));
    EXPECT_FALSE(InvokeScriptFunction(QStringLiteral("Nothing"), path, &result));
    EXPECT_TRUE(InvokeOnNotify(path));
}

TEST_F(CScriptCacheTest, BadPathsGiveTheirWarnings)
{
    EXPECT_FALSE(InvokeOnNotify(QStringLiteral("/nowhere/Missing.script")));
    EXPECT_EQ(environment.OutputText(),
        QStringLiteral("Warning: script path, \"/nowhere/Missing.script\", is invalid - no script will be "
                       "executed\r\n"));
    CScriptCacheEntry empty { QString() };
    environment.ClearOutput();
    EXPECT_FALSE(empty.GetScriptDispatch());
    EXPECT_EQ(environment.OutputText(),
        QStringLiteral("Warning: script path is empty - no script will be executed\r\n"));
}

TEST_F(CScriptCacheTest, ArgumentListsEndAtTheFirstMissingOne)
{
    const QString path = Write(QStringLiteral("Args.script"),
        "!!script\nfunction OnEvent() { return arguments.length; }\n"
        "function OnNotify() { Host.output(arguments.length + ':' + [].slice.call(arguments).join('|')); }\n"
        "function Pair(a, b) { return a + '-' + b; }\n!!/script\n");
    const Variant a(QStringLiteral("a")), c(QStringLiteral("c"));
    Variant result;
    const auto entry = GetScriptCacheEntry(path);
    ASSERT_TRUE(InvokeOnEventArgsFor(entry.get(), &result, &a, nullptr, &c));
    EXPECT_EQ(result.ToInt32().value, 1);
    ASSERT_TRUE(InvokeOnNotifyArgs(path, nullptr, nullptr, &c));
    ASSERT_TRUE(InvokeOnNotifyText(path, QStringLiteral("t"), &a));
    EXPECT_EQ(CXSiteTestHost::Outputs(), (QStringList { QStringLiteral("3:||c"), QStringLiteral("2:t|a") }));
    const Variant reversed[2] = { Variant(QStringLiteral("second")), Variant(QStringLiteral("first")) };
    ASSERT_TRUE(InvokeScriptFunctionArgs(path, QStringLiteral("Pair"), &result, reversed, 2));
    EXPECT_EQ(result.ToText().value, QStringLiteral("first-second"));
}

TEST_F(CScriptCacheTest, ScriptThatThrowsIsReportedAndTheCallFails)
{
    const QString path = Write(QStringLiteral("Throws.script"),
        "!!script\nfunction OnEvent() {\n  throw new Error('broken');\n}\n!!/script\n");
    Variant result;
    EXPECT_FALSE(InvokeOnEvent(path, &result));
    EXPECT_EQ(environment.OutputText(),
        QStringLiteral("File \"%1\" Line 3: Script Error: broken\n--v\n  throw new Error('broken');")
            .arg(path));
}

TEST_F(CScriptCacheTest, LoadedEntryForTheMainWindowStaysOutOfTheCache)
{
    const QString path = Write(QStringLiteral("Loaded.script"), Counting);
    std::unique_ptr<CScriptCacheEntry> entry = LoadScriptEntry(path);
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->HasSite());
    EXPECT_EQ(ScriptCacheSize(), 0);
    EXPECT_EQ(LoadScriptEntry(QString()), nullptr);
    EXPECT_EQ(CXSiteTestHost::Outputs(), QStringList { QStringLiteral("loaded") });
}

TEST_F(CScriptCacheTest, ScriptThatDropsItsOwnEngineStopsSafelyAndLoadsAgain)
{
    const QString path = Write(QStringLiteral("Drops.script"),
        "!!script\nHost.output('loaded');\n"
        "function DoCommand(id) { Host.output('before ' + id); if (id == 1) Host.dropScripts();"
        " Host.output('after ' + id); }\n!!/script\n");
    EXPECT_TRUE(RunDoCommand(path, 1));
    EXPECT_TRUE(RunDoCommand(path, 2));
    EXPECT_EQ(CXSiteTestHost::Outputs(),
        (QStringList { QStringLiteral("loaded"), QStringLiteral("before 1"), QStringLiteral("loaded"),
            QStringLiteral("before 2"), QStringLiteral("after 2") }));
    EXPECT_TRUE(environment.OutputText().isEmpty()) << "a stopped script reports nothing";
}

TEST_F(CScriptCacheTest, ScriptsCanMakeAnOptionalParametersObject)
{
    const QString path = Write(QStringLiteral("Optional.script"),
        "!!script\nfunction OnEvent() { var o = new ActiveXObject('CXOptionalParameters');"
        " return typeof o; }\n!!/script\n");
    Variant result;
    ASSERT_TRUE(InvokeOnEvent(path, &result));
    EXPECT_EQ(result.ToText().value, QStringLiteral("object"));
}

TEST(RecordedDoCommand, LinesAsTheMacroScriptGetsThem)
{
    struct Case {
        const char* path;
        int id;
        const char* data;
        const char* tools;
        const char* line;
    };
    const Case cases[] = {
        { "C:\\Tools\\Commands\\Upper.script", 5, "", "C:\\Tools",
            "\tRunDoCommand(\"\\\\Commands\\\\Upper.script\", 5);\n" },
        { "c:\\tools\\Commands\\Upper.script", 0, "", "C:\\Tools",
            "\tRunDoCommand(\"\\\\Commands\\\\Upper.script\");\n" },
        { "/opt/Other.script", 2, "text", "/usr/share/Tools",
            "\tRunDoCommand(\"/opt/Other.script\", 2, \"text\");\n" },
        { "/t/A.script", 0, "say \"hi\"\n", "/t",
            "\tRunDoCommand(\"/A.script\", 0, \"say \\\"hi\\\"\\n\");\n" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatRecordedDoCommand(QString::fromLatin1(c.path), c.id, QString::fromLatin1(c.data),
                      QString::fromLatin1(c.tools)),
            QString::fromLatin1(c.line))
            << c.line;
}

TEST_F(CScriptCacheTest, CommandCallsAreRecordedIntoAMacroUnlessExcluded)
{
    struct Recorder final : IDoCommandRecorder {
        bool IsRecordingScripts() const override { return true; }
        void AppendScript(const QString& line) override { lines.append(line); }
        QStringList lines;
    } recorder;
    const CScriptHostLinks programLinks = ScriptHostLinks();
    CScriptHostLinks links = programLinks;
    links.activeRecorder = [&recorder]() -> IDoCommandRecorder* { return &recorder; };
    SetScriptHostLinks(links);
    const QString recorded = Write(QStringLiteral("Recorded.script"), Counting);
    const QString excluded = Write(QStringLiteral("Excluded.script"), Counting);
    const QString noCommand = Write(QStringLiteral("NoCommand.script"), "!!script\n!!/script\n");
    DoNotRecordDoCommand(excluded.toUpper());
    const Variant data(QStringLiteral("d"));
    RunDoCommand(recorded, 7, &data);
    RunDoCommand(recorded, 8, nullptr, false, false);
    RunDoCommand(excluded, 9);
    RunDoCommand(noCommand, 10);
    SetScriptHostLinks(programLinks);
    ClearDoNotRecordPaths();
    EXPECT_EQ(
        recorder.lines, QStringList { QStringLiteral("\tRunDoCommand(\"%1\", 7, \"d\");\n").arg(recorded) });
}

TEST_F(CScriptCacheTest, TraceNamesOnlyCommandScriptsWithoutDoCommand)
{
    const QString path = Write(QStringLiteral("TracedWorker.script"), Counting);
    const QString missing = folder.filePath(QStringLiteral("Missing.script"));
    SetTraceScripts(true);
    std::atomic<bool> done { false };
    std::thread worker([&] {
        RunDoCommand(path, 1);
        done = true;
    });
    MessageHub::WaitPumping([&] { return done.load(); }, WaitTime(10000));
    worker.join();
    EXPECT_FALSE(RunDoCommand(missing, 2));
    SetTraceScripts(false);
    EXPECT_EQ(
        CXSiteTestHost::Outputs(), (QStringList { QStringLiteral("loaded"), QStringLiteral("command 1 1") }));
    EXPECT_EQ(environment.OutputText(),
        QStringLiteral("File \"%1\" :  - running script"
                       "File \"%2\" :  - running script"
                       "Warning: script path, \"%2\", is invalid - no script will be executed\r\n"
                       "Trace: \"%2\" does not have a DoCommand() function\r\n")
            .arg(path, missing));
}
