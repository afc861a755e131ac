#include "JdwpTestSupport.h"
#include "debuggers/jdwp/JPDASessionCommands.h"
#include "debuggers/jdwp/JdwpIds.h"
#include "support/ScriptedPeer.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using jdwptest::CRecordedSession;
using testsupport::CScriptedPeer;

namespace {

const QString FakeVersion = u"\nFake VM (17:0) [17.0:FakeVM]\n"_s;
const QString VmDied = u"The Java VM has died\r\n"_s;

void ConnectTo(CRecordedSession& session, const CScriptedPeer& peer)
{
    session.Connection().host = u"127.0.0.1"_s;
    session.Connection().port = peer.Port();
}

// Lets the peer's script run to its end: the resume it waits for, then the
// VM's death.
void Resume(CRecordedSession& session)
{
    const platform::CountedRef<CJPDACommand> resume(new CJPDAResumeVMCommand(false));
    session.Connection().AddQueued(resume.get(), DuplicateTest::Check);
}

// Runs a scenario that ends like a healthy session: version, resume, death.
void ExpectHealthySession(const QString& scenario, const QString& version = FakeVersion)
{
    SCOPED_TRACE(scenario.toStdString());
    CScriptedPeer peer(u"jdwp_peer.py"_s, { scenario });
    ASSERT_TRUE(peer.IsRunning()) << peer.Said().toStdString();
    CRecordedSession session;
    ConnectTo(session, peer);
    SetJdwpIdSizes(4, 4, 4, 4, 4);
    session.Start();
    ASSERT_TRUE(session.WaitForVersion()) << session.Messages().toStdString();
    EXPECT_EQ(session.Debugger().Versions(), QStringList { version });
    EXPECT_EQ(JdwpIdSize(JdwpIdKind::Object), 8);
    Resume(session);
    ASSERT_TRUE(session.WaitFinished());
    EXPECT_EQ(session.Connection().Result(), 0);
    EXPECT_EQ(session.Debugger().Resumes(), QStringList { u"cont"_s });
    EXPECT_EQ(session.Messages(), VmDied);
}

TEST(JdwpFraming, NothingIsSentBeforeTheVmStarts)
{
    ExpectHealthySession(u"plain"_s);
}

TEST(JdwpFraming, PacketsArrivingInPiecesAndOverTheBufferSizeAreAssembled)
{
    ExpectHealthySession(u"fragmented"_s, u"\n"_s + QString(6000, u'x') + u" (17:0) [17.0:FakeVM]\n"_s);
}

TEST(JdwpFraming, StrayPacketsAndUnrequestedEventsLeaveTheSessionIntact)
{
    // A length word of 4 (a packet without a header), replies to ids never
    // sent, a command nobody handles, and events nobody asked for placed
    // before the VM's start in one composite packet.
    for (const QString& scenario : { u"length4"_s, u"unknown-ids"_s, u"composite-order"_s })
        ExpectHealthySession(scenario);
}

TEST(JdwpFraming, ABrokenLengthWordEndsTheSessionWithTheFatalLine)
{
    for (const QString& length : { u"0"_s, u"10"_s, u"2147483648"_s, u"4294967295"_s, u"1000000000"_s }) {
        SCOPED_TRACE(length.toStdString());
        CScriptedPeer peer(u"jdwp_peer.py"_s, { u"length"_s, length });
        ASSERT_TRUE(peer.IsRunning()) << peer.Said().toStdString();
        CRecordedSession session;
        ConnectTo(session, peer);
        session.Start();
        ASSERT_TRUE(session.WaitFinished());
        EXPECT_TRUE(session.Messages().startsWith(u"Fatal internal error - 1100: 0x"_s))
            << session.Messages().toStdString();
        EXPECT_TRUE(session.Debugger().Versions().isEmpty());
    }
}

TEST(JdwpFraming, APeerWithAnotherHandshakeIsRefused)
{
    CScriptedPeer peer(u"jdwp_peer.py"_s, { u"bad-handshake"_s });
    ASSERT_TRUE(peer.IsRunning()) << peer.Said().toStdString();
    CRecordedSession session;
    ConnectTo(session, peer);
    session.Start();
    ASSERT_TRUE(session.WaitFinished());
    EXPECT_EQ(session.Messages(), u"The peer did not answer the JDWP handshake: \"JDWP-Handshakf\"\r\n"_s);
}

TEST(JdwpFraming, APeerClosingBeforeItAnswersEndsTheSessionWithAMessage)
{
    CScriptedPeer peer(u"jdwp_peer.py"_s, { u"close-mid-command"_s });
    ASSERT_TRUE(peer.IsRunning()) << peer.Said().toStdString();
    CRecordedSession session;
    ConnectTo(session, peer);
    session.Start();
    ASSERT_TRUE(session.WaitFinished());
    // Both first commands may be out when the peer closes.
    EXPECT_TRUE(session.Messages().startsWith(u"The connection to the Java VM closed before it answered "_s))
        << session.Messages().toStdString();
}

TEST(JdwpFraming, AVmThatNeverAnnouncesItsStartStillGetsCommands)
{
    CScriptedPeer peer(u"jdwp_peer.py"_s, { u"no-vm-start"_s });
    ASSERT_TRUE(peer.IsRunning()) << peer.Said().toStdString();
    CRecordedSession session;
    ConnectTo(session, peer);
    session.Connection().vmStartWait = 500ms;
    session.Start();
    ASSERT_TRUE(session.WaitForVersion()) << session.Messages().toStdString();
    EXPECT_EQ(session.Debugger().Versions(), QStringList { FakeVersion });
}

// A session with a debuggee process ends when the process or the connection
// does. A VM suspended as it died (a break that crossed its death on the
// wire) never gets that far on its own, and nothing queued goes to a dead
// VM: the session disposes of it at once, which resumes its threads.
TEST(JdwpFraming, ADyingVmIsDisposedOfSoThatASuspendCannotKeepItAlive)
{
    CScriptedPeer peer(u"jdwp_peer.py"_s, { u"kept-at-death"_s });
    ASSERT_TRUE(peer.IsRunning()) << peer.Said().toStdString();
    CRecordedSession session;
    ConnectTo(session, peer);
    session.Connection().processId = pid_t(peer.ProcessId());
    session.Start();
    ASSERT_TRUE(session.WaitForVersion()) << session.Messages().toStdString();
    Resume(session);
    ASSERT_TRUE(session.WaitFinished()) << session.Messages().toStdString();
    EXPECT_EQ(session.Messages(), VmDied);
}

TEST(JdwpFraming, ARefusedConnectIsRetriedThenReportedWithTheHint)
{
    CRecordedSession session;
    session.Connection().host = u"127.0.0.1"_s;
    session.Connection().port = jdwptest::FreePort();
    session.Connection().connectRetryDelay = 5ms;
    session.Start();
    ASSERT_TRUE(session.WaitFinished());
    EXPECT_EQ(session.Connection().Result(), 0);
    EXPECT_EQ(session.Messages(),
        u"Connection refused\r\nCheck to make sure you started a java.exe process on the target machine.\r\n"_s);
}

TEST(JdwpFraming, StoppingASessionThatStillConnectsEndsIt)
{
    CRecordedSession session;
    session.Connection().host = u"127.0.0.1"_s;
    session.Connection().port = jdwptest::FreePort();
    session.Connection().connectRetryDelay = 1h;
    session.Start();
    session.Connection().EndEvent().Set();
    ASSERT_TRUE(session.WaitFinished());
    EXPECT_TRUE(session.Messages().isEmpty());
}

} // namespace
