#pragma once

#include <cstdint>

namespace engines {

// Calendar arithmetic both engines' dates rest on: the proleptic Gregorian
// calendar counted in days from 1 January 1970, the local time zone's offset
// (with daylight saving) at an instant, and the OLE date numbering the
// program's objects use (days from 30 December 1899, with the fraction of a
// day before that date still counting forward from midnight).

struct CivilDate {
    std::int64_t year = 1970;
    int month = 1; // 1 = January
    int day = 1;
};

// Days from 1970-01-01 to a date; months and days outside their ranges roll over.
std::int64_t DaysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) noexcept;
CivilDate CivilFromDays(std::int64_t days) noexcept;
// 0 = Sunday.
int WeekdayFromDays(std::int64_t days) noexcept;

inline constexpr double MillisecondsPerDay = 86400000.0;
// Days from 30 December 1899 to 1 January 1970.
inline constexpr double OleEpochOffsetDays = 25569.0;

// The local time zone's offset from UTC in milliseconds at an instant given
// in milliseconds since 1970 UTC, daylight saving included.
double LocalOffsetAt(double utcMilliseconds);
// The instant a local wall-clock time stands for (the earlier one in a fold).
double UtcFromLocal(double localMilliseconds);

// An OLE date as a plain count of days (a date before 1899 with a time lies
// after its midnight, not before), and back.
double OleDateToLinearDays(double oleDate) noexcept;
double LinearDaysToOleDate(double days) noexcept;

} // namespace engines
