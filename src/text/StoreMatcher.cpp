#include "text/StoreMatcher.h"

#include "text/NarrowText.h"

#include <algorithm>
#include <locale>

namespace {

namespace flags = boost::regex_constants;

bool IsAscii(const char16_t* units, qsizetype size)
{
    return std::all_of(units, units + size, [](char16_t unit) { return unit < 0x80; });
}

// Classes named by name ([:punct:], \p{Punct}) differ between the engines
// even on plain ASCII letters and symbols.
bool NamesAClass(const QString& pattern)
{
    return pattern.contains(u"[:") || pattern.contains(u"\\p") || pattern.contains(u"\\P");
}

template <class Iterator, class ToPosition>
void CopyGroups(const boost::match_results<Iterator>& results, CSearchGroups& groups, ToPosition position)
{
    groups.resize(results.size());
    for (size_t i = 0; i < results.size(); ++i) {
        groups[i].reset();
        if (results[int(i)].matched)
            groups[i] = CSearchRange { position(results[int(i)].first), position(results[int(i)].second) };
    }
}

} // namespace

std::optional<boost::regex> CompileAsciiSearchExpression(const QString& pattern, RegexCase matchCase)
{
    if (!IsAscii(reinterpret_cast<const char16_t*>(pattern.utf16()), pattern.size()) || NamesAClass(pattern))
        return std::nullopt;
    try {
        // The classic locale, so that case and classes are ASCII's whatever
        // locale the process runs in. The byte array's terminating NUL is the
        // character past the end that the library's parser may look at (see
        // CompileSearchExpression in RegexSearch.cpp).
        const QByteArray ascii = pattern.toLatin1();
        boost::regex expression;
        expression.imbue(std::locale::classic());
        expression.assign(ascii.constData(), ascii.constData() + ascii.size(),
            matchCase == RegexCase::Insensitive
                ? boost::regex::perl | boost::regex::no_mod_s | boost::regex::icase
                : boost::regex::perl | boost::regex::no_mod_s);
        return expression;
    } catch (const std::exception&) {
        return std::nullopt; // the Unicode expression serves every line
    }
}

CStoreMatcher::CStoreMatcher(boost::u32regex expression, const QString& pattern, RegexCase matchCase)
    : m_expression(std::move(expression))
    , m_filter(CSearchLiteralFilter::ForPattern(pattern, matchCase))
{
    if (m_filter.IsSingleLine())
        m_asciiExpression = CompileAsciiSearchExpression(pattern, matchCase);
}

bool CStoreMatcher::Search(CSearchText& text, const CTextBufferIterator& first,
    const CTextBufferIterator& last, flags::match_flag_type matchFlags, CSearchGroups& groups)
{
    return Search(text, first, last, matchFlags, groups, first);
}

bool CStoreMatcher::Search(CSearchText& text, const CTextBufferIterator& first,
    const CTextBufferIterator& last, flags::match_flag_type matchFlags, CSearchGroups& groups,
    const CTextBufferIterator& base)
{
    // Only multi-line patterns can look behind; the line-by-line search has no use for the base.
    if (!m_filter.IsSingleLine()) {
        if (!boost::u32regex_search(first, last, m_storeResults, m_expression, matchFlags, base))
            return false;
        CopyGroups(m_storeResults, groups, [](const CTextBufferIterator& at) { return at.Position(); });
        return true;
    }
    // Every match lies in one line: lines are searched one by one, each from
    // where the range starts in it to where the range ends in it, and lines
    // without the literal every match contains are skipped.
    const CTextPos start = first.Position();
    const CTextPos end = last.Position();
    CTextBufferIterator line = first;
    for (int column = start.m_char; line.Line() && line.Position().m_line <= end.m_line; column = 0) {
        text.CountRead();
        const int to = line.Position().m_line == end.m_line ? end.m_char : line.LineLength();
        const bool filtered = m_filter.AppliesTo(line);
        if (filtered && m_filter.IsLeading()) {
            if (SearchAtLiterals(text, line, column, to, start, matchFlags, groups))
                return true;
        } else if (!filtered || m_filter.FindInLine(line, column) >= 0) {
            auto lineFlags = matchFlags;
            if (CTextPos { line.Position().m_line, column } != start)
                lineFlags |= flags::match_prev_avail;
            if (column <= to && SearchLine(text, line, column, to, lineFlags, groups))
                return true;
        }
        if (line.Position().m_line == end.m_line)
            break;
        line.ToNextLine();
    }
    return false;
}

// Every match starts with the literal: the expression is tried only where the
// literal occurs, anchored there, leftmost first.
bool CStoreMatcher::SearchAtLiterals(CSearchText& text, const CTextBufferIterator& line, int from, int to,
    const CTextPos& rangeStart, flags::match_flag_type matchFlags, CSearchGroups& groups)
{
    for (qsizetype at = m_filter.FindInLine(line, from); at >= 0 && at < to;
         at = m_filter.FindInLine(line, int(at) + 1)) {
        if (m_filter.IsWholeLiteral()) {
            // The literal found is the match; the engine would find just that.
            const int end = int(at + m_filter.Literal().size());
            if (end > to)
                return false;
            groups.assign(
                1, CSearchRange { { line.Position().m_line, int(at) }, { line.Position().m_line, end } });
            return true;
        }
        auto atFlags = matchFlags | flags::match_continuous;
        if (CTextPos { line.Position().m_line, int(at) } != rangeStart)
            atFlags |= flags::match_prev_avail;
        if (SearchLine(text, line, int(at), to, atFlags, groups))
            return true;
    }
    return false;
}

// One search between two columns of the iterator's line.
bool CStoreMatcher::SearchLine(CSearchText& text, const CTextBufferIterator& line, int from, int to,
    flags::match_flag_type matchFlags, CSearchGroups& groups)
{
    const int number = line.Position().m_line;
    if (line.LineIsLatin1() && m_asciiExpression
        && IsNarrowEngineText(static_cast<const char*>(line.LineData()), std::size_t(line.LineLength()))) {
        const CAsciiLineIterator begin(text, line.LineData(), line.LineLength(), from);
        const CAsciiLineIterator end(text, line.LineData(), line.LineLength(), to);
        if (!boost::regex_search(begin, end, m_asciiResults, *m_asciiExpression, matchFlags, begin))
            return false;
        CopyGroups(m_asciiResults, groups, [number](const CAsciiLineIterator& at) {
            return CTextPos { number, at.Index() };
        });
        return true;
    }
    if (line.LineIsLatin1()) {
        const CLatin1LineIterator begin(text, line.LineData(), line.LineLength(), from);
        const CLatin1LineIterator end(text, line.LineData(), line.LineLength(), to);
        if (!boost::u32regex_search(begin, end, m_lineResults, m_expression, matchFlags, begin))
            return false;
        CopyGroups(m_lineResults, groups, [number](const CLatin1LineIterator& at) {
            return CTextPos { number, at.Index() };
        });
        return true;
    }
    const auto* units = static_cast<const char16_t*>(line.LineData());
    if (std::none_of(
            units, units + line.LineLength(), [](char16_t unit) { return QChar::isSurrogate(unit); })) {
        const CUtf16LineIterator begin(text, units, line.LineLength(), from);
        const CUtf16LineIterator end(text, units, line.LineLength(), to);
        if (!boost::u32regex_search(begin, end, m_utf16Results, m_expression, matchFlags, begin))
            return false;
        CopyGroups(m_utf16Results, groups, [number](const CUtf16LineIterator& at) {
            return CTextPos { number, at.Index() };
        });
        return true;
    }
    const CTextBufferIterator begin(text, line.Line(), CTextPos { number, from });
    const CTextBufferIterator end(text, line.Line(), CTextPos { number, to });
    if (!boost::u32regex_search(begin, end, m_storeResults, m_expression, matchFlags, begin))
        return false;
    CopyGroups(m_storeResults, groups, [](const CTextBufferIterator& at) { return at.Position(); });
    return true;
}
