#pragma once

#include <QString>
#include <memory>

class CColorClassTable;
class CKeywordMap;
class CSyntaxTag;

// The output keyword map: the words of the keyword folder "output" (its
// errors and warnings), one map for every output text of the process, so
// that error and warning words stand out in the output tabs and windows.
// Loaded once at start-up; while it is empty output is not coloured at all.
// UI thread only.

CKeywordMap& OutputKeywordMap();

// Loads every keyword file of the folder "output" into the map, keeping the
// words' case; only while the map is empty, so a second call reads nothing.
void LoadOutputKeywords();
void LoadOutputKeywords(CColorClassTable& table, const QString& toolsFolder);

// The scanner of an output text: the map's words and nothing else (output
// has no comments or strings); null while the map is empty.
std::unique_ptr<CSyntaxTag> MakeOutputRootTag();
