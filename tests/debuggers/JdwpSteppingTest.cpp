// Steps given the instant a stop is seen, while the stop's frames are still
// being asked for, as a user holding down the Step key does it with the
// shipped scripts (whose breakpoint-hit handler asks for the frames). The VM
// often sends a step's stop before its reply to the resume: the debugger
// must still hear the resume first, or the resume handler clears the marker
// of the line just reached and the step looks lost.

#include "JdwpTestSupport.h"
#include "debuggers/jdwp/JPDAStackFrames.h"
#include "debuggers/jdwp/JdbCommandText.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

const QList<std::pair<QString, QString>> CountingSources {
    { u"Counting.java"_s,
        u"public class Counting {\n"
        "    public static void main(String[] args) {\n"
        "        int total = 0;\n"
        "        for (int i = 0; i < 100000; i++) {\n"
        "            total += i;\n"
        "        }\n"
        "        System.out.println(\"total \" + total);\n"
        "    }\n"
        "}\n"_s },
};

constexpr int Rounds = 60;
// A lost step leaves the program stopped for good; a step that arrives
// takes milliseconds.
constexpr int StepWait = 15000;

// Where the next step comes from: the stop's own handler on the connection
// thread, right after it asked for the frames, or the test's thread as soon
// as it sees the stop.
enum class StepFrom { HitHandler, Watcher };

// Asks for the frames of every stop, as the breakpoint-hit script does, and
// with StepFrom::HitHandler queues the next step right behind that request.
// It keeps the order in which resumes and stops were heard, since a resume
// heard after its stop clears the marker of the line just reached.
class CFramesAskingDebugger : public jdwptest::CRecordingDebugger {
public:
    CFramesAskingDebugger(CJPDAConnection& connection, StepFrom from)
        : m_connection(connection)
        , m_from(from)
    {
    }
    void FireResume(bool step) override
    {
        CRecordingDebugger::FireResume(step);
        Note(step ? u"resume step"_s : u"resume cont"_s);
    }
    void FireBreakpointHit(const QString& className, int line) override
    {
        CRecordingDebugger::FireBreakpointHit(className, line);
        Note(u"stop"_s);
        QueueStackFrameRequest(m_connection, -1);
        if (m_from == StepFrom::HitHandler && Hits().size() <= Rounds)
            QueueJdbCommand(m_connection, u"next\n"_s);
    }
    QStringList Heard() const
    {
        std::lock_guard lock(m_heardLock);
        return m_heard;
    }

private:
    void Note(const QString& text)
    {
        std::lock_guard lock(m_heardLock);
        m_heard << text;
    }

    CJPDAConnection& m_connection;
    StepFrom m_from;
    mutable std::mutex m_heardLock;
    QStringList m_heard; // guarded by m_heardLock
};

class JdwpStepping : public jdwptest::CDebuggeeSessionTest, public ::testing::WithParamInterface<StepFrom> {
protected:
    JdwpStepping()
        : CDebuggeeSessionTest(CountingSources, {}, u"Counting"_s)
    {
        auto debugger = std::make_unique<CFramesAskingDebugger>(m_session.Connection(), GetParam());
        m_debugger = debugger.get();
        m_session.UseDebugger(std::move(debugger));
    }

    CFramesAskingDebugger* m_debugger; // owned by the session
};

} // namespace

TEST_P(JdwpStepping, EveryStepIsHeardToResumeBeforeItStopsAgain)
{
    // Line 3 runs once: no later step meets the breakpoint.
    m_session.Send({ u"stop at Counting:3"_s, u"run"_s });
    ASSERT_TRUE(testsupport::PumpUntil([&] { return m_debugger->Hits().size() >= 1; }, StepWait))
        << m_session.Messages().toStdString();
    for (int round = 1; round <= Rounds; ++round) {
        if (GetParam() == StepFrom::Watcher)
            m_session.Send({ u"next"_s });
        ASSERT_TRUE(testsupport::PumpUntil([&] { return m_debugger->Hits().size() > round; }, StepWait))
            << "step " << round << " was lost; stops: " << m_debugger->Hits().join(u' ').toStdString() << "\n"
            << m_session.Messages().toStdString();
    }
    // The steps walk the loop: its body and its head in turn.
    const QStringList hits = m_debugger->Hits();
    for (int round = 1; round <= Rounds; ++round)
        EXPECT_TRUE(hits[round] == u"Counting:4"_s || hits[round] == u"Counting:5"_s)
            << hits[round].toStdString();
    // Each step was heard to resume the program before its stop, and
    // nothing resumed it after the last stop. The last stop may be heard a
    // moment after its hit was counted: the two come by different ways.
    EXPECT_TRUE(
        testsupport::PumpUntil([&] { return m_debugger->Heard().count(u"stop"_s) >= Rounds + 1; }, StepWait));
    QStringList heard = m_debugger->Heard();
    const qsizetype firstStop = heard.indexOf(u"stop"_s);
    ASSERT_GE(firstStop, 0);
    heard = heard.mid(firstStop + 1);
    QStringList expected;
    for (int round = 1; round <= Rounds; ++round)
        expected << u"resume step"_s << u"stop"_s;
    EXPECT_TRUE(heard == expected) << heard.join(u", "_s).toStdString();
    // Every stop's frames arrived too.
    EXPECT_TRUE(
        testsupport::PumpUntil([&] { return m_debugger->Contexts().size() >= Rounds + 1; }, StepWait));
}

INSTANTIATE_TEST_SUITE_P(Steps, JdwpStepping, ::testing::Values(StepFrom::HitHandler, StepFrom::Watcher),
    [](const ::testing::TestParamInfo<StepFrom>& info) {
        return info.param == StepFrom::HitHandler ? "FromTheHitHandler" : "FromTheWatcher";
    });
