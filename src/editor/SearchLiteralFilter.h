#pragma once

#include "editor/ClassicRegex.h"
#include "editor/SearchText.h"

#include <QString>

// What a pattern tells about its matches before any text is read: when every
// match lies within one line and must contain a certain literal, lines
// without that literal cannot hold a match and a search may skip them with a
// plain substring search, the way line-based search tools do. Patterns where
// this cannot be proven (alternation at the top level, anything that may
// match a line break, look-arounds) have no literal. Immutable after
// construction.
class CSearchLiteralFilter
{
public:
    CSearchLiteralFilter() = default;
    static CSearchLiteralFilter ForPattern(const QString& pattern, RegexCase matchCase);

    // The literal every match contains; empty when the filter is off.
    const QString& Literal() const noexcept { return m_literal; }
    // Every match starts with the literal.
    bool IsLeading() const noexcept { return m_leading; }
    // Whether lines like the iterator's may be skipped when they lack the
    // literal, and searched only where it occurs.
    bool AppliesTo(const CTextBufferIterator& line) const noexcept;
    // Where the literal next occurs in the iterator's line from a column, or -1.
    qsizetype FindInLine(const CTextBufferIterator& line, int from) const;

private:
    QString m_literal;
    QByteArray m_latin1; // the literal as Latin-1, empty when it has other characters
    bool m_leading = false; // every match starts with the literal
    bool m_foldCase = false; // the expression ignores case; the literal is ASCII
};
