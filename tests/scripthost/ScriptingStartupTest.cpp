/*
 * Checks the life of the script host from the start-up scripts through event scripts to clean-up,
 * using fixture scripts, empty or temporary Tools folders and the shipped scripts. Each fixture
 * test gets a fresh environment, so recorded texts start out empty, and the tests choose their
 * scripts by publishing another Tools folder. Results are read from the Host's recorded texts, the
 * frame's output and signal count, and the message boxes answered by the test. Checks that involve
 * final or process-wide state run in a child process and report through its exit code.
 */
#include "scripthost/ScriptingStartup.h"

#include "ScriptTestSupport.h"
#include "base/FolderLayout.h"
#include "platform/MessageBox.h"
#include "scripthost/EventScripts.h"
#include "scripthost/ScriptCache.h"
#include "scripthost/ScriptSite.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {

class ScriptingStartupTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Runs once, before the first test's environment is built; a child process of an exit test
        // starts afresh and so comes through here again.
        RegisterScriptEngines();
        // The clean-up is final for a process: those tests run in a child
        // started afresh, which is safe with the threads Qt has running.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
    // Runs before the environment member is destroyed, so the cached scripts go while the Host
    // factory is still installed.
    void TearDown() override { DeleteAllScriptCacheEntries(); }
    ScriptTestEnvironment environment;
};

// Stands in for the program's Application object, which lives in a layer
// above: records the kinds the start-up scripts define ("filter=base kind").
class CXKindRecorder final : public AutomationObject {
public:
    static const RuntimeClass classCXKindRecorder;
    const RuntimeClass& GetRuntimeClass() const override { return classCXKindRecorder; }
    const MemberTable& DispatchMembers() const override
    {
        static const MemberTable table {
            Method<&CXKindRecorder::GetDocumentTemplate>(u"getDocumentTemplate"),
            Method<&CXKindRecorder::CreateDocumentType>(u"createDocumentType"),
        };
        return table;
    }
    // The empty answer tells a script that the kind does not exist yet. Nothing defined through
    // createDocumentType is remembered here, so a second run of the same script defines its kinds
    // again.
    Variant GetDocumentTemplate(QString) { return {}; }
    Variant CreateDocumentType(
        QString, QString, QString, QString filter, Variant baseKind, Variant, Variant, Variant)
    {
        // A filter ".asp" with base kind "html" is recorded as ".asp=html"; an empty base kind
        // leaves just ".c=".
        kinds.append(filter + QStringLiteral("=") + baseKind.ToText().value);
        return {};
    }
    QStringList kinds;
};
const RuntimeClass CXKindRecorder::classCXKindRecorder { "CXKindRecorder", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, nullptr };

// Changes the layout for the whole process and does not undo it: the fixture's environment saved
// the earlier Tools folder before the test body began and puts it back when destroyed.
void UseToolsFolder(const QString& folder)
{
    CFolderLayout layout = CFolderLayout::Current();
    layout.tools = folder;
    CFolderLayout::Publish(layout);
}

} // namespace

TEST_F(ScriptingStartupTest, StartupRunsTheFourScriptsInOrder)
{
    InitScriptGlobals();
    RunOnInitScript();
    RunOnPreStartupScript();
    // Zero here and one at the end show that the signal comes from the start-up or restore step,
    // not from the two before them.
    EXPECT_EQ(environment.SignalWaitEventCount(), 0);
    RunOnStartupScript();
    RunOnRestoreScript();
    EXPECT_EQ(CXSiteTestHost::Outputs(),
        (QStringList { QStringLiteral("onInit:"), QStringLiteral("onPreStartup:"),
            QStringLiteral("onStartup:"), QStringLiteral("onRestore:") }));
    EXPECT_TRUE(IsStartupComplete());
    EXPECT_FALSE(HasNoStartupScript());
    EXPECT_EQ(environment.SignalWaitEventCount(), 1);
    EXPECT_TRUE(environment.OutputText().isEmpty()) << environment.OutputText().toStdString();
    EXPECT_TRUE(RunOnPreCleanupScript()) << "no pre-clean-up script: the window may close";
}

TEST_F(ScriptingStartupTest, MissingRequiredScriptsAreReportedAndStartupGoesOn)
{
    QTemporaryDir empty;
    UseToolsFolder(empty.path());
    // The child repeats this test from its beginning, so it has its own empty Tools folder before
    // it gets here. The output is compared as a whole: three runners without a script must give
    // one message between them. Start-up still counts as complete, but no signal is sent.
    EXPECT_EXIT(
        {
            RunOnInitScript();
            RunOnStartupScript();
            RunOnRestoreScript();
            const bool reported = environment.OutputText()
                == QStringLiteral("Error: You are missing one or more script files. You will need to "
                                  "reinstall %1 to fix this problem\r\n")
                       .arg(MessageBoxCaption());
            std::exit(reported && IsStartupComplete() && HasNoStartupScript()
                        && environment.SignalWaitEventCount() == 0
                    ? 0
                    : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ScriptingStartupTest, CleanupRunsOnceThenEveryCallAnswersFalse)
{
    // The one-element comparison fails if the second call runs the script again. In the second
    // condition the size is read last, after the three calls, so a text recorded by any of them
    // would turn the exit code to 1.
    EXPECT_EXIT(
        {
            RunOnCleanupAndStopScripting();
            RunOnCleanupAndStopScripting();
            const bool ranOnce = CXSiteTestHost::Outputs() == QStringList { QStringLiteral("onCleanup") };
            const QString script = ScriptTestEnvironment::ToolsFolder()
                + QStringLiteral("/EventHandlers/Startup/onInit.script");
            const bool silent = !InvokeOnNotifyText(script, QString()) && !RunDoCommand(script, 1)
                && !GetScriptCacheEntry(script) && CXSiteTestHost::Outputs().size() == 1;
            std::exit(ranOnce && silent && IsScriptingStopped() && ScriptCacheSize() == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ScriptingStartupTest, PreCleanupScriptThatFailsLetsTheUserDecide)
{
    // This OnNotify returns no result, which makes the runner ask the user. A folder without the
    // script is different: there the window may close with no question, as the first test expects.
    QTemporaryDir tools;
    ASSERT_TRUE(
        testsupport::WriteFile(tools.filePath(QStringLiteral("EventHandlers/Cleanup/onPreCleanup.script")),
            "!!script\nfunction OnNotify() {}\n!!/script\n"));
    UseToolsFolder(tools.path());
    QStringList asked;
    // The answerer captures this by reference, so assigning IDYES later changes the reply to the
    // next question.
    int answer = IDNO;
    ScopedMessageBoxAnswerer answerer([&](const QString& text, unsigned, const QString&) {
        asked.append(text);
        return answer;
    });
    EXPECT_FALSE(RunOnPreCleanupScript());
    answer = IDYES;
    EXPECT_TRUE(RunOnPreCleanupScript());
    // Two calls, two questions: the first reply is not kept for the second.
    EXPECT_EQ(asked.size(), 2);
}

TEST_F(ScriptingStartupTest, EventRunnersResolveUnderToolsAndRequireAResult)
{
    QStringList boxes;
    ScopedMessageBoxAnswerer answerer([&](const QString& text, unsigned, const QString&) {
        boxes.append(text);
        return IDOK;
    });
    // The two paths must get different answers, so a runner that ignored the script's result would
    // fail one of these.
    EXPECT_TRUE(RunPreOpenFileHook(QStringLiteral("/tmp/secret.txt")));
    EXPECT_FALSE(RunPreOpenFileHook(QStringLiteral("/tmp/plain.txt")));
    FireOnPostSaveFile(true, nullptr);
    EXPECT_EQ(CXSiteTestHost::Outputs(), QStringList { QStringLiteral("saved true") });
    EXPECT_FALSE(RunScriptOnEventBool(QStringLiteral("\\EventHandlers\\File\\onNothing.script")));
    EXPECT_TRUE(boxes.isEmpty()) << "a missing event script is not an error";

    // Unlike the missing script above, this one exists but gives no result: the answer is false
    // again, but now with a message box.
    const QString noResult = QStringLiteral("\\Commands\\NoResult.script");
    EXPECT_FALSE(RunScriptOnEventBool(noResult));
    // Stops the test here if no box came, because front() needs a list that is not empty.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.front(), MissingOnEventResultText(ResolveEventScriptPath(noResult)));
    EXPECT_TRUE(boxes.front().startsWith(QStringLiteral("Error: the onEvent() function in script \"")));

    const Variant x(QStringLiteral("x")), y(QStringLiteral("y"));
    // Forward slashes without a leading one must find a script under Tools just as the backslash
    // form above does.
    EXPECT_TRUE(RunScriptOnEventBool(QStringLiteral("Commands/Events.script"), &x, &y, &y));
    Variant result;
    EXPECT_TRUE(RunScriptFunction(
        QStringLiteral("Named"), QStringLiteral("Commands/Events.script"), &result, &x, &y));
    // "x" and "y" come back as "x+y", which shows that both arguments arrive, and in order.
    EXPECT_EQ(result.ToText().value, QStringLiteral("x+y"));
    EXPECT_FALSE(
        RunScriptFunction(QStringLiteral("Failing"), QStringLiteral("Commands/Events.script"), &result));
    // Still only the box from NoResult: the failing function answers false without adding one.
    EXPECT_EQ(boxes.size(), 1);
}

TEST_F(ScriptingStartupTest, ShippedStartupScriptsRunWithoutMessages)
{
    UseToolsFolder(testsupport::SourceDir() + QStringLiteral("/data/Tools"));
    // Held by reference so that kinds can still be read after the scripts have finished.
    DispatchRef<CXKindRecorder> application(new CXKindRecorder);
    CScriptSite::SetSharedObject(QStringLiteral("Application"), DispatchPtr(application));
    RunOnInitScript();
    RunOnPreStartupScript();
    // Running each script by name gives a result to check for each one, and also covers onStartup
    // and onRestore, which no runner above has started.
    for (const char* name : { "onInit", "onPreStartup", "onStartup", "onRestore" }) {
        const QString path = StartupScriptPath(
            QStringLiteral("\\EventHandlers\\Startup\\%1.script").arg(QString::fromLatin1(name)));
        EXPECT_TRUE(InvokeOnNotifyText(path, QString())) << name;
    }
    EXPECT_TRUE(environment.OutputText().isEmpty()) << environment.OutputText().toStdString();
    // onInit ran twice (by the runner, then by name): TeX sources, the
    // server pages and C sources and headers get their kinds each time it found none.
    const QStringList once { QStringLiteral(".tex=tex"), QStringLiteral(".asp=html"),
        QStringLiteral(".jsp=html"), QStringLiteral(".php=html"), QStringLiteral(".c="),
        QStringLiteral(".h=") };
    EXPECT_EQ(application->kinds, once + once);
    // The shared object outlives this test unless it is taken away, and later scripts would then
    // find the recorder.
    CScriptSite::SetSharedObject(QStringLiteral("Application"), nullptr);
}

TEST(EventScripts, ControlCharacters)
{
    // The samples sit on the edges: 0x1F counts and the blank at 0x20 does not; "~" at 0x7E does
    // not and 0x7F does.
    for (char16_t c : { u'\0', u'\t', u'\n', u'\x1F', u'\x7F' })
        EXPECT_TRUE(IsControlChar(QChar(c))) << int(c);
    // U+0080 is a control character in Unicode, yet the answer must be false, so a test by Unicode
    // category could not replace this function.
    for (char16_t c : { u' ', u'a', u'~', u'\x80', u'\xA0', u'\x2028' })
        EXPECT_FALSE(IsControlChar(QChar(c))) << int(c);
}
