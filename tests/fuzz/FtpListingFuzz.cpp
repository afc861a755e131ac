// FTP listings from a server: every line parses or is dropped, and no entry
// that comes out has a name that could leave its folder.

#include "FuzzTarget.h"
#include "platform/inet/FtpListing.h"

using namespace platform::inet;

TAVELIN_FUZZ_TARGET(ftp_listing)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    // Today decides the year of dates given without one: a common year, the
    // January after a leap day, and the day after one.
    for (const QDate today : { QDate(2026, 6, 15), QDate(1997, 1, 14), QDate(2024, 3, 1) }) {
        const QDateTime now(today, QTime(12, 0), Qt::UTC);
        for (const QString& line : text.split(u'\n')) {
            const std::optional<FtpEntry> entry = ParseFtpListLine(line, now);
            if (entry)
                FuzzCheck(IsSafeEntryName(entry->name), "a listing gave a name that could leave its folder");
        }
    }
}
