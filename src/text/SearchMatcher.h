#pragma once

#include "text/TextPos.h"

#include <QString>
#include <memory>
#include <optional>

class CLineIndex;

// A found range: start, and end just after the match. In the operations whose
// names end in Lines the positions' m_line is a document line number; in those
// ending in Rows it is a row of the document's CLineIndex (hidden lines are
// skipped). An offset equal to the line's length stands for the line end.
struct CSearchRange {
    CTextPos start;
    CTextPos end;
    constexpr bool operator==(const CSearchRange&) const = default;
};

enum class SearchStatus { Found, NotFound, Failed };
enum class WholeWord { No, Yes };

// The answer of one search operation. Failed means the engine gave up (time
// limit, too complex, out of memory, bad expression): the message has been
// written to the output panel and is kept here so that the caller can stop
// its command without a second message.
struct CSearchResult {
    SearchStatus status = SearchStatus::NotFound;
    CSearchRange range;
    QString error;

    explicit operator bool() const noexcept { return status == SearchStatus::Found; }
    static CSearchResult Found(CSearchRange range) { return { SearchStatus::Found, range, {} }; }
    static CSearchResult Failure(const QString& message) { return { SearchStatus::Failed, {}, message }; }
};

// What a search needs of the editor whose document it walks. The editor view
// implements it; searches call up only through it.
class CSearchSite {
public:
    virtual ~CSearchSite() = default;
    // The document's line store, walked in place and never copied.
    virtual const CLineIndex& SearchLineIndex() const = 0;
    // The editor's word-delimiter test, used by whole-word searches.
    virtual bool IsWordDelimiter(QChar character) const = 0;
};

// The one interface of the editor's regular-expression searches (find and
// replace, word completion, the script find objects); `CRegexSearch` and
// `CClassicRegexSearch` implement it, the classic one only in part: an
// operation it does not offer finds nothing. A search object is made for one
// pattern and its flags and used for any number of searches; the results of
// the last search stay valid until the next one. The text must not change
// during a search. Owned and used by one thread at a time (the UI thread for
// editor searches).
class CSearchMatcher {
public:
    CSearchMatcher() = default;
    CSearchMatcher(const CSearchMatcher&) = delete;
    CSearchMatcher& operator=(const CSearchMatcher&) = delete;
    virtual ~CSearchMatcher() = default;

    virtual int FirstCapability() const = 0;
    virtual int SecondCapability() const = 0;

    // The replacement for the last match built from a format; none when there
    // is no match to format or the format is empty (the classic matcher also
    // when it put in no group).
    virtual std::optional<QString> FormatReplacementInLines(
        const CSearchSite& site, CTextPos position, const QString& format)
        = 0;
    virtual std::optional<QString> FormatReplacementInRows(
        const CSearchSite& site, CTextPos position, const QString& format)
        = 0;
    // Group `index` of the last match (0 is the whole match), when it took part.
    virtual std::optional<CSearchRange> GetSubmatch(int index) const = 0;
    // Whether the format gives itself for every match, so that the
    // replacement is known before any search.
    virtual bool FormatsToItself(const QString&) const { return false; }
    // When every match lies within one line: a search object of the same
    // pattern for another thread, so that lines may be searched apart; it
    // reports no failure to the output panel (its owner searches again on
    // its own thread where it failed). Null when the pattern may span lines
    // or the matcher offers none.
    virtual std::unique_ptr<CSearchMatcher> CopyForLines() const { return nullptr; }

    // One search from `from` to the end of the text; with whole word on, a
    // first match that is not a whole word ends the search.
    virtual CSearchResult FindFirstInLines(const CSearchSite& site, CTextPos from) = 0;
    virtual CSearchResult FindFirstInRows(const CSearchSite& site, CTextPos from) = 0;
    // The first acceptable match between `from` and the end of the text.
    virtual CSearchResult FindNextInLinesToEnd(const CSearchSite& site, CTextPos from) = 0;
    virtual CSearchResult FindNextInRowsToEnd(const CSearchSite& site, CTextPos from) = 0;
    // The first acceptable match between `from` and `to`.
    virtual CSearchResult FindNextInLines(const CSearchSite& site, CTextPos from, CTextPos to) = 0;
    virtual CSearchResult FindNextInRows(const CSearchSite& site, CTextPos from, CTextPos to) = 0;
    // The match that ends nearest before `from`, with its earliest start.
    virtual CSearchResult FindPreviousInLines(const CSearchSite& site, CTextPos from) = 0;
    virtual CSearchResult FindPreviousInRows(const CSearchSite& site, CTextPos from) = 0;
};
