#pragma once

#include "text/ClassicRegex.h"
#include "text/SearchMatcher.h"

#include <chrono>
#include <memory>

// The editor search on the program's classic expression engine: one row at
// a time, from a column to the end of the text, with the engine's own
// escapes and "\d" replacements. It offers only the forward search in rows;
// the other searches find nothing. Used where the classic syntax is wanted
// (word completion, scripts that ask for it). Owned and used by one thread at
// a time.
class CClassicRegexSearch final : public CSearchMatcher {
public:
    // The program must come from RegexCompile of the same pattern; with
    // RegexCase::Insensitive it was compiled lower-cased and lower-cased
    // copies of the rows are searched.
    CClassicRegexSearch(const QString& pattern, std::unique_ptr<CRegexProgram> program, RegexCase matchCase,
        WholeWord wholeWord);

    // Each search operation gets this long, over all the rows it tries,
    // before it fails with "timeout" as the regex search does.
    void SetTimeLimit(std::chrono::milliseconds limit) noexcept { m_timeLimit = limit; }

    int FirstCapability() const override { return 0; }
    int SecondCapability() const override { return 0; }
    std::optional<QString> FormatReplacementInLines(
        const CSearchSite& site, CTextPos position, const QString& format) override;
    std::optional<QString> FormatReplacementInRows(
        const CSearchSite& site, CTextPos position, const QString& format) override;
    std::optional<CSearchRange> GetSubmatch(int index) const override;
    CSearchResult FindFirstInLines(const CSearchSite&, CTextPos) override { return {}; }
    CSearchResult FindFirstInRows(const CSearchSite&, CTextPos) override { return {}; }
    CSearchResult FindNextInLinesToEnd(const CSearchSite&, CTextPos) override { return {}; }
    CSearchResult FindNextInRowsToEnd(const CSearchSite& site, CTextPos from) override;
    CSearchResult FindNextInLines(const CSearchSite&, CTextPos, CTextPos) override { return {}; }
    CSearchResult FindNextInRows(const CSearchSite&, CTextPos, CTextPos) override { return {}; }
    CSearchResult FindPreviousInLines(const CSearchSite&, CTextPos) override { return {}; }
    CSearchResult FindPreviousInRows(const CSearchSite&, CTextPos) override { return {}; }

private:
    std::optional<CRegexMatch> MatchInRow(
        const CSearchSite& site, const QString& text, int column, CRegexBudget& budget, QString& error) const;
    std::optional<QString> FormatReplacement(const QString& format) const;

    QString m_pattern;
    std::unique_ptr<CRegexProgram> m_program;
    RegexCase m_matchCase;
    WholeWord m_wholeWord;
    std::chrono::milliseconds m_timeLimit = CRegexBudget::DefaultTimeLimit;
    // The last match: its row and the row's text, with offsets into that text.
    std::optional<CRegexMatch> m_match;
    int m_row = -1;
    QString m_rowText;
};
