#include "engines/runtime/Calendar.h"

#include <QDateTime>
#include <QTimeZone>
#include <cmath>

namespace engines {

// Howard Hinnant's days-from-civil arithmetic over 400-year eras.
std::int64_t DaysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) noexcept
{
    // Months beyond the year roll into it.
    year += month > 0 ? (month - 1) / 12 : (month - 12) / 12;
    month = ((month - 1) % 12 + 12) % 12 + 1;
    const std::int64_t y = month <= 2 ? year - 1 : year;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yearOfEra = y - era * 400;
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468 + (day - 1);
}

CivilDate CivilFromDays(std::int64_t days) noexcept
{
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    CivilDate date;
    date.day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    date.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    date.year = yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0);
    return date;
}

int WeekdayFromDays(std::int64_t days) noexcept
{
    return static_cast<int>(((days % 7) + 11) % 7); // 1970-01-01 was a Thursday
}

double LocalOffsetAt(double utcMilliseconds)
{
    if (!std::isfinite(utcMilliseconds))
        return 0;
    // Outside the years the time zone database knows, the nearest year's
    // rules stand in.
    const double limit = 8.64e15;
    const auto ms = static_cast<qint64>(std::clamp(utcMilliseconds, -limit, limit));
    const QDateTime instant = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    return QTimeZone::systemTimeZone().offsetFromUtc(instant) * 1000.0;
}

double UtcFromLocal(double localMilliseconds)
{
    const double guess = localMilliseconds - LocalOffsetAt(localMilliseconds);
    return localMilliseconds - LocalOffsetAt(guess);
}

// Before 30 December 1899 the whole part counts back and the fraction
// forward: -1.25 is 29 December, 06:00, which is 0.75 days before day 0.
double OleDateToLinearDays(double oleDate) noexcept
{
    if (oleDate >= 0)
        return oleDate;
    const double whole = std::ceil(oleDate);
    return 2 * whole - oleDate;
}

double LinearDaysToOleDate(double days) noexcept
{
    if (days >= 0)
        return days;
    const double whole = std::floor(days);
    return 2 * whole - days;
}

} // namespace engines
