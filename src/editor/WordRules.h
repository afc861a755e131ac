#pragma once

#include "editor/RowPos.h"

#include <QChar>

class CLineText;
class CSourceEdit;
class CTextLine;

// Where a word move stops: at the start of the next word or at the end of
// the word it is in.
enum class WordEdge { Start, End };

// The editor's words: runs of letters, digits, combining marks, '_' and '$';
// everything else, white space included, delimits words. A character outside
// the basic plane counts by its code point, so a pair never splits a word.
// Double-clicks, Ctrl+arrows, whole-word finds and word completion all read
// words so. Stateless; any thread that may read the text.
struct CWordRules {
    static bool IsDelimiter(QChar character);
    // Whether the unit at the index delimits words (a surrogate pair judged
    // as one code point); a missing line and an index outside the text do.
    static bool IsDelimiterAt(const CLineText& text, int index);
    static bool IsDelimiterInLine(const CTextLine* line, int index);
    // Whether text[start, end) has a delimiter or the text's edge on each side.
    static bool IsWholeWord(const CLineText& text, int start, int end);
};

// The position the word moves of a view reach from `pos` in its rows: past
// the next word boundary (or to the next row from a line's end), and back to
// the previous one (or to the previous row's end from a line's start).
CRowPos NextWordPos(const CSourceEdit& view, CRowPos pos, WordEdge edge);
CRowPos PrevWordPos(const CSourceEdit& view, CRowPos pos);
