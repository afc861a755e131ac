#pragma once

#include "editor/LineCheckpoints.h"
#include "editor/LineText.h"

#include <QFont>
#include <QFontMetrics>
#include <memory>
#include <vector>

class QPainter;
class QColor;

// How the editor measures and draws a line in its font. Every character has a
// whole-pixel advance (the font is hinted to whole pixels), cached per
// character, so that widths add up the same however a line is cut into runs
// and the caret stands exactly where the glyphs do. Tabs advance to the next
// multiple of the tab width in pixels measured from column 0. A cell is what
// the caret steps over: one character, a surrogate pair, or a character with
// the combining marks that follow it. Control characters show as their
// control pictures (U+2400 + code), so nothing the file holds is invisible.
// Characters the font lacks are drawn one by one at their own place, in the
// text's logical order (a right-to-left word reads in stored order, as it is
// edited). UI thread only.
class CTextMetrics {
public:
    explicit CTextMetrics(const QFont& font);

    const QFont& Font() const noexcept { return m_font; }
    int Height() const noexcept { return m_height; }
    int Ascent() const noexcept { return m_ascent; }
    int CharWidth() const noexcept { return m_charWidth; }

    // The advance of a BMP character (not a surrogate) as the editor draws it.
    int Advance(char16_t c) const;
    int PairAdvance(char16_t high, char16_t low) const;
    // What the editor draws for a character.
    static char16_t DisplayChar(char16_t c) noexcept;
    static bool IsCombiningMark(char16_t c) noexcept;

    // The length of the cell that starts at the offset (1 at the end).
    static int CellLength(const CLineText& text, int offset) noexcept;
    // The offset itself when a caret may stand there, else the start of its cell.
    static int CellStart(const CLineText& text, int offset) noexcept;

    // Distance from column 0 to the end of text[0, offset).
    int XOfOffset(const CLineText& text, int offset, int tabPixels) const;
    // The distance from column 0 after text[from, to) when text[from] starts at x.
    int XAfter(const CLineText& text, int from, int to, int x, int tabPixels) const;
    // The caret offset nearest to distance h from column 0: the nearer edge
    // of the cell under h, the later one on a tie; 0 at or left of column 0,
    // the length at or right of the text's end.
    int OffsetAtX(const CLineText& text, int h, int tabPixels) const;
    // Distance from column 0 to the end of the whole text.
    int Width(const CLineText& text, int tabPixels) const { return XOfOffset(text, text.Size(), tabPixels); }

    // What DrawText needs besides the text.
    struct DrawSpan {
        int from = 0; // offsets of the piece to draw
        int to = 0;
        int x = 0; // x of text[from]
        int columnZeroX = 0; // x of column 0 (tab stops)
        int tabPixels = 32;
        int baseline = 0;
        int clipLeft = 0; // cells wholly outside are skipped
        int clipRight = 0;
        bool showWhiteSpace = false;
    };
    // Draws the piece in the painter's pen; returns the x after it (after the
    // clip's right edge when drawing stopped there).
    int DrawText(
        QPainter& painter, const CLineText& text, const DrawSpan& span, const QColor& markerColor) const;

    struct Cache;

private:
    // Walks cells as XAfter does, for the checkpoints of long lines.
    CLineCheckpoints::Walk PixelWalk(const CLineText& text, int tabPixels) const;

    QFont m_font;
    QFontMetrics m_metrics;
    int m_height = 0;
    int m_ascent = 0;
    int m_charWidth = 0;
    std::shared_ptr<Cache> m_cache; // shared by every view with the same font
};

// Display columns: a tab advances to the next multiple of the tab width, a
// surrogate pair counts one column, every other unit one.
int CharToColumn(const CLineText& text, int count, int tabWidth);
// The first offset at or past the column, or the text's length.
int ColumnToChar(const CLineText& text, int column, int tabWidth);
