/*
 * Runs a compiled classic expression over rows one at a time and remembers the last match for
 * later questions about it. FindNextInRowsToEnd hands each row to MatchInRow, which runs the
 * engine and checks the result. The match, its row and the row's text are set together on success;
 * GetSubmatch and FormatReplacement read them, so they need a successful search first, and a new
 * search drops the old match before it starts.
 */
#include "text/ClassicRegexSearch.h"

#include "text/LineIndex.h"
#include "text/SearchMessages.h"
#include "text/TextLine.h"

using namespace Qt::StringLiterals;

CClassicRegexSearch::CClassicRegexSearch(
    const QString& pattern, std::unique_ptr<CRegexProgram> program, RegexCase matchCase, WholeWord wholeWord)
    : m_pattern(pattern)
    , m_program(std::move(program))
    , m_matchCase(matchCase)
    , m_wholeWord(wholeWord)
{
}

// The pattern test at a position: a pattern that begins with '^' is tried
// only at the line start; otherwise the expression runs on the row's text
// from the column. Only a non-empty match counts. Offsets in the result are
// offsets into the whole row.
std::optional<CRegexMatch> CClassicRegexSearch::MatchInRow(
    const CSearchSite& site, const QString& text, int column, CRegexBudget& budget, QString& error) const
{
    // The engine sees only the slice from the column on, so '^' would match in the middle of a
    // row.
    if (m_pattern.startsWith(u'^') && column > 0)
        return std::nullopt;
    // Offsets found in the lower-cased copy are applied to the original text below, which needs
    // both to have the same length.
    const QString subject = m_matchCase == RegexCase::Insensitive ? RegexLowerCase(text) : text;
    const CRegexMatchResult result = RegexExecute(*m_program, QStringView(subject).sliced(column), budget);
    // Handed out before the return below, since a failed run and a row without a match both give
    // nullopt.
    error = result.error;
    if (!result || result.match->End(0) == result.match->Start(0))
        return std::nullopt;
    CRegexMatch match = *result.match;
    // With column 4, a match at 2 to 5 in the slice becomes 6 to 9 in the row.
    for (int group = 0; group < CRegexMatch::GroupCount; ++group) {
        if (match.HasGroup(group)) {
            match.m_start[group] += column;
            match.m_end[group] += column;
        }
    }
    // Looks at the whole row, so a character before the search column counts too; the row's ends
    // count as delimiters.
    if (m_wholeWord == WholeWord::Yes) {
        const qsizetype start = match.Start(0);
        const qsizetype end = match.End(0);
        if ((start > 0 && !site.IsWordDelimiter(text[start - 1]))
            || (end < text.size() && !site.IsWordDelimiter(text[end])))
            return std::nullopt;
    }
    return match;
}

CSearchResult CClassicRegexSearch::FindNextInRowsToEnd(const CSearchSite& site, CTextPos from)
{
    m_match.reset();
    const CLineIndex& index = site.SearchLineIndex();
    int column = std::max(0, from.m_char);
    CRegexBudget budget(m_timeLimit);
    for (int row = std::max(0, from.m_line); row <= index.LastRow(); ++row, column = 0) {
        const CTextLine* line = index.LineAtRow(row);
        // sliced() needs a column within the row; one equal to the length gives an empty slice.
        if (!line || column > line->Length())
            continue;
        const QString text = line->Text();
        QString error;
        m_match = MatchInRow(site, text, column, budget, error);
        if (!error.isEmpty()) {
            ReportSearchFailure(error);
            return CSearchResult::Failure(error);
        }
        if (m_match) {
            m_row = row;
            m_rowText = text;
            return CSearchResult::Found({ { row, int(m_match->Start(0)) }, { row, int(m_match->End(0)) } });
        }
    }
    return {};
}

std::optional<CSearchRange> CClassicRegexSearch::GetSubmatch(int index) const
{
    if (!m_match || !m_match->HasGroup(index))
        return std::nullopt;
    return CSearchRange { { m_row, int(m_match->Start(index)) }, { m_row, int(m_match->End(index)) } };
}

// "\d" takes the text of group d of the last match when that group matched
// something; every other character is copied.
std::optional<QString> CClassicRegexSearch::FormatReplacement(const QString& format) const
{
    if (!m_match)
        return std::nullopt;
    QString out;
    bool inserted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        // A backslash at the end leaves a null digit, so it is copied like other characters.
        const QChar digit = i + 1 < format.size() && c == u'\\' ? format[i + 1] : QChar();
        const int group = digit >= u'0' && digit <= u'9' ? digit.unicode() - u'0' : -1;
        if (group < 0 || group >= CRegexMatch::GroupCount) {
            out += c;
            continue;
        }
        const QStringView text = m_match->Text(m_rowText, group);
        if (!text.isEmpty()) {
            out += text;
            inserted = true;
        }
        ++i;
    }
    // A format that inserted no group text gives nullopt, even if it holds plain characters.
    if (!inserted)
        return std::nullopt;
    return out;
}

std::optional<QString> CClassicRegexSearch::FormatReplacementInLines(
    const CSearchSite&, CTextPos, const QString& format)
{
    return FormatReplacement(format);
}

std::optional<QString> CClassicRegexSearch::FormatReplacementInRows(
    const CSearchSite&, CTextPos, const QString& format)
{
    return FormatReplacement(format);
}
