#pragma once

#include "engines/runtime/Text.h"

#include <cstdint>
#include <vector>

namespace engines::jscript {

// The last successful match of any regular expression in a realm, which
// RegExp.$1 … $9, lastMatch, lastParen, leftContext, rightContext, input,
// index and lastIndex report.
struct RegExpState {
    Text input;
    // Start and end of the whole match and of each group (-1: no match).
    std::vector<qsizetype> captures;
    bool matched = false;
};

} // namespace engines::jscript
