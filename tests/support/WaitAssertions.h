#pragma once

#include "support/QtPrinters.h"

#include <QTest>
#include <gtest/gtest.h>

// Assertions on a state that events bring about: they serve this thread's
// events, deferred deletions included as the program's event loop would,
// until the state holds or the time (milliseconds) runs out, and then assert
// it, so that a time-out fails the running test with the values seen last
// and ends it. Like ASSERT_*, they belong in a test body or a function
// returning void.
#define ASSERT_TRUE_WITHIN(condition, milliseconds)                                                          \
    do {                                                                                                     \
        (void)QTest::qWaitFor([&] { return static_cast<bool>(condition); }, (milliseconds));                 \
        ASSERT_TRUE(condition) << "still not so after " << (milliseconds) << " ms";                          \
    } while (false)

#define ASSERT_EQ_WITHIN(actual, expected, milliseconds)                                                     \
    do {                                                                                                     \
        (void)QTest::qWaitFor([&] { return (actual) == (expected); }, (milliseconds));                       \
        ASSERT_EQ(actual, expected) << "still not so after " << (milliseconds) << " ms";                     \
    } while (false)
