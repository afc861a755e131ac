#pragma once

#include "engines/runtime/Text.h"

#include <QStringView>
#include <vector>

namespace engines {

// Appends a replacement text for one match with $$, $&, $` (the text before
// the match), $' (the text after it) and $1 … $99 filled in; "$nn" takes
// two digits when the expression has that many groups, and a group number
// it does not have stays as written. A group that took no part is empty.
// `captures` are start and end of the match and of each group, as
// RegexSearch gives them. Raises TextTooLong as Text does.
void AppendRegexReplacement(
    Text& out, QStringView replacement, QStringView input, const std::vector<qsizetype>& captures);

} // namespace engines
