#pragma once

#include <QStringView>
#include <optional>

namespace engines {

// A date and time read from text by JScript's rules, before the time zone
// is applied.
struct DateFields {
    int year = 0;
    int month = 0; // 0 = January
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    // Minutes east of UTC the text names (UTC, GMT, EST… or UTC+0100);
    // none means local time.
    std::optional<int> offsetMinutes;
};

// Date.parse as JScript reads text: month, day and year in any order, the
// month by name (two letters or more; "Ju" is July) or in month/day/year
// form, run-together parts ("12Au91"), times as h:m[:s] with AM or PM,
// day names ignored, text in parentheses skipped, the era BC or AD, doubled
// colons read as one, and the zones UTC, GMT, the US zones and UTC+hhmm.
// A month or day of month/day/year out of its range is kept as it is, for
// the calendar to roll over. Empty when the text is not such a date (two
// years, an unknown word, 23:15 PM…).
std::optional<DateFields> ParseDateText(QStringView text);

} // namespace engines
