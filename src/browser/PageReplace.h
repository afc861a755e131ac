#pragma once

#include "browser/PageFind.h"

#include <functional>

class QWebEnginePage;

// Replacing matches in an editable page, with the search of PageFind.h.
// The replacement goes in as typed text, one engine edit step per match, so
// the engine's undo takes replacements back one by one. The answer comes
// later, on the UI thread; none when the page went first.
namespace pagereplace {

// Replaces the selection when it is a match of the query (its text equals
// the searched text, letter case aside unless the query matches case);
// otherwise searches for the next match and selects it. Answers whether it
// replaced, and whether a match is selected afterwards.
void ReplaceNext(QWebEnginePage& page, const CPageFindQuery& query, const QString& replacement,
    std::function<void(bool replaced, bool found)> done);
// Replaces every match from the top of the page down; answers how many.
void ReplaceAll(QWebEnginePage& page, const CPageFindQuery& query, const QString& replacement,
    std::function<void(int count)> done);

} // namespace pagereplace
