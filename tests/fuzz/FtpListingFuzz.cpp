// FTP listings from a server: every line parses or is dropped, and no entry
// that comes out has a name that could leave its folder.

#include "FuzzTarget.h"
#include "platform/inet/FtpListing.h"

using namespace platform::inet;

TAVELIN_FUZZ_TARGET(ftp_listing)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QDateTime now(QDate(2026, 6, 15), QTime(12, 0), Qt::UTC);
    for (const QString& line : text.split(u'\n')) {
        const std::optional<FtpEntry> entry = ParseFtpListLine(line, now);
        if (entry)
            FuzzCheck(IsSafeEntryName(entry->name), "a listing gave a name that could leave its folder");
    }
}
