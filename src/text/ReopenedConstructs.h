#pragma once

#include "text/SyntaxTag.h"

#include <vector>

class CTextLine;

// The tags of lines about to be rescanned or removed that re-opened an
// earlier construct by taking its close tags away (a C# else re-opens its
// if; CSyntaxTag::ReopenedConstruct), held by handle while the edit runs.
// When such a tag went and nothing continues the construct in its place, the
// construct must be closed again where it was: the scan that made the
// closes runs again from the tag they followed. UI thread only.
class CReopenedConstructs {
public:
    // Notes the line's tags that re-opened a construct.
    void Collect(CTextLine& line);
    // The earliest place to scan again from: the tag the closes of a
    // re-opened construct followed, for every noted tag that is gone and
    // whose construct no tag of `madeOn` (null: none) continues now. Null
    // when there is none.
    CSyntaxTag* EarliestToClose(CTextLine* madeOn);

private:
    struct Entry {
        CTagHandle tag;
        CTagHandle construct;
        CTagHandle after;
    };
    std::vector<Entry> m_entries;
};
