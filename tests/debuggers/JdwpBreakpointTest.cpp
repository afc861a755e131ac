#include "JdwpTestSupport.h"
#include "debuggers/jdwp/JPDAStackFrames.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Helper loads only when main first calls it; line 7 (the loop's closing
// brace) has no code.
const QList<std::pair<QString, QString>> LoopSources {
    { u"Loop.java"_s,
        u"public class Loop {\n"
        "    static int counter = 0;\n"
        "    public static void main(String[] args) {\n"
        "        int total = 0;\n"
        "        for (int i = 0; i < 3; i++) {\n"
        "            total += Helper.twice(i);\n"
        "        }\n"
        "        System.out.println(\"total \" + total);\n"
        "    }\n"
        "}\n"_s },
    { u"Helper.java"_s,
        u"public class Helper {\n"
        "    static int twice(int value) {\n"
        "        int result = value * 2;\n"
        "        return result;\n"
        "    }\n"
        "    static int to() { return 0; }\n"
        "}\n"_s },
};

class JdwpBreakpoints : public jdwptest::CDebuggeeSessionTest {
protected:
    JdwpBreakpoints()
        : CDebuggeeSessionTest(LoopSources, {}, u"Loop"_s)
    {
    }

    void ExpectRunToEnd(const QStringList& commands)
    {
        ExpectVmDeath(commands);
        ASSERT_TRUE(m_debuggee.WaitForExit());
        EXPECT_TRUE(m_debuggee.Output().contains(u"total 6"_s));
    }
};

TEST_F(JdwpBreakpoints, LineAndMethodBreakpointsWaitForTheirClassesAndStopThere)
{
    ExpectStop({ u"stop at Loop:6"_s, u"stop in Helper.twice"_s, u"run"_s }, u"Loop:6"_s);
    const QString messages = m_session.Messages();
    EXPECT_TRUE(messages.contains(u"\r\nDeferring breakpoint in: Loop at line 6\r\n"_s))
        << messages.toStdString();
    EXPECT_TRUE(messages.contains(u"\r\nDeferring breakpoint in: Helper at method twice\r\n"_s));
    EXPECT_TRUE(messages.contains(u"Breakpoint set in Loop at line 6 offset "_s));
    // A method breakpoint learns its line at the first stop.
    ExpectStop({ u"cont"_s }, u"Helper:3"_s);
    EXPECT_TRUE(m_session.Messages().contains(u"Breakpoint set in Helper at twice\r\n"_s));
    // Now that Loop is loaded a breakpoint is set at once; a cleared one no
    // longer stops.
    ExpectStop({ u"stop at Loop:8"_s, u"clear Loop:6"_s, u"clear Helper:3"_s, u"cont"_s }, u"Loop:8"_s);
    EXPECT_TRUE(m_session.Messages().contains(u"Breakpoint cleared at Loop line 6\r\n"_s));
    EXPECT_TRUE(m_session.Messages().contains(u"Breakpoint cleared at Helper line 3\r\n"_s));
    ExpectRunToEnd({ u"cont"_s });
    EXPECT_EQ(m_session.Debugger().Hits().size(), 3);
}

TEST_F(JdwpBreakpoints, ABreakpointWhereThereIsNoCodeOrMethodIsReportedAndTheRunGoesOn)
{
    ExpectStop({ u"stop in Helper.twice"_s, u"run"_s }, u"Helper:3"_s);
    // Helper has a method "to", a prefix of "toString", and none named "tw".
    m_session.Send({ u"stop at Loop:7"_s, u"stop in Helper.toString"_s, u"stop in Helper.tw"_s });
    ASSERT_TRUE(m_session.WaitForMessage(u"in Helper at method tw\r\n"_s))
        << m_session.Messages().toStdString();
    const QString messages = m_session.Messages();
    EXPECT_TRUE(messages.contains(u"Breakpoint could not be set for commandID = "_s));
    EXPECT_TRUE(messages.contains(u" in Loop at line 7\r\n"_s)) << messages.toStdString();
    EXPECT_TRUE(messages.contains(u" in Helper at method toString\r\n"_s)) << messages.toStdString();
    ExpectRunToEnd({ u"clear Helper:3"_s, u"cont"_s });
}

// The caller's class was never named to the debugger: its frame is still
// shown, below the frame of the stop.
TEST_F(JdwpBreakpoints, AStopInACalledMethodShowsItsCallerBelowIt)
{
    ExpectStop({ u"stop at Helper:4"_s, u"run"_s }, u"Helper:4"_s);
    EXPECT_EQ(Frames(),
        QStringList({ u"Helper.twice(int)int line 4"_s, u"Loop.main(java.lang.String[]) line 6"_s }));
    // The next stop in the same outer frame shows both again.
    ExpectStop({ u"cont"_s }, u"Helper:4"_s);
    EXPECT_EQ(Frames(),
        QStringList({ u"Helper.twice(int)int line 4"_s, u"Loop.main(java.lang.String[]) line 6"_s }));
    ExpectRunToEnd({ u"clear Helper:4"_s, u"cont"_s });
}

TEST_F(JdwpBreakpoints, StepsGoIntoOverAndOutOfCalls)
{
    ExpectStop({ u"stop at Loop:6"_s, u"run"_s }, u"Loop:6"_s);
    ExpectStop({ u"step"_s }, u"Helper:3"_s);
    EXPECT_EQ(Frames(),
        QStringList({ u"Helper.twice(int)int line 3"_s, u"Loop.main(java.lang.String[]) line 6"_s }));
    ExpectStop({ u"next"_s }, u"Helper:4"_s);
    EXPECT_EQ(Frames().value(0), u"Helper.twice(int)int line 4"_s);
    // Back in the caller in the middle of its line: still that line.
    ExpectStop({ u"step up"_s }, u"Loop:6"_s);
    EXPECT_TRUE(m_session.Debugger().Resumes().contains(u"step"_s));
    ExpectRunToEnd({ u"clear Loop:6"_s, u"cont"_s });
}

} // namespace
