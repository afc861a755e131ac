#pragma once

#include "text/SearchLineIterator.h"
#include "text/SearchLiteralFilter.h"
#include "text/SearchMatcher.h"
#include "text/SearchText.h"

#include <boost/regex/icu.hpp>
#include <optional>
#include <vector>

// The editor's expression for a pattern: Perl syntax where "." stops at a
// line break unless the pattern asks for (?s), Unicode case folding when the
// case does not matter. Throws what the regex library throws for a pattern
// it refuses. Every search that takes a user's expression compiles it here,
// so that the editor's Find and Find in Files agree on what a pattern means.
boost::u32regex CompileSearchExpression(const QString& pattern, RegexCase matchCase);
// The same pattern as a narrow expression over ASCII text, for patterns all
// of ASCII that keep their matches within a line (see CStoreMatcher); none
// for other patterns, for patterns that name a class ([:punct:], \p{...}),
// which the engines read differently, or when the narrow engine refuses it.
// It may read only text that IsNarrowEngineText accepts.
std::optional<boost::regex> CompileAsciiSearchExpression(const QString& pattern, RegexCase matchCase);

// The whole match (element 0) and the groups of one match, as positions.
using CSearchGroups = std::vector<std::optional<CSearchRange>>;

// Runs one compiled Unicode expression over a CSearchText. When the pattern
// keeps its matches inside lines, the text is searched line by line: lines
// without the literal every match contains are skipped (see
// CSearchLiteralFilter), and lines stored as Latin-1 or as UTF-16 without
// surrogates are read through the cheaper CSearchLineIterator. Other patterns
// search the whole range through
// CTextBufferIterator. Either way the answer is the one a search of the whole
// range would give.
//
// A single-line pattern is also compiled as a narrow (byte) expression when
// it is all ASCII and names no class: such patterns consist only of
// literals, simple sets, repeats, groups, alternation and escapes, which
// mean the same to both engines on ASCII text but for a few control
// characters (see IsNarrowEngineText), and the narrow engine is several
// times cheaper (no Unicode set look-ups). It serves lines that are all
// ASCII without those characters.
//
// Owned by one search object; used by one thread at a time.
class CStoreMatcher {
public:
    // The expression is the pattern compiled with the matching case.
    CStoreMatcher(boost::u32regex expression, const QString& pattern, RegexCase matchCase);

    const boost::u32regex& Expression() const noexcept { return m_expression; }
    // Every match lies within one line.
    bool IsSingleLine() const noexcept { return m_filter.IsSingleLine(); }

    // The first match in [first, last), its groups in `groups`. A look-behind
    // may reach back to `base` (at or before `first`). Throws what the engine
    // throws, and CSearchTimeout.
    bool Search(CSearchText& text, const CTextBufferIterator& first, const CTextBufferIterator& last,
        boost::regex_constants::match_flag_type flags, CSearchGroups& groups);
    bool Search(CSearchText& text, const CTextBufferIterator& first, const CTextBufferIterator& last,
        boost::regex_constants::match_flag_type flags, CSearchGroups& groups,
        const CTextBufferIterator& base);

private:
    bool SearchLine(CSearchText& text, const CTextBufferIterator& line, int from, int to,
        boost::regex_constants::match_flag_type flags, CSearchGroups& groups);
    bool SearchAtLiterals(CSearchText& text, const CTextBufferIterator& line, int from, int to,
        const CTextPos& rangeStart, boost::regex_constants::match_flag_type flags, CSearchGroups& groups);

    boost::u32regex m_expression;
    CSearchLiteralFilter m_filter;
    std::optional<boost::regex> m_asciiExpression; // only for an ASCII single-line pattern
    // Reused so that a warm search allocates nothing.
    boost::match_results<CTextBufferIterator> m_storeResults;
    boost::match_results<CLatin1LineIterator> m_lineResults;
    boost::match_results<CAsciiLineIterator> m_asciiResults;
    boost::match_results<CUtf16LineIterator> m_utf16Results;
};
