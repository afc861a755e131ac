/*
 * Checks when a transfer progress report falls due: with none sent, 10 of 1000 gives no report, 11
 * gives one, and each report raises the count by one.
 */
#include "tools/FtpTransfer.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(FtpProgress, ReportsComeAtMostOncePerChunkForEachFurtherPerCent)
{
    int sent = 0;
    EXPECT_EQ(FtpProgressReport(1000, 1000, sent), u":1000:1000"_s);
    EXPECT_EQ(sent, 1);
    sent = 0;
    EXPECT_FALSE(FtpProgressReport(10, 1000, sent).has_value());
    EXPECT_EQ(FtpProgressReport(11, 1000, sent), u":11:1000"_s);
    EXPECT_EQ(FtpProgressReport(500, 1000, sent), u":500:1000"_s); // catches up one report at a time
    EXPECT_EQ(sent, 2);
}

} // namespace
