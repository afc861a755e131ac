// The JDK debugger object as debugger scripts use it, against a real Java
// VM: a script launches the program under the JDWP agent, sets a
// breakpoint, hears the hit, the resumes and the frames through its handler
// scripts, and the clean-up script runs when the program ends.

#include "DebuggeeJobs.h"
#include "EditorObjectsFixture.h"
#include "java/JavaTestSupport.h"
#include "mainframe/MainFrame.h"
#include "scripthost/EventScripts.h"
#include "scripthost/ScriptSite.h"
#include "scripting/objects/java/JavaUtilities.h"
#include "tools/OutputEdit.h"
#include "tools/OutputSink.h"
#include "tools/OutputTabPanel.h"

#include <QTcpServer>

namespace {

// Drives the debugger objects that scripts get from Java.newJDKDebugger and
// Application.newCLDebugger, with real programs as debuggees. SetUp compiles the programs and
// writes handler scripts that log what they are told; WaitForLog gathers those lines while events
// are pumped, which is how a test follows a session. The script that creates the debugger stores
// it in the global "Debugger", because later script runs must find the same object to send it more
// commands. LongWait bounds each wait, as a Java VM has to start, connect and end in that time.
constexpr int LongWait = 60000;

// Reads one line of its console and answers it.
const QByteArray EchoSource = "public class Echo {\n"
                              "    public static void main(String[] args) throws Exception {\n"
                              "        java.io.BufferedReader in = new java.io.BufferedReader(\n"
                              "            new java.io.InputStreamReader(System.in));\n"
                              "        System.out.println(\"got \" + in.readLine());\n"
                              "    }\n"
                              "}\n";

class JDKDebuggerObject : public EditorObjects {
protected:
    void SetUp() override
    {
        m_java = javatest::JdkTool(u"java"_s);
        // Skipping here leaves out the test body, but GoogleTest still calls TearDown, which
        // therefore has to cope with a half-done SetUp.
        if (m_java.isEmpty())
            GTEST_SKIP() << "no JDK to run the debuggee";
        testsupport::WriteFile(PathOf(u"classes/Loop.java"_s), LoopDebuggeeSource);
        testsupport::WriteFile(PathOf(u"classes/Echo.java"_s), EchoSource);
        // The debuggers start the programs from this class path, so nothing can run unless this
        // succeeds. With -g the classes carry the line numbers that "stop at Loop:5" needs, and
        // their local variables.
        ASSERT_TRUE(javatest::Compile({ PathOf(u"classes/Loop.java"_s), PathOf(u"classes/Echo.java"_s) },
            PathOf(u"classes"_s), { u"-g"_s }));
        // Scripts reach newJDKDebugger through this name; TearDown puts an empty pointer in its
        // place.
        CScriptSite::SetSharedObject(u"Java"_s, DispatchPtr(new CXJavaUtilities));
        // Each handler logs its name and what it was told.
        for (const QString& name : { u"hit"_s, u"resume"_s, u"context"_s, u"version"_s, u"cleanup"_s })
            WriteHandler(name);
    }
    void TearDown() override
    {
        // Debuggees end first, while the Java object is still registered for scripts that run at
        // their end.
        EndEveryDebuggee(LongWait);
        CScriptSite::SetSharedObject(u"Java"_s, DispatchPtr());
    }

    void WriteHandler(const QString& name)
    {
        testsupport::WriteFile(PathOf(u"Tools/"_s + name + u".script"_s),
            (u"!!script\n"_s
                + JScript(u"function OnNotify(a, b, c) {\n"
                          u"    var text = \"%1\";\n"
                          u"    if (a && typeof a == \"object\") { for (var p = a.getHeadPosition(); "
                          u"p.valid;) text += \" [\" + a.getNext(p) + \"]\"; }\n"
                          u"    else if (a != null && a !== \"\") text += \" \" + a;\n"
                          u"    if (b != null && b !== \"\") text += \" \" + b;\n"
                          u"    if (c != null && c !== \"\") text += \" \" + c;\n"
                          u"    log(text);\n"
                          u"}\n"_s.arg(name))
                + u"!!/script\n"_s)
                .toUtf8());
    }

    QString RunJs(const QString& body) { return Run(u"JScript"_s, JScript(body)); }

    // The log lines written so far by the handlers, kept across calls.
    bool WaitForLog(const QString& part)
    {
        // The search covers all the text gathered in the test, not just new lines. A part that was
        // logged before succeeds at once, so waiting for a second occurrence of the same text
        // would prove nothing.
        return testsupport::PumpUntil(
            [&] {
                m_log += TakeLog();
                return m_log.contains(part);
            },
            LongWait);
    }

    QString DefaultOutput() const { return m_frame->OutputPanel()->Sink()->GetEdit()->Text(); }

    // Listening on port 0 makes the system choose an unused port. The probe closes on return,
    // which frees the number for the side that will listen on it.
    static int FreePort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    // Gives the statement that creates the debugger as the script variable d. Callers append their
    // own statements to the same script, because d is not there in a later run. The four texts are
    // filled in by one arg call, so a percent sign inside a path is not taken for a place marker.
    QString LaunchScript(const QString& options, const QString& mainClass = u"Loop"_s)
    {
        return u"var d = Java.newJDKDebugger(\"%1\", \"java -cp %2 %3\", \"cleanup.script\", 0, null, \"%4\");\n"_s
            .arg(m_java, PathOf(u"classes"_s), mainClass, options);
    }

    QString m_java;
    QString m_log;
};

} // namespace

TEST_F(JDKDebuggerObject, AScriptDebugsAProgramOverJdwpThroughItsHandlerScripts)
{
    // With server=n the program connects to the debugger, which must be listening on this port;
    // suspend=y holds the program until the debugger lets it go.
    const QString options
        = u"-agentlib:jdwp=transport=dt_socket,server=n,suspend=y,address=127.0.0.1:%1"_s.arg(FreePort());
    EXPECT_EQ(RunJs(LaunchScript(options) + uR"js(
log(d.useJPDA + " " + d.verbose);
d.breakpointHitHandler = "hit.script";
d.resumeHandler = "resume.script";
d.contextHandler = "context.script";
d.stepHandler = "nowhere.script";
log(d.addHandler("Version", "version.script") + " " + d.addHandler("Version", "nowhere.script"));
setGlobal("Debugger", d);
d.sendCommand("stop at Loop:5\n");
d.sendCommand("run\n");
)js"_s),
        u"true 0\ntrue false\n"_s);
    ASSERT_TRUE(WaitForLog(u"hit Loop 5"_s)) << m_log.toStdString() << DefaultOutput().toStdString();
    EXPECT_TRUE(m_log.contains(u"version \n"_s) || m_log.contains(u"version"_s));
    EXPECT_TRUE(m_log.contains(u"resume cont"_s));
    // Handler paths are kept as found under the Tools folder; one that names
    // no script is ignored.
    EXPECT_EQ(RunJs(u"var d = getGlobal(\"Debugger\"); log(d.resumeHandler); log(d.stepHandler);"_s),
        ResolveEventScriptPath(u"resume.script"_s) + u"\n\n"_s);
    // The request itself gives no frames. They reach the context handler later as a list, hence
    // the brackets in the awaited line, and the program must still be stopped at that time.
    RunJs(u"getGlobal(\"Debugger\").postStackFrameRequest(-1);"_s);
    ASSERT_TRUE(WaitForLog(u"context [Loop.main(java.lang.String[]) line 5]"_s)) << m_log.toStdString();
    RunJs(
        u"var d = getGlobal(\"Debugger\"); d.sendCommand(\"clear Loop:5\\n\"); d.sendCommand(\"cont\\n\");"_s);
    ASSERT_TRUE(WaitForLog(u"cleanup"_s)) << m_log.toStdString() << DefaultOutput().toStdString();
    EXPECT_TRUE(DefaultOutput().contains(u"total 6"_s)) << DefaultOutput().toStdString();
}

// The program's console takes what the script sends while the debugger
// connects over the port the debuggee listens on.
TEST_F(JDKDebuggerObject, TheProgramsConsoleTakesTheScriptsInput)
{
    // Here the roles are turned round: with server=y the program's VM listens and the debugger
    // connects to it.
    const QString options
        = u"-agentlib:jdwp=transport=dt_socket,server=y,suspend=y,address=127.0.0.1:%1"_s.arg(FreePort());
    // The data is sent right behind "run", possibly before the program reads, and must be kept
    // until it does. The script logs nothing, so the expected text is empty.
    EXPECT_EQ(RunJs(LaunchScript(options, u"Echo"_s)
                  + u"setGlobal(\"Debugger\", d); d.sendCommand(\"run\\n\"); d.sendData(\"hello\\n\");"_s),
        QString());
    // The clean-up also shows that the input arrived: without a line, readLine would block and the
    // program would not end.
    ASSERT_TRUE(WaitForLog(u"cleanup"_s)) << m_log.toStdString() << DefaultOutput().toStdString();
    EXPECT_TRUE(DefaultOutput().contains(u"got hello"_s)) << DefaultOutput().toStdString();
}

TEST_F(JDKDebuggerObject, AMissingTransportLibraryStartsNothing)
{
    // The call gives undefined or null instead of throwing, and the reason goes to the output
    // panel. The library named there is built from the transport: dt_nowhere becomes
    // libdt_nowhere.so.
    EXPECT_EQ(RunJs(LaunchScript(u"-agentlib:jdwp=transport=dt_nowhere,server=n,address=9"_s)
                  + u"log(d === undefined || d === null);"_s),
        u"true\n"_s);
    EXPECT_TRUE(DefaultOutput().contains(u"You must install libdt_nowhere.so"_s))
        << DefaultOutput().toStdString();
    // A clean-up script that exists nowhere is an error of the call.
    EXPECT_EQ(
        RunJs(
            u"log(attempt(function () { return Java.newJDKDebugger(\"java\", \"java X\", \"nowhere.script\", 0, null, \"\"); }));"_s),
        u"error 1000: Invalid onCleanupHandlerPath in call to newJDKDebugger\n"_s);
}

// jdb mode: the script's command texts go to the JDK's own jdb one at a
// time, and its "Breakpoint hit" line reaches the handler script.
TEST_F(JDKDebuggerObject, InJdbModeTheCommandsGoToJdbAndItsLinesReachTheHandlers)
{
    const QString jdb = javatest::JdkTool(u"jdb"_s);
    ASSERT_FALSE(jdb.isEmpty());
    // This debugger reports useJPDA as false, and the 1 passed after the clean-up script reads
    // back as verbose. Its handler is registered under the words that begin jdb's own line.
    EXPECT_EQ(
        RunJs(
            u"var d = Application.newCLDebugger(\"%1\", \"jdb -classpath %2 Loop\", \"cleanup.script\", 1, null);\n"_s
                .arg(jdb, PathOf(u"classes"_s))
            + uR"js(
log(d.useJPDA + " " + d.verbose);
log(d.addHandler("Breakpoint hit", "hit.script"));
setGlobal("Debugger", d);
d.sendCommand("stop at Loop:5\n");
d.sendCommand("run\n");
)js"_s),
        u"false 1\ntrue\n"_s);
    // Waits for the end of jdb's line, while the next check looks for its beginning: the handler
    // is given the text of the line, not a class and a line number.
    ASSERT_TRUE(WaitForLog(u"Loop.main(), line=5"_s)) << m_log.toStdString() << DefaultOutput().toStdString();
    EXPECT_TRUE(m_log.contains(u"hit Breakpoint hit:"_s)) << m_log.toStdString();
    RunJs(
        u"var d = getGlobal(\"Debugger\"); d.sendCommand(\"clear Loop:5\\n\"); d.sendCommand(\"cont\\n\");"_s);
    ASSERT_TRUE(WaitForLog(u"cleanup"_s)) << m_log.toStdString() << DefaultOutput().toStdString();
    EXPECT_TRUE(DefaultOutput().contains(u"total 6"_s)) << DefaultOutput().toStdString();
}

TEST_F(JDKDebuggerObject, NewCLDebuggerRefusesAMissingToolAfterTheCleanupScript)
{
    // Both calls name a tool that does not exist. The first also names a missing clean-up script
    // and must fail on that, which shows that the script is checked before the tool; the second
    // gets past it and fails on the tool path.
    EXPECT_EQ(RunJs(uR"js(
log(attempt(function () { return Application.newCLDebugger("/nowhere/jdb", "jdb X", "nowhere.script", 0, null); }));
log(attempt(function () { return Application.newCLDebugger("/nowhere/jdb", "jdb X", "cleanup.script", 0, null); }));
)js"_s),
        u"error 1000: Invalid onCleanupHandlerPath in call to newCLDebugger\n"
        u"error 1000: Invalid toolpath of \"/nowhere/jdb\" in call to newCLDebugger\n"_s);
}
