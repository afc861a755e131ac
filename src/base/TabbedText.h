#pragma once

#include <QColor>
#include <QSize>
#include <QStringView>

class QFontMetrics;
class QPainter;
class QPixmap;

// Tab-expanding text measurement and drawing for the editor's line painting.
// Tabs stop at multiples of the tab width measured from the text area's
// column 0, so a line measured or drawn in pieces gives the same positions as
// in one piece. Long runs are cut into tab-aligned chunks so that no single
// text call gets a very long string or a far coordinate. User-interface thread.

// What a view tells the measuring and drawing: its tab stops and geometry.
struct CTabbedTextLayout {
    int tabSize = 4; // characters
    int tabWidth = 32; // pixels: tabSize × character width
    int textLeft = 0; // x of the text area's left edge
    int columnZeroX = 0; // x of column 0: the left edge minus the horizontal scroll
    bool showWhiteSpace = false;
    QColor markerColor; // the "comment" colour class, for white-space markers
};

// The number of characters of a chunk that starts at a tab stop and ends on one.
int TabAlignedChunkLength(QStringView text, int tabSize);
inline constexpr int MaxDrawChunk = 256;
inline constexpr int MaxMeasureRun = 512;
inline constexpr int MaxDrawX = 28000;

// Extent of text[start, end) with tabs expanded (end -1: the whole text),
// measured from a tab stop.
QSize MeasureTabbedRange(
    int start, const CTabbedTextLayout& layout, const QFontMetrics& metrics, QStringView text, int end);
// The same over one line's text, in tab-aligned chunks when it is long.
QSize MeasureTabbedText(
    const CTabbedTextLayout& layout, int start, const QFontMetrics& metrics, QStringView lineText, int end);
// Draws text[start, start + count) at (x, y) (y is the top of the row) and
// returns the size it covered; white-space markers when the layout asks.
QSize DrawTabbedTextRun(
    const CTabbedTextLayout& layout, QPainter& painter, QStringView text, int start, int count, int x, int y);
// Draws the pixmap leaving pixels of the transparent colour untouched.
void DrawTransparentBitmap(QPainter& painter, const QPixmap& bitmap, int x, int y, QColor transparent);
