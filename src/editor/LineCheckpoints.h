#pragma once

#include <QtGlobal>
#include <functional>
#include <vector>

class CLineText;
class CTextLine;

// Distances along the long lines an editor shows, measured once: about every
// Step units a mark (at the start of a cell) keeps the distance from column 0,
// so that the caret's place, a click or a paint far along a line of millions
// of characters walks from the nearest mark instead of from column 0. A mark
// holds while the text up to it is unchanged (the line store's stamps tell);
// a change drops only the marks after it. What a distance is (pixels in a
// font with a tab width, display columns) is the owner's: one owner, one
// kind, told apart by `measure` (the tab width). Lines shorter than the
// store's long-line length are walked from column 0 as before. UI thread only.
class CLineCheckpoints {
public:
    struct Mark {
        int offset = 0;
        int distance = 0;
    };
    // The distance after text[from, to) when text[from] is at `distance`.
    using Walk = std::function<int(int from, int to, int distance)>;

    // The last mark at or before the offset ({0, 0} when the line keeps none).
    Mark AtOrBefore(const CLineText& text, int offset, int measure, const Walk& walk);
    // The last mark whose distance is at most `distance`.
    Mark AtOrBeforeDistance(const CLineText& text, int distance, int measure, const Walk& walk);

    static constexpr int Step = 2048;
    static constexpr std::size_t KeptLines = 8;

private:
    struct Line {
        const CTextLine* line = nullptr;
        int measure = 0;
        quint64 stamp = 0;
        std::vector<Mark> marks; // marks[0] is {0, 0}
    };
    // The line's entry brought up to date, or null when the line keeps none.
    Line* Entry(const CLineText& text, int measure);
    // Adds the mark after the last one; false at the end of the text.
    static bool Extend(Line& entry, const CLineText& text, const Walk& walk);

    std::vector<Line> m_lines; // the most recently asked first
};
