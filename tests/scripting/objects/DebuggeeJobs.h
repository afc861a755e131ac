#pragma once

#include "base/TrackedJob.h"
#include "debuggers/jdwp/JPDAConnectionThread.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

// No debuggee outlives its test: stopping a session's job ends the child's
// process group, and the connection thread then ends too.
inline void EndEveryDebuggee(int waitMs)
{
    for (int jobs = TrackedJobCount(); jobs > 0; jobs = TrackedJobCount()) {
        StopLastJob();
        if (!testsupport::PumpUntil([&] { return TrackedJobCount() < jobs; }, waitMs))
            break;
    }
    EXPECT_TRUE(testsupport::PumpUntil([] { return !CurrentJPDAConnection(); }, waitMs));
}
