#pragma once

#include "base/TrackedJob.h"
#include "debuggers/jdwp/JPDAConnectionThread.h"
#include "support/TestSupport.h"

#include <QByteArray>
#include <gtest/gtest.h>

// The program the JDK debugger tests debug: a loop whose lines a step
// visits in turn, then one line of output.
inline const QByteArray LoopDebuggeeSource = "public class Loop {\n"
                                             "    public static void main(String[] args) {\n"
                                             "        int total = 0;\n"
                                             "        for (int i = 0; i < 3; i++) {\n"
                                             "            total += i * 2;\n"
                                             "        }\n"
                                             "        System.out.println(\"total \" + total);\n"
                                             "    }\n"
                                             "}\n";

// No debuggee outlives its test: stopping a session's job ends the child's
// process group, and the connection thread then ends too.
inline void EndEveryDebuggee(int waitMs)
{
    for (int jobs = TrackedJobCount(); jobs > 0; jobs = TrackedJobCount()) {
        StopLastJob();
        if (!testsupport::PumpUntil([&] { return TrackedJobCount() < jobs; }, waitMs))
            break;
    }
    EXPECT_TRUE(testsupport::PumpUntil([] { return RunningJPDAConnections() == 0; }, waitMs));
}
