/*
 * Debugs a small Java program in a real VM over a socket, with the connection made in either
 * direction: the session calls a listening VM, or listens itself and the VM calls in. A test pairs
 * a compiled program with a recorded session, sets the connection's fields and only then starts
 * the session's thread. Whichever side listens must have its port before the other side starts.
 * The tests then share one check, which resumes the suspended VM and follows it to its exit,
 * except for the one that kills the VM while it is still suspended.
 */
#include "JdwpTestSupport.h"
#include "debuggers/jdwp/JPDASessionCommands.h"
#include "debuggers/jdwp/JdwpIds.h"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using jdwptest::CDebuggee;
using jdwptest::CRecordedSession;

namespace {

const QList<std::pair<QString, QString>> HelloSource {
    { u"Hello.java"_s,
        u"public class Hello {\n"
        "    public static void main(String[] args) {\n"
        "        System.out.println(\"hello from the debuggee\");\n"
        "    }\n"
        "}\n"_s },
};

// GTEST_SKIP returns from the function it stands in, so this has to be a macro: inside a helper
// function it would leave the helper and the test would run on.
#define REQUIRE_JDK(debuggee)                                                                                \
    do {                                                                                                     \
        if (!(debuggee).Compiled())                                                                          \
            GTEST_SKIP() << "no JDK to compile and run the debuggee";                                        \
    } while (false)

// A failed ASSERT here returns from this function alone; whatever the calling test has after the
// call still runs.
void ExpectVersionAndRunToDeath(CRecordedSession& session, CDebuggee& debuggee)
{
    ASSERT_TRUE(session.WaitForVersion()) << session.Messages().toStdString();
    const QString version = session.Debugger().Versions().value(0);
    EXPECT_TRUE(version.startsWith(u"\nJava Debug Wire Protocol"_s)) << version.toStdString();
    EXPECT_TRUE(version.contains(u" (17:0) ["_s)) << version.toStdString();
    EXPECT_EQ(JdwpIdSize(JdwpIdKind::Object), 8);
    // The VM was started with suspend=y, so main has not run yet. Without this resume neither the
    // greeting nor the VM's death would ever come.
    const platform::CountedRef<CJPDACommand> resume(new CJPDAResumeVMCommand(false));
    session.Connection().AddQueued(resume.get(), DuplicateTest::Check);
    ASSERT_TRUE(session.WaitForMessage(u"The Java VM has died\r\n"_s)) << session.Messages().toStdString();
    ASSERT_TRUE(session.WaitFinished());
    EXPECT_EQ(session.Connection().Result(), 0);
    // The whole list is compared, so a second resume, or one reported as a step, fails the test
    // too.
    EXPECT_EQ(session.Debugger().Resumes(), QStringList { u"cont"_s });
    // The exit comes first so that Output() reads everything the program printed.
    ASSERT_TRUE(debuggee.WaitForExit());
    EXPECT_TRUE(debuggee.Output().contains(u"hello from the debuggee"_s));
}

// A VM started with server=n tries its connect once: the port must listen
// before the VM starts, not once the session's thread gets round to it (late
// on a busy machine). The port the system chose; 0 when none could be had.
int ListenBeforeTheVmStarts(CRecordedSession& session)
{
    session.Connection().listen = true;
    return session.Connection().ListenNow() ? session.Connection().ListeningPort() : 0;
}

TEST(JdwpJvm, TheDebuggerConnectsToAListeningVm)
{
    CDebuggee debuggee(HelloSource);
    REQUIRE_JDK(debuggee);
    // StartServer returns once the VM has announced its port; before that Port() is 0.
    ASSERT_TRUE(debuggee.StartServer(u"Hello"_s)) << debuggee.Output().toStdString();
    CRecordedSession session;
    session.Connection().port = debuggee.Port();
    session.Start();
    ExpectVersionAndRunToDeath(session, debuggee);
}

TEST(JdwpJvm, TheDebuggerListensAndTheVmConnects)
{
    CDebuggee debuggee(HelloSource);
    REQUIRE_JDK(debuggee);
    CRecordedSession session;
    const int port = ListenBeforeTheVmStarts(session);
    // This must hold before the VM is started, since the port goes into its command line.
    ASSERT_NE(port, 0) << session.Messages().toStdString();
    session.Start();
    ASSERT_TRUE(debuggee.StartClient(u"Hello"_s, port));
    ExpectVersionAndRunToDeath(session, debuggee);
}

// A session with no program of its own (the user starts the VM) takes only
// a caller of the user's own: another account's process that connects first
// is closed, and the port keeps listening for the VM.
TEST(JdwpJvm, AListeningSessionWithNoProgramRefusesACallerOfAnotherUser)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    CDebuggee debuggee(HelloSource);
    REQUIRE_JDK(debuggee);
    CRecordedSession session;
    const int port = ListenBeforeTheVmStarts(session);
    ASSERT_NE(port, 0) << session.Messages().toStdString();
    session.Start();
    QProcess stranger;
    // The shell retries every 0.1 seconds until it is connected, then sleeps for 30 seconds, so
    // the connection does not close by the shell's own exit before the session has judged it.
    ASSERT_TRUE(jdwptest::StartAsOtherUser(
        stranger, u"until exec 3<>/dev/tcp/127.0.0.1/%1; do sleep 0.1; done; sleep 30"_s.arg(port)));
    // Waiting for the refusal before the VM starts makes sure that the stranger was the first
    // caller.
    EXPECT_TRUE(session.WaitForMessage(u"Refused a connection from a process of another user\r\n"_s))
        << session.Messages().toStdString();
    ASSERT_TRUE(debuggee.StartClient(u"Hello"_s, port));
    ExpectVersionAndRunToDeath(session, debuggee);
    stranger.kill();
    stranger.waitForFinished();
}

TEST(JdwpJvm, AVmKilledWhileStoppedEndsTheSessionOfItsProcess)
{
    CDebuggee debuggee(HelloSource);
    REQUIRE_JDK(debuggee);
    ASSERT_TRUE(debuggee.StartServer(u"Hello"_s)) << debuggee.Output().toStdString();
    CRecordedSession session;
    session.Connection().port = debuggee.Port();
    // Unlike the first test, this one tells the connection which process the VM is.
    session.Connection().processId = pid_t(debuggee.ProcessId());
    session.Start();
    ASSERT_TRUE(session.WaitForVersion()) << session.Messages().toStdString();
    // The VM was never resumed, so it cannot have ended by itself. Kill also waits for the process
    // to be gone before the session's end is awaited.
    debuggee.Kill();
    ASSERT_TRUE(session.WaitFinished());
    EXPECT_EQ(session.Connection().Result(), 0);
}

} // namespace
