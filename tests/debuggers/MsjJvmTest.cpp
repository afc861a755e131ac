// The VM debug session against a real Java VM: programs compiled with -g
// run under the server over JDWP, driven through the "MSJ Debugger" window
// and read through the server's objects.

#include "../java/JavaTestSupport.h"
#include "MsjTestSupport.h"
#include "base/TrackedJob.h"
#include "debuggers/jdwp/JPDASocket.h"
#include "debuggers/msj/JdwpVmManager.h"
#include "debuggers/msj/MSJDebug.h"
#include "debuggers/msj/MSJDebugProcess.h"
#include "debuggers/msj/MSJDebuggerDialog.h"
#include "java/classes/ExtraClassPaths.h"
#include "scripthost/BreakpointTable.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

using namespace Qt::StringLiterals;
using namespace msjtest;
using platform::DispatchRef;
using platform::Variant;

namespace {

// The tests look up their lines by fragments of this text and depend on its numbers. marker()
// returns 7 + 42 = 49 and the three outer depth calls add one each, so the program prints "result
// 52". The sleeper is started before the recursion and sleeps for a minute, so it is alive at the
// breakpoint.
const QString ProgramSource = uR"(package pkg;

public class Prog {
    static boolean[] flags = { true, false };
    static byte[] bytes = { 1, -2 };
    static char[] chars = { 'a', 'Z' };
    static short[] shorts = { 300, -300 };
    static int[] ints = { 70000, -1 };
    static long[] longs = { 1L << 40, -5L };
    static float[] floats = { 1.5f };
    static double[] doubles = { 2.25 };
    static int counter = 7;
    int own = 42;

    int marker() {
        return counter + own; // stop here
    }

    static int depth(int n) {
        if (n == 0)
            return new Prog().marker();
        return depth(n - 1) + 1;
    }

    static void startSleeper() {
        ThreadGroup workers = new ThreadGroup("workers");
        Thread sleeper = new Thread(workers, () -> {
            try {
                Thread.sleep(60000);
            } catch (InterruptedException e) {
            }
        }, "sleeper");
        sleeper.setDaemon(true);
        sleeper.start();
    }

    public static void main(String[] args) {
        startSleeper();
        int result = depth(3);
        System.out.println("result " + result);
    }
}
)"_s;

// A program blocked in native code: asleep, waiting on a monitor or
// waiting for a connection. It says "blocked in" and the frame named by its
// second argument once its main thread is in that frame: a busy machine may
// take long to get there, and a break before then stops it on its way.
const QString BlockedSource = uR"(package pkg;

public class Blocked {
    // The watcher stays, so that no thread's end comes after the break.
    static void sayWhenIn(String frame) {
        Thread main = Thread.currentThread();
        Thread watcher = new Thread(() -> {
            try {
                for (;;) {
                    StackTraceElement[] stack = main.getStackTrace();
                    if (stack.length > 0
                        && (stack[0].getClassName() + "." + stack[0].getMethodName()).equals(frame))
                        break;
                    Thread.sleep(10);
                }
                System.out.println("blocked in " + frame);
                main.join();
            } catch (InterruptedException e) {
            }
        }, "watcher");
        watcher.setDaemon(true);
        watcher.start();
    }

    public static void main(String[] args) throws Exception {
        sayWhenIn(args[1]);
        if (args[0].equals("sleep"))
            Thread.sleep(600000);
        else if (args[0].equals("wait"))
            synchronized (Blocked.class) {
                Blocked.class.wait();
            }
        else
            new java.net.ServerSocket(0).accept();
    }
}
)"_s;

// The 1-based line of the source that holds the text.
int ProgLine(const QString& text)
{
    // Uses the first occurrence, so a fragment must not also appear earlier in the source. Text
    // that is not found counts all the newlines and gives a line past the end.
    return int(ProgramSource.left(ProgramSource.indexOf(text)).count(u'\n')) + 1;
}

// Fetches everything in one Next call; a null enumerator counts as having no items.
template <class T> std::vector<T> EveryItem(const std::shared_ptr<IVmEnumerator<T>>& items)
{
    return items ? items->Next(items->Count()) : std::vector<T>();
}

// The container filters by name and the first match is taken; nullptr when there is none. It
// serves both for the variables of a method and for the fields of a class, static ones included.
VmFieldPtr FieldNamed(IVmContainerField& container, const QString& name)
{
    const std::vector<VmFieldPtr> fields = EveryItem(container.Fields(VmFieldKind::FrameVariables, 0, name));
    return fields.empty() ? nullptr : fields.front();
}

// Every thread group below the groups, depth first, with its threads' names.
void CollectGroups(const std::vector<VmGroupPtr>& groups, std::map<QString, QStringList>& found)
{
    for (const VmGroupPtr& group : groups) {
        // Creates the entry even for a group without threads, so the map also shows that the group
        // exists. Groups of the same name share one entry.
        QStringList& threads = found[group->Name().value_or(u"?"_s)];
        for (const VmThreadPtr& thread : EveryItem(group->Threads()))
            threads.append(thread->Name().value_or(u"?"_s));
        CollectGroups(EveryItem(group->ChildGroups()), found);
    }
}

// The server over JDWP, with a local stranger that connects to each
// launch's listening port before the launched VM can.
class CStrangerFirstManager final : public IVmDebugManager {
public:
    // The manager owns the socket, so a test may read from it just as long as it holds the
    // manager.
    ~CStrangerFirstManager() override { CloseSocket(stranger); }
    bool RegisterCallback(IVmDebugManagerCallback* callback) override
    {
        return m_real->RegisterCallback(callback);
    }
    bool Detach() override { return m_real->Detach(); }
    std::optional<QStringList> LaunchOptions() override
    {
        // The first option ends in the port, after its last colon. The stranger starts to connect
        // before the options are returned, and the VM cannot be launched without them; this order
        // puts the stranger first at the port.
        const std::optional<QStringList> options = m_real->LaunchOptions();
        if (options) {
            const int port = options->front().section(u':', -1).toInt();
            stranger = StartConnect(u"127.0.0.1"_s, port);
        }
        return options;
    }
    bool RequestCreateEvent(const QString& processName, pid_t processId) override
    {
        return m_real->RequestCreateEvent(processName, processId);
    }

    // -1 until LaunchOptions has given a port to connect to.
    int stranger = -1;

private:
    // Does the real work; apart from the connection made in LaunchOptions, each call is passed on
    // to it unchanged.
    std::shared_ptr<IVmDebugManager> m_real = CreateJdwpVmDebugManager();
};

// What the stranger was sent before its connection ended (nothing after
// ten seconds: "timeout").
QByteArray StrangerReceived(int socket)
{
    // An empty result means that the other side closed the connection without sending a byte,
    // which differs from "timeout", where it stayed open.
    QByteArray received;
    for (;;) {
        pollfd ready { socket, POLLIN, 0 };
        // The ten seconds apply to each wait, so they start again after every piece received. A
        // poll error also ends up as "timeout".
        if (poll(&ready, 1, 10000) != 1)
            return "timeout";
        char buffer[64];
        const ssize_t read = recv(socket, buffer, sizeof buffer, 0);
        // Zero is an orderly close and a negative value an error such as a reset; both count as
        // the end of the connection.
        if (read <= 0)
            return received;
        received.append(buffer, read);
    }
}

// Compiles both programs into temporary folders for each test, then launches one and steers it
// through the debugger window. Tests call BreakAt, if they need it, before LaunchUntilStopped, and
// everything else once the window is there.
class MsjJvm : public ::testing::Test {
public:
    // Public because the cases in NoVmProcessOutlivesItsSession call it through a MsjJvm
    // reference, which protected access does not allow from a derived test class. The window must
    // exist.
    void Click(const QString& id) { frame.Window()->findChild<QPushButton*>(id)->click(); }

protected:
    void SetUp() override
    {
        java = javatest::JdkTool(u"java"_s);
        // A skip here passes over the test body, but TearDown still runs, with no program
        // launched.
        if (java.isEmpty())
            GTEST_SKIP() << "no JDK to compile and run the debuggee";
        // The folder has to match the package name, so that a class's source is found below the
        // source directory.
        ASSERT_TRUE(QDir().mkpath(sources.filePath(u"pkg"_s)));
        const QString blockedPath = sources.filePath(u"pkg/Blocked.java"_s);
        for (const auto& [path, text] :
            { std::pair(SourcePath(), ProgramSource), std::pair(blockedPath, BlockedSource) }) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text.toUtf8());
        }
        // -g adds the tables of local variables; without them the tests could not look up `n` or
        // `this` by name.
        ASSERT_TRUE(javatest::Compile({ SourcePath(), blockedPath }, classes.path(), { u"-g"_s }));
    }
    void TearDown() override
    {
        // The breakpoint table outlives the fixture. A breakpoint left in it would keep a later
        // test from getting its "no breakpoints set" stop.
        RemoveAllBreakpoints();
        // The negative number signals the whole process group, children included. The check
        // matters: with pid still 0 this would signal the test's own group.
        if (pid > 0)
            ::kill(-pid, SIGKILL);
        // The end of a session is handled while events are pumped, so the count has to be waited
        // for and not just read.
        EXPECT_TRUE(PumpUntil([&] { return debugger->RunningPrograms() == 0; }));
        PumpUntil([] { return true; });
    }
    QString SourcePath() const { return sources.filePath(u"pkg/Prog.java"_s); }
    void BreakAt(int line)
    {
        // The name "stop" ties the table's breakpoint to the marker the frame reports a line for.
        // Markers count lines from 0 and ProgLine from 1, hence the minus one below.
        RegisterBreakpoint(breakpoint, SourcePath(), u"stop"_s);
        frame.markerLines = { { u"stop"_s, line - 1 } };
    }
    // Launches the program and waits for its first stop in the window.
    void LaunchUntilStopped(const QString& status, const QString& program = u"pkg.Prog"_s)
    {
        debugger->AddSourceDirectory(sources.path());
        debugger->LaunchDebugger(
            u"\"%1\" -cp \"%2\" %3"_s.arg(java, classes.path(), program), u"Prog"_s, Variant());
        // The window appears during the launch, so it is tested before its status is read.
        ASSERT_TRUE(PumpUntil([&] { return frame.Window() && Status() == status; }))
            << Status().toStdString() << frame.Output().toStdString();
        // Kept for the Alive checks and for TearDown, which must be able to end the process even
        // after a test has failed.
        pid = Session()->Process()->ProcessId();
    }
    // Empty while there is no window, so it can be polled before the window opens and after it
    // closes.
    QString Status() const
    {
        const CMSJDebuggerDialog* window = frame.Window();
        return window ? window->findChild<QLabel*>(u"1105"_s)->text() : QString();
    }
    // The tests use 1211, the call stack with the innermost frame first, and 1212, the threads.
    // The window must exist.
    QComboBox* List(const QString& id) const { return frame.Window()->findChild<QComboBox*>(id); }
    std::shared_ptr<CXMSJDebugProcess> Session() const { return frame.Window()->Session(); }
    QStringList Stack() const
    {
        QStringList stack;
        for (int i = 0; i < List(u"1211"_s)->count(); ++i)
            stack.append(List(u"1211"_s)->itemText(i));
        return stack;
    }
    // Keeps just the entries that add a marker and takes the newest. With none, value(-1) gives an
    // empty string and not an invalid access.
    QString LastMarker() const
    {
        return frame.markers.filter(u"add "_s).value(frame.markers.filter(u"add "_s).size() - 1);
    }

    QString java;
    QTemporaryDir sources;
    QTemporaryDir classes;
    CDebugFrame frame;
    // Declared after the frame and the folders, so it is released before they are destroyed.
    DispatchRef<CXMSJDebug> debugger { new CXMSJDebug };
    std::shared_ptr<CTableBreakpoint> breakpoint = std::make_shared<CTableBreakpoint>();
    // Stays 0 until a launch has reached its first stop.
    pid_t pid = 0;
};

} // namespace

TEST_F(MsjJvm, WithoutBreakpointsItStopsAtMainAndStepsLineByLine)
{
    LaunchUntilStopped(u"Classes loaded event - no breakpoints set"_s);
    // The first statement of main; the program must not have run any line of it yet.
    const int mainLine = ProgLine(u"        startSleeper();"_s);
    EXPECT_EQ(LastMarker(), u"add Prog.java %1"_s.arg(mainLine - 1));
    EXPECT_EQ(List(u"1211"_s)->itemText(0), u"pkg.Prog.main"_s);
    EXPECT_EQ(List(u"1212"_s)->itemText(0), u"main"_s);

    // startSleeper() runs as a whole in this step, since Step does not enter calls.
    Click(u"1201"_s); // Step
    ASSERT_TRUE(PumpUntil([&] { return Status() == u"Step event"_s; }));
    // Over the call: the next line of main.
    EXPECT_EQ(LastMarker(), u"add Prog.java %1"_s.arg(ProgLine(u"int result"_s) - 1));
    EXPECT_EQ(List(u"1211"_s)->itemText(0), u"pkg.Prog.main"_s);

    Click(u"1205"_s); // Go: the program runs to its end and the session ends with it
    // 52 is 7 + 42 from marker() plus one for each of the three outer depth calls.
    EXPECT_TRUE(PumpUntil([&] { return frame.Output().contains(u"result 52"_s); }));
    EXPECT_TRUE(PumpUntil([&] { return debugger->RunningPrograms() == 0 && !frame.Window(); }));
    EXPECT_FALSE(Alive(pid));
}

TEST_F(MsjJvm, ABreakpointInARecursionShowsTheWholeStackAndItsValues)
{
    BreakAt(ProgLine(u"// stop here"_s));
    LaunchUntilStopped(u"Breakpoint event"_s);
    // -1 stands for a breakpoint that has not been resolved to a place in the program.
    EXPECT_NE(breakpoint->resolved, -1);
    // depth(3) calls itself down to depth(0), which makes four depth frames between marker and
    // main.
    EXPECT_EQ(Stack(),
        QStringList({ u"pkg.Prog.marker"_s, u"pkg.Prog.depth"_s, u"pkg.Prog.depth"_s, u"pkg.Prog.depth"_s,
            u"pkg.Prog.depth"_s, u"pkg.Prog.main"_s }));

    // The frames below, each with its own `n`.
    IVmThread& thread = *frame.Window()->CurrentThread();
    // Skips marker's own frame, so the walk starts at the innermost depth call, the one with n =
    // 0.
    std::shared_ptr<IVmStackFrame> walk = thread.CurrentFrame()->CallingFrame();
    // Going outward, n grows by one with each frame up to 3. Reading the wrong frame's slots would
    // give a repeated or shifted number.
    for (int n = 0; n <= 3; ++n, walk = walk->CallingFrame()) {
        const std::shared_ptr<IVmContainerObject> methodObject = walk->MethodObject();
        // The type of a method object lists the variables, and the object holds their values in
        // this one frame. So the field is looked up in the type and then handed to the object.
        const auto method = std::dynamic_pointer_cast<IVmContainerField>(methodObject->Type());
        const auto value = std::dynamic_pointer_cast<IVmValueObject>(
            methodObject->FieldObject(FieldNamed(*method, u"n"_s)));
        ASSERT_NE(value, nullptr) << n;
        EXPECT_EQ(value->Value(), VmPrimitive(std::int32_t(n)));
    }
}

// runDebugger runs the class in a VM of its own under the same debug server,
// its class path made of the session's source folders and the additional
// class paths; a class that is not there gets the VM's own error.
TEST_F(MsjJvm, RunDebuggerRunsTheClassToItsBreakpointInAVmOfItsOwn)
{
    const QString extra = ExtraClassPaths();
    // The class paths are a setting shared by the whole process. The guard puts the old value back
    // on every way out, also when an ASSERT returns early.
    const auto restore = qScopeGuard([&] { SetExtraClassPaths(extra); });
    SetExtraClassPaths(JoinClassPaths({ classes.path() }));
    debugger->AddSourceDirectory(sources.path());
    BreakAt(ProgLine(u"// stop here"_s));
    debugger->RunDebugger(u"pkg.Prog"_s, Variant(), Variant());
    ASSERT_TRUE(PumpUntil([&] { return frame.Window() && Status() == u"Breakpoint event"_s; }))
        << Status().toStdString() << frame.Output().toStdString();
    pid = Session()->Process()->ProcessId();
    // The program must run in a process of its own and not inside the test's.
    EXPECT_NE(pid, ::getpid());
    EXPECT_EQ(Stack().value(0), u"pkg.Prog.marker"_s);
    Click(u"1205"_s); // Go
    EXPECT_TRUE(PumpUntil([&] { return frame.Output().contains(u"result 52"_s); }))
        << frame.Output().toStdString();
    EXPECT_TRUE(PumpUntil([&] { return debugger->RunningPrograms() == 0 && !frame.Window(); }));

    // A second run on the same debugger object, after the first has ended. No class of this name
    // exists, so the output to wait for is the VM's error, which names the class.
    debugger->RunDebugger(u"pkg.Missing"_s, Variant(), Variant());
    EXPECT_TRUE(PumpUntil([&] { return frame.Output().contains(u"pkg.Missing"_s); }))
        << frame.Output().toStdString();
    // A failed start must also be taken off the count of running programs.
    EXPECT_TRUE(PumpUntil([&] { return debugger->RunningPrograms() == 0; }));
}

TEST_F(MsjJvm, ThisShowsItsFieldsStaticsAndArraysOfEveryPrimitiveType)
{
    BreakAt(ProgLine(u"// stop here"_s));
    LaunchUntilStopped(u"Breakpoint event"_s);
    const std::shared_ptr<IVmContainerObject> methodObject
        = frame.Window()->CurrentThread()->CurrentFrame()->MethodObject();
    const auto method = std::dynamic_pointer_cast<IVmContainerField>(methodObject->Type());
    const VmFieldPtr thisField = FieldNamed(*method, u"this"_s);
    ASSERT_NE(thisField, nullptr);
    // Compares the whole set of flags: `this` is marked both as This and as an object.
    EXPECT_EQ(thisField->Kind(), VmFieldKind::This | VmFieldKind::Object);
    const auto self = std::dynamic_pointer_cast<IVmContainerObject>(methodObject->FieldObject(thisField));
    ASSERT_NE(self, nullptr);
    const auto type = std::dynamic_pointer_cast<IVmClassField>(self->Type());
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->ClassName(), u"pkg.Prog"_s);

    // A field whose value is not a primitive gives an empty VmPrimitive, so the comparison fails
    // instead of dereferencing null.
    const auto valueOf = [&](const QString& name) {
        const auto value
            = std::dynamic_pointer_cast<IVmValueObject>(self->FieldObject(FieldNamed(*type, name)));
        return value ? value->Value() : VmPrimitive();
    };
    EXPECT_EQ(valueOf(u"own"_s), VmPrimitive(std::int32_t(42)));
    // A static field, read through the instance in the same way as `own`.
    EXPECT_EQ(valueOf(u"counter"_s), VmPrimitive(std::int32_t(7)));

    struct Case {
        const char* name;
        QString typeName;
        std::vector<VmPrimitive> values;
    };
    // Each value has the C++ type of the Java one, so width and sign are checked along with the
    // number. 1 << 40 does not fit in 32 bits, and the negative entries show that the sign
    // survives.
    const Case cases[] = {
        { "flags", u"boolean[]"_s, { true, false } },
        { "bytes", u"byte[]"_s, { std::int8_t(1), std::int8_t(-2) } },
        { "chars", u"char[]"_s, { u'a', u'Z' } },
        { "shorts", u"short[]"_s, { std::int16_t(300), std::int16_t(-300) } },
        { "ints", u"int[]"_s, { std::int32_t(70000), std::int32_t(-1) } },
        { "longs", u"long[]"_s, { std::int64_t(1) << 40, std::int64_t(-5) } },
        { "floats", u"float[]"_s, { 1.5f } },
        { "doubles", u"double[]"_s, { 2.25 } },
    };
    for (const Case& c : cases) {
        const VmFieldPtr field = FieldNamed(*type, QString::fromLatin1(c.name));
        ASSERT_NE(field, nullptr) << c.name;
        EXPECT_EQ(field->Kind(), VmFieldKind::Array) << c.name;
        const auto arrayType = std::dynamic_pointer_cast<IVmArrayField>(field->Type());
        ASSERT_NE(arrayType, nullptr) << c.name;
        EXPECT_EQ(arrayType->Name(), c.typeName) << c.name;
        EXPECT_EQ(arrayType->ElementType()->Kind(), VmFieldKind::Primitive) << c.name;
        const auto array = std::dynamic_pointer_cast<IVmArrayObject>(self->FieldObject(field));
        ASSERT_NE(array, nullptr) << c.name;
        // Java array lengths are ints, hence the cast of the expected size.
        EXPECT_EQ(array->Size(), std::int32_t(c.values.size())) << c.name;
        EXPECT_EQ(EveryItem(array->ElementValues()), c.values) << c.name;
    }
}

TEST_F(MsjJvm, ThreadGroupsListTheirThreads)
{
    BreakAt(ProgLine(u"// stop here"_s));
    LaunchUntilStopped(u"Breakpoint event"_s);
    std::map<QString, QStringList> groups;
    CollectGroups(EveryItem(Session()->Process()->ThreadGroups()), groups);
    // Asserted first, because looking up a missing name with [] below would add an empty entry.
    ASSERT_TRUE(groups.contains(u"workers"_s));
    // A new ThreadGroup becomes a child of the creating thread's group, here main, so it is found
    // just by going down the levels.
    EXPECT_EQ(groups[u"workers"_s], QStringList({ u"sleeper"_s }));
    // The group called main holds the thread called main; it may hold others too, so the list is
    // not compared as a whole.
    EXPECT_TRUE(groups[u"main"_s].contains(u"main"_s));
    EXPECT_TRUE(groups.contains(u"system"_s));
    const VmGroupPtr group = frame.Window()->CurrentThread()->Group();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Name(), u"main"_s);
}

TEST_F(MsjJvm, StepInEntersTheCallAndStepOutLeavesIt)
{
    BreakAt(ProgLine(u"int result = depth(3);"_s));
    LaunchUntilStopped(u"Breakpoint event"_s);
    const QStringList outer { u"pkg.Prog.main"_s };
    EXPECT_EQ(Stack(), outer);

    Click(u"1203"_s); // Step In: into the call
    ASSERT_TRUE(PumpUntil([&] { return Status() == u"Step event"_s; })) << Status().toStdString();
    // The new frame is on top of the unchanged caller. The recursion has not begun, so there is a
    // single depth frame.
    EXPECT_EQ(Stack(), QStringList(u"pkg.Prog.depth"_s) + outer);
    EXPECT_EQ(LastMarker(), u"add Prog.java %1"_s.arg(ProgLine(u"if (n == 0)"_s) - 1));

    Click(u"1204"_s); // Step Out: back in the caller's line, the recursion run over
    // The status already reads "Step event" from the step before, so it alone would end the wait
    // at once; the shorter stack shows that the step out is done.
    ASSERT_TRUE(PumpUntil([&] { return Status() == u"Step event"_s && Stack() == outer; }))
        << Status().toStdString() << " " << Stack().join(u',').toStdString();
    // The marker is on the call's line again, since the result has not been stored in the variable
    // yet.
    EXPECT_EQ(LastMarker(), u"add Prog.java %1"_s.arg(ProgLine(u"int result = depth(3);"_s) - 1));
}

TEST_F(MsjJvm, NoVmProcessOutlivesItsSession)
{
    struct Case {
        // Each case ends the session in its own way; afterwards the process has to be gone and the
        // count back at zero.
        const char* name;
        std::function<void(MsjJvm&)> end;
    };
    const Case cases[] = {
        { "Kill", [](MsjJvm& test) { test.Click(u"2"_s); } },
        { "closing the program",
            [](MsjJvm&) {
                // Each call has to take one job off the count, or this loop would not end.
                while (TrackedJobCount() > 0)
                    StopLastJob();
            } },
    };
    for (const Case& c : cases) {
        // Forgets the last pass's window, so that the wait in LaunchUntilStopped is met by the new
        // one and not by a status left over.
        frame.window.clear();
        LaunchUntilStopped(u"Classes loaded event - no breakpoints set"_s);
        c.end(*this);
        EXPECT_TRUE(PumpUntil([&] { return !Alive(pid); })) << c.name;
        EXPECT_TRUE(PumpUntil([&] { return debugger->RunningPrograms() == 0; })) << c.name;
    }
}

TEST_F(MsjJvm, AnotherLocalProcessConnectingFirstIsRefusedAndTheProgramIsStillDebugged)
{
    const auto manager = std::make_shared<CStrangerFirstManager>();
    // The factory hands out the manager the test also holds, so the test can get at the stranger's
    // socket after the launch. The override lasts as long as this object.
    const CVmDebugServerOverride server({ [manager] { return manager; } });
    LaunchUntilStopped(u"Classes loaded event - no breakpoints set"_s);
    // Shows that the launch did go through the manager and that a connection was started; without
    // it the next check would mean nothing.
    ASSERT_GE(manager->stranger, 0);
    EXPECT_EQ(StrangerReceived(manager->stranger), QByteArray()) << "closed without a handshake";
    // Reaching main proves that the launched VM still got its own connection after the stranger's
    // was closed.
    EXPECT_EQ(List(u"1211"_s)->itemText(0), u"pkg.Prog.main"_s);
}

TEST_F(MsjJvm, BreakStopsAProgramBlockedInNativeCode)
{
    struct Case {
        const char* how;
        QString innermost; // the frame the program is blocked in
    };
    const Case cases[] = {
        { "sleep", u"java.lang.Thread.sleep"_s },
        { "wait", u"java.lang.Object.wait"_s },
        { "accept", u"sun.nio.ch.Net.accept"_s },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        frame.window.clear();
        // The case name and the awaited frame become the two arguments of Blocked: the first picks
        // the blocking call, the second tells the watcher which frame to wait for.
        LaunchUntilStopped(u"Classes loaded event - no breakpoints set"_s,
            u"pkg.Blocked %1 %2"_s.arg(QLatin1String(c.how), c.innermost));
        Click(u"1205"_s); // Go: the program blocks
        // Read without pumping, so the status must change within the click itself. It also clears
        // the way for the later wait for "Break event".
        ASSERT_EQ(Status(), u"Executing"_s);
        // Breaking before this line is printed could catch main on its way to the blocking call,
        // with another frame on top.
        ASSERT_TRUE(PumpUntil([&] { return frame.Output().contains(u"blocked in "_s + c.innermost); }))
            << frame.Output().toStdString();
        Click(u"1207"_s); // Break
        ASSERT_TRUE(PumpUntil([&] { return Status() == u"Break event"_s; })) << Status().toStdString();
        // The watcher is alive too, waiting in join, so the break has to pick main among several
        // threads.
        EXPECT_EQ(List(u"1212"_s)->currentText(), u"main"_s);
        // value(0) gives an empty string for an empty stack, so a missing stack fails the check
        // without a crash.
        EXPECT_EQ(Stack().value(0), c.innermost) << Stack().join(u',').toStdString();
        EXPECT_EQ(Stack().value(Stack().size() - 1), u"pkg.Blocked.main"_s);

        Click(u"2"_s); // Kill while it is stopped there
        EXPECT_TRUE(PumpUntil([&] { return !Alive(pid); }));
        // The window must be gone before the next pass, which launches on the same frame and
        // debugger.
        EXPECT_TRUE(PumpUntil([&] { return debugger->RunningPrograms() == 0 && !frame.Window(); }));
    }
}
