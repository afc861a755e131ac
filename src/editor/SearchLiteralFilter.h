#pragma once

#include "editor/ClassicRegex.h"
#include "editor/SearchText.h"

#include <boost/regex/icu.hpp>

#include <QString>

// Speeds up regular-expression searches over a long text the way line-based
// search tools do: when every match of a pattern lies within one line and
// must contain a certain literal, lines without that literal cannot hold a
// match and are skipped with a plain substring search; the expression runs
// only on the lines that have it. The answer is the one the expression would
// give on the whole range. Patterns where this cannot be proven (alternation
// at the top level, anything that may match a line break, look-arounds, case
// folding) search the whole range directly. Immutable after construction;
// used by the thread of its search.
class CSearchLiteralFilter
{
public:
    using Results = boost::match_results<CTextBufferIterator>;

    CSearchLiteralFilter() = default;
    static CSearchLiteralFilter ForPattern(const QString& pattern, RegexCase matchCase);

    // The literal every match contains; empty when the filter is off.
    const QString& Literal() const noexcept { return m_literal; }

    // The first match in [first, last), as boost::u32regex_search would find it.
    bool Search(CSearchText& text, const CTextBufferIterator& first, const CTextBufferIterator& last, Results& results,
                const boost::u32regex& expression, boost::regex_constants::match_flag_type flags) const;

private:
    qsizetype FindInLine(const CTextBufferIterator& line, int from) const;
    bool SearchAtLiterals(CSearchText& text, const CTextBufferIterator& line, int column,
                          const CTextBufferIterator& first, const CTextBufferIterator& last, Results& results,
                          const boost::u32regex& expression, boost::regex_constants::match_flag_type flags) const;

    QString m_literal;
    QByteArray m_latin1; // the literal as Latin-1, empty when it has other characters
    bool m_leading = false; // every match starts with the literal
};
