#pragma once

#include "editor/TextSearch.h"

#include <atomic>
#include <memory>
#include <vector>

// How many lines a CMatchPrefetch searches ahead at once, and how many
// lines a thread takes at a time.
struct CPrefetchShape {
    int windowLines = 1 << 17;
    int partLines = 1 << 12;
};

// The matches that forward searches find one after another, each from where
// the one before ended, searched ahead a window of lines at a time on
// several threads while the owning thread waits: for a Replace All, whose
// searches are most of its work. Only for queries whose every match lies
// within one line (a plain text, or an expression whose matcher gives a
// copy for lines), so that the lines of a window can be searched apart,
// each as the search from the last match before it would reach it.
//
// Its answers are those CTextSearch::Forward gives from the same position.
// Where it cannot answer, it asks Forward itself and stops searching ahead:
// a position other than where its last match ended, a part of a window a
// search failed in (the owner's own search then fails or finds, and
// reports, as usual). At the end of the text it asks Forward from there, so
// that an expression is left as its own last search would leave it.
//
// The caller may change the lines before the line of the last match it was
// given, nothing else; lines may not come or go. The other threads only
// read the line store, and only while the owning thread waits for them:
// lines kept as pieces, which a view gathers, are gathered first.
// Made on the stack of one command; owning thread only.
class CMatchPrefetch {
public:
    // Null when the query's matches may span lines.
    static std::unique_ptr<CMatchPrefetch> For(
        const CTextSearch& search, const CSearchQuery& query, CTextPos start, CPrefetchShape shape = {});

    // The first match at or after `from` to the end of the text.
    CSearchResult Forward(CTextPos from);

private:
    struct alignas(64) CPart { // parts are written by different threads
        CTextPos from; // where the search that reaches the part's first line stands
        CTextPos stop; // the end of the part's last line
        std::vector<CSearchRange> found;
        bool failed = false;
    };

    CMatchPrefetch(const CTextSearch& search, const CSearchQuery& query, CTextPos start, CPrefetchShape shape,
        std::vector<std::unique_ptr<CSearchMatcher>> copies);

    enum class Window { Searched, End, Unable };

    CTextPos LineEnd(int line) const;
    // Searches the next window's parts.
    Window SearchNextWindow();
    // Gathers the pieces of the lines that keep them, as a search would,
    // so that the other threads' views only read; false when memory ran out.
    bool GatherPieces(int firstLine, int endLine) const;
    void SearchParts(CSearchMatcher* copy);
    void SearchPart(CPart& part, CSearchMatcher* copy) const;
    // Forward's own answer; nothing is searched ahead from then on.
    CSearchResult AskForward(CTextPos from);

    const CTextSearch& m_search;
    CSearchQuery m_query;
    CPrefetchShape m_shape;
    // One per thread (the first is the owning thread's); none for a plain text.
    std::vector<std::unique_ptr<CSearchMatcher>> m_copies;
    int m_threads = 1;
    CTextPos m_start;
    int m_nextLine; // the first line of the next window
    std::vector<CPart> m_parts; // the window's, in line order; kept for their storage
    int m_partCount = 0;
    std::atomic<int> m_nextPart = 0; // the next part a thread takes
    int m_part = 0; // of the next match to give
    std::size_t m_index = 0;
    CTextPos m_expected; // where the next search must start to be answered here
    bool m_active = true;
};
