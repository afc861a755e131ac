#pragma once

#include "text/SearchMatcher.h"
#include "text/SearchText.h"

#include <QString>
#include <optional>

class CLineIndex;
class CTextLine;

enum class SearchDirection { Forward, Backward };

// How a plain text is matched.
struct CSearchOptions {
    bool matchCase = false;
    bool wholeWord = false;
};

// What a find looks for: a plain text, which never spans lines, or, when
// `compiled` is given, a compiled expression that does its own walking.
struct CSearchQuery {
    QString text;
    CSearchOptions options;
    CSearchMatcher* compiled = nullptr;
};

// The searches of one document's text, for find and replace, word
// completion, the script objects and whatever searches a document without
// a view. A plain text is looked for line by line in each line's stored
// form (Latin-1 bytes or UTF-16) with the standard library's substring
// search, folded to lower case first when case does not matter; lower-casing
// maps one unit to one unit, so offsets in the folded text are offsets in
// the line. Searches by rows see only the lines shown; searches by lines
// see every line, folded or not. Failed results mean the expression gave up
// (the output panel says why). Made on the stack over the document's line
// index for one or many searches; the text must not change during a search.
// UI thread only, but for the searches CMatchPrefetch makes on other threads
// while the UI thread waits.
class CTextSearch final : public CSearchSite {
public:
    explicit CTextSearch(const CLineIndex& lines);

    // The first match at or after `from`.
    CSearchResult Forward(
        const CSearchQuery& query, CTextPos from, SearchUnits units = SearchUnits::Lines) const;
    // The match that ends nearest before `from`.
    CSearchResult Backward(
        const CSearchQuery& query, CTextPos from, SearchUnits units = SearchUnits::Lines) const;
    // Forward from `from` to the end, then once more from the start: a match
    // after the wrap must end at or before `stop`. `wrapped` tells the caller
    // which part the search is in and is set when it wraps.
    CSearchResult ForwardUpTo(const CSearchQuery& query, CTextPos from, CTextPos stop, bool& wrapped,
        SearchUnits units = SearchUnits::Lines) const;
    // The replacement for the last match the expression found at `at`, built
    // from the format ($1, $&, ...); nothing when there is no such match.
    std::optional<QString> FormatReplacement(
        CSearchMatcher& compiled, CTextPos at, const QString& format) const;

    // ---- CSearchSite ----
    const CLineIndex& SearchLineIndex() const override { return m_lines; }
    bool IsWordDelimiter(QChar character) const override;

private:
    const CLineIndex& m_lines;
};
