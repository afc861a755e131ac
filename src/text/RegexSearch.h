#pragma once

#include "text/ClassicRegex.h"
#include "text/SearchMatcher.h"
#include "text/SearchText.h"

#include <chrono>
#include <memory>

// The Unicode regular-expression search (Perl-like syntax, Unicode-aware
// case folding) over a document's line store, read in place, never copied:
// patterns that may span lines see the text through CTextBufferIterator with
// a '\n' after each line; the others go line by line (CStoreMatcher). Every
// engine failure (the time limit, an expression too complex for the matcher,
// memory) ends the search with SearchStatus::Failed and the line "Regular
// expression %s - expression may be badly formed or too complex." in the
// output panel. Owned and used by one thread at a time.
class CRegexSearch final : public CSearchMatcher {
public:
    ~CRegexSearch() override;

    const QString& Pattern() const noexcept { return m_pattern; }
    // Each search operation gets this long before it gives up.
    void SetTimeLimit(std::chrono::milliseconds limit) noexcept { m_timeLimit = limit; }

    int FirstCapability() const override { return 0; }
    int SecondCapability() const override { return 1; }
    std::optional<QString> FormatReplacementInLines(
        const CSearchSite& site, CTextPos position, const QString& format) override;
    std::optional<QString> FormatReplacementInRows(
        const CSearchSite& site, CTextPos position, const QString& format) override;
    std::optional<CSearchRange> GetSubmatch(int index) const override;
    bool FormatsToItself(const QString& format) const override;
    std::unique_ptr<CSearchMatcher> CopyForLines() const override;
    CSearchResult FindFirstInLines(const CSearchSite& site, CTextPos from) override;
    CSearchResult FindFirstInRows(const CSearchSite& site, CTextPos from) override;
    CSearchResult FindNextInLinesToEnd(const CSearchSite& site, CTextPos from) override;
    CSearchResult FindNextInRowsToEnd(const CSearchSite& site, CTextPos from) override;
    CSearchResult FindNextInLines(const CSearchSite& site, CTextPos from, CTextPos to) override;
    CSearchResult FindNextInRows(const CSearchSite& site, CTextPos from, CTextPos to) override;
    CSearchResult FindPreviousInLines(const CSearchSite& site, CTextPos from) override;
    CSearchResult FindPreviousInRows(const CSearchSite& site, CTextPos from) override;

private:
    struct Engine;
    friend std::unique_ptr<CRegexSearch> CreateRegexSearch(
        const QString& pattern, RegexCase matchCase, WholeWord wholeWord);
    CRegexSearch(std::unique_ptr<Engine> engine, const QString& pattern, WholeWord wholeWord);

    CSearchResult FindFirst(const CSearchSite& site, SearchUnits units, CTextPos from);
    CSearchResult FindNext(
        const CSearchSite& site, SearchUnits units, CTextPos from, std::optional<CTextPos> to);
    CSearchResult FindPrevious(const CSearchSite& site, SearchUnits units, CTextPos from);
    std::optional<QString> FormatReplacement(
        const CSearchSite& site, SearchUnits units, const QString& format) const;
    template <class Search>
    CSearchResult Guarded(const CSearchSite& site, SearchUnits units, Search&& search);

    std::unique_ptr<Engine> m_engine; // the compiled expression and the results of the last search
    QString m_pattern;
    WholeWord m_wholeWord;
    bool m_found = false; // the last search found a match; its results are in m_engine
    SearchUnits m_lastUnits = SearchUnits::Lines;
    std::chrono::milliseconds m_timeLimit = CSearchText::DefaultTimeLimit;
    bool m_reportsFailures = true; // false for a copy that searches on another thread
};

// Compiles the pattern for a new search; null after writing "Error: expression
// %s is not valid in the regular expression:" with the engine's text and the
// pattern to the output panel.
std::unique_ptr<CRegexSearch> CreateRegexSearch(
    const QString& pattern, RegexCase matchCase, WholeWord wholeWord);
