#pragma once

#include "text/CaselessByteSearch.h"
#include "text/ClassicRegex.h"
#include "text/SearchText.h"

#include <QString>
#include <QStringList>
#include <optional>

// What a pattern tells about its matches before any text is read: whether
// every match lies within one line, so that a search may go line by line,
// and a literal every match must contain, so that lines without it cannot
// hold a match and may be skipped with a plain substring search, the way
// line-based search tools do. What cannot be proven is not claimed: anything
// that may match a line break or look around makes a pattern multi-line, and
// alternation at the top level leaves it without a literal. Immutable after
// construction.
class CSearchLiteralFilter {
public:
    CSearchLiteralFilter() = default;
    static CSearchLiteralFilter ForPattern(const QString& pattern, RegexCase matchCase);

    // Every match lies within one line.
    bool IsSingleLine() const noexcept { return m_singleLine; }
    // The literal every match contains; empty when there is none to rely on
    // or the pattern is not single-line.
    const QString& Literal() const noexcept { return m_literal; }
    // Every literal run each match contains, also for patterns that may span
    // lines, in pattern order (case as written); empty when none is certain.
    const QStringList& RequiredLiterals() const noexcept { return m_required; }
    // Every match starts with the literal.
    bool IsLeading() const noexcept { return m_leading; }
    // Every match is the literal: the pattern is nothing else (ASCII
    // characters that stand for themselves).
    bool IsWholeLiteral() const noexcept { return m_wholeLiteral; }
    // Whether lines like the iterator's may be skipped when they lack the
    // literal, and searched only where it occurs.
    bool AppliesTo(const CTextBufferIterator& line) const noexcept;
    // Where the literal next occurs in the iterator's line from a column, or -1.
    qsizetype FindInLine(const CTextBufferIterator& line, int from) const;

private:
    bool m_singleLine = false;
    QString m_literal; // empty unless m_singleLine
    QStringList m_required;
    QByteArray m_latin1; // the literal as Latin-1, empty when it has other characters
    bool m_leading = false; // every match starts with the literal
    bool m_wholeLiteral = false; // the pattern is the literal; implies m_leading
    bool m_foldCase = false; // the expression ignores case; the literal is ASCII
    std::optional<CCaselessByteSearch> m_caseless; // m_latin1 without case, when m_foldCase
};
