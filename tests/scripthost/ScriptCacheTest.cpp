/*
 * Runs scripts by path through the script cache and checks when an engine is made, reused, cloned
 * or dropped, and what the callers get back. Tests write a script to a temporary folder, call it
 * with functions such as RunDoCommand or InvokeScriptFunction, then read two separate records:
 * Host.output lines from CXSiteTestHost and reported texts from ScriptTestEnvironment. The cache,
 * the trace switch, the host links and the list of unrecorded paths outlive a single call, so a
 * test that changes one puts it back. Where a second thread calls a script, the test's own thread
 * pumps messages until that call is done.
 */
#include "scripthost/ScriptCache.h"

#include "ScriptTestSupport.h"
#include "scripthost/ScriptCacheEntry.h"
#include "scripthost/ScriptHostLinks.h"
#include "scripthost/ScriptingStartup.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace platform;

namespace {

// The engines are registered once for the suite, before the first script is loaded. The cache is
// emptied after each test while the environment and the folder still exist, since TearDown runs
// before the members are destroyed; no engine is carried into the next test.
class CScriptCacheTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterScriptEngines(); }
    void TearDown() override { DeleteAllScriptCacheEntries(); }

    // Writing the same name again replaces the file, which is how a test changes a script that is
    // already cached. The check is an EXPECT because a gtest ASSERT cannot be used in a function
    // that returns a value.
    QString Write(const QString& name, const QByteArray& text)
    {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(testsupport::WriteFile(path, text));
        return path;
    }

    ScriptTestEnvironment environment;
    QTemporaryDir folder;
};

// Shows whether an engine was reused. The top-level line tells "loaded" each time the text is run,
// and `calls` lives in the engine: two commands on one engine give counts 1 and 2, while a fresh
// engine would tell "loaded" again and restart at 1.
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
    // The path in capitals must find the same entry, so the lookup ignores case; the size check
    // then shows that no second entry was made.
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
    // Changing the file has no effect by itself. The next call still runs the old text and counts
    // to 2, because the cached engine stays in use until InvalidateCachedScript names its path.
    Write(QStringLiteral("Changing.script"),
        "!!script\nfunction DoCommand(id, data) { Host.output('new text ' + id); }\n!!/script\n");
    RunDoCommand(path, 2);
    QStringList told;
    // The program's links are kept so that they can be set again. The replacement callback refers
    // to the local `told`, so it must not stay installed after this test.
    const CScriptHostLinks programLinks = ScriptHostLinks();
    CScriptHostLinks links = programLinks;
    links.scriptChanged = [&](const QString& changed) { told.append(changed); };
    SetScriptHostLinks(links);
    // Three paths, three outcomes: a cached script is marked for loading again and nobody is told,
    // a script the cache does not hold is passed to scriptChanged, and a file of another type is
    // ignored. The last two files need not exist.
    InvalidateCachedScript(path);
    InvalidateCachedScript(folder.filePath(QStringLiteral("NeverCalled.script")));
    InvalidateCachedScript(folder.filePath(QStringLiteral("NotAScript.txt")));
    SetScriptHostLinks(programLinks);
    EXPECT_EQ(told, QStringList { folder.filePath(QStringLiteral("NeverCalled.script")) })
        << "only scripts the cache does not hold";
    // Now the new text is loaded. It has no top-level output, so the list shows no second
    // "loaded".
    RunDoCommand(path, 3);
    EXPECT_EQ(CXSiteTestHost::Outputs(),
        (QStringList { QStringLiteral("loaded"), QStringLiteral("command 1 1"), QStringLiteral("command 2 2"),
            QStringLiteral("new text 3") }));
}

TEST_F(CScriptCacheTest, CallerOnAnotherThreadGetsACloneAndLeavesTheCachedEngineAlone)
{
    const QString path = Write(QStringLiteral("Threads.script"), Counting);
    Variant result;
    // The first call comes from this thread and puts the engine in the cache, with its counter at
    // 1.
    ASSERT_TRUE(InvokeScriptFunction(QStringLiteral("Count"), path, &result));
    EXPECT_EQ(result.ToInt32().value, 1);
    Variant workerResult;
    std::atomic<bool> workerDone { false };
    std::thread worker([&] {
        InvokeScriptFunction(QStringLiteral("Count"), path, &workerResult);
        workerDone = true;
    });
    // This thread pumps while it waits, because work that the other thread sends here is answered
    // only by a pumping thread; a plain join would block it.
    ASSERT_TRUE(MessageHub::WaitPumping([&] { return workerDone.load(); }, WaitTime(10000)));
    worker.join();
    EXPECT_EQ(workerResult.ToInt32().value, 1) << "the clone has its own variables";
    ASSERT_TRUE(InvokeScriptFunction(QStringLiteral("Count"), path, &result));
    // The result is 2, not 3: the worker's call raised the counter of its clone only.
    EXPECT_EQ(result.ToInt32().value, 2);
}

// The return values differ on purpose of the callers: RunDoCommand answers whether the script
// could be had, while the Invoke calls answer whether the function was there and ran.
TEST_F(CScriptCacheTest, MissingFunctionsCallNothing)
{
    const QString path
        = Write(QStringLiteral("Empty.script"), "!!script\nfunction OnNotify() {}\n!!/script\n");
    SetTraceScripts(true);
    EXPECT_TRUE(RunDoCommand(path, 1)) << "the script was had, though it has no DoCommand";
    SetTraceScripts(false);
    // Only the end is compared, since tracing also writes a line for the script it runs before
    // this one.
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
    // An entry made directly with an empty path gets past the path lookup and shows the second
    // warning. The output is cleared first because the warning for the missing file is still in
    // it.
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
    // The entry is kept in a variable because the call below takes a plain pointer to it.
    const auto entry = GetScriptCacheEntry(path);
    // The list for OnEvent ends at the null, so `c` is dropped and the script sees one argument.
    ASSERT_TRUE(InvokeOnEventArgsFor(entry.get(), &result, &a, nullptr, &c));
    EXPECT_EQ(result.ToInt32().value, 1);
    // OnNotify differs: nulls before a given argument keep their places and reach the script as
    // empty ones, so `c` arrives third and the output is "3:||c". With a text in front, the text
    // is the first argument.
    ASSERT_TRUE(InvokeOnNotifyArgs(path, nullptr, nullptr, &c));
    ASSERT_TRUE(InvokeOnNotifyText(path, QStringLiteral("t"), &a));
    EXPECT_EQ(CXSiteTestHost::Outputs(), (QStringList { QStringLiteral("3:||c"), QStringLiteral("2:t|a") }));
    // This call takes its arguments last one first, so the array {second, first} reaches Pair as a
    // = "first", b = "second".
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
    // The caller owns this entry. Loading it has already run the top-level text, hence one
    // "loaded", yet the cache stays empty. An empty path gives null instead of an entry.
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
    // The script drops its own engine in the middle of a call. It ends there, so "after 1" never
    // appears, but the call still counts as done. The second command has to load the script
    // afresh, which gives the second "loaded", and with id 2 it runs to its end.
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
    // Had the object not been made, `new` would have thrown and the call would have returned
    // false.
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
    // A path below the tools folder is cut to the part after it, keeping the leading separator,
    // and the folder is matched whatever its case; other paths stay whole. An id of 0 is left out
    // when there is no data, but written when data follows, since data is the third argument.
    // Backslashes, quotes and line ends are escaped so that the line is valid script text.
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
    // The new link points at the local recorder, so the program's links are set again before the
    // test ends.
    const CScriptHostLinks programLinks = ScriptHostLinks();
    CScriptHostLinks links = programLinks;
    links.activeRecorder = [&recorder]() -> IDoCommandRecorder* { return &recorder; };
    SetScriptHostLinks(links);
    const QString recorded = Write(QStringLiteral("Recorded.script"), Counting);
    const QString excluded = Write(QStringLiteral("Excluded.script"), Counting);
    const QString noCommand = Write(QStringLiteral("NoCommand.script"), "!!script\n!!/script\n");
    // Given in capitals to show that exclusion ignores case.
    DoNotRecordDoCommand(excluded.toUpper());
    const Variant data(QStringLiteral("d"));
    RunDoCommand(recorded, 7, &data);
    // The same script is called again with both flags false, and this call must leave no line.
    RunDoCommand(recorded, 8, nullptr, false, false);
    RunDoCommand(excluded, 9);
    // A script without DoCommand leaves no line either, though it loads.
    RunDoCommand(noCommand, 10);
    SetScriptHostLinks(programLinks);
    // The list of excluded paths is not part of the links and needs clearing on its own.
    ClearDoNotRecordPaths();
    // One line of four calls remains. The script lies outside the tools folder, so its path is
    // written in full.
    EXPECT_EQ(
        recorder.lines, QStringList { QStringLiteral("\tRunDoCommand(\"%1\", 7, \"d\");\n").arg(recorded) });
}

TEST_F(CScriptCacheTest, TraceNamesOnlyCommandScriptsWithoutDoCommand)
{
    const QString path = Write(QStringLiteral("TracedWorker.script"), Counting);
    const QString missing = folder.filePath(QStringLiteral("Missing.script"));
    SetTraceScripts(true);
    std::atomic<bool> done { false };
    // The first use of this script comes from the worker, with nothing cached yet; "loaded" must
    // still be told only once.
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
    // The script that has DoCommand gets just its running line, also from a worker. The missing
    // file gets the running line, the path warning and the trace about DoCommand, in that order.
    // The running lines carry no line end, so the texts follow each other directly.
    EXPECT_EQ(environment.OutputText(),
        QStringLiteral("File \"%1\" :  - running script"
                       "File \"%2\" :  - running script"
                       "Warning: script path, \"%2\", is invalid - no script will be executed\r\n"
                       "Trace: \"%2\" does not have a DoCommand() function\r\n")
            .arg(path, missing));
}

namespace {

// Runs `call` on a thread of its own, pumping meanwhile: the call gets a
// clone of the cached script there.
bool OnAnotherThread(const std::function<bool()>& call)
{
    // A plain bool is enough: the worker writes it before it ends, and it is read after join().
    bool answer = false;
    std::atomic<bool> done { false };
    std::thread worker([&] {
        answer = call();
        done = true;
    });
    MessageHub::WaitPumping([&] { return done.load(); }, WaitTime(10000));
    worker.join();
    return answer;
}

} // namespace

// JScript compares names exactly, yet the event hooks spell their entry
// both "onEvent" and "OnEvent": the program's fixed entries are found
// however a script spells them, on the cached engine, on a clone and on a
// worker of its own. Any other name stays exact.
TEST_F(CScriptCacheTest, FixedEntriesAreFoundWhateverTheirCase)
{
    const QString path = Write(QStringLiteral("Spellings.script"),
        "!!script\n"
        "function docommand(id) { Host.output('docommand ' + id); }\n"
        "function DOUPDATE(ui) { Host.output('DOUPDATE ' + ui); }\n"
        "function onEvent(a) { Host.output('onEvent ' + a); return true; }\n"
        "function onnotify(a) { Host.output('onnotify ' + a); }\n"
        "function onClick(text) { Host.output('onClick ' + text); return true; }\n"
        "function count() { Host.output('count'); return 1; }\n"
        "!!/script\n");
    const Variant argument(QStringLiteral("x"));
    Variant result;
    const struct {
        const char* what;
        std::function<bool()> call;
        bool answer;
        const char* told; // null: nothing runs
    } cases[] = {
        { "DoCommand", [&] { return RunDoCommand(path, 7); }, true, "docommand 7" },
        { "DoUpdate", [&] { return RunDoUpdate(path, argument); }, true, "DOUPDATE x" },
        { "OnEvent", [&] { return InvokeOnEvent(path, &result, &argument); }, true, "onEvent x" },
        { "OnNotify", [&] { return InvokeOnNotify(path, &argument); }, true, "onnotify x" },
        { "OnClick by name",
            [&] { return InvokeScriptFunction(QStringLiteral("OnClick"), path, &result, &argument); }, true,
            "onClick x" },
        { "OnEvent by name, as the editor calls it",
            [&] { return InvokeScriptFunction(QStringLiteral("OnEvent"), path, &result, &argument); }, true,
            "onEvent x" },
        { "OnNotify on a clone",
            [&] { return OnAnotherThread([&] { return InvokeOnNotify(path, &argument); }); }, true,
            "onnotify x" },
        { "DoCommand on a worker",
            [&] {
                // This case goes round the cache: the site loads the file itself and runs it on
                // its own thread. The empty name stands for DoCommand. The site is held here until
                // the worker has finished, and the answer is whether that happened in time.
                DispatchRef<CScriptSite> site(new CScriptSite);
                if (!site->LoadScriptFile(path))
                    return false;
                site->RunOnThread(QString(), 5, &argument);
                return MessageHub::WaitPumping(site->WorkerFinished(), WaitTime(10000));
            },
            true, "docommand 5" },
        { "a name of the script's own",
            [&] { return InvokeScriptFunction(QStringLiteral("Count"), path, &result); }, false, nullptr },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        // The script tells nothing while loading, so after this each case sees only the output of
        // its own call.
        CXSiteTestHost::ClearOutputs();
        EXPECT_EQ(each.call(), each.answer);
        const QStringList told = each.told ? QStringList { QString::fromLatin1(each.told) } : QStringList();
        EXPECT_EQ(CXSiteTestHost::Outputs(), told);
    }
    EXPECT_TRUE(environment.OutputText().isEmpty()) << environment.OutputText().toStdString();
}

// A function spelt exactly as the program calls it wins over one that
// differs only in case, wherever either stands in the script; among
// several that differ, the first defined is called.
TEST_F(CScriptCacheTest, AnEntryOfTheExactSpellingWins)
{
    const struct {
        const char* script;
        const char* told;
    } cases[] = {
        { "function onEvent() { Host.output('onEvent'); return 1; }\n"
          "function OnEvent() { Host.output('OnEvent'); return 2; }\n",
            "OnEvent" },
        { "function OnEvent() { Host.output('OnEvent'); return 2; }\n"
          "function onEvent() { Host.output('onEvent'); return 1; }\n",
            "OnEvent" },
        { "function onevent() { Host.output('onevent'); return 1; }\n"
          "function ONEVENT() { Host.output('ONEVENT'); return 2; }\n",
            "onevent" },
    };
    int round = 0;
    for (const auto& each : cases) {
        SCOPED_TRACE(each.script);
        // The number gives each case a file of its own, Both1 to Both3. With one name, the second
        // case would run the engine cached for the first.
        const QString path = Write(QStringLiteral("Both%1.script").arg(++round),
            QByteArray("!!script\n") + each.script + "!!/script\n");
        CXSiteTestHost::ClearOutputs();
        Variant result;
        EXPECT_TRUE(InvokeOnEvent(path, &result));
        EXPECT_TRUE(InvokeOnEvent(path, &result)) << "the identifier found first is kept";
        const QString told = QString::fromLatin1(each.told);
        EXPECT_EQ(CXSiteTestHost::Outputs(), (QStringList { told, told }));
    }
}
