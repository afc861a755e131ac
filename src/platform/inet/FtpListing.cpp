/*
 * Turns one text line of a folder listing into an entry, or into nothing. The line is tried
 * against the Unix pattern first and the DOS pattern second, and the name found must then pass the
 * name check before the entry is handed out. Both parsers take the line apart with one anchored
 * regular expression, so a line that does not fit as a whole is rejected. Nothing is remembered
 * from one line to the next.
 */
#include "platform/inet/FtpListing.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace platform::inet {

namespace {

int MonthNumber(QStringView name)
{
    static const QStringList months { u"jan"_s, u"feb"_s, u"mar"_s, u"apr"_s, u"may"_s, u"jun"_s, u"jul"_s,
        u"aug"_s, u"sep"_s, u"oct"_s, u"nov"_s, u"dec"_s };
    // A name that is not in the list has index -1 and so gives 0, which UnixTime answers with an
    // invalid time; "Mar" has index 2 and gives 3.
    return int(months.indexOf(name.left(3).toString().toLower())) + 1;
}

// "Mon DD HH:MM" (within the last year) or "Mon DD YYYY".
QDateTime UnixTime(const QString& month, const QString& day, const QString& yearOrTime, const QDateTime& now)
{
    const int monthNumber = MonthNumber(month);
    if (monthNumber == 0)
        return {};
    if (yearOrTime.contains(u':')) {
        const QTime time = QTime::fromString(yearOrTime, u"H:mm"_s);
        // This year's date unless it is still to come or does not exist
        // (29 February of a common year), then last year's.
        const int year = now.date().year();
        // With now on 10 March 2024, "Mar 11" stays in 2024 because one day ahead is still
        // accepted, while "Mar 12" becomes 2023.
        QDate date(year, monthNumber, day.toInt());
        if (!date.isValid() || date > now.date().addDays(1))
            date = QDate(year - 1, monthNumber, day.toInt());
        return QDateTime(date, time, Qt::UTC);
    }
    return QDateTime(QDate(yearOrTime.toInt(), monthNumber, day.toInt()), QTime(0, 0), Qt::UTC);
}

std::optional<FtpEntry> ParseUnixLine(const QString& line, const QDateTime& now)
{
    // type+permissions, links, owner, group, size, month, day, year or time, name.
    static const QRegularExpression pattern(
        uR"(^([-dlbcps])[-rwxsStTl+.@]{9,10}\S*\s+\d+\s+(?:\S+\s+){1,2}?(\d+)\s+([A-Za-z]{3})\s+(\d{1,2})\s+(\d{4}|\d{1,2}:\d{2})\s(.*)$)"_s);
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    FtpEntry entry;
    const QChar type = match.captured(1).at(0);
    QString name = match.captured(6);
    if (type == u'l') {
        // A link is listed as "name -> target". The target is cut off here, before the name check,
        // so the separators in a target such as "../x" do not reject the link.
        const qsizetype arrow = name.indexOf(u" -> "_s);
        if (arrow >= 0)
            name.truncate(arrow);
        entry.kind = FtpEntry::Kind::Unknown;
    } else {
        entry.kind = type == u'd' ? FtpEntry::Kind::Folder : FtpEntry::Kind::File;
    }
    entry.name = name;
    entry.size = entry.kind == FtpEntry::Kind::Folder ? -1 : match.captured(2).toLongLong();
    entry.lastWrite = UnixTime(match.captured(3), match.captured(4), match.captured(5), now);
    return entry;
}

std::optional<FtpEntry> ParseDosLine(const QString& line)
{
    // "MM-DD-YY  HH:MMAM  <DIR>  name" or "MM-DD-YY  HH:MMPM  1234 name".
    static const QRegularExpression pattern(
        uR"(^(\d{2})-(\d{2})-(\d{2,4})\s+(\d{1,2}):(\d{2})\s*([AaPp][Mm])?\s+(<DIR>|\d+)\s+(.+)$)"_s);
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    int year = match.captured(3).toInt();
    // A two-digit 69 becomes 2069 and 70 becomes 1970; longer years stay as written.
    if (match.captured(3).size() == 2)
        year += year < 70 ? 2000 : 1900;
    // The remainder turns 12 AM into hour 0, and 12 PM into 0 + 12 = 12. Without AM or PM the hour
    // is read again, so 17:05 keeps 17 and not 5.
    int hour = match.captured(4).toInt() % 12;
    if (match.captured(6).compare(u"pm"_s, Qt::CaseInsensitive) == 0)
        hour += 12;
    else if (match.captured(6).isEmpty())
        hour = match.captured(4).toInt();
    FtpEntry entry;
    entry.name = match.captured(8);
    const bool folder = match.captured(7) == u"<DIR>"_s;
    entry.kind = folder ? FtpEntry::Kind::Folder : FtpEntry::Kind::File;
    entry.size = folder ? -1 : match.captured(7).toLongLong();
    entry.lastWrite = QDateTime(QDate(year, match.captured(1).toInt(), match.captured(2).toInt()),
        QTime(hour, match.captured(5).toInt()), Qt::UTC);
    return entry;
}

} // namespace

bool IsSafeEntryName(const QString& name)
{
    if (name.isEmpty() || name == u"."_s || name == u".."_s)
        return false;
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

std::optional<FtpEntry> ParseFtpListLine(const QString& line, const QDateTime& now)
{
    std::optional<FtpEntry> entry = ParseUnixLine(line, now);
    if (!entry)
        entry = ParseDosLine(line);
    if (!entry || !IsSafeEntryName(entry->name))
        return std::nullopt;
    return entry;
}

} // namespace platform::inet
