/*
 * Fails unless a QApplication already exists when the test body runs.
 */
#include <QApplication>
#include <gtest/gtest.h>

TEST(TestHarness, RunsWithAnApplicationObject)
{
    EXPECT_NE(QApplication::instance(), nullptr);
}
