/*
 * Hands single lines of an FTP folder listing to the parser and checks the name, kind, size and
 * time it makes of them, or that it makes no entry at all. The current time is an argument of the
 * parser, so each case fixes its own "today" and the results do not depend on the day the tests
 * run. The first test covers the line styles and the names that are dropped, the second the choice
 * of a year for dates that lack one.
 */
#include "platform/inet/FtpListing.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace platform::inet;

namespace {

// One listing line and the entry expected from it. With a null name the remaining fields are not
// looked at.
struct ListCase {
    const char16_t* line;
    const char16_t* name; // null: no entry
    FtpEntry::Kind kind;
    // A folder has -1 here, even where the line shows a size such as 4096.
    qint64 size;
    const char16_t* time; // ISO, UTC
};

TEST(FtpListing, LinesOfTheCommonServerStylesParseAndUnsafeNamesAreDropped)
{
    // The lines without a year are measured against this day: Mar 03 lies before it and stays in
    // 2026, Sep 30 lies after it and becomes 2025.
    const QDateTime now(QDate(2026, 6, 15), QTime(12, 0), Qt::UTC);
    // A link's name ends before the arrow and its kind stays Unknown, since the line does not tell
    // what the target is. In the DOS style the month comes first and the year has two digits: 21
    // becomes 2021, 99 becomes 1999, and 01:05PM becomes 13:05.
    const ListCase cases[] = {
        // vsftpd and pyftpdlib
        { u"-rw-r--r--    1 1000     1000         1234 Mar 03 10:20 notes.txt", u"notes.txt",
            FtpEntry::Kind::File, 1234, u"2026-03-03T10:20:00" },
        { u"drwxr-xr-x   2 owner    group        4096 Dec 31  2019 old dir", u"old dir",
            FtpEntry::Kind::Folder, -1, u"2019-12-31T00:00:00" },
        // a date later in the year than today is last year's
        { u"-rw-r--r--   1 owner    group           7 Sep 30 08:00 late.txt", u"late.txt",
            FtpEntry::Kind::File, 7, u"2025-09-30T08:00:00" },
        { u"lrwxrwxrwx   1 owner    group          11 Jan 02 09:00 link -> target/dir", u"link",
            FtpEntry::Kind::Unknown, 11, u"2026-01-02T09:00:00" },
        // one owner column only, and an ACL mark after the permissions
        { u"-rw-r--r--+  1 ftp          0 Feb 10  2024 empty", u"empty", FtpEntry::Kind::File, 0,
            u"2024-02-10T00:00:00" },
        // IIS in DOS style
        { u"03-04-21  01:05PM       <DIR>          Site Files", u"Site Files", FtpEntry::Kind::Folder, -1,
            u"2021-03-04T13:05:00" },
        { u"11-30-99  09:41AM                 5000 readme.md", u"readme.md", FtpEntry::Kind::File, 5000,
            u"1999-11-30T09:41:00" },
        // not entries, or names that would leave a folder
        { u"total 12", nullptr, {}, 0, nullptr },
        { u"", nullptr, {}, 0, nullptr },
        { u"something in an unknown format", nullptr, {}, 0, nullptr },
        { u"drwxr-xr-x   2 owner    group        4096 Jan 01  2020 .", nullptr, {}, 0, nullptr },
        { u"drwxr-xr-x   2 owner    group        4096 Jan 01  2020 ..", nullptr, {}, 0, nullptr },
        { u"-rw-r--r--   1 owner    group           5 Jan 01  2020 ../up.txt", nullptr, {}, 0, nullptr },
        { u"-rw-r--r--   1 owner    group           5 Jan 01  2020 /etc/passwd", nullptr, {}, 0, nullptr },
        { u"-rw-r--r--   1 owner    group           5 Jan 01  2020 a\\b", nullptr, {}, 0, nullptr },
        { u"-rw-r--r--   1 owner    group           5 Jan 01  2020 bell\u0007", nullptr, {}, 0, nullptr },
    };
    for (const ListCase& c : cases) {
        const QString line = QString::fromUtf16(c.line);
        SCOPED_TRACE(line.toStdString());
        const std::optional<FtpEntry> entry = ParseFtpListLine(line, now);
        if (!c.name) {
            EXPECT_FALSE(entry.has_value());
            continue;
        }
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(entry->name, QString::fromUtf16(c.name));
        EXPECT_EQ(entry->kind, c.kind);
        EXPECT_EQ(entry->size, c.size);
        // Qt appends the "Z" only to a time in UTC, so this also checks that the parser did not
        // take the time as local.
        EXPECT_EQ(entry->lastWrite.toString(Qt::ISODate), QString::fromUtf16(c.time) + u"Z"_s);
    }
}

// A date without a year is the latest one not after tomorrow: this year's,
// else last year's, also when this year has no such day.
TEST(FtpListing, TimeFormDatesTakeTheLatestYearThatHasTheDay)
{
    // On 14 January 1997, Feb 29 skips 1997, which has no such day, and lands in 1996. A year
    // later neither 1998 nor 1997 has it, and the search goes no further back. On 28 February 1996
    // the same day is tomorrow and still belongs to this year.
    const struct {
        QDate today;
        const char16_t* line;
        const char16_t* time; // ISO, UTC; null: no date
    } cases[] = {
        { QDate(1997, 1, 14), u"-rwxr-xr-x    1 ftp 100     4096 Feb 29 11:23 notes.txt",
            u"1996-02-29T11:23:00" },
        { QDate(1996, 3, 1), u"-rwxr-xr-x    1 ftp 100     4096 Feb 29 11:23 notes.txt",
            u"1996-02-29T11:23:00" },
        { QDate(1996, 2, 28), u"-rwxr-xr-x    1 ftp 100     4096 Feb 29 11:23 notes.txt",
            u"1996-02-29T11:23:00" },
        { QDate(1997, 3, 1), u"-rwxr-xr-x    1 ftp 100     4096 Feb 29 11:23 notes.txt",
            u"1996-02-29T11:23:00" },
        { QDate(1998, 1, 14), u"-rwxr-xr-x    1 ftp 100     4096 Feb 29 11:23 notes.txt", nullptr },
        { QDate(1997, 1, 14), u"-rw-r--r--    1 ftp 100        1 Dec 31 23:59 eve.txt",
            u"1996-12-31T23:59:00" },
        { QDate(1997, 1, 14), u"-rw-r--r--    1 ftp 100        1 Jan 15 00:00 tomorrow.txt",
            u"1997-01-15T00:00:00" },
        { QDate(1997, 1, 14), u"-rw-r--r--    1 ftp 100        1 Feb 30 10:00 never.txt", nullptr },
    };
    for (const auto& c : cases) {
        const QString line = QString::fromUtf16(c.line);
        SCOPED_TRACE(line.toStdString() + " on " + c.today.toString(Qt::ISODate).toStdString());
        const std::optional<FtpEntry> entry
            = ParseFtpListLine(line, QDateTime(c.today, QTime(12, 0), Qt::UTC));
        // A date that cannot be placed does not cost the entry: the line still parses, and only
        // its time is invalid.
        ASSERT_TRUE(entry.has_value());
        if (!c.time)
            EXPECT_FALSE(entry->lastWrite.isValid());
        else
            EXPECT_EQ(entry->lastWrite.toString(Qt::ISODate), QString::fromUtf16(c.time) + u"Z"_s);
    }
}

} // namespace
