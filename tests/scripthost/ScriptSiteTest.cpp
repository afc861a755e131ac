/*
 * Drives CScriptSite, the link between a script file and its engine, without the cache. The usual
 * path is LoadScriptFile, then Run, then calls through ConnectedEngine; for a worker it is
 * LoadScriptFile, RunOnThread and a wait on WorkerFinished. Host calls are read from
 * CXSiteTestHost, and errors from ScriptTestEnvironment. A worker's host calls are sent to the
 * test's thread, so waits for it must pump messages. The tests also cover the wording of errors
 * and stopping a script from the job list or from another thread.
 */
#include "scripthost/ScriptSite.h"

#include "ScriptTestSupport.h"
#include "base/TrackedJob.h"
#include "base/Utilities.h"
#include "platform/MessageHub.h"
#include "scripthost/ScriptCache.h"
#include "scripthost/ScriptingStartup.h"

#include <QElapsedTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace platform;

namespace {

QString Tools(const char* relative)
{
    return ScriptTestEnvironment::ToolsFolder() + u'/' + QString::fromLatin1(relative);
}

// The site is returned even when loading fails. Run is then skipped, and the tests tell the
// failure by a null ConnectedEngine and the reported text.
DispatchRef<CScriptSite> LoadAndRun(const QString& path)
{
    DispatchRef<CScriptSite> site(new CScriptSite);
    if (site->LoadScriptFile(path))
        site->Run();
    return site;
}

// Looks the name up in the engine directly. An unknown name calls nothing and gives an empty
// Variant. The call's status is not passed on, so a test that expects an error has to read the
// output.
Variant CallOn(CScriptSite& site, const QString& name, std::vector<Variant> args)
{
    Variant result;
    ScriptEngine* engine = site.ConnectedEngine();
    EXPECT_NE(engine, nullptr);
    if (engine) {
        if (const auto id = engine->GetFunctionId(name))
            engine->CallFunction(*id, args, &result);
    }
    return result;
}

// An engine that notes every call that comes from a thread other than the
// one that created it, except Interrupt, the one call allowed from anywhere.
class CThreadCheckEngine final : public ScriptEngine {
public:
    // Static because the registry's factory makes the engine and the test has no pointer to it;
    // atomic because the calls to be counted come from other threads. The counts outlast an
    // engine, so a test sets them to zero first.
    static inline std::atomic<int> wrongThreadCalls { 0 };
    static inline std::atomic<int> interrupts { 0 };

    QString Language() const override { return Checked(QStringLiteral("ThreadCheck")); }
    void SetScriptSite(ScriptSiteCallbacks* site) override { m_site = Checked(site); }
    bool AddNamedItem(const QString&, unsigned) override { return Checked(true); }
    bool ParseScriptText(const QString&, std::uintptr_t, std::uint32_t) override { return Checked(true); }
    void SetScriptState(ScriptState state) override
    {
        // The state is stored before the site is told, so a site that asks back from OnStateChange
        // gets the new state.
        m_state = Checked(state);
        if (m_site)
            m_site->OnStateChange(state);
    }
    ScriptState GetScriptState() const override { return Checked(m_state); }
    bool IsRunningOnCurrentThread() const override { return Checked(false); }
    void Interrupt() override { ++interrupts; }
    std::optional<ScriptFunctionId> GetFunctionId(const QString&) override { return Checked(std::nullopt); }
    ScriptCallStatus CallFunction(ScriptFunctionId, const std::vector<Variant>&, Variant*) override
    {
        return Checked(ScriptCallStatus::NotConnected);
    }
    // Goes through SetScriptState so that closing is checked for its thread and reported to the
    // site as well.
    void Close() override { SetScriptState(ScriptState::Closed); }

private:
    // Hands its value back unchanged, so an override can check the thread within its return or
    // assignment. It is const for the sake of the const getters, and can still count because the
    // counter is static.
    template <class T> T Checked(T value) const
    {
        if (std::this_thread::get_id() != m_owner)
            ++wrongThreadCalls;
        return value;
    }

    // Set during construction, so the thread that runs the factory is the owner.
    std::thread::id m_owner = std::this_thread::get_id();
    ScriptSiteCallbacks* m_site = nullptr;
    ScriptState m_state = ScriptState::Initialized;
};

// A job of the size of a running-script entry, so that it may take the
// memory of one that was deleted.
class CTestJob final : public CTrackedJob {
public:
    // Keeps a pointer to the caller's flag, which must outlive the job, as the destructor writes
    // to it.
    explicit CTestJob(bool& deleted)
        : m_deleted(&deleted)
    {
    }
    ~CTestJob() override { *m_deleted = true; }

private:
    bool* m_deleted;
};

class CScriptSiteTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterScriptEngines(); }
    ScriptTestEnvironment environment;
};

} // namespace

TEST_F(CScriptSiteTest, IncludesAndTheFileRunInOneEngineWithItsHost)
{
    auto site = LoadAndRun(Tools("Commands/WithIncludes.script"));
    CallOn(*site, QStringLiteral("DoCommand"), { Variant(3), Variant(QStringLiteral("data")) });
    EXPECT_EQ(CXSiteTestHost::Outputs(), QStringList { QStringLiteral("command 3 data 6 helper") });
    // The site keeps the params read from the file and its includes, so they can be asked for
    // after the run.
    EXPECT_EQ(site->HostValues().params.value(QStringLiteral("title")), QStringLiteral("a b"));
    EXPECT_TRUE(environment.OutputText().isEmpty()) << environment.OutputText().toStdString();
}

TEST_F(CScriptSiteTest, ErrorInAnIncludeNamesTheIncludeAndItsLine)
{
    auto site = LoadAndRun(Tools("Commands/WithIncludes.script"));
    CallOn(*site, QStringLiteral("OnNotify"), { Variant(QString()) });
    // The error is placed in the included file by that file's own line count. The 11 dashes are
    // the 4 blanks and the 7 characters of "return " before the unknown name.
    EXPECT_EQ(environment.OutputText(),
        QStringLiteral("File \"%1\" Line 7: Script Error: 'notDefined' is undefined\n-----------v\n"
                       "    return notDefined + 1;")
            .arg(Tools("Lib/Common.script")));
}

TEST_F(CScriptSiteTest, SyntaxErrorShowsTheLineWithTabsExpandedAndAMarker)
{
    auto site = LoadAndRun(Tools("Errors/Syntax.script"));
    const QString path = Tools("Errors/Syntax.script");
    // The tab size depends on the file, so the expected text is worked out from it. The marker
    // stands after two tabs and the 8 characters of "var x = "; with a tab size of 4 that is 16
    // dashes and the v, above the semicolon.
    const int tabSize = GetTabSizeForFile(path);
    const QString display = QString(2 * tabSize, u' ') + QStringLiteral("var x = ;");
    const QString marker = QString(2 * tabSize + 8, u'-') + u'v';
    // Two lines are written: the error with its source, then a summary that names the file.
    EXPECT_EQ(environment.OutputLines(),
        (QStringList { QStringLiteral("File \"%1\" Line 4: Script Error: Syntax error\n%2\n%3")
                           .arg(path, marker, display),
            QStringLiteral("File \"%1\" : Syntax Error found above").arg(path) }));
    EXPECT_EQ(site->ConnectedEngine() != nullptr, true) << "the engine still starts; the part is left out";
}

TEST_F(CScriptSiteTest, RuntimeErrorsUseTheirCodeAndMarkTheCallThatFailed)
{
    auto site = LoadAndRun(Tools("Errors/Throws.script"));
    const QString path = Tools("Errors/Throws.script");
    const int tabSize = GetTabSizeForFile(path);
    // Argument 1 makes the host object fail, argument 2 throws a plain string. The first error
    // carries a code, which is shown; the second has none, so no number appears. Each marker
    // stands at the start of its statement.
    CallOn(*site, QStringLiteral("DoCommand"), { Variant(1), Variant() });
    CallOn(*site, QStringLiteral("DoCommand"), { Variant(2), Variant() });
    EXPECT_EQ(environment.OutputLines(),
        (QStringList { QStringLiteral("File \"%1\" Line 4: Script Error:1000  disk full\n%2v\n%3")
                           .arg(path, QString(2 * tabSize, u'-'),
                               QString(2 * tabSize, u' ') + QStringLiteral("Host.fail(\"disk full\");")),
            // A thrown value that is not an error object names its throw.
            QStringLiteral("File \"%1\" Line 5: Script Error: Exception thrown and not caught\n%2v\n%3")
                .arg(path, QString(tabSize, u'-'),
                    QString(tabSize, u' ') + QStringLiteral("throw \"plain\";")) }));
}

TEST(CScriptSite, ErrorTextForms)
{
    struct Case {
        ScriptError error;
        int tabSize;
        const char* expected;
    };
    // The column counts characters of the raw line from 0, with a tab as one character.
    auto error = [](int code, const char* description, const char* line, int column) {
        ScriptError e;
        e.code = code;
        e.description = QString::fromLatin1(description);
        e.lineText = QString::fromLatin1(line);
        e.column = column;
        return e;
    };
    // In the first case column 5 lies after two tabs and three characters, so with tab size 4 the
    // marker has 2 * 4 + 3 = 11 dashes. A code other than 0 is written after the colon. Column 0
    // with a description, or an empty line text, leaves out both marker and source. With no
    // description the source is shown even at column 0. A column as far out as 300 gives an empty
    // marker line, but the source still follows.
    const Case cases[] = {
        { error(0, "bad", "\t\tx = ;", 5), 4, "Script Error: bad\n-----------v\n        x = ;" },
        { error(1000, "bad", "x = ;", 4), 4, "Script Error:1000  bad\n----v\nx = ;" },
        { error(0, "bad", "x", 0), 4, "Script Error:  bad" },
        { error(1000, "bad", "", 3), 4, "Script Error:1000  bad" },
        { error(0, "", "x", 0), 4, "Script Error: \nv\nx" },
        { error(0, "far", "x", 300), 4, "Script Error: far\n\nx" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CScriptSite::FormatScriptError(c.error, c.tabSize), QString::fromLatin1(c.expected))
            << c.expected;
}

TEST_F(CScriptSiteTest, EnginesThatDoNotExistGiveTheirTexts)
{
    struct Case {
        const char* file;
        QString expected;
    };
    // The first two languages are known to the parser but have no engine, so the text names no
    // file. The other two fail while parsing and carry file and line. The site is left without an
    // engine in all four.
    const Case cases[] = {
        { "Errors/Perl.script", QStringLiteral("Cannot create a perl script instance\r\n") },
        { "Errors/Python.script", QStringLiteral("Cannot create a python script instance\r\n") },
        { "Errors/UnknownLanguage.script",
            QStringLiteral("File \"%1\" Line 1: Language \"klingon\" not recognized")
                .arg(Tools("Errors/UnknownLanguage.script")) },
        { "Errors/Unclosed.script",
            QStringLiteral("File \"%1\" Line 2: Missing '/script' tag.")
                .arg(Tools("Errors/Unclosed.script")) },
    };
    for (const Case& c : cases) {
        environment.ClearOutput();
        auto site = LoadAndRun(Tools(c.file));
        EXPECT_EQ(site->ConnectedEngine(), nullptr) << c.file;
        EXPECT_EQ(environment.OutputText(), c.expected) << c.file;
    }
}

TEST_F(CScriptSiteTest, WorkerThreadCallsHostObjectsThroughTheHubWhileTheUiThreadWaits)
{
    DispatchRef<CScriptSite> site(new CScriptSite);
    ASSERT_TRUE(site->LoadScriptFile(Tools("Commands/Worker.script")));
    const Variant data(QStringLiteral("payload"));
    site->RunOnThread(QString(), 5, &data);
    // This count is steady: the worker cannot finish before its host calls are answered, and this
    // thread has not pumped yet.
    EXPECT_EQ(TrackedJobCount(), 1);
    // The worker's output write is a blocking send to this (UI) thread: the
    // wait must pump for it to finish.
    ASSERT_TRUE(MessageHub::WaitPumping(site->WorkerFinished(), WaitTime(10000)));
    EXPECT_EQ(CXSiteTestHost::Outputs(), QStringList { QStringLiteral("worker 5 payload") });
    EXPECT_EQ(environment.OutputLines(), QStringList { QStringLiteral("written from the worker") });
    EXPECT_EQ(TrackedJobCount(), 0) << "the worker removes its running entry";
}

TEST_F(CScriptSiteTest, EndlessScriptOnAWorkerStopsWhenTheUserStopsIt)
{
    DispatchRef<CScriptSite> site(new CScriptSite);
    ASSERT_TRUE(site->LoadScriptFile(Tools("Commands/Endless.script")));
    site->RunOnThread(QStringLiteral("DoCommand"), -1, nullptr);
    // The first output shows that the script is really running. A stop before the start would find
    // nothing to interrupt and test something else.
    ASSERT_TRUE(
        MessageHub::WaitPumping([] { return !CXSiteTestHost::Outputs().isEmpty(); }, WaitTime(10000)));
    StopLastJob();
    ASSERT_TRUE(MessageHub::WaitPumping(site->WorkerFinished(), WaitTime(10000)))
        << "the endless loop did not stop";
    // The whole output is compared, so an error reported for the interrupted call would fail here.
    EXPECT_EQ(environment.OutputText(), QStringLiteral("Script terminated by user\r\n"))
        << "no error after a stop";
    EXPECT_EQ(TrackedJobCount(), 0);
}

TEST_F(CScriptSiteTest, AStoppedScriptsWorkerLeavesTheNextJobAlone)
{
    DispatchRef<CScriptSite> site(new CScriptSite);
    ASSERT_TRUE(site->LoadScriptFile(Tools("Commands/Endless.script")));
    site->RunOnThread(QStringLiteral("DoCommand"), -1, nullptr);
    ASSERT_TRUE(
        MessageHub::WaitPumping([] { return !CXSiteTestHost::Outputs().isEmpty(); }, WaitTime(10000)));
    bool otherDeleted = false;
    CTestJob* other = nullptr;
    {
        // Held so that the worker ends only after the next job exists, most
        // likely where the stopped entry was.
        SingleLock lock(TrackedJobLock());
        StopLastJob();
        other = new CTestJob(otherDeleted);
    }
    // The lock was released at the end of the block above; the worker can now remove its entry and
    // finish.
    ASSERT_TRUE(MessageHub::WaitPumping(site->WorkerFinished(), WaitTime(10000)));
    EXPECT_FALSE(otherDeleted) << "the worker deleted a job that was not its own";
    EXPECT_TRUE(IsTrackedJobAlive(other));
    // If the worker had deleted the job, deleting it here would be a second time. The count of 0
    // below then shows that both entries are gone.
    if (!otherDeleted)
        DeleteTrackedJobIfAlive(other);
    EXPECT_EQ(TrackedJobCount(), 0);
}

TEST_F(CScriptSiteTest, AStopFromAnotherThreadOnlyInterruptsTheEngine)
{
    const QStringList names { QStringLiteral("ThreadCheck") };
    // Registered under a name of its own, so the engines for real scripts are not replaced.
    ScriptEngineRegistry::Register(names, [] { return std::make_unique<CThreadCheckEngine>(); });
    CThreadCheckEngine::wrongThreadCalls = 0;
    CThreadCheckEngine::interrupts = 0;
    DispatchRef<CScriptSite> site(new CScriptSite);
    // The engine is made on this thread, which makes this thread its owner; any call from the
    // worker below, other than Interrupt, is counted.
    ASSERT_TRUE(site->CreateEngine(names[0], QString()));
    const auto stopFromAWorker = [&] {
        std::atomic<bool> done { false };
        std::thread worker([&] {
            site->ForceStopScript();
            done = true;
        });
        // The stop's output line is a send to this thread, which pumps for it.
        EXPECT_TRUE(MessageHub::WaitPumping([&] { return done.load(); }, WaitTime(10000)));
        worker.join();
    };
    stopFromAWorker(); // not started yet: nothing to stop
    EXPECT_EQ(CThreadCheckEngine::interrupts, 0);
    // Brings the engine to the started state, the only one of the three in which a stop may reach
    // Interrupt.
    site->WaitForStart();
    stopFromAWorker();
    EXPECT_EQ(CThreadCheckEngine::interrupts, 1);
    // Three stops, one line: those before the start and after the close write nothing.
    EXPECT_EQ(environment.OutputText(), QStringLiteral("Script terminated by user\r\n"));
    site->CloseEngine();
    stopFromAWorker(); // closed: nothing to stop
    EXPECT_EQ(CThreadCheckEngine::interrupts, 1);
    EXPECT_EQ(CThreadCheckEngine::wrongThreadCalls, 0);
    // Removes the test engine from the registry, so later tests cannot create it.
    ScriptEngineRegistry::Unregister(names);
}

TEST_F(CScriptSiteTest, StoppingAFinishedScriptWritesNothing)
{
    auto site = LoadAndRun(Tools("Errors/Perl.script"));
    // Loading has already reported that the engine is missing. That text is cleared so that only
    // output of the stop would be seen.
    environment.ClearOutput();
    EXPECT_EQ(site->ForceStopScript(), S_OK);
    EXPECT_TRUE(environment.OutputText().isEmpty());
}

TEST_F(CScriptSiteTest, VBScriptFilesRunInTheirOwnEngine)
{
    const QString path = Tools("Commands/Basic.script");
    auto site = LoadAndRun(path);
    ASSERT_NE(site->ConnectedEngine(), nullptr) << environment.OutputText().toStdString();
    EXPECT_EQ(site->ConnectedEngine()->Language().toLower(), QStringLiteral("vbscript"));
    // The lower-case name works here without the cache's own matching, because VBScript ignores
    // case in names.
    CallOn(*site, QStringLiteral("docommand"), { Variant(4), Variant(QStringLiteral("x")) });
    EXPECT_EQ(CXSiteTestHost::Outputs(), QStringList { QStringLiteral("vb 4 x") });
    CallOn(*site, QStringLiteral("OnNotify"), { Variant(QString()) });
    // Only the beginning is compared, as the marker and the source line follow the message.
    EXPECT_TRUE(environment.OutputText().startsWith(
        QStringLiteral("File \"%1\" Line 6: Script Error:1000  vb failed").arg(path)))
        << environment.OutputText().toStdString();
}

TEST_F(CScriptSiteTest, PlainTextJoinsARunningScript)
{
    auto site = LoadAndRun(Tools("Commands/WithIncludes.script"));
    // The text goes into the engine that is already running, so Extra can call Twice from the
    // loaded script: Twice(5) gives 10.
    ASSERT_TRUE(site->ParseText(QStringLiteral("function Extra() { return Twice(5); }")));
    EXPECT_EQ(CallOn(*site, QStringLiteral("Extra"), {}).ToInt32().value, 10);
    EXPECT_FALSE(site->ParseText(QStringLiteral("var broken = ;")));
    EXPECT_TRUE(environment.OutputText().startsWith(
        QStringLiteral("File \"%1\" Line 1: Script Error: ").arg(Tools("Commands/WithIncludes.script"))))
        << environment.OutputText().toStdString();
}
