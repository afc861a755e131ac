// JScript's number and date texts, read and written directly (the scripts'
// side is in ConformanceTest.cpp, where most numbers take the engine's own
// path and only the cases that differ reach these functions).

#include "engines/jscript/DateText.h"
#include "engines/jscript/NumberText.h"
#include "support/QtPrinters.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using engines::DateFields;
using engines::ExponentialText;
using engines::FixedText;
using engines::ParseDateText;

TEST(NumberText, FixedRoundsTheShortestDecimalHalfAwayFromZero)
{
    struct Case {
        double value;
        int digits;
        const char16_t* text;
    };
    // The rows include carries that lengthen the integer part (999.95 to 1000.0), values smaller
    // than the last digit kept (5e-8 at seven digits rounds up, 4e-8 gives zeros) and a negative
    // value that rounds to zero but keeps its sign.
    const Case cases[] = {
        { 0.95, 1, u"1.0" },
        { -0.95, 1, u"-1.0" },
        { 1.005, 2, u"1.01" },
        { 0.5, 0, u"1" },
        { 0.4, 0, u"0" },
        { 9.995, 2, u"10.00" },
        { 999.95, 1, u"1000.0" },
        { 0.1, 20, u"0.10000000000000000000" },
        { 1.5e-7, 7, u"0.0000002" },
        { 1.4e-7, 7, u"0.0000001" },
        { 5e-8, 7, u"0.0000001" },
        { 4e-8, 7, u"0.0000000" },
        { 1e-30, 2, u"0.00" },
        { 123.456, 0, u"123" },
        { 0, 3, u"0.000" },
        { -0.0001, 2, u"-0.00" },
        { 1.2345678901234567e20, 1, u"123456789012345670000.0" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FixedText(c.value, c.digits), QString::fromUtf16(c.text)) << c.value << " " << c.digits;
}

TEST(NumberText, ExponentialRoundsAndPadsTheShortestDecimal)
{
    struct Case {
        double value;
        // -1 asks for as many digits as the shortest decimal has, as in 5e+0 and 1.23e-4.
        int digits;
        const char16_t* text;
    };
    const Case cases[] = {
        { 1.1, 20, u"1.10000000000000000000e+0" },
        { 1.25, 1, u"1.3e+0" },
        { -1.25, 1, u"-1.3e+0" },
        { 9.95, 1, u"1.0e+1" },
        { 0.00015, 1, u"1.5e-4" },
        { 123456, 2, u"1.23e+5" },
        { 5, -1, u"5e+0" },
        { 0.000123, -1, u"1.23e-4" },
        { 0, 2, u"0.00e+0" },
        { 1e21, 0, u"1e+21" },
        { 9.5, 0, u"1e+1" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExponentialText(c.value, c.digits), QString::fromUtf16(c.text))
            << c.value << " " << c.digits;
}

TEST(DateText, ReadsJScriptsDateForms)
{
    struct Case {
        const char16_t* text;
        // Months count from 0 and the offset is in minutes east of UTC, so -0530 is -(5 * 60 + 30)
        // = -330. A text that names no zone leaves the offset empty, which differs from 0 for UTC.
        DateFields fields;
    };
    // Two-digit years get 1900 added, but with BC the year 71 becomes 1 - 71 = -70. "Ju" reads as
    // July, and 12:00 AM is hour 0.
    const Case cases[] = {
        { u"Jan 20 2009 UTC", { 2009, 0, 20, 0, 0, 0, 0 } },
        { u"12Au91 UTC", { 1991, 7, 12, 0, 0, 0, 0 } },
        { u"Tue Jan 20 10:00:00 UTC+0100 2009", { 2009, 0, 20, 10, 0, 0, 60 } },
        { u"Tue, 20 Jan 2009 09:05:07 GMT", { 2009, 0, 20, 9, 5, 7, 0 } },
        { u"1/20/2009 3:04 pm", { 2009, 0, 20, 15, 4, 0, std::nullopt } },
        { u"12-25-1999", { 1999, 11, 25, 0, 0, 0, std::nullopt } },
        { u"2009/1/20", { 2009, 0, 20, 0, 0, 0, std::nullopt } },
        { u"20 January, 2009 (a comment (nested)) 12:00 AM", { 2009, 0, 20, 0, 0, 0, std::nullopt } },
        { u"Ju 4 1999 PDT", { 1999, 6, 4, 0, 0, 0, -420 } },
        { u"July 10 1995 10: EST", { 1995, 6, 10, 10, 0, 0, -300 } },
        { u"Mar 3 70", { 1970, 2, 3, 0, 0, 0, std::nullopt } },
        { u"Monday Mar 3 2003 10:00 -0530", { 2003, 2, 3, 10, 0, 0, -330 } },
        // Fields past their range are kept for the calendar to roll over.
        { u"Se001   70 12:31:17 UTC", { 1970, 8, 1, 12, 31, 17, 0 } },
        { u"23/71/2000 11::32::UTC", { 2000, 22, 71, 11, 32, 0, 0 } },
        { u"13/1/2009", { 2009, 12, 1, 0, 0, 0, std::nullopt } },
        { u"71 11:32AM Dec 12 UTC BC ", { -70, 11, 12, 11, 32, 0, 0 } },
    };
    for (const Case& c : cases) {
        const std::optional<DateFields> read = ParseDateText(QStringView(c.text));
        // Stops the test here, since the next check dereferences the optional.
        ASSERT_TRUE(read.has_value()) << qPrintable(QString::fromUtf16(c.text));
        const auto fields = [](const DateFields& f) {
            return std::tuple(f.year, f.month, f.day, f.hour, f.minute, f.second, f.offsetMinutes);
        };
        EXPECT_EQ(fields(*read), fields(c.fields)) << qPrintable(QString::fromUtf16(c.text));
    }
}

TEST(DateText, RefusesWhatJScriptRefuses)
{
    // ISO dates with dashes are refused although 12-25-1999 is read; so are a missing day, a
    // second month, time or zone, and 23:15 with PM.
    for (const char16_t* text : { u"", u"garbage", u"Jan 2009", u"Jan Feb 1 2009", u"1 2 3 4",
             u"23:15 PM Jan 1 2000", u"Jan 1 2000 10:00 11:00", u"2009-01-20", u"2009-01-20T10:00:00Z",
             u"Jan 1 2000 UTC GMT", u"Jan 1 2000 #", u"Jan 1 1234567890123" })
        EXPECT_FALSE(ParseDateText(QStringView(text)).has_value()) << qPrintable(QString::fromUtf16(text));
}
