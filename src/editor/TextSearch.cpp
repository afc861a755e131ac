/*
 * Finds plain or compiled searches in a document, moving by lines or by rows. A query with a
 * compiled expression is passed on to it, and its answer is checked on the way back. For a plain
 * text, a pattern prepared once per call is tried on one line after another: it locates a
 * candidate, tests it for whole words, and moves on by one unit if refused. The numbers in a
 * result count lines or rows, in the same units as the search.
 */
#include "editor/TextSearch.h"

#include "editor/LineText.h"
#include "editor/TextMetrics.h"
#include "editor/WordRules.h"
#include "text/CaselessByteSearch.h"
#include "text/LineIndex.h"
#include "text/TextLine.h"

#include <array>
#include <optional>
#include <string_view>

namespace {

// The table is built on the first call. C++ guarantees that initialisation of a local static runs
// once even when several threads arrive together. Byte 0x41 maps to 0x61, and 0xC0 to 0xE0.
const std::array<char, 256>& Latin1Lower()
{
    static const std::array<char, 256> table = [] {
        std::array<char, 256> lower {};
        for (int c = 0; c < 256; ++c) {
            const char16_t folded = QChar::toLower(char16_t(c));
            // A lower form beyond one byte would be cut short by the cast, so such a character
            // keeps its own value.
            lower[std::size_t(c)] = char(folded < 256 ? folded : c);
        }
        return lower;
    }();
    return table;
}

// Lower-cases one unit at a time; a surrogate pair as one code point, which
// stays in its plane and so keeps its two units.
void FoldUtf16(std::u16string_view text, std::u16string& out)
{
    out.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // The length test keeps the look-ahead inside the text. A high surrogate without its
        // partner goes through the single-unit branch, so it still fills exactly one place in the
        // output.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1])) {
            const char32_t lower = QChar::toLower(QChar::surrogateToUcs4(unit, text[i + 1]));
            out[i] = QChar::highSurrogate(lower);
            out[i + 1] = QChar::lowSurrogate(lower);
            // The low half has been written already; folding it again on its own would treat half
            // a pair as a character.
            ++i;
        } else {
            out[i] = QChar::toLower(unit);
        }
    }
}

void FoldLatin1(std::string_view text, std::string& out)
{
    const std::array<char, 256>& lower = Latin1Lower();
    out.resize(text.size());
    // Where char is signed, byte 0xE9 is -23; without the cast to uchar it would become a huge
    // index.
    for (std::size_t i = 0; i < text.size(); ++i)
        out[i] = lower[uchar(text[i])];
}

// One plain find text, prepared once per search in the forms the lines are
// stored in.
class CPlainPattern {
public:
    CPlainPattern(const CTextSearch& search, const QString& text, CSearchOptions options)
        : m_search(search)
        , m_matchCase(options.matchCase)
        , m_wholeWord(options.wholeWord)
    {
        std::u16string utf16(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
        // Folding comes before the Latin-1 test, since a lower form may fit where the capital does
        // not: U+0178 folds to U+00FF, so it can still be found in Latin-1 lines. The source is a
        // temporary copy because the result is written into utf16 itself.
        if (!m_matchCase)
            FoldUtf16(std::u16string(utf16), utf16);
        m_utf16 = std::move(utf16);
        m_latin1Possible = true;
        // Stops at the first unit that does not fit, which leaves m_latin1 holding only the part
        // before it. m_latin1 may therefore be used only while m_latin1Possible is true.
        for (char16_t unit : m_utf16) {
            if (unit > 0xFF) {
                m_latin1Possible = false;
                break;
            }
            m_latin1 += char(unit);
        }
        if (m_latin1Possible && !m_matchCase)
            m_caselessLatin1.emplace(m_latin1, ByteFolding::Latin1);
    }

    int Length() const noexcept { return int(m_utf16.size()); }

    // The first start k, from <= k <= lastStart, of an acceptable match; -1 for none.
    int FirstIn(const CTextLine* line, int from, int lastStart)
    {
        // A text longer than the line gives a negative lastStart (length 3 less 5 is -2), so the
        // test below ends the search before the line is read.
        from = std::max(from, 0);
        if (m_utf16.empty() || lastStart < from)
            return -1;
        // Looking for the whole word "cat" in "concat cat", Locate gives 3; once Accept refuses
        // that, the search resumes at 4 and finds 7. Stepping by one unit instead of the text's
        // length keeps overlapping occurrences in play.
        while (from <= lastStart) {
            const int at = Locate(line, from, true);
            if (at < 0 || at > lastStart)
                return -1;
            if (Accept(line, at))
                return at;
            from = at + 1;
        }
        return -1;
    }

    // The last start k <= lastStart of an acceptable match; -1 for none.
    int LastIn(const CTextLine* line, int lastStart)
    {
        if (m_utf16.empty())
            return -1;
        // A refused match at 0 makes lastStart -1 and ends the loop. Passed on to Locate, -1 would
        // turn into the largest size_t and restart the search from the end of the line.
        while (lastStart >= 0) {
            const int at = Locate(line, lastStart, false);
            if (at < 0)
                return -1;
            if (Accept(line, at))
                return at;
            lastStart = at - 1;
        }
        return -1;
    }

private:
    bool Accept(const CTextLine* line, int at) const
    {
        if (!m_wholeWord)
            return true;
        return CWordRules::IsWholeWord(CLineText(line), at, at + Length());
    }

    // Forward: the first occurrence at or after `position`; backward: the
    // last one starting at or before it.
    int Locate(const CTextLine* line, int position, bool forward)
    {
        std::size_t found = std::string_view::npos;
        if (line->IsLatin1()) {
            // A Latin-1 line cannot contain a unit above 0xFF, so the text cannot occur here.
            if (!m_latin1Possible)
                return -1;
            const QLatin1StringView view = line->Latin1View();
            std::string_view text(view.data(), std::size_t(view.size()));
            // The caseless searcher works on the line's own bytes, which spares the folded copy
            // that a backward search needs.
            if (forward && m_caselessLatin1) {
                found = m_caselessLatin1->Find(text, std::size_t(position));
                return found == std::string_view::npos ? -1 : int(found);
            }
            // Only backward searches fold here: a caseless text that fits Latin-1 has its
            // searcher, so a forward search has already returned. From here on the view points
            // into the buffer and holds until the next fold.
            if (!m_matchCase) {
                FoldLatin1(text, m_latin1Buffer);
                text = m_latin1Buffer;
            }
            found = forward ? text.find(m_latin1, std::size_t(position))
                            : text.rfind(m_latin1, std::size_t(position));
        } else {
            const QStringView view = line->Utf16View();
            std::u16string_view text(
                reinterpret_cast<const char16_t*>(view.utf16()), std::size_t(view.size()));
            if (!m_matchCase) {
                FoldUtf16(text, m_utf16Buffer);
                text = m_utf16Buffer;
            }
            // The position given to rfind limits where a match starts, not where it ends, which is
            // why callers subtract the text's length first.
            found = forward ? text.find(m_utf16, std::size_t(position))
                            : text.rfind(m_utf16, std::size_t(position));
        }
        // Both kinds of view use the largest size_t for npos, so one test serves both branches.
        return found == std::string_view::npos ? -1 : int(found);
    }

    const CTextSearch& m_search;
    bool m_matchCase;
    bool m_wholeWord;
    std::u16string m_utf16; // folded when case does not matter
    std::string m_latin1; // the same in Latin-1, when every unit fits
    std::optional<CCaselessByteSearch> m_caselessLatin1; // m_latin1 when case does not matter
    bool m_latin1Possible = false;
    std::string m_latin1Buffer; // a folded line
    std::u16string m_utf16Buffer;
};

// Walks lines (document order) or rows (shown lines) of the view's index.
class CLineWalk {
public:
    CLineWalk(const CLineIndex& index, SearchUnits units)
        : m_index(index)
        , m_units(units)
    {
    }

    const CTextLine* At(int number) const
    {
        return m_units == SearchUnits::Lines ? m_index.GetLine(number) : m_index.LineAtRow(number);
    }
    // By lines, the step follows the line's own link and ignores the number; by rows, the number
    // alone decides. Callers must therefore move the line and its number together.
    const CTextLine* Next(const CTextLine* line, int nextNumber) const
    {
        return m_units == SearchUnits::Lines ? line->NextInDocument() : m_index.LineAtRow(nextNumber);
    }
    const CTextLine* Previous(const CTextLine* line, int previousNumber) const
    {
        return m_units == SearchUnits::Lines ? line->PrevInDocument() : m_index.LineAtRow(previousNumber);
    }
    int Last() const { return m_units == SearchUnits::Lines ? m_index.LastLine() : m_index.LastRow(); }

private:
    const CLineIndex& m_index;
    SearchUnits m_units;
};

CSearchResult PlainForward(const CTextSearch& search, SearchUnits units, const CSearchQuery& query,
    CTextPos from, std::optional<CTextPos> stop)
{
    if (query.text.isEmpty())
        return {};
    CPlainPattern pattern(search, query.text, query.options);
    const CLineWalk walk(search.SearchLineIndex(), units);
    const int length = pattern.Length();
    int number = std::max(from.m_line, 0);
    // A position before the first line starts at column 0, whatever its own column says.
    int start = from.m_line < 0 ? 0 : from.m_char;
    // The number is raised before the next line is fetched, so both describe the same line in the
    // body. The start column applies to the first line only.
    for (const CTextLine* line = walk.At(number); line; line = walk.Next(line, ++number), start = 0) {
        if (stop && number > stop->m_line)
            break;
        // With a line of 10 units and a text of 3, the last start is 7. A stop at column 8 of that
        // line lowers it to 5, so that the match ends no later than 8.
        int lastStart = line->Length() - length;
        if (stop && number == stop->m_line)
            lastStart = std::min(lastStart, stop->m_char - length);
        const int at = pattern.FirstIn(line, start, lastStart);
        if (at >= 0)
            return CSearchResult::Found({ CTextPos(number, at), CTextPos(number, at + length) });
    }
    return {};
}

CSearchResult PlainBackward(
    const CTextSearch& search, SearchUnits units, const CSearchQuery& query, CTextPos from)
{
    if (query.text.isEmpty())
        return {};
    CPlainPattern pattern(search, query.text, query.options);
    const CLineWalk walk(search.SearchLineIndex(), units);
    const int length = pattern.Length();
    // A position past the end is moved to the last line. The number then differs from from.m_line,
    // so that line is searched in full instead of up to from.m_char.
    int number = std::min(from.m_line, walk.Last());
    const CTextLine* line = number >= 0 ? walk.At(number) : nullptr;
    if (!line)
        return {};
    // On the first line the match ends at or before the position.
    int lastStart = (number == from.m_line ? std::min(from.m_char, line->Length()) : line->Length()) - length;
    while (line) {
        // A line too short for the text, or a position too near its start, gives a negative
        // lastStart; the search then goes on to the line before.
        const int at = lastStart >= 0 ? pattern.LastIn(line, lastStart) : -1;
        if (at >= 0)
            return CSearchResult::Found({ CTextPos(number, at), CTextPos(number, at + length) });
        // Stops here so that a walk by rows does not ask for row -1.
        if (number == 0)
            break;
        line = walk.Previous(line, --number);
        if (line)
            lastStart = line->Length() - length;
    }
    return {};
}

// A match whose end lies before its start counts as none.
CSearchResult Checked(CSearchResult result)
{
    // An empty match, with end equal to start, passes. A result that tests false is returned
    // unchanged, so its status still reaches the caller.
    if (result && result.range.end < result.range.start)
        return {};
    return result;
}

} // namespace

CTextSearch::CTextSearch(const CLineIndex& lines)
    : m_lines(lines)
{
}

bool CTextSearch::IsWordDelimiter(QChar character) const
{
    // Gives compiled expressions their delimiters from CWordRules, which also decides whole words
    // for plain texts.
    return CWordRules::IsDelimiter(character);
}

CSearchResult CTextSearch::Forward(const CSearchQuery& query, CTextPos from, SearchUnits units) const
{
    if (!query.compiled)
        return PlainForward(*this, units, query, from, std::nullopt);
    return Checked(units == SearchUnits::Lines ? query.compiled->FindNextInLinesToEnd(*this, from)
                                               : query.compiled->FindNextInRowsToEnd(*this, from));
}

CSearchResult CTextSearch::Backward(const CSearchQuery& query, CTextPos from, SearchUnits units) const
{
    if (!query.compiled)
        return PlainBackward(*this, units, query, from);
    return Checked(units == SearchUnits::Lines ? query.compiled->FindPreviousInLines(*this, from)
                                               : query.compiled->FindPreviousInRows(*this, from));
}

CSearchResult CTextSearch::ForwardUpTo(
    const CSearchQuery& query, CTextPos from, CTextPos stop, bool& wrapped, SearchUnits units) const
{
    // A caller that passes `wrapped` already set resumes at its own `from` in the second part; the
    // jump to the start happens just once.
    if (!wrapped) {
        CSearchResult result = Forward(query, from, units);
        // Anything but NotFound ends the call, so an expression that gave up is not run again from
        // the top.
        if (result.status != SearchStatus::NotFound)
            return result;
        wrapped = true;
        from = CTextPos(0, 0);
    }
    if (stop < from)
        return {};
    CSearchResult result;
    if (!query.compiled)
        result = PlainForward(*this, units, query, from, stop);
    else
        result = Checked(units == SearchUnits::Lines ? query.compiled->FindNextInLines(*this, from, stop)
                                                     : query.compiled->FindNextInRows(*this, from, stop));
    // A plain search already keeps its matches within `stop`. This holds compiled expressions to
    // the same limit: with a stop at column 10, a match ending at column 12 of that line is
    // dropped.
    if (result && stop < result.range.end)
        return {};
    return result;
}

std::optional<QString> CTextSearch::FormatReplacement(
    CSearchMatcher& compiled, CTextPos at, const QString& format) const
{
    return compiled.FormatReplacementInLines(*this, at, format);
}
