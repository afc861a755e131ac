#pragma once

#include "text/LineEditSite.h"

#include <iterator>

// What the colouring benchmarks share: an edit site that ignores what line
// edits report, and a function of the kind real C-like sources hold.

namespace colouringbench {

class CQuietSite : public CLineEditSite {
public:
    CTabSettings TabSettings() const override { return {}; }
    void RecolorLine(CTextLine&, int) override { }
    void LineNeedsScan(int) override { }
    void LineLengthDidChange(int) override { }
    void LineNeedsRepaint(CTextLine&) override { }
};

// A function of the kind real sources hold: keywords, strings, line and
// block comments, blank and plain lines; 20 lines, repeated.
inline const char* const Source[] = {
    "/* Returns the number of items that match the filter.",
    "   The filter may be empty. */",
    "static int CountMatching(const Item* items, int count, const char* filter)",
    "{",
    "    int matches = 0; // running total",
    "    for (int i = 0; i < count; ++i) {",
    "        const Item& item = items[i];",
    "        if (item.name == nullptr)",
    "            continue;",
    "        if (filter == nullptr || strstr(item.name, filter) != nullptr)",
    "            ++matches;",
    "        else if (item.flags & ItemHidden)",
    "            Log(\"hidden item \\\"%s\\\" skipped\", item.name);",
    "    }",
    "",
    "    switch (matches) {",
    "    case 0: return -1; // nothing found",
    "    default: break;",
    "    }",
    "    return matches;",
};
constexpr int SourceLines = int(std::size(Source));

} // namespace colouringbench
