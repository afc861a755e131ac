/*
 * Reads free-form date text into DateFields in two stages. Split cuts the text into a flat list of
 * parts, and Reader walks that list once, deciding what each part means from the parts next to it
 * and from the fields already filled. Finish then checks that a full date was found and settles
 * century, era and AM or PM. A failure at any stage makes the whole result empty. Rolling over and
 * applying the zone are left to the caller.
 */
#include "engines/jscript/DateText.h"

#include <QString>
#include <vector>

namespace engines {

namespace {

struct Part {
    enum Kind { Number, Word, Sign, Colon, Slash } kind;
    int value = 0; // Number: the value; Sign: +1 or -1
    // Keeps what leading zeros say: "+0030" has the value 30, but its four digits make it 30
    // minutes and not 30 hours.
    qsizetype width = 0; // Number: how many digits
    QString word; // Word: lower case
};

// Splits the text into numbers, words and the marks between them; commas,
// spaces and periods only separate, parentheses hold comments.
std::optional<std::vector<Part>> Split(QStringView text)
{
    std::vector<Part> parts;
    // The loop has no step of its own, so every branch must move i forward or return.
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (c == u'(') {
            // Comments may nest. One that is never closed swallows the rest of the text, and a ")"
            // without its "(" is refused as an unknown character further down.
            int depth = 0;
            for (; i < text.size(); ++i) {
                depth += text[i] == u'(' ? 1 : text[i] == u')' ? -1 : 0;
                if (depth == 0)
                    break;
            }
            ++i;
        } else if (c.isDigit()) {
            qsizetype end = i;
            long long value = 0;
            // Nine digits at most, so the value fits an int; a tenth digit refuses the text.
            while (end < text.size() && text[end].isDigit() && end - i < 9)
                value = value * 10 + text[end++].digitValue();
            if (end < text.size() && text[end].isDigit())
                return std::nullopt; // far too long for any part of a date
            // A part ends where the kind of character changes, so "12Au91" needs no spaces to
            // become 12, "au" and 91.
            parts.push_back({ Part::Number, static_cast<int>(value), end - i, {} });
            i = end;
        } else if (c.isLetter()) {
            qsizetype end = i;
            while (end < text.size() && text[end].isLetter())
                ++end;
            parts.push_back({ Part::Word, 0, 0, text.mid(i, end - i).toString().toLower() });
            i = end;
        } else if (c == u'+' || c == u'-') {
            parts.push_back({ Part::Sign, c == u'+' ? 1 : -1, 0, {} });
            ++i;
        } else if (c == u':') {
            // Doubled colons read as one, as JScript reads them.
            if (parts.empty() || parts.back().kind != Part::Colon)
                parts.push_back({ Part::Colon, 0, 0, {} });
            ++i;
        } else if (c == u'/') {
            parts.push_back({ Part::Slash, 0, 0, {} });
            ++i;
        } else if (c.isSpace() || c == u',' || c == u'.') {
            // Periods leave no mark, so "1.20.2009" arrives as three bare numbers: day 1, year 20,
            // and then a second year, which fails.
            ++i;
        } else {
            return std::nullopt;
        }
    }
    return parts;
}

// Lower case, to match the words from Split, and in calendar order, since the index is the month.
constexpr const char16_t* MonthNames[] = { u"january", u"february", u"march", u"april", u"may", u"june",
    u"july", u"august", u"september", u"october", u"november", u"december" };
constexpr const char16_t* DayNames[]
    = { u"sunday", u"monday", u"tuesday", u"wednesday", u"thursday", u"friday", u"saturday" };

// The last name that the word begins (two letters at least), or -1.
template <std::size_t N> int NameIndex(const QString& word, const char16_t* const (&names)[N])
{
    // The search does not stop at the first match, so "ju" gives July rather than June and "ma"
    // gives May rather than March.
    int found = -1;
    if (word.size() < 2)
        return found;
    for (std::size_t i = 0; i < N; ++i)
        if (QStringView(names[i]).startsWith(word))
            found = static_cast<int>(i);
    return found;
}

// Minutes east of UTC. Zone names must match in full, unlike the names of months and days.
std::optional<int> ZoneOffset(const QString& word)
{
    static const std::pair<const char16_t*, int> zones[] = {
        { u"utc", 0 },
        { u"gmt", 0 },
        { u"ut", 0 },
        { u"z", 0 },
        { u"est", -300 },
        { u"edt", -240 },
        { u"cst", -360 },
        { u"cdt", -300 },
        { u"mst", -420 },
        { u"mdt", -360 },
        { u"pst", -480 },
        { u"pdt", -420 },
    };
    for (const auto& [name, offset] : zones)
        if (word == QStringView(name))
            return offset;
    return std::nullopt;
}

// Reads the parts in order, each filling one field once.
class Reader {
public:
    explicit Reader(std::vector<Part> parts)
        : m_parts(std::move(parts))
    {
    }

    // ReadPart moves past at least one part each time, so the loop ends; the first part that does
    // not fit ends the reading.
    std::optional<DateFields> Read()
    {
        while (m_at < m_parts.size())
            if (!ReadPart())
                return std::nullopt;
        return Finish();
    }

private:
    // Counts from the next unread part, as m_at is already past the one in hand; null beyond the
    // end.
    const Part* Peek(std::size_t ahead = 0) const
    {
        return m_at + ahead < m_parts.size() ? &m_parts[m_at + ahead] : nullptr;
    }
    bool PeekIs(Part::Kind kind, std::size_t ahead = 0) const
    {
        const Part* part = Peek(ahead);
        return part && part->kind == kind;
    }
    // A second value for the same field is an error and not a correction, which is how a text with
    // two years is refused.
    static bool SetOnce(std::optional<int>& field, int value)
    {
        if (field)
            return false;
        field = value;
        return true;
    }

    bool ReadPart()
    {
        const Part& part = m_parts[m_at++];
        switch (part.kind) {
        case Part::Number:
            // A number is judged by what follows it: a colon makes it an hour, and a slash or
            // minus starts a short date.
            if (PeekIs(Part::Colon))
                return ReadTime(part.value);
            // Once a zone is named, a minus after a number belongs to an offset: in "Jan 20 UTC
            // 2009 -5", 2009 is the year and -5 the hours.
            if (PeekIs(Part::Slash)
                || (PeekIs(Part::Sign) && Peek()->value < 0 && PeekIs(Part::Number, 1) && !m_zoneNamed))
                return ReadShortDate(part);
            // However many digits it has ("Se001"): the day while there is none.
            if (part.value <= 31 && !m_day)
                return SetOnce(m_day, part.value);
            // Numbers above 31, or any number once the day is known, are the year: "Jan 5 9" is
            // day 5, year 9, which Finish makes 1909.
            return SetOnce(m_year, part.value);
        case Part::Word:
            return ReadWord(part.word);
        case Part::Sign:
            // An offset after a zone name or a time: +1, +0100.
            if (!(m_zoneNamed || m_hour) || !PeekIs(Part::Number))
                return false;
            {
                const Part& number = m_parts[m_at++];
                // Three digits or more are hours and minutes, so 0530 gives 5 * 60 + 30 = 330;
                // fewer are whole hours.
                const int minutes
                    = number.width >= 3 ? number.value / 100 * 60 + number.value % 100 : number.value * 60;
                // Added to what the zone name gave: "EST+1" is -300 + 60 = -240.
                m_offset = m_offset.value_or(0) + part.value * minutes;
            }
            return true;
        // Marks that belong to a time or short date were taken along with their numbers; one met
        // on its own is an error.
        case Part::Colon:
        case Part::Slash:
            break;
        }
        return false;
    }

    bool ReadTime(int hour)
    {
        if (m_hour)
            return false;
        m_hour = hour;
        ++m_at; // the colon
        // Minutes and seconds may be missing after their colon, and Finish then counts them as 0.
        // A third colon is left for ReadPart, which refuses it.
        if (PeekIs(Part::Number)) {
            m_minute = m_parts[m_at++].value;
            if (PeekIs(Part::Colon)) {
                ++m_at;
                if (PeekIs(Part::Number))
                    m_second = m_parts[m_at++].value;
            }
        }
        return true;
    }

    // month/day/year, with "/" (or "-" when the year comes last); a first
    // number above 31 is a year, as in 2009/1/20. A month or day past its
    // range rolls over (23/71/2000 is 10 January 2002).
    bool ReadShortDate(const Part& first)
    {
        // Gathers up to three numbers, each step taking a mark and the number behind it. The
        // pointers stay valid because m_parts does not change during reading.
        std::vector<const Part*> numbers { &first };
        while (numbers.size() < 3 && (PeekIs(Part::Slash) || PeekIs(Part::Sign)) && PeekIs(Part::Number, 1)) {
            numbers.push_back(&m_parts[m_at + 1]);
            m_at += 2;
        }
        if (numbers.size() != 3 || m_month)
            return false;
        const bool yearFirst = first.value > 31 || first.width > 2;
        // m_at is just past the last number, so two back is the mark in front of it.
        if (yearFirst && m_parts[m_at - 2].kind == Part::Sign)
            return false; // 2009-01-20 is not JScript's; the engine's own reading may take it
        // Month and day are kept unchecked: 23/71/2000 gives month 22 and day 71, which
        // MakeTimeValue turns into 1 November 2001 plus 70 days.
        const int month = yearFirst ? numbers[1]->value : numbers[0]->value;
        m_shortDate = true;
        return SetOnce(m_month, month - 1)
            && SetOnce(m_day, yearFirst ? numbers[2]->value : numbers[1]->value)
            && SetOnce(m_year, yearFirst ? numbers[0]->value : numbers[2]->value);
    }

    bool ReadWord(const QString& word)
    {
        if (word == u"am" || word == u"pm" || word == u"a" || word == u"p") {
            if (m_meridiem)
                return false;
            // Stored as the hours to add: 0 for AM, 12 for PM.
            m_meridiem = word.startsWith(u'p') ? 12 : 0;
            return true;
        }
        if (word == u"bc" || word == u"ad") {
            if (m_era)
                return false;
            m_era = word == u"bc" ? -1 : 1;
            return true;
        }
        if (const std::optional<int> offset = ZoneOffset(word)) {
            if (m_zoneNamed)
                return false;
            m_zoneNamed = true;
            m_offset = *offset;
            return true;
        }
        if (const int month = NameIndex(word, MonthNames); month >= 0)
            return SetOnce(m_month, month);
        // A weekday has to be a known name but is then dropped; it is not compared with the date.
        return NameIndex(word, DayNames) >= 0;
    }

    std::optional<DateFields> Finish() const
    {
        // Year, month and day are all required; a missing time means midnight.
        if (!m_year || !m_month || !m_day)
            return std::nullopt;
        DateFields fields;
        fields.month = *m_month;
        fields.day = *m_day;
        // A year before Christ is taken as written ("71 BC" is not 1971
        // BC), 1 BC being the year before 1 AD.
        fields.year = m_era == -1 ? 1 - *m_year : *m_year < 100 ? *m_year + 1900 : *m_year;
        fields.hour = m_hour.value_or(0);
        fields.minute = m_minute.value_or(0);
        fields.second = m_second.value_or(0);
        if (m_meridiem) {
            // AM and PM need an hour of at most 12. The remainder makes 12 AM hour 0 and 12 PM
            // hour 12, while 3 PM becomes 15.
            if (fields.hour > 12 || (!m_hour))
                return std::nullopt;
            fields.hour = fields.hour % 12 + *m_meridiem;
        }
        // Hour 24 passes and becomes the next day in the caller's arithmetic. Day 0 is allowed in
        // a short date, where it rolls back to the month before.
        if ((!m_shortDate && fields.day < 1) || fields.hour > 24 || fields.minute > 59 || fields.second > 59)
            return std::nullopt;
        fields.offsetMinutes = m_offset;
        return fields;
    }

    std::vector<Part> m_parts;
    std::size_t m_at = 0;
    // An empty field means not read yet, which SetOnce and the checks in Finish depend on; 0 is a
    // real value for the month, hour and offset.
    std::optional<int> m_year, m_month, m_day, m_hour, m_minute, m_second, m_meridiem, m_offset, m_era;
    bool m_zoneNamed = false;
    // The date came as numbers with "/" or "-", whose fields roll over.
    bool m_shortDate = false;
};

} // namespace

// Text that leaves no parts, being blank or just a comment, is no date.
std::optional<DateFields> ParseDateText(QStringView text)
{
    std::optional<std::vector<Part>> parts = Split(text);
    if (!parts || parts->empty())
        return std::nullopt;
    return Reader(std::move(*parts)).Read();
}

} // namespace engines
