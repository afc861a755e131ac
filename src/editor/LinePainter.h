#pragma once

#include "editor/EditorPalette.h"
#include "editor/TextMetrics.h"

#include <QRect>

class CLineMarker;
class CTextLine;
class QPainter;

// What painting one row needs to know of its view, gathered once per paint.
struct CRowPaintContext {
    QPainter* painter = nullptr;
    const CTextMetrics* metrics = nullptr;
    const CEditorPalette* palette = nullptr;
    int columnZeroX = 0; // x of column 0: the text area's left minus the horizontal scroll
    int tabPixels = 32;
    int indentWidth = 4; // columns
    bool tabsAsSpaces = false;
    int lineHeight = 16;
    bool showWhiteSpace = false;
    bool coloring = true;
    bool highlightCaretLine = false; // "Highlight current line" in a view that is not an output view
    QChar endOfLineSymbol;
    QRect clip; // the part of the text area being painted
};

// The drawing of one line of the store in a row, in layers: background
// (background runs, whole-row runs, marked blocks, the caret line), then the
// text run by run in each run's class colour, then a selected part in the
// selection colours, then the end-of-line symbol; and the margin pictures of
// a line (fold box and markers). A line without materialised runs paints as
// one plain run without being given any. Stateless; UI thread only.
class CLinePainter {
public:
    // Fills the row's background inside the rectangle; `carriedBlock` is the
    // marked block begun on an earlier line and is updated for the next one.
    static void PaintBackground(const CRowPaintContext& context, const QRect& rect, CTextLine& line,
        bool caretLine, const CLineMarker*& carriedBlock);
    // Draws text[start, end) with x the x of text[start] and y the row's top;
    // returns the x after it.
    static int DrawRange(const CRowPaintContext& context, CTextLine& line, int start, int end, int x, int y);
    static int DrawText(const CRowPaintContext& context, CTextLine& line, int y);
    // The same in the selection colours over a filled background; with
    // `trailingBlank` one blank more, so that a selected line end shows.
    static int DrawSelected(const CRowPaintContext& context, CTextLine& line, int start, int end, int x,
        int y, bool trailingBlank);
    // The end-of-line symbol when white space is shown; the x after one blank.
    static int DrawEndOfLine(const CRowPaintContext& context, int x, int y);

    // The fold box and marker pictures of a line at (x, y), the glyph top.
    static void DrawMarkerGlyphs(QPainter& painter, const CTextLine& line, int x, int y, int rowHeight,
        const CEditorPalette& palette, bool codeFolding);
    static constexpr int GlyphSize = 9;
};
