#include "text/RegexSearch.h"

#include "text/LineIndex.h"
#include "text/SearchMessages.h"
#include "text/StoreMatcher.h"
#include "text/TextLine.h"

#include <QList>
#include <boost/regex/icu.hpp>
#include <new>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

namespace flags = boost::regex_constants;

// A match that spans lines is never a whole word; otherwise the characters
// just outside it, where the line has them, must be delimiters.
bool IsWholeWord(const CSearchSite& site, CSearchText& text, const CSearchRange& match)
{
    if (match.start.m_line != match.end.m_line)
        return false;
    const CTextBufferIterator at(text, match.start);
    if (match.start.m_char > 0 && !site.IsWordDelimiter(QChar(at.UnitAt(match.start.m_char - 1))))
        return false;
    return match.end.m_char >= at.LineLength() || site.IsWordDelimiter(QChar(at.UnitAt(match.end.m_char)));
}

std::basic_string<UChar32> ToUtf32(const QString& text)
{
    const QList<uint> ucs4 = text.toUcs4();
    return std::basic_string<UChar32>(ucs4.begin(), ucs4.end());
}

QString FromUtf32(const std::basic_string<UChar32>& text)
{
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(text.data()), qsizetype(text.size()));
}

// The regex library's parser reads one character past the end of some
// unfinished forms ("[\\", "(?1", "(?+1", "(?R" as the pattern's last
// characters) before it reports them. It therefore compiles from our own copy
// with NULs after the end, so such a read stays inside the copy and the form
// is refused with the library's own reason. The copy is converted as the
// library would convert UTF-16 (a misplaced surrogate throws), and handed over
// as const pointers, the one form the library parses in place.
boost::u32regex CompileWithPadding(const QString& pattern, boost::regex_constants::syntax_option_type syntax)
{
    constexpr std::size_t Padding = 4;
    const auto* units = reinterpret_cast<const UChar*>(pattern.utf16());
    using Utf32 = boost::u16_to_u32_iterator<const UChar*, UChar32>;
    std::vector<UChar32> copy(Utf32(units, units, units + pattern.size()),
        Utf32(units + pattern.size(), units, units + pattern.size()));
    const std::size_t length = copy.size();
    copy.resize(length + Padding, 0);
    const UChar32* begin = copy.data();
    return boost::u32regex(begin, begin + length, syntax);
}

} // namespace

boost::u32regex CompileSearchExpression(const QString& pattern, RegexCase matchCase)
{
    // As in Perl, "." stops at a line break unless the pattern asks for (?s).
    const boost::regex_constants::syntax_option_type perl
        = boost::regex_constants::perl | boost::regex_constants::no_mod_s;
    return CompileWithPadding(
        pattern, matchCase == RegexCase::Insensitive ? perl | boost::regex_constants::icase : perl);
}

struct CRegexSearch::Engine {
    // What the last search of one kind saw around its matches, so that the
    // replacement can match again exactly as the search did: the position
    // where it looked at nothing before its start, and where it stopped.
    struct Bounds {
        CTextPos unseenBefore;
        CTextPos end;
    };

    CStoreMatcher matcher;
    CSearchGroups lineGroups; // the last line search's match and groups
    CSearchGroups rowGroups; // the last row search's
    Bounds lineBounds;
    Bounds rowBounds;
    CSearchGroups& GroupsFor(SearchUnits units)
    {
        return units == SearchUnits::Lines ? lineGroups : rowGroups;
    }
    const CSearchGroups& GroupsFor(SearchUnits units) const
    {
        return units == SearchUnits::Lines ? lineGroups : rowGroups;
    }
    Bounds& BoundsFor(SearchUnits units) { return units == SearchUnits::Lines ? lineBounds : rowBounds; }
    const Bounds& BoundsFor(SearchUnits units) const
    {
        return units == SearchUnits::Lines ? lineBounds : rowBounds;
    }
};

std::unique_ptr<CRegexSearch> CreateRegexSearch(
    const QString& pattern, RegexCase matchCase, WholeWord wholeWord)
{
    boost::u32regex expression;
    try {
        expression = CompileSearchExpression(pattern, matchCase);
    } catch (const std::exception& error) {
        ReportSearchExpressionError(QString::fromLocal8Bit(error.what()), pattern);
        return nullptr;
    }
    auto engine = std::make_unique<CRegexSearch::Engine>(
        CRegexSearch::Engine { CStoreMatcher(std::move(expression), pattern, matchCase), {}, {}, {}, {} });
    return std::unique_ptr<CRegexSearch>(new CRegexSearch(std::move(engine), pattern, wholeWord));
}

CRegexSearch::CRegexSearch(std::unique_ptr<Engine> engine, const QString& pattern, WholeWord wholeWord)
    : m_engine(std::move(engine))
    , m_pattern(pattern)
    , m_wholeWord(wholeWord)
{
}

CRegexSearch::~CRegexSearch() = default;

// Runs one search operation with its own clock. Whatever the engine throws
// (the time limit, its complexity or stack limits, memory) ends the
// operation as a failure reported once in the output panel.
template <class Search>
CSearchResult CRegexSearch::Guarded(const CSearchSite& site, SearchUnits units, Search&& search)
{
    m_found = false;
    m_lastUnits = units;
    m_engine->GroupsFor(units).clear();
    QString message;
    try {
        CSearchText text(site.SearchLineIndex(), units, m_timeLimit);
        CSearchResult result = search(text);
        m_found = bool(result);
        if (!m_found)
            m_engine->GroupsFor(units).clear();
        return result;
    } catch (const CSearchTimeout&) {
        message = u"timeout"_s;
    } catch (const std::bad_alloc&) {
        message = u"out of memory"_s;
    } catch (const std::exception& error) {
        message = QString::fromLocal8Bit(error.what());
    }
    m_engine->GroupsFor(units).clear();
    if (m_reportsFailures)
        ReportSearchFailure(message);
    return CSearchResult::Failure(message);
}

CSearchResult CRegexSearch::FindFirst(const CSearchSite& site, SearchUnits units, CTextPos from)
{
    from = std::max(from, CTextPos {}); // a position before the text means its start
    return Guarded(site, units, [&](CSearchText& text) {
        if (from.m_line >= text.Count() || from > text.End())
            return CSearchResult {};
        const CTextBufferIterator first(text, from);
        const CTextBufferIterator last(text, text.End());
        m_engine->BoundsFor(units) = { from, text.End() };
        CSearchGroups& groups = m_engine->GroupsFor(units);
        if (!m_engine->matcher.Search(text, first, last, flags::match_not_null, groups))
            return CSearchResult {};
        if (m_wholeWord == WholeWord::Yes && !IsWholeWord(site, text, *groups[0]))
            return CSearchResult {};
        return CSearchResult::Found(*groups[0]);
    });
}

CSearchResult CRegexSearch::FindNext(
    const CSearchSite& site, SearchUnits units, CTextPos from, std::optional<CTextPos> to)
{
    from = std::max(from, CTextPos {}); // a position before the text means its start
    return Guarded(site, units, [&](CSearchText& text) {
        const CTextPos end = to ? std::min(*to, text.End()) : text.End();
        if (from.m_line >= text.Count() || from >= end)
            return CSearchResult {};
        CTextBufferIterator first(text, from);
        const CTextBufferIterator last(text, end);
        m_engine->BoundsFor(units) = { from, end };
        auto matchFlags = flags::match_not_null;
        CSearchGroups& groups = m_engine->GroupsFor(units);
        while (first != last && m_engine->matcher.Search(text, first, last, matchFlags, groups)) {
            if (m_wholeWord == WholeWord::No || IsWholeWord(site, text, *groups[0]))
                return CSearchResult::Found(*groups[0]);
            first = CTextBufferIterator(text, groups[0]->end);
            matchFlags |= flags::match_prev_avail;
        }
        return CSearchResult {};
    });
}

// The match that ends nearest before `from`, with the earliest start among
// the matches just before it that share its end. One forward pass over a
// window of lines before `from` lists every start that has a match; the
// window grows (from the nearest lines back) only until its last run of
// equal-ended matches is preceded by a different match, so the cost stays
// linear in the text searched, and one clock covers the whole operation.
CSearchResult CRegexSearch::FindPrevious(const CSearchSite& site, SearchUnits units, CTextPos from)
{
    from = std::max(from, CTextPos {}); // a position before the text means its start
    return Guarded(site, units, [&](CSearchText& text) {
        const CTextPos end = std::min(from, text.End());
        m_engine->BoundsFor(units) = { CTextPos {}, end }; // only the first window may start the text
        CSearchGroups match;
        for (qint64 span = 64;; span *= 4) {
            const CTextPos windowStart { int(std::max<qint64>(0, end.m_line - span)), 0 };
            const CTextBufferIterator windowBegin(text, windowStart);
            CTextBufferIterator position = windowBegin;
            const CTextBufferIterator last(text, end);
            auto matchFlags = flags::match_not_null;
            if (windowStart != CTextPos { 0, 0 })
                matchFlags |= flags::match_prev_avail;
            std::optional<CSearchGroups> run; // the first match of the last run of equal ends
            bool preceded = false;
            // Each search may look behind its start as far as the window goes,
            // so that no match the window holds is missed.
            while (position != last
                && m_engine->matcher.Search(text, position, last, matchFlags, match, windowBegin)) {
                if (m_wholeWord == WholeWord::No || IsWholeWord(site, text, *match[0])) {
                    if (!run || (*run)[0]->end != match[0]->end) {
                        preceded = run.has_value();
                        run = match;
                    }
                }
                position = CTextBufferIterator(text, match[0]->start);
                ++position;
                matchFlags |= flags::match_prev_avail;
            }
            if (run && (preceded || windowStart.m_line == 0)) {
                m_engine->GroupsFor(units) = *run;
                return CSearchResult::Found(*(*run)[0]);
            }
            if (windowStart.m_line == 0)
                return CSearchResult {};
        }
    });
}

bool CRegexSearch::FormatsToItself(const QString& format) const
{
    // Only '$' and '\\' are special in a format.
    return !format.contains(u'$') && !format.contains(u'\\');
}

std::unique_ptr<CSearchMatcher> CRegexSearch::CopyForLines() const
{
    if (!m_engine->matcher.IsSingleLine())
        return nullptr;
    // Compiled again rather than shared: every search counts references to
    // the compiled form, which threads sharing it would fight over.
    const RegexCase matchCase = (m_engine->matcher.Expression().flags() & boost::regex_constants::icase)
        ? RegexCase::Insensitive
        : RegexCase::Sensitive;
    try {
        auto engine = std::make_unique<Engine>(
            Engine { CStoreMatcher(CompileSearchExpression(m_pattern, matchCase), m_pattern, matchCase), {},
                {}, {}, {} });
        auto copy
            = std::unique_ptr<CRegexSearch>(new CRegexSearch(std::move(engine), m_pattern, m_wholeWord));
        copy->m_timeLimit = m_timeLimit;
        copy->m_reportsFailures = false;
        return copy;
    } catch (const std::exception&) {
        return nullptr; // it compiled once; only memory can fail it here
    }
}

std::optional<CSearchRange> CRegexSearch::GetSubmatch(int index) const
{
    const CSearchGroups& groups = m_engine->GroupsFor(m_lastUnits);
    if (!m_found || index < 0 || size_t(index) >= groups.size())
        return std::nullopt;
    return groups[size_t(index)];
}

// Formats by matching the expression again on a copy of the lines that the
// last match touched, so that no iterator into the live text is kept between
// a search and the replacement. The copy shows what the search saw around
// the match: the line break before its line, the text after it up to where
// the search stopped (no further than the next line, enough for what looks
// ahead across a line break), and nothing before it where the search itself
// started there without looking back.
std::optional<QString> CRegexSearch::FormatReplacement(
    const CSearchSite& site, SearchUnits units, const QString& format) const
{
    const CSearchGroups& groups = m_engine->GroupsFor(units);
    if (!m_found || groups.empty() || !groups[0] || format.isEmpty())
        return std::nullopt;
    // The match need not be found again.
    if (FormatsToItself(format))
        return format;
    const CSearchRange match = *groups[0];
    CSearchText text(site.SearchLineIndex(), units, std::chrono::milliseconds::max());
    const Engine::Bounds& bounds = m_engine->BoundsFor(units);
    std::basic_string<UChar32> context;
    if (match.start.m_line > 0)
        context.push_back(U'\n');
    size_t matchStart = 0;
    for (CTextBufferIterator it(text, CTextPos { match.start.m_line, 0 }); it.Line(); ++it) {
        const CTextPos at = it.Position();
        if (at == match.start)
            matchStart = context.size();
        if (!(at < bounds.end) || (at.m_line > match.end.m_line && at.m_char >= it.LineLength()))
            break;
        context.push_back(*it);
    }
    boost::match_results<const UChar32*> again;
    auto matchFlags = flags::match_not_null | flags::match_continuous;
    const bool seesBefore = matchStart > 0 && match.start != bounds.unseenBefore;
    if (seesBefore)
        matchFlags |= flags::match_prev_avail;
    const UChar32* begin = context.data();
    const UChar32* start = begin + matchStart;
    if (!boost::u32regex_search(start, begin + context.size(), again, m_engine->matcher.Expression(),
            matchFlags, seesBefore ? begin : start))
        return std::nullopt;
    std::basic_string<UChar32> out;
    again.format(
        std::back_inserter(out), ToUtf32(format), flags::format_default, m_engine->matcher.Expression());
    // A format that gives nothing for this match ("$1" of a group that took
    // no part, a group the pattern does not have) replaces it with nothing.
    return FromUtf32(out);
}

CSearchResult CRegexSearch::FindFirstInLines(const CSearchSite& site, CTextPos from)
{
    return FindFirst(site, SearchUnits::Lines, from);
}
CSearchResult CRegexSearch::FindFirstInRows(const CSearchSite& site, CTextPos from)
{
    return FindFirst(site, SearchUnits::Rows, from);
}
CSearchResult CRegexSearch::FindNextInLinesToEnd(const CSearchSite& site, CTextPos from)
{
    return FindNext(site, SearchUnits::Lines, from, std::nullopt);
}
CSearchResult CRegexSearch::FindNextInRowsToEnd(const CSearchSite& site, CTextPos from)
{
    return FindNext(site, SearchUnits::Rows, from, std::nullopt);
}
CSearchResult CRegexSearch::FindNextInLines(const CSearchSite& site, CTextPos from, CTextPos to)
{
    return FindNext(site, SearchUnits::Lines, from, to);
}
CSearchResult CRegexSearch::FindNextInRows(const CSearchSite& site, CTextPos from, CTextPos to)
{
    return FindNext(site, SearchUnits::Rows, from, to);
}
CSearchResult CRegexSearch::FindPreviousInLines(const CSearchSite& site, CTextPos from)
{
    return FindPrevious(site, SearchUnits::Lines, from);
}
CSearchResult CRegexSearch::FindPreviousInRows(const CSearchSite& site, CTextPos from)
{
    return FindPrevious(site, SearchUnits::Rows, from);
}
std::optional<QString> CRegexSearch::FormatReplacementInLines(
    const CSearchSite& site, CTextPos, const QString& format)
{
    return FormatReplacement(site, SearchUnits::Lines, format);
}
std::optional<QString> CRegexSearch::FormatReplacementInRows(
    const CSearchSite& site, CTextPos, const QString& format)
{
    return FormatReplacement(site, SearchUnits::Rows, format);
}
