// Date: time values in milliseconds since 1970 UTC, the local time zone from
// the system, and JScript's own texts ("Tue Jan 20 10:00:00 UTC+0100 2009").

#include "engines/jscript/Builtins.h"
#include "engines/jscript/Conversions.h"
#include "engines/jscript/DateText.h"
#include "engines/jscript/DateValue.h"
#include "engines/jscript/Realm.h"
#include "engines/runtime/Calendar.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cmath>

using namespace Qt::StringLiterals;

namespace engines::jscript {

namespace {

// The Date arithmetic here runs in doubles, as script numbers do; integers appear for the calendar
// calls and for splitting a day.
constexpr double MsPerDay = MillisecondsPerDay;
// Indexed by Parts::weekday, so Sunday has to stay first; the month tables are indexed by a month
// that counts from 0.
const char16_t* const DayNames[] = { u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat" };
const char16_t* const MonthNames[]
    = { u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec" };
const char16_t* const LongDayNames[]
    = { u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday" };
const char16_t* const LongMonthNames[] = { u"January", u"February", u"March", u"April", u"May", u"June",
    u"July", u"August", u"September", u"October", u"November", u"December" };

// A time value split into its parts (in local time or UTC).
struct Parts {
    double year = 0;
    int month = 0; // 0 = January
    int day = 1;
    // 0 = Sunday, the index into both tables of day names.
    int weekday = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// The time value must be finite, since NaN has no integer to cast to; callers test for NaN first.
// It does no zone work: pass t for UTC parts or LocalTime(t) for local ones.
Parts Split(double t)
{
    // Floor, not truncation, so that times before 1970 fall in the right day: t = -1 gives day -1
    // and 86399999 ms within it, which is 31 December 1969, 23:59:59.999.
    const double days = std::floor(t / MsPerDay);
    const double within = t - days * MsPerDay;
    const CivilDate civil = CivilFromDays(static_cast<std::int64_t>(days));
    Parts p;
    p.year = static_cast<double>(civil.year);
    p.month = civil.month - 1;
    p.day = civil.day;
    p.weekday = WeekdayFromDays(static_cast<std::int64_t>(days));
    // The rest of the day is 0 to 86399999. For 45296789 the divisions give 12 hours, 754 % 60 =
    // 34 minutes, 45296 % 60 = 56 seconds and 789 milliseconds.
    const auto ms = static_cast<std::int64_t>(within);
    p.hour = static_cast<int>(ms / 3600000);
    p.minute = static_cast<int>(ms / 60000 % 60);
    p.second = static_cast<int>(ms / 1000 % 60);
    p.millisecond = static_cast<int>(ms % 1000);
    return p;
}

// Brings a computed time to what a Date may hold: a whole number of milliseconds no more than 100
// million days from 1970, or NaN.
double TimeClip(double t)
{
    if (!std::isfinite(t) || std::fabs(t) > 8.64e15)
        return std::nan("");
    // Adding 0.0 turns a negative zero into a plain one: -0.5 truncates to -0 and leaves as 0.
    return std::trunc(t) + 0.0;
}

// The offset is in milliseconds, positive east of UTC, and is looked up for the UTC moment t.
// Passing a time that is already local would shift it twice; UtcFromLocal goes the other way.
double LocalTime(double t)
{
    return t + LocalOffsetAt(t);
}

// The cast relies on ThisOf handing back nothing but objects of class Date; DateExpected is the
// error it is given for other values of `this`.
DateObject* ThisDate(Realm& realm, const Value& thisValue)
{
    return static_cast<DateObject*>(ThisOf(realm, thisValue, ObjectClass::Date, JsError::DateExpected));
}

// Expects n to be 0 or more, as a minus sign would end up behind the added zero; ZoneText passes
// the absolute offset for this reason.
QString Two(int n)
{
    return n < 10 ? u'0' + QString::number(n) : QString::number(n);
}

QString YearText(double year)
{
    return QString::number(static_cast<qint64>(year));
}

// Takes the UTC time value, because the offset can differ between summer and winter. An offset of
// 60 minutes gives "UTC+0100", -210 gives "UTC-0330", and 0 gives "UTC" without digits.
QString ZoneText(double t)
{
    const int offset = static_cast<int>(LocalOffsetAt(t) / 60000);
    if (offset == 0)
        return u"UTC"_s;
    // The sign is written apart from the digits, since dividing a negative offset would leave both
    // the hours and the minutes negative.
    const int size = std::abs(offset);
    return u"UTC"_s + (offset < 0 ? u'-' : u'+') + Two(size / 60) + Two(size % 60);
}

// Takes the UTC value and shifts it itself, because ZoneText needs the unshifted moment.
QString TimeText(double t)
{
    const Parts p = Split(LocalTime(t));
    return Two(p.hour) + u':' + Two(p.minute) + u':' + Two(p.second) + u' ' + ZoneText(t);
}

QString DayText(const Parts& p)
{
    return QString::fromUtf16(DayNames[p.weekday]) + u' ' + QString::fromUtf16(MonthNames[p.month]) + u' '
        + QString::number(p.day);
}

// A fixed English form that asks the system for no format: "Tuesday, January 06, 2009", with the
// day padded to two digits, unlike in DayText.
QString LocaleDateText(double t)
{
    const Parts p = Split(LocalTime(t));
    return QString::fromUtf16(LongDayNames[p.weekday]) + u", "_s + QString::fromUtf16(LongMonthNames[p.month])
        + u' ' + Two(p.day) + u", "_s + YearText(p.year);
}

QString LocaleTimeText(double t)
{
    const Parts p = Split(LocalTime(t));
    // Hour 0 becomes 12 AM, 12 stays 12 PM and 13 becomes 1 PM.
    const int hour12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
    return QString::number(hour12) + u':' + Two(p.minute) + u':' + Two(p.second)
        + (p.hour < 12 ? u" AM"_s : u" PM"_s);
}

} // namespace

// The year comes last, after the zone: time 0 in a zone one hour east reads "Thu Jan 1 01:00:00
// UTC+0100 1970". NaN must leave before Split.
QString DateToText(double t)
{
    if (std::isnan(t))
        return u"NaN"_s;
    const Parts p = Split(LocalTime(t));
    return DayText(p) + u' ' + TimeText(t) + u' ' + YearText(p.year);
}

// Parts outside their usual range carry into the next larger one, which is what lets setters and
// month/day/year texts roll over. The result is in the same zone as the parts, and callers apply
// UtcFromLocal and TimeClip as they need. A part that is NaN or infinite makes the whole result
// NaN.
double MakeTimeValue(
    double year, double month, double day, double hour, double minute, double second, double ms)
{
    for (double v : { year, month, day, hour, minute, second, ms })
        if (!std::isfinite(v))
            return std::nan("");
    // Whole years are carried out of the month, rounding down: month 14 of 2009 gives year 2010
    // and month 2 (March), and month -1 gives 2008 and month 11 (December).
    const double y = std::trunc(year) + std::floor(std::trunc(month) / 12);
    // fmod keeps the sign of the month, so a negative remainder is lifted by 12 into 0 to 11.
    const double m = std::fmod(std::trunc(month), 12) + (std::fmod(std::trunc(month), 12) < 0 ? 12 : 0);
    // Keeps the year small enough for the integer cast below. TimeClip's limit lies about 274,000
    // years either side of 1970, well inside this bound.
    if (std::fabs(y) > 400000)
        return std::nan("");
    // The calendar is asked for the first of the month alone, and the day is added as a plain
    // count: day 0 is the last day of the month before, and day 32 of January is 1 February.
    const double days = static_cast<double>(
                            DaysFromCivil(static_cast<std::int64_t>(y), static_cast<std::int64_t>(m) + 1, 1))
        + std::trunc(day) - 1;
    return days * MsPerDay + std::trunc(hour) * 3600000 + std::trunc(minute) * 60000
        + std::trunc(second) * 1000 + std::trunc(ms);
}

namespace {

// ISO 8601 forms, which JScript's own reading does not take but scripts
// meet in data: YYYY-MM-DD, optionally THH:mm[:ss[.sss]] and Z or ±hh:mm.
std::optional<double> ParseIso(QStringView text)
{
    // Groups 1 to 3 are the date, 4 to 7 the time down to the fraction, and 8 the zone. Static, so
    // the pattern is built once.
    static const QRegularExpression iso(
        uR"(^(\d{4})-(\d{2})-(\d{2})(?:T(\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3}))?)?)?(Z|[+-]\d{2}:\d{2})?$)"_s);
    const QRegularExpressionMatch m = iso.match(text);
    // The pattern leaves the zone optional, but a text without one is refused here: "2009-01-20Z"
    // is read, while "2009-01-20" ends as NaN in ParseDate.
    if (!m.hasMatch() || m.capturedView(8).isEmpty())
        return std::nullopt;
    // Groups that did not take part convert to 0, so a date alone means midnight. The fraction is
    // padded on the right, making ".5" 500 milliseconds and not 5.
    double t = MakeTimeValue(m.capturedView(1).toInt(), m.capturedView(2).toInt() - 1,
        m.capturedView(3).toInt(), m.capturedView(4).toInt(), m.capturedView(5).toInt(),
        m.capturedView(6).toInt(), m.capturedView(7).toString().leftJustified(3, u'0').toInt());
    const QStringView zone = m.capturedView(8);
    if (zone != u"Z") {
        // The zone has the form +hh:mm, with hours at 1 and minutes at 4. An eastern offset is
        // subtracted to reach UTC: 10:00+01:00 is 09:00Z.
        const int minutes = zone.sliced(1, 2).toInt() * 60 + zone.sliced(4, 2).toInt();
        t -= (zone[0] == u'-' ? -minutes : minutes) * 60000.0;
    }
    return t;
}

} // namespace

// JScript's own forms come first, and whatever they accept is final; ISO 8601 is tried when they
// find no date. Each result is clipped here because Date.parse returns it without storing it in a
// DateObject.
double ParseDate(QStringView text)
{
    if (const std::optional<DateFields> f = ParseDateText(text)) {
        const double local = MakeTimeValue(f->year, f->month, f->day, f->hour, f->minute, f->second, 0);
        // An offset named in the text settles the zone (10:00 UTC+0100 is 09:00 UTC); without one
        // the fields are local time on this system.
        if (f->offsetMinutes)
            return TimeClip(local - *f->offsetMinutes * 60000.0);
        return TimeClip(UtcFromLocal(local));
    }
    if (const std::optional<double> iso = ParseIso(text))
        return TimeClip(*iso);
    return std::nan("");
}

DateObject::DateObject(Heap& heap, JsObject* prototype, double time)
    : JsObject(heap, prototype, ObjectClass::Date)
{
    // Goes through SetTime so that a new object holds a clipped value just as a changed one does.
    SetTime(time);
}

// Clips before storing, so callers may pass an unclipped or NaN time. They must read Time() back
// to learn what was kept, as Setter does.
void DateObject::SetTime(double time)
{
    SetPrimitive(Value::Number(TimeClip(time)));
}

Value NewDate(Realm& realm, double time)
{
    return Value::Object(realm.GetHeap().New<DateObject>(realm.Builtins().datePrototype.get(), time));
}

double CurrentTime()
{
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch());
}

namespace {

// Date(...) called as a function ignores its arguments and gives the current time as text, not an
// object.
Value DateCall(Realm&, const Value&, Args)
{
    return Value::String(DateToText(CurrentTime()));
}

// Year, month and the rest in local time; two-digit years are 19xx.
double TimeFromArguments(Realm& realm, Args args)
{
    // Parts not given keep these defaults: the first of January at midnight. The order is that of
    // MakeTimeValue's parameters.
    double fields[7] = { 0, 0, 1, 0, 0, 0, 0 };
    for (std::size_t i = 0; i < 7 && i < args.size(); ++i)
        fields[i] = ToNumber(realm, args[i]);
    const double year = std::trunc(fields[0]);
    // The year is truncated before the test, so 99.9 becomes 1999, while 100 stays the year 100.
    if (!std::isnan(year) && year >= 0 && year <= 99)
        fields[0] = 1900 + year;
    return MakeTimeValue(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]);
}

// No argument means now; one is a text to parse or a UTC time value; two or more are year, month
// and so on in local time.
Value DateConstruct(Realm& realm, const Value&, Args args)
{
    if (args.empty())
        return NewDate(realm, CurrentTime());
    if (args.size() == 1) {
        // Reduced to a primitive first, because the choice between parsing and counting depends on
        // what the object turns into.
        const Value v = ToPrimitive(realm, args[0]);
        if (v.IsString())
            return NewDate(realm, ParseDate(v.AsView()));
        return NewDate(realm, ToNumber(realm, v));
    }
    return NewDate(realm, UtcFromLocal(TimeFromArguments(realm, args)));
}

Value DateParseMethod(Realm& realm, const Value&, Args args)
{
    return Value::Number(ParseDate(ToText(realm, Arg(args, 0)).view()));
}

// Reads the same parts as the constructor but leaves out UtcFromLocal, so they count as UTC. It
// clips here since the number goes straight to the script.
Value DateUtc(Realm& realm, const Value&, Args args)
{
    return Value::Number(TimeClip(TimeFromArguments(realm, args)));
}

// Picks the part that a Getter or Setter instance works on. Date is the day of the month and Day
// the weekday. Setter has no case for Day or Offset, which would fall to its default and change
// the milliseconds.
enum class Field : std::uint8_t {
    Time,
    Year,
    Month,
    Date,
    Day,
    Hours,
    Minutes,
    Seconds,
    Milliseconds,
    Offset,
    ShortYear
};

// Each pair of field and zone makes its own function, so the method table can hold plain function
// pointers. An invalid date gives NaN for every field, before Split is reached.
template <Field F, bool Utc> Value Getter(Realm& realm, const Value& thisValue, Args)
{
    const double t = ThisDate(realm, thisValue)->Time();
    if (std::isnan(t))
        return Value::Number(t);
    if constexpr (F == Field::Time)
        return Value::Number(t);
    // The sign is turned around: the result is the minutes to add to local time to reach UTC, so
    // one hour east gives -60.
    if constexpr (F == Field::Offset)
        return Value::Number(-LocalOffsetAt(t) / 60000);
    const Parts p = Split(Utc ? t : LocalTime(t));
    switch (F) {
    case Field::Year:
        return Value::Number(p.year);
    case Field::ShortYear:
        // Two digits only for the years 1900 to 1999.
        return Value::Number(p.year >= 1900 && p.year <= 1999 ? p.year - 1900 : p.year);
    case Field::Month:
        return Value::Number(p.month);
    case Field::Date:
        return Value::Number(p.day);
    case Field::Day:
        return Value::Number(p.weekday);
    case Field::Hours:
        return Value::Number(p.hour);
    case Field::Minutes:
        return Value::Number(p.minute);
    case Field::Seconds:
        return Value::Number(p.second);
    default:
        return Value::Number(p.millisecond);
    }
}

// setX(...): the given parts replace those of the date, in local time or UTC.
template <Field F, bool Utc> Value Setter(Realm& realm, const Value& thisValue, Args args)
{
    DateObject* date = ThisDate(realm, thisValue);
    double t = date->Time();
    // Checked before anything is converted or changed, so a failed call leaves the date as it was.
    if ((F == Field::Time || F == Field::ShortYear) && args.empty())
        realm.Throw(JsError::ArgumentNotOptional);
    if (F == Field::Time) {
        date->SetTime(ToNumber(realm, Arg(args, 0)));
        return Value::Number(date->Time());
    }
    // Other setters leave an invalid date invalid and return NaN without converting their
    // arguments.
    if (std::isnan(t)) {
        if (F != Field::Year && F != Field::ShortYear)
            return Value::Number(t);
        t = 0; // a year gives an invalid date a start
    }
    const double base = Utc ? t : LocalTime(t);
    const Parts p = Split(base);
    // The order matches both MakeTimeValue's parameters and the indexes set in `first` below.
    double f[7] = { p.year, double(p.month), double(p.day), double(p.hour), double(p.minute),
        double(p.second), double(p.millisecond) };
    // The arguments fill a run of f starting at `first`, at most `count` long: setHours(h, m, s,
    // ms) fills f[3] to f[6]. The counts agree with the lengths in the method table.
    int first = 0;
    int count = 1;
    switch (F) {
    case Field::Year:
        first = 0, count = 3;
        break;
    case Field::ShortYear:
        first = 0, count = 1;
        break;
    case Field::Month:
        first = 1, count = 2;
        break;
    case Field::Date:
        first = 2, count = 1;
        break;
    case Field::Hours:
        first = 3, count = 4;
        break;
    case Field::Minutes:
        first = 4, count = 3;
        break;
    case Field::Seconds:
        first = 5, count = 2;
        break;
    default:
        first = 6, count = 1;
    }
    for (int i = 0; i < count; ++i) {
        // The first argument is read even when absent; later ones replace a part only when given.
        // On 31 January 2009, setMonth(1) keeps day 31, and 31 February rolls over to 3 March.
        if (i > 0 && static_cast<std::size_t>(i) >= args.size())
            break;
        f[first + i] = ToNumber(realm, Arg(args, static_cast<std::size_t>(i)));
    }
    // The constructor's two-digit rule, for setYear alone: setYear(95) means 1995, but
    // setFullYear(95) means the year 95.
    if (F == Field::ShortYear && !std::isnan(f[0]) && std::trunc(f[0]) >= 0 && std::trunc(f[0]) <= 99)
        f[0] = 1900 + std::trunc(f[0]);
    const double local = MakeTimeValue(f[0], f[1], f[2], f[3], f[4], f[5], f[6]);
    date->SetTime(Utc ? local : UtcFromLocal(local));
    // Returns what was stored, so a result out of range reaches the script as NaN.
    return Value::Number(date->Time());
}

// Tests for NaN on behalf of the formatters, which pass their time to Split unchecked. Format must
// take the UTC time value and do any shift itself.
template <QString (*Format)(double)> Value Formatted(Realm& realm, const Value& thisValue, Args)
{
    const double t = ThisDate(realm, thisValue)->Time();
    return Value::String(std::isnan(t) ? u"NaN"_s : Format(t));
}

QString DateOnlyText(double t)
{
    const Parts p = Split(LocalTime(t));
    return DayText(p) + u' ' + YearText(p.year);
}

// Splits t unshifted, giving for example "Tue, 20 Jan 2009 09:00:00 UTC".
QString UtcText(double t)
{
    const Parts p = Split(t);
    return QString::fromUtf16(DayNames[p.weekday]) + u", "_s + QString::number(p.day) + u' '
        + QString::fromUtf16(MonthNames[p.month]) + u' ' + YearText(p.year) + u' ' + Two(p.hour) + u':'
        + Two(p.minute) + u':' + Two(p.second) + u" UTC"_s;
}

QString LocaleText(double t)
{
    return LocaleDateText(t) + u' ' + LocaleTimeText(t);
}

// The date as the program's objects take dates: JScript's getVarDate.
Value GetVarDate(Realm& realm, const Value& thisValue, Args)
{
    // A new object, so later setters on the original do not change it.
    return NewDate(realm, ThisDate(realm, thisValue)->Time());
}

} // namespace

// The Date prototype must exist in the realm's builtins before this runs, since the methods are
// defined on it.
void InstallDateBuiltins(Realm& realm)
{
    JsObject* prototype = realm.Builtins().datePrototype.get();
    Ref<JsObject> constructor = DefineConstructor(realm, u"Date"_s, 7, &DateCall, &DateConstruct, prototype);
    realm.DefineNative(constructor.get(), u"parse"_s, 1, &DateParseMethod);
    realm.DefineNative(constructor.get(), u"UTC"_s, 7, &DateUtc);
    struct Method {
        const char16_t* name;
        int length;
        NativeBody body;
    };
    // The zone flag has no effect for Time and Offset, whose code returns before the flag is
    // looked at. Names that mean the same share one body, such as getTime and valueOf, or
    // toUTCString and toGMTString.
    const Method methods[] = {
        { u"getTime", 0, &Getter<Field::Time, false> },
        { u"valueOf", 0, &Getter<Field::Time, false> },
        { u"getFullYear", 0, &Getter<Field::Year, false> },
        { u"getUTCFullYear", 0, &Getter<Field::Year, true> },
        { u"getYear", 0, &Getter<Field::ShortYear, false> },
        { u"getMonth", 0, &Getter<Field::Month, false> },
        { u"getUTCMonth", 0, &Getter<Field::Month, true> },
        { u"getDate", 0, &Getter<Field::Date, false> },
        { u"getUTCDate", 0, &Getter<Field::Date, true> },
        { u"getDay", 0, &Getter<Field::Day, false> },
        { u"getUTCDay", 0, &Getter<Field::Day, true> },
        { u"getHours", 0, &Getter<Field::Hours, false> },
        { u"getUTCHours", 0, &Getter<Field::Hours, true> },
        { u"getMinutes", 0, &Getter<Field::Minutes, false> },
        { u"getUTCMinutes", 0, &Getter<Field::Minutes, true> },
        { u"getSeconds", 0, &Getter<Field::Seconds, false> },
        { u"getUTCSeconds", 0, &Getter<Field::Seconds, true> },
        { u"getMilliseconds", 0, &Getter<Field::Milliseconds, false> },
        { u"getUTCMilliseconds", 0, &Getter<Field::Milliseconds, true> },
        { u"getTimezoneOffset", 0, &Getter<Field::Offset, false> },
        { u"setTime", 1, &Setter<Field::Time, false> },
        { u"setFullYear", 3, &Setter<Field::Year, false> },
        { u"setUTCFullYear", 3, &Setter<Field::Year, true> },
        { u"setYear", 1, &Setter<Field::ShortYear, false> },
        { u"setMonth", 2, &Setter<Field::Month, false> },
        { u"setUTCMonth", 2, &Setter<Field::Month, true> },
        { u"setDate", 1, &Setter<Field::Date, false> },
        { u"setUTCDate", 1, &Setter<Field::Date, true> },
        { u"setHours", 4, &Setter<Field::Hours, false> },
        { u"setUTCHours", 4, &Setter<Field::Hours, true> },
        { u"setMinutes", 3, &Setter<Field::Minutes, false> },
        { u"setUTCMinutes", 3, &Setter<Field::Minutes, true> },
        { u"setSeconds", 2, &Setter<Field::Seconds, false> },
        { u"setUTCSeconds", 2, &Setter<Field::Seconds, true> },
        { u"setMilliseconds", 1, &Setter<Field::Milliseconds, false> },
        { u"setUTCMilliseconds", 1, &Setter<Field::Milliseconds, true> },
        { u"toString", 0, &Formatted<DateToText> },
        { u"toDateString", 0, &Formatted<DateOnlyText> },
        { u"toTimeString", 0, &Formatted<TimeText> },
        { u"toUTCString", 0, &Formatted<UtcText> },
        { u"toGMTString", 0, &Formatted<UtcText> },
        { u"toLocaleString", 0, &Formatted<LocaleText> },
        { u"toLocaleDateString", 0, &Formatted<LocaleDateText> },
        { u"toLocaleTimeString", 0, &Formatted<LocaleTimeText> },
        { u"getVarDate", 0, &GetVarDate },
    };
    for (const Method& m : methods)
        realm.DefineNative(prototype, QString::fromUtf16(m.name), m.length, m.body);
}

} // namespace engines::jscript
