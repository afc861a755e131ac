// The scripts that debug and queued-command sessions hand their child's
// output to: handler patterns, the output handler, command callbacks with a
// value and the end script, each run on the user-interface thread.

#include "tools/SessionScripts.h"

#include "scripthost/EventScripts.h"
#include "scripthost/ScriptCache.h"
#include "scripthost/ScriptingStartup.h"
#include "support/MainFrameStandIn.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using testsupport::PumpUntil;

namespace {

// A script that notes what it is called with: OnNotify(text) as [text],
// OnEvent(line) as <line> (true for a line holding "done"), the callback
// Answer(answer, value) as {value=answer}; Seen() hands the notes over.
const QByteArray RecordingScript
    = "!!script\n"
      "var seen = '';\n"
      "function OnNotify(text) { seen += '[' + text + ']'; }\n"
      "function OnEvent(line) { seen += '<' + line + '>';"
      " return line.indexOf('done') >= 0; }\n"
      "function Answer(answer, value) { seen += '{' + value + '=' + answer + '}'; }\n"
      "function Callback() { return Answer; }\n"
      "function Seen() { var s = seen; seen = ''; return s; }\n"
      "!!/script\n";

class SessionScriptsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterScriptEngines();
        ASSERT_TRUE(testsupport::WriteFile(m_script, RecordingScript));
    }
    void TearDown() override { DeleteAllScriptCacheEntries(); }

    QString Seen() const
    {
        platform::Variant result;
        EXPECT_TRUE(RunScriptFunction(u"Seen"_s, m_script, &result));
        return result.ToText().value;
    }
    platform::DispatchPtr AnswerFunction() const
    {
        platform::Variant result;
        EXPECT_TRUE(RunScriptFunction(u"Callback"_s, m_script, &result));
        return platform::DispatchPtr(result.DispatchValue());
    }
    // A shell command that waits until the test opens the gate, so that the
    // session's handlers are in place before the child writes anything.
    QString Gated(const QString& command) const
    {
        return u"sh -c \"while [ ! -e '%1' ]; do sleep 0.02; done; %2\""_s.arg(m_gate, command);
    }
    void OpenGate() const { ASSERT_TRUE(testsupport::WriteFile(m_gate, {})); }
    static bool PumpUntilEnded(const std::shared_ptr<CProcessSession>& session)
    {
        return PumpUntil([&] { return session->WaitEnded(0); });
    }

    CMainFrameStandIn m_frame;
    QTemporaryDir m_folder;
    const QString m_script = m_folder.filePath(u"Record.script"_s);
    const QString m_gate = m_folder.filePath(u"gate"_s);
};

} // namespace

// The first pattern that occurs in a line runs its script with the line; a
// pattern on a prompt line waits for the next line break. Lines no handler
// took are written; the end script runs once the child has gone.
TEST_F(SessionScriptsTest, HandlerPatternsOfADebugSessionRunTheirScripts)
{
    const auto session = CProcessSession::StartDebugSession(nullptr, {},
        Gated(u"printf 'plain\\nhit: one\\ngone here\\nx hit: two> tail\\nnext\\n'"_s),
        CProcessSession::WriteUnconsumed);
    ASSERT_TRUE(session);
    session->AddHandler(u"hit:"_s, m_script);
    session->AddHandler(u"hit"_s, m_script); // never decides: "hit:" comes first
    session->AddHandler(u"gone"_s, m_script);
    EXPECT_TRUE(session->RemoveHandler(u"gone"_s));
    EXPECT_FALSE(session->RemoveHandler(u"gone"_s));
    session->SetEndScript(m_script);
    OpenGate();
    ASSERT_TRUE(PumpUntilEnded(session));
    EXPECT_EQ(m_frame.Output(), u"plain\r\ngone here\r\nnext\r\nDebug Session Ended\r\n"_s);
    EXPECT_EQ(Seen(), u"[hit: one\r\n][hit: two> tail][]"_s);
}

// The output handler gets every line and nothing else sees it; in a
// queued-command session its true answers the current command, so that the
// next one goes at once instead of after the four seconds that give it up.
TEST_F(SessionScriptsTest, TheOutputHandlerTakesEveryLineAndAnswersCommands)
{
    const auto session = CProcessSession::StartQueuedCommandSession(nullptr, {},
        u"sh -c \"while read line; do echo got $line; echo done; done\""_s, CProcessSession::EchoAll, {});
    ASSERT_TRUE(session);
    session->SetOutputHandler(ScriptLineTest(m_script));
    QElapsedTimer clock;
    clock.start();
    session->QueueCommand({ u"a\n"_s, false, {} });
    session->QueueCommand({ u"b\n"_s, false, {} });
    QString seen;
    ASSERT_TRUE(PumpUntil([&] {
        seen += Seen();
        return seen.contains(u"<done\r\n><got b\r\n><done\r\n>"_s);
    })) << seen.toStdString();
    EXPECT_LT(clock.elapsed(), 3500);
    EXPECT_EQ(seen, u"<got a\r\n><done\r\n><got b\r\n><done\r\n>"_s);
    EXPECT_FALSE(m_frame.Output().contains(u"got"_s)) << m_frame.Output().toStdString();
    session->Stop();
    ASSERT_TRUE(PumpUntilEnded(session));
}

// A prompt that more output follows in the same read (jdb reports a
// breakpoint right after its prompt) still answers the command before it, so
// the event's line reaches the handler patterns instead of that answer.
TEST_F(SessionScriptsTest, APromptFollowedAtOnceByAnEventStillAnswersItsCommand)
{
    const auto session = CProcessSession::StartQueuedCommandSession(nullptr, {},
        u"sh -c \"read line; printf '> \\nhit: the event\\nmain[1] '; read line\""_s,
        CProcessSession::EchoAll, { .promptTest = &CProcessSession::IsPromptLine });
    ASSERT_TRUE(session);
    session->AddHandler(u"hit:"_s, m_script);
    session->QueueCommand({ u"run\n"_s, false, {} });
    QString seen;
    ASSERT_TRUE(PumpUntil([&] {
        seen += Seen();
        return !seen.isEmpty();
    })) << m_frame.Output().toStdString();
    EXPECT_EQ(seen, u"[hit: the event\r\n]"_s);
    EXPECT_TRUE(m_frame.Output().contains(u"> \r\nhit: the event\r\n"_s)) << m_frame.Output().toStdString();
    session->Stop();
    ASSERT_TRUE(PumpUntilEnded(session));
}

// A command's script callback gets the answer up to the next prompt and the
// value it was queued with.
TEST_F(SessionScriptsTest, ACommandCallbackGetsTheAnswerAndItsValue)
{
    const auto session
        = CProcessSession::StartDebugSession(nullptr, {}, u"python3 -i -q"_s, CProcessSession::EchoAll);
    ASSERT_TRUE(session);
    ASSERT_TRUE(PumpUntil([&] { return m_frame.Output().endsWith(u">>> "_s); }))
        << m_frame.Output().toStdString();
    session->QueueCommand({ u"print(6 * 7)\n"_s, false,
        ScriptCommandCallback(AnswerFunction(), platform::Variant(u"six sevens"_s)) });
    QString seen;
    ASSERT_TRUE(PumpUntil([&] {
        seen += Seen();
        return !seen.isEmpty();
    })) << m_frame.Output().toStdString();
    EXPECT_EQ(seen, u"{six sevens=42\r\n}"_s);
    session->QueueCommand({ u"exit()\n"_s, false, {} });
    ASSERT_TRUE(PumpUntilEnded(session));
}
