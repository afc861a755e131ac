// The VM debug session against the in-memory server: the script object's
// launch, the session's events in exact orders, its markers, breakpoints
// and its end, with real launched programs.

#include "MsjTestSupport.h"
#include "base/ScriptArguments.h"
#include "base/SettingsProfile.h"
#include "base/TrackedJob.h"
#include "debuggers/msj/MSJDebug.h"
#include "debuggers/msj/MSJDebuggerDialog.h"
#include "debuggers/msj/MSJMessages.h"
#include "debuggers/msj/VmDebugMode.h"
#include "java/classes/JdkLocation.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "scripthost/BreakpointTable.h"
#include "scripting/ui/ScriptUiMembers.h"
#include "support/QtPrinters.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <csignal>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace fakevm;
using namespace msjtest;
using platform::DispatchRef;
using platform::Variant;

namespace {

// A launched program whose VM the server has reported, with its window.
class MsjSession : public ::testing::Test {
protected:
    // Starts a program and waits until the server is asked for its VM, then keeps the process id
    // from that request. A plain sleep is enough, because the VM events in these tests come from
    // the in-memory process and not from the launched program.
    void Launch(const QString& commandLine = u"sleep 20"_s)
    {
        // The folder is added before the launch because a stop is kept only when the source of its
        // class is found.
        debugger->AddSourceDirectory(program.SourceFolder());
        debugger->LaunchDebugger(commandLine, u"Hello"_s, Variant());
        ASSERT_TRUE(PumpUntil([&] { return !program.manager->requests.empty(); }));
        pid = program.manager->requests.front().second;
    }
    // After Report the session has set its callback on the process. The tests send their events by
    // calling that callback directly, which fixes their order.
    void LaunchAndReport()
    {
        Launch();
        process = program.Process(pid);
        program.manager->Report(process);
        ASSERT_TRUE(process->callback);
    }
    void TearDown() override
    {
        // A negative id signals the whole process group, so children of the launched program end
        // too. The check is needed because kill with 0 would signal the test's own group.
        if (pid > 0)
            ::kill(-pid, SIGKILL);
        // The end of the program is the launch's last word; it must not
        // reach the next test's output.
        EXPECT_TRUE(PumpUntil([&] { return debugger->RunningPrograms() == 0; }));
        PumpUntil([] { return true; });
    }
    // The window is used without a check, so a test must have one open before it calls this or
    // Click.
    QString Status() const { return frame.Window()->findChild<QLabel*>(u"1105"_s)->text(); }
    void Click(const QString& id) { frame.Window()->findChild<QPushButton*>(id)->click(); }

    // Members are destroyed in reverse order, so the debugger is released before the server and
    // the frame declared above it.
    CDebugFrame frame;
    CServedProgram program;
    DispatchRef<CXMSJDebug> debugger { new CXMSJDebug };
    std::shared_ptr<CProcess> process;
    // Stays 0 until Launch has seen a request, which tells TearDown that there is nothing to kill.
    pid_t pid = 0;
};

} // namespace

TEST(CXMSJDebug, NewToolMakesItForItsKindInAnyCase)
{
    CScriptUiMembers members;
    // The kind is matched without regard to case, yet GetType answers with the same spelling both
    // times.
    for (const QString& kind : { u"MSJDebug"_s, u"msjdebug"_s }) {
        const Variant tool = members.NewTool(Variant(kind));
        auto* object
            = dynamic_cast<CXMSJDebug*>(platform::AutomationObject::FromDispatch(tool.DispatchValue()));
        ASSERT_NE(object, nullptr) << kind.toStdString();
        EXPECT_EQ(object->GetType(), u"MSJDebug"_s);
    }
    // MSJ alone is not taken as a short form of MSJDebug: it gives the general Tool object.
    EXPECT_EQ(platform::AutomationObject::FromDispatch(members.NewTool(Variant(u"MSJ"_s)).DispatchValue())
                  ->GetType(),
        u"Tool"_s);
}

TEST(CXMSJDebug, KeepsEverySourceFolderAndSetsTheEnvironment)
{
    const DispatchRef<CXMSJDebug> debugger(new CXMSJDebug);
    // Folders are accepted without a check: an empty one, a missing one and a repeated one are all
    // kept, in the order they were added.
    EXPECT_TRUE(debugger->AddSourceDirectory(QString()));
    EXPECT_TRUE(debugger->AddSourceDirectory(u"/no/such/folder"_s));
    EXPECT_TRUE(debugger->AddSourceDirectory(u"/no/such/folder"_s));
    EXPECT_EQ(debugger->SourceDirectories(),
        QStringList({ QString(), u"/no/such/folder"_s, u"/no/such/folder"_s }));

    const QString name = u"TAVELIN_MSJ_TEST_VARIABLE"_s;
    // The environment belongs to the whole test process, so the variable is cleared before the
    // test and again near its end.
    qunsetenv("TAVELIN_MSJ_TEST_VARIABLE");
    // Setting returns the value from before. For a variable that was not set this is an empty
    // string, not an empty Variant, whereas GetEnvironmentVariable gives an empty Variant for such
    // a name, as the last check shows.
    const Variant before = debugger->SetEnvironmentVariable(name, u"one"_s);
    EXPECT_EQ(before.Type(), platform::VT_BSTR);
    EXPECT_EQ(VariantToText(u"x"_s, before), QString());
    EXPECT_EQ(VariantToText(QString(), debugger->GetEnvironmentVariable(name)), u"one"_s);
    EXPECT_EQ(VariantToText(QString(), debugger->SetEnvironmentVariable(name, u"two"_s)), u"one"_s);
    // A name with an equals sign cannot be set, and the empty Variant tells this failure from the
    // empty string of a new variable.
    EXPECT_TRUE(debugger->SetEnvironmentVariable(u"A=B"_s, u"x"_s).IsEmpty());
    qunsetenv("TAVELIN_MSJ_TEST_VARIABLE");
    EXPECT_TRUE(debugger->GetEnvironmentVariable(name).IsEmpty());
}

TEST_F(MsjSession, LaunchAsksForTheVmOfTheStartedProgram)
{
    Launch();
    EXPECT_EQ(program.manager->requests.front().first, u"Hello"_s);
    EXPECT_TRUE(Alive(pid));
    EXPECT_NE(program.manager->callback, nullptr);
}

TEST_F(MsjSession, BadLaunchesSayWhyAndStartNothing)
{
    struct Case {
        const char* name;
        QString commandLine;
        bool refuseCallback;
        QString message;
    };
    // The second case has a good command line and fails just because the server refuses the
    // callback. The session has to register that callback before it starts anything, or a request
    // would be recorded.
    const Case cases[] = {
        { "no command line", QString(), false, MSJMessages::NoCommand },
        { "no server", u"sleep 20"_s, true, MSJMessages::NoServer },
    };
    for (const Case& c : cases) {
        // Output and launcher are fresh for each case, so a message found below belongs to the
        // case being checked. The fixture's own debugger launches nothing here, and pid stays 0.
        frame.ForgetOutput();
        program.manager->refuseCallback = c.refuseCallback;
        const DispatchRef<CXMSJDebug> launcher(new CXMSJDebug);
        launcher->LaunchDebugger(c.commandLine, u"Hello"_s, Variant());
        EXPECT_TRUE(PumpUntil([&] { return frame.Output().contains(c.message); })) << c.name;
        EXPECT_TRUE(program.manager->requests.empty()) << c.name;
    }
}

TEST_F(MsjSession, AProgramThatEndsBeforeItsVmIsReportedSaysSo)
{
    // The program may be over at once, but its request is still recorded, so Launch succeeds. No
    // process is reported afterwards, which leaves the end of the program as the event that brings
    // the message.
    Launch(u"echo hello"_s);
    EXPECT_TRUE(PumpUntil([&] { return frame.Output().contains(MSJMessages::EndedUndebugged); }));
    EXPECT_TRUE(frame.Output().contains(u"hello"_s));
}

TEST_F(MsjSession, ARefusedRequestEndsTheProgram)
{
    // Has to be set before the launch. The server records a refused request too, which is how
    // Launch still learns the process id that is checked below.
    program.manager->refuseRequests = true;
    Launch();
    EXPECT_TRUE(PumpUntil([&] { return frame.Output().contains(MSJMessages::NotWatched); }));
    EXPECT_TRUE(PumpUntil([&] { return !Alive(pid); }));
}

TEST_F(MsjSession, AnEventMarksTheSourceLineAndKeepsTheThreadStopped)
{
    LaunchAndReport();
    ASSERT_NE(frame.Window(), nullptr);
    // The returned answer decides what the VM does with the thread: StayStopped holds it at the
    // breakpoint.
    EXPECT_EQ(process->callback->CodeBreakpoint(program.thread), VmEventAnswer::StayStopped);
    EXPECT_EQ(frame.markers, QStringList({ u"add Hello.java 3"_s, u"goto Hello.java"_s }));
    EXPECT_EQ(Status(), u"Breakpoint event"_s);

    program.thread->frame = std::make_shared<CFrame>(
        std::static_pointer_cast<CFrame>(program.thread->frame)->methodObject, 9, nullptr);
    EXPECT_EQ(process->callback->Step(program.thread), VmEventAnswer::StayStopped);
    // The first two entries belong to the breakpoint stop. The old marker is removed before the
    // new one is added, so two are not shown at the same time.
    EXPECT_EQ(frame.markers.mid(2),
        QStringList({ u"remove Hello.java"_s, u"add Hello.java 4"_s, u"goto Hello.java"_s }));
    EXPECT_EQ(Status(), u"Step event"_s);
}

TEST_F(MsjSession, AnEventWhoseSourceIsNotFoundLetsTheThreadRun)
{
    LaunchAndReport();
    // The class now has a name for which the source folder holds no file.
    program.hello->name = u"other.Missing"_s;
    // A stop that cannot be shown in a source is not kept: the thread runs on, and neither a
    // marker nor a jump to the file is recorded.
    EXPECT_EQ(process->callback->CodeBreakpoint(program.thread), VmEventAnswer::RunOn);
    EXPECT_TRUE(frame.markers.isEmpty());
    EXPECT_EQ(process->callback->ThreadCreate(program.thread), VmEventAnswer::RunOn);
}

TEST_F(MsjSession, KillLetsTheThreadGoAndItsNextEventEndsSessionAndProgram)
{
    LaunchAndReport();
    // The thread has to be stopped first, since Kill's first step is to let a stopped thread go.
    // The log is then cleared so that it holds what Kill does and nothing earlier.
    process->callback->CodeBreakpoint(program.thread);
    program.log->clear();
    Click(u"2"_s);
    // The second click must add nothing, so the log below still has one go and one break.
    Click(u"2"_s);
    // The break brings the next event of a thread blocked in native code.
    EXPECT_EQ(*program.log, QStringList({ u"go main"_s, u"break"_s }));
    EXPECT_EQ(Status(), u"Killing process"_s);

    // The end of the session takes the callback off the process. This copy keeps the object alive
    // while its own Step call is still running.
    const std::shared_ptr<IVmProcessCallback> callback = process->callback;
    // The session ends inside this event and not at the click. The thread is suspended before the
    // detach and still gets RunOn as its answer, so it is not left held.
    EXPECT_EQ(callback->Step(program.thread), VmEventAnswer::RunOn);
    EXPECT_EQ(program.log->mid(2), QStringList({ u"suspend main"_s, u"detach"_s }));
    EXPECT_TRUE(PumpUntil([&] { return frame.window.isNull(); }));
    EXPECT_TRUE(frame.markers.contains(u"remove Hello.java"_s));
    EXPECT_TRUE(PumpUntil([&] { return !Alive(pid); }));
    EXPECT_EQ(program.manager->detaches, 1);
}

TEST_F(MsjSession, TheEndOfTheProcessEndsTheSessionButNotTheProgram)
{
    LaunchAndReport();
    // A stop is made first so that there is a marker for the end of the session to remove.
    process->callback->Break(program.thread);
    process->callback->ProcessDestroy(program.thread);
    EXPECT_TRUE(PumpUntil([&] { return frame.window.isNull(); }));
    EXPECT_EQ(frame.markers.last(), u"remove Hello.java"_s);
    EXPECT_EQ(process->callback, nullptr);
    // This is where the end of the VM process differs from Kill: the launched program is left
    // running, and TearDown ends it.
    EXPECT_TRUE(Alive(pid));
}

TEST_F(MsjSession, AThreadThatEndsEmptiesTheWindowWhichStays)
{
    LaunchAndReport();
    process->callback->CodeBreakpoint(program.thread);
    // The end of the stopped thread empties the thread's list in the window but does not end the
    // session, which can still show a later stop.
    EXPECT_EQ(process->callback->ThreadDestroy(program.thread), VmEventAnswer::RunOn);
    ASSERT_NE(frame.Window(), nullptr);
    EXPECT_EQ(frame.Window()->findChild<QComboBox*>(u"1212"_s)->count(), 0);
}

TEST_F(MsjSession, BreakpointsGoIntoTheMethodThatHasTheirLineAsTheClassLoads)
{
    LaunchAndReport();
    const auto inMain = std::make_shared<CTableBreakpoint>();
    const auto betweenMethods = std::make_shared<CTableBreakpoint>();
    const auto markerGone = std::make_shared<CTableBreakpoint>();
    RegisterBreakpoint(inMain, program.SourcePath(), u"in-main"_s);
    RegisterBreakpoint(betweenMethods, program.SourcePath(), u"between"_s);
    RegisterBreakpoint(markerGone, program.SourcePath(), u"gone"_s);
    // A breakpoint's line is taken from its marker under the same key. The key gone has no line
    // here, so that breakpoint cannot be placed.
    frame.markerLines = { { u"in-main"_s, 4 }, { u"between"_s, 6 } };

    // No class has been loaded yet and so no breakpoint is placed; the session stops here to give
    // the user a chance to set one. The same event after ClassLoad lets the thread run, because
    // two are placed by then.
    EXPECT_EQ(process->callback->LoadComplete(program.thread), VmEventAnswer::StayStopped);
    EXPECT_EQ(Status(), u"Classes loaded event - no breakpoints set"_s);
    EXPECT_EQ(process->callback->ClassLoad(program.thread, program.hello), VmEventAnswer::RunOn);
    QStringList placed = program.log->filter(u"breakpoint"_s);
    // Sorted because the order in which the breakpoints are placed is not part of the check.
    placed.sort();
    EXPECT_EQ(placed, QStringList({ u"breakpoint pkg.Hello.helper 0"_s, u"breakpoint pkg.Hello.main 9"_s }));
    EXPECT_EQ(inMain->resolved, 9);
    EXPECT_EQ(betweenMethods->resolved, 0);
    // Without a line the breakpoint stays unresolved, which -1 stands for.
    EXPECT_EQ(markerGone->resolved, -1);
    EXPECT_EQ(process->callback->LoadComplete(program.thread), VmEventAnswer::RunOn);

    // The breakpoint table is not part of the fixture, so entries left in it would be met by later
    // tests.
    for (const QString& key : { u"in-main"_s, u"between"_s, u"gone"_s })
        UnregisterBreakpoint(program.SourcePath(), key);
}

TEST_F(MsjSession, TwoLaunchesOfOneObjectGetTwoSessionsAndWindows)
{
    Launch();
    debugger->LaunchDebugger(u"sleep 20"_s, u"Second"_s, Variant());
    ASSERT_TRUE(PumpUntil([&] { return program.manager->requests.size() == 2; }));
    // The fixture knows the first program's id alone, so this one is kept to end the second
    // program at the end of the test. Otherwise TearDown would wait for a program still running.
    const pid_t second = program.manager->requests.back().second;
    auto firstProcess = program.Process(pid);
    auto secondProcess = program.Process(second);
    program.manager->Report(firstProcess);
    // The frame remembers its latest window, so the first is saved before the second process is
    // reported. A QPointer turns null when its widget is deleted, which the wait below uses.
    QPointer<QWidget> firstWindow = frame.window;
    program.manager->Report(secondProcess);
    ASSERT_TRUE(firstWindow && frame.window && firstWindow != frame.window);

    EXPECT_EQ(secondProcess->callback->CodeBreakpoint(program.thread), VmEventAnswer::StayStopped);
    // The end of the first process comes without a thread and must close its own window, leaving
    // the second session's open.
    firstProcess->callback->ProcessDestroy(nullptr);
    EXPECT_TRUE(PumpUntil([&] { return firstWindow.isNull(); }));
    EXPECT_FALSE(frame.window.isNull());
    secondProcess->callback->ProcessDestroy(nullptr);
    ::kill(-second, SIGKILL);
}

// The stop comes at once, while the thread that follows the program may not
// have started yet on a busy machine: the program is a job from its launch.
TEST_F(MsjSession, ClosingTheProgramEndsTheDebuggedProgram)
{
    // The loop below ends only if StopLastJob takes a job off the count, so the launched program
    // must be both counted and stoppable from the start.
    LaunchAndReport();
    // What the main window does with running jobs as it closes.
    while (TrackedJobCount() > 0)
        StopLastJob();
    EXPECT_TRUE(PumpUntil([&] { return !Alive(pid); }));
}

TEST(VmDebugMode, IsASettingThatTheJavaObjectSwitches)
{
    QTemporaryDir folder;
    // The settings live in a temporary folder, so the switch is not written to the user's own.
    platform::Profile profile(folder.filePath(u"settings.ini"_s));
    SetSettingsProfile(&profile);
    // Both outcomes are checked, whichever the machine allows: without a JDK, switching on fails
    // and shows one message box, which the answerer closes and counts; with one, the setting is
    // written as 1.
    if (FindJdkHome().isEmpty()) {
        int boxes = 0;
        const platform::ScopedMessageBoxAnswerer answerer([&](const QString& text, unsigned, const QString&) {
            boxes += text.contains(u"before you can use the debugger"_s) ? 1 : 0;
            return platform::IDOK;
        });
        EXPECT_FALSE(RegisterVmDebugMode());
        EXPECT_EQ(boxes, 1);
    } else {
        EXPECT_TRUE(RegisterVmDebugMode());
        EXPECT_TRUE(IsVmDebugModeOn());
        EXPECT_EQ(profile.GetInt(u"Java", u"VmDebugMode", 0), 1);
    }
    // Switching off succeeds even when switching on has failed before.
    EXPECT_TRUE(UnregisterVmDebugMode());
    EXPECT_FALSE(IsVmDebugModeOn());
    // The profile is a local object, so the global pointer to it is withdrawn before it goes out
    // of scope. With no profile to write to, switching off reports failure.
    SetSettingsProfile(nullptr);
    EXPECT_FALSE(UnregisterVmDebugMode());
}
