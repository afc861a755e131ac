#pragma once

#include <QRect>

// Where a source editor view stands and how large its parts are: the scroll
// position in rows and columns, the margin, the row height and character
// width of its font, and the text area; pixels unless named otherwise. Held
// by the view and set by its layout; UI thread only.
struct CViewGeometry {
    // The margin: the fold column and the pictures take this much before the
    // line numbers; folds toggle from clicks at x up to FoldColumnRight.
    static constexpr int MarginGlyphWidth = 22;
    static constexpr int FoldColumnRight = 13;
    static constexpr int TopMargin = 2;

    int firstRow = 0;
    int firstColumn = 0;
    int pageRows = 0; // whole rows that fit in the text area
    int marginWidth = MarginGlyphWidth;
    bool marginShown = true;
    int lineNumberCells = 3; // digits of the line count, the colon and a blank, at least 3
    int topMargin = TopMargin;
    int lineHeight = 16;
    int charWidth = 8;
    int lineSpacing = 0;
    QRect textRect; // left at the margin's width, top at topMargin
    int textOriginX = MarginGlyphWidth; // x of column 0
    int tabPixels = 32;
    bool syncingBars = false; // the scroll bars are being set from the view
    int wheelRemainder = 0; // wheel steps too small for a row, kept for the next ones
    // Columns a position was brought into view at beyond the widest line's
    // character count (tabs and wide characters take more than one column).
    int columnReach = 0;
};
