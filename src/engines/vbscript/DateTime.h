#pragma once

#include <QString>
#include <optional>

namespace engines::vbscript {

// The language's dates are OLE dates: days since 30 December 1899, the
// fraction being the time of day (for dates before 1899 the fraction still
// counts forward from midnight). These helpers convert them to and from parts
// and text; dates are shown month first (m/d/yyyy) with a 12-hour time, as the
// engine's default locale does.
struct DateParts {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 7; // 1 = Sunday
};

// Valid OLE dates run from 1 Jan 100 to 31 Dec 9999.
constexpr double MinDate = -657434.0;
constexpr double MaxDate = 2958465.99999;

// Day number of a calendar date; months and days outside their ranges roll
// over as DateSerial does. Empty when the result is out of range.
std::optional<double> DateFromParts(int year, int month, int day);
double TimeFromParts(int hour, int minute, int second);
DateParts SplitDate(double date);
// Joins a day number and a time of day the way OLE dates store them.
double CombineDate(double day, double timeOfDay);
// Dates as a straight count of days (a date before 1899 with a time lies
// after its midnight, not before), for adding and measuring spans, and back.
double DateToLinear(double date);
double LinearToDate(double days);

// Reads text such as "12/31/2020", "2020-12-31", "31 December 2020",
// "10:30 PM" or "1/2/2003 4:05:06". Empty when it is not a date.
std::optional<double> ParseDateText(const QString& text);

// The default text of a date: time only when the day is 30 Dec 1899 (so day
// zero itself reads "12:00:00 AM"), else date only when the time is midnight.
QString FormatDate(double date);
QString FormatDatePart(double date, bool longForm);
QString FormatTimePart(double date, bool withSeconds = true, bool twentyFourHour = false);

QString MonthName(int month, bool abbreviate);
QString WeekdayName(int weekday, bool abbreviate);

double CurrentDate();

} // namespace engines::vbscript
