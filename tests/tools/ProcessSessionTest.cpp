#include "tools/ProcessSession.h"

#include "base/OutputWriter.h"
#include "base/TrackedJob.h"
#include "support/MainFrameStandIn.h"
#include "support/TestSupport.h"
#include "tools/OutputEditPanel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using testsupport::PumpUntil;

namespace {

bool PumpUntilEnded(const std::shared_ptr<CProcessSession>& session)
{
    return PumpUntil([&] { return session->WaitEnded(0); });
}

// Answers that the reader thread hands to command callbacks.
class CAnswers {
public:
    std::function<void(const QString&)> Callback()
    {
        return [this](const QString& answer) {
            std::lock_guard lock(m_lock);
            m_answers << answer;
        };
    }
    QStringList Taken() const
    {
        std::lock_guard lock(m_lock);
        return m_answers;
    }

private:
    mutable std::mutex m_lock;
    QStringList m_answers;
};

} // namespace

TEST(CProcessSession, PromptLines)
{
    const std::pair<QString, bool> cases[] = {
        { u"> "_s, true },
        { u"main[1] "_s, true },
        { u"Thread-0[12] "_s, true },
        { u"  [1] "_s, false }, // a stack line of the debugger, not a prompt
        { u"[1] "_s, false },
        { u"x] "_s, false },
        { u"main[1]"_s, false },
        { u">"_s, false },
    };
    for (const auto& [line, prompt] : cases)
        EXPECT_EQ(CProcessSession::IsPromptLine(line), prompt) << line.toStdString();
}

TEST(CProcessSession, InteractiveShellShowsItsPromptAndRunsQueuedCommands)
{
    CMainFrameStandIn frame;
    const auto session
        = CProcessSession::StartInteractiveSession(nullptr, {}, u"env \"PS1=$ \" sh -i"_s, true);
    ASSERT_TRUE(session);
    // The prompt comes without a line break and still shows.
    ASSERT_TRUE(PumpUntil([&] { return frame.Output().endsWith(u"$ "_s); })) << frame.Output().toStdString();
    session->QueueCommand({ u"echo hello; echo again\n"_s, true, {} });
    ASSERT_TRUE(PumpUntil([&] { return frame.Output().contains(u"hello\r\nagain\r\n$ "_s); }))
        << frame.Output().toStdString();
    EXPECT_TRUE(frame.Output().contains(u"echo hello; echo again\n"_s));
    session->QueueCommand({ u"exit\n"_s, false, {} });
    ASSERT_TRUE(PumpUntilEnded(session));
    EXPECT_TRUE(frame.Output().endsWith(u"Interactive Session Ended\r\n"_s)) << frame.Output().toStdString();
    EXPECT_FALSE(session->IsRunning());
}

TEST(CProcessSession, PythonSessionEndsWhenCtrlZClosesItsInput)
{
    CMainFrameStandIn frame;
    const auto session = CProcessSession::StartInteractiveSession(nullptr, {}, u"python3 -i -q"_s, true);
    ASSERT_TRUE(session);
    ASSERT_TRUE(PumpUntil([&] { return frame.Output().endsWith(u">>> "_s); }))
        << frame.Output().toStdString();
    session->QueueCommand({ u"print(6 * 7)\n"_s, false, {} });
    ASSERT_TRUE(PumpUntil([&] { return frame.Output().contains(u"42\r\n>>> "_s); }))
        << frame.Output().toStdString();
    session->QueueCommand({ QString(QChar(26)), false, {} });
    ASSERT_TRUE(PumpUntilEnded(session)) << frame.Output().toStdString();
    EXPECT_TRUE(frame.Output().endsWith(u"Interactive Session Ended\r\n"_s));
}

namespace {

// The main window writing a session's output into its tab.
class CTabFrame : public CMainFrameStandIn {
public:
    explicit CTabFrame(COutputEdit& edit)
        : m_edit(edit)
    {
    }
    void WriteOutput(bool forward, const COutputTextRecord& record) override
    {
        if (record.target == &m_edit)
            m_edit.AppendText(record.text, record.appendMode);
        CMainFrameStandIn::WriteOutput(forward, record);
    }

private:
    COutputEdit& m_edit;
};

} // namespace

// What the user types after the prompt in the session's tab goes to the
// child when Enter ends the line; Enter elsewhere is an ordinary line break.
TEST(CProcessSession, ALineTypedInTheTabGoesToTheSession)
{
    COutputEditPanel edit;
    edit.resize(600, 300);
    edit.show();
    CTabFrame frame(edit);
    const auto session = CProcessSession::StartInteractiveSession(&edit, {}, u"python3 -i -q"_s, true);
    ASSERT_TRUE(session);
    ASSERT_TRUE(PumpUntil([&] { return edit.Text().endsWith(u">>> "_s); })) << edit.Text().toStdString();
    edit.SetCaretLine(edit.LineCount() - 1, 4, CaretScroll::IntoView);
    QTest::keyClicks(&edit, u"print(6 * 7)"_s);
    QTest::keyClick(&edit, Qt::Key_Return);
    ASSERT_TRUE(PumpUntil([&] { return edit.Text().endsWith(u">>> print(6 * 7)\n42\n>>> "_s); }))
        << edit.Text().toStdString();
    session->QueueCommand({ QString(QChar(26)), false, {} });
    ASSERT_TRUE(PumpUntilEnded(session));
    edit.SetCaretLine(0, 0, CaretScroll::IntoView);
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_TRUE(edit.Text().startsWith(u"\n>>> print"_s)) << "no session: Enter breaks the line";
}

// A debugger's session that shows every command (as "Debug with jdb" does)
// shows a line the user typed once: it stands in the tab already, and the
// session only ends it.
TEST(CProcessSession, ALineTypedInADebuggersTabShowsOnce)
{
    const QString child = u"sh -c \"while printf 'ready> '; read line; do echo got $line; done\""_s;
    const std::pair<const char*, std::function<std::shared_ptr<CProcessSession>(COutputEdit*)>> kinds[] = {
        { "queued commands",
            [&](COutputEdit* edit) {
                CQueuedSessionHandlers handlers;
                handlers.promptTest = [](const QString& line) { return line.endsWith(u"ready> "_s); };
                return CProcessSession::StartQueuedCommandSession(
                    edit, {}, child, CProcessSession::EchoAll, std::move(handlers));
            } },
        { "debug",
            [&](COutputEdit* edit) {
                return CProcessSession::StartDebugSession(edit, {}, child, CProcessSession::EchoAll);
            } },
    };
    for (const auto& [kind, start] : kinds) {
        SCOPED_TRACE(kind);
        COutputEditPanel edit;
        edit.resize(600, 300);
        edit.show();
        CTabFrame frame(edit);
        const std::shared_ptr<CProcessSession> session = start(&edit);
        ASSERT_TRUE(session);
        ASSERT_TRUE(PumpUntil([&] { return edit.Text().endsWith(u"ready> "_s); }))
            << edit.Text().toStdString();
        edit.SetCaretLine(edit.LineCount() - 1, 7, CaretScroll::IntoView);
        QTest::keyClicks(&edit, u"Carol"_s);
        QTest::keyClick(&edit, Qt::Key_Return);
        ASSERT_TRUE(PumpUntil([&] { return edit.Text().contains(u"got Carol\n"_s); }))
            << edit.Text().toStdString();
        EXPECT_EQ(edit.Text().count(u"Carol"_s), 2) << edit.Text().toStdString();
        EXPECT_TRUE(edit.Text().startsWith(u"ready> Carol\ngot Carol\n"_s)) << edit.Text().toStdString();
        session->Stop();
        ASSERT_TRUE(PumpUntilEnded(session));
    }
}

TEST(CProcessSession, LineBreaksBackspacesAndTheLastLineWithoutABreak)
{
    CMainFrameStandIn frame;
    const auto interactive
        = CProcessSession::StartInteractiveSession(nullptr, {}, u"printf \"a\\rb\\n\\rc\\bd\""_s, false);
    ASSERT_TRUE(interactive);
    ASSERT_TRUE(PumpUntilEnded(interactive));
    EXPECT_EQ(frame.Output(), u"a\r\nb\r\nd\r\nInteractive Session Ended\r\n"_s);

    frame.ForgetOutput();
    const auto debug = CProcessSession::StartDebugSession(
        nullptr, {}, u"printf \"one\\r\\ntwo> three\""_s, CProcessSession::WriteUnconsumed);
    ASSERT_TRUE(debug);
    ASSERT_TRUE(PumpUntilEnded(debug));
    // The prompt is consumed; the unfinished last line is kept.
    EXPECT_EQ(frame.Output(), u"one\r\nthree\r\nDebug Session Ended\r\n"_s);
}

// A backspace erases the whole character before it, also one outside the
// Basic Multilingual Plane (two UTF-16 units): no half of it is left behind.
TEST(CProcessSession, ABackspaceErasesAWholeCharacterInEveryKindOfSession)
{
    CMainFrameStandIn frame;
    // U+1F600 as UTF-8, a backspace, then "x".
    const QString command = u"printf \"a\\360\\237\\230\\200\\bx\\n\""_s;
    const std::function<std::shared_ptr<CProcessSession>()> starts[] = {
        [&] { return CProcessSession::StartInteractiveSession(nullptr, {}, command, false); },
        [&] { return CProcessSession::StartDebugSession(nullptr, {}, command, CProcessSession::EchoAll); },
        [&] {
            return CProcessSession::StartQueuedCommandSession(
                nullptr, {}, command, CProcessSession::EchoAll, {});
        },
    };
    for (const auto& start : starts) {
        frame.ForgetOutput();
        const auto session = start();
        ASSERT_TRUE(session);
        ASSERT_TRUE(PumpUntilEnded(session));
        EXPECT_TRUE(frame.Output().startsWith(u"ax\r\n"_s)) << frame.Output().toStdString();
    }
}

// A child that cannot be started gives no session in any kind: the runner
// says why, and no job is left behind for Stop.
TEST(CProcessSession, NoKindOfSessionStartsWithoutAChild)
{
    CMainFrameStandIn frame;
    const int jobsBefore = TrackedJobCount();
    const std::function<std::shared_ptr<CProcessSession>()> starts[] = {
        [] { return CProcessSession::StartInteractiveSession(nullptr, {}, {}, true); },
        [] { return CProcessSession::StartDebugSession(nullptr, {}, {}, CProcessSession::EchoAll); },
        [] {
            return CProcessSession::StartQueuedCommandSession(nullptr, {}, {}, CProcessSession::EchoAll, {});
        },
    };
    for (const auto& start : starts) {
        frame.ForgetOutput();
        EXPECT_FALSE(start());
        QCoreApplication::processEvents();
        EXPECT_EQ(frame.Output(), u"Cannot execute an empty command line\r\n"_s);
        EXPECT_EQ(TrackedJobCount(), jobsBefore);
    }
}

TEST(CProcessSession, StopEndsASessionThatNeverPrompts)
{
    CMainFrameStandIn frame;
    const int jobsBefore = TrackedJobCount();
    const auto session
        = CProcessSession::StartInteractiveSession(nullptr, {}, u"sh -c \"sleep 60; sleep 60\""_s, true);
    ASSERT_TRUE(session);
    EXPECT_EQ(TrackedJobCount(), jobsBefore + 1);
    session->QueueCommand({ u"ignored\n"_s, false, {} });
    StopLastJob();
    ASSERT_TRUE(PumpUntilEnded(session));
    EXPECT_TRUE(frame.Output().endsWith(u"Interactive Session Ended\r\n"_s));
    EXPECT_EQ(TrackedJobCount(), jobsBefore);
}

TEST(CProcessSession, DebuggerPromptsAnswerCommands)
{
    QTemporaryDir folder;
    ASSERT_TRUE(testsupport::WriteFile(folder.filePath(u"Hello.java"_s),
        "public class Hello {\n"
        "    public static void main(String[] args) {\n"
        "        int x = 6 * 7;\n"
        "        System.out.println(x);\n"
        "    }\n"
        "}\n"));
    ASSERT_TRUE(testsupport::RunTool(
        u"javac"_s, { u"-g"_s, u"-d"_s, folder.path(), folder.filePath(u"Hello.java"_s) }));

    CMainFrameStandIn frame;
    CAnswers answers;
    const auto session = CProcessSession::StartDebugSession(
        nullptr, {}, u"jdb -classpath \"%1\" Hello"_s.arg(folder.path()), CProcessSession::EchoAll);
    ASSERT_TRUE(session);
    ASSERT_TRUE(PumpUntil([&] { return frame.Output().endsWith(u"> "_s); })) << frame.Output().toStdString();
    // Commands are written as they are queued; the next one waits for the
    // answer here because a newer command takes the place of an unanswered one.
    session->QueueCommand({ u"stop in Hello.main\n"_s, false, answers.Callback() });
    ASSERT_TRUE(PumpUntil([&] { return answers.Taken().size() == 1; })) << frame.Output().toStdString();
    session->QueueCommand({ u"run\n"_s, false, {} });
    ASSERT_TRUE(PumpUntil([&] { return frame.Output().endsWith(u"main[1] "_s); }))
        << frame.Output().toStdString();
    EXPECT_TRUE(answers.Taken().first().contains(u"Hello.main"_s)) << answers.Taken().first().toStdString();

    session->QueueCommand({ u"where\n"_s, false, answers.Callback() });
    ASSERT_TRUE(PumpUntil([&] { return answers.Taken().size() == 2; })) << frame.Output().toStdString();
    EXPECT_TRUE(answers.Taken().last().contains(u"[1] Hello.main (Hello.java:3)"_s))
        << answers.Taken().last().toStdString();

    // Stop asks the debugger to leave.
    session->Stop();
    ASSERT_TRUE(PumpUntilEnded(session));
    EXPECT_TRUE(frame.Output().endsWith(u"Debug Session Ended\r\n"_s)) << frame.Output().toStdString();
}

// A queued-command session writes the next command only once the prompt test
// found the prompt that answers the one before; the answer (without the
// prompt) goes to the command's callback.
TEST(CProcessSession, QueuedCommandsWaitForThePromptThatAnswersTheOneBefore)
{
    CMainFrameStandIn frame;
    CAnswers answers;
    CQueuedSessionHandlers handlers;
    handlers.promptTest = [](const QString& line) { return line.endsWith(u"ready> "_s); };
    handlers.exitCommand = u"quit\n"_s;
    // The child thinks a while before it answers, so that "b" is seen waiting.
    const auto session = CProcessSession::StartQueuedCommandSession(nullptr, {},
        u"sh -c \"while printf 'ready> '; read line; do [ $line = quit ] && exit 0;"
        u" sleep 0.3; echo got $line; echo more $line; done\""_s,
        CProcessSession::EchoAll, std::move(handlers));
    ASSERT_TRUE(session);
    ASSERT_TRUE(PumpUntil([&] { return frame.Output().endsWith(u"ready> "_s); }))
        << frame.Output().toStdString();
    session->QueueCommand({ u"a\n"_s, false, answers.Callback() });
    session->QueueCommand({ u"b\n"_s, false, answers.Callback() });
    ASSERT_TRUE(PumpUntil([&] { return answers.Taken().size() == 2; })) << frame.Output().toStdString();
    EXPECT_EQ(answers.Taken(), QStringList({ u"got a\r\nmore a\r\n"_s, u"got b\r\nmore b\r\n"_s }));
    EXPECT_TRUE(frame.Output().contains(u"Command \"b\n\" queued. Waiting for \"a\n\" to finish.\r\n"_s))
        << frame.Output().toStdString();
    // Stop writes the exit command: the child leaves by itself.
    session->Stop();
    ASSERT_TRUE(PumpUntilEnded(session));
    EXPECT_TRUE(frame.Output().endsWith(u"Debug Session Ended\r\n"_s)) << frame.Output().toStdString();
}

// What the child writes after the prompt that answered one command belongs
// to the command waiting next, even while the writer thread has not written
// it yet: jdb ends its report of a stop with a prompt of its own, so its
// answer to the first command after a stop comes after a prompt that was
// taken for that command's answer, and the lines must not fall between two
// answers. The stand-in keeps the writer busy with a command longer than its
// input pipe holds until the lines after its prompt were read.
TEST(CProcessSession, OutputAfterAPromptBelongsToTheCommandWaitingNext)
{
    QTemporaryDir folder;
    const QString go = folder.filePath(u"go"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(go).constData(), 0600), 0);
    // Read and write, so that neither end waits for the other to open.
    const int goSignal = ::open(QFile::encodeName(go).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(goSignal, 0);
    const auto closeSignal = qScopeGuard([&] { ::close(goSignal); });
    const auto signalChild = [&] { return ::write(goSignal, "go\n", 3) == 3; };
    constexpr int FillerSize = 1 << 20; // past any input pipe's capacity
    // The stand-in answers the first line of the first command, writes two
    // lines once told, and only once told again reads the rest of that
    // command, so the writer is busy with it until then; then it answers the
    // second command.
    const QString child = uR"sh(exec 3<"%1"
read first
printf 'got %s\nready> ' "$first"
read signal <&3
printf 'late\nsync\n'
read signal <&3
head -c %2 > /dev/null
read second
printf 'got %s\nready> ' "$second"
read end
)sh"_s;
    ASSERT_TRUE(
        testsupport::WriteFile(folder.filePath(u"child.sh"_s), child.arg(go).arg(FillerSize + 1).toUtf8()));

    std::mutex linesLock;
    QStringList offered; // every line the prompt test was asked about
    CQueuedSessionHandlers handlers;
    handlers.promptTest = [&](const QString& line) {
        std::lock_guard lock(linesLock);
        offered << line;
        return line.endsWith(u"ready> "_s);
    };
    const auto offeredLine = [&](const QString& line) {
        std::lock_guard lock(linesLock);
        return offered.contains(line);
    };
    CMainFrameStandIn frame;
    CAnswers answers;
    const auto session = CProcessSession::StartQueuedCommandSession(
        nullptr, {}, u"sh \"%1\""_s.arg(folder.filePath(u"child.sh"_s)), 0, std::move(handlers));
    ASSERT_TRUE(session);
    session->QueueCommand({ u"one\n"_s + QString(FillerSize, u'x') + u"\n"_s, false, answers.Callback() });
    session->QueueCommand({ u"two\n"_s, false, answers.Callback() });
    ASSERT_TRUE(PumpUntil([&] { return answers.Taken().size() == 1; })) << frame.Output().toStdString();
    ASSERT_TRUE(signalChild());
    // "sync" offered to the prompt test: the line before it was handled.
    ASSERT_TRUE(PumpUntil([&] { return offeredLine(u"sync"_s); }));
    ASSERT_TRUE(signalChild());
    ASSERT_TRUE(PumpUntil([&] { return answers.Taken().size() == 2; })) << frame.Output().toStdString();
    EXPECT_EQ(answers.Taken(), QStringList({ u"got one\r\n"_s, u"late\r\nsync\r\ngot two\r\n"_s }));
    session->Stop();
    ASSERT_TRUE(PumpUntilEnded(session));
}

// A command that never gets its prompt is given up after 4 seconds without a
// new output line while another waits, later ones after 1 second.
TEST(CProcessSession, AnUnansweredQueuedCommandIsGivenUpWhenOthersWait)
{
    CMainFrameStandIn frame;
    const auto session = CProcessSession::StartQueuedCommandSession(nullptr, {},
        u"sh -c \"read a; echo first $a; read b; echo second $b; read c; echo third $c; sleep 30\""_s, 0, {});
    ASSERT_TRUE(session);
    QElapsedTimer clock;
    clock.start();
    session->QueueCommand({ u"one\n"_s, true, {} });
    session->QueueCommand({ u"two\n"_s, true, {} });
    session->QueueCommand({ u"three\n"_s, true, {} });
    ASSERT_TRUE(PumpUntil([&] { return frame.Output().contains(u"second two\r\n"_s); }, 15000))
        << frame.Output().toStdString();
    const qint64 second = clock.elapsed();
    EXPECT_GE(second, 3500);
    ASSERT_TRUE(PumpUntil([&] { return frame.Output().contains(u"third three\r\n"_s); }, 15000))
        << frame.Output().toStdString();
    EXPECT_GE(clock.elapsed() - second, 800);
    EXPECT_LT(clock.elapsed() - second, 3000);
    // The answers of echoed commands show; without an exit command Stop ends the child.
    EXPECT_TRUE(frame.Output().startsWith(u"first one\r\n"_s)) << frame.Output().toStdString();
    session->Stop();
    ASSERT_TRUE(PumpUntilEnded(session));
    EXPECT_TRUE(frame.Output().endsWith(u"Debug Session Ended\r\n"_s)) << frame.Output().toStdString();
}
