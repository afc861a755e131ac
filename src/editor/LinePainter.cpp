/*
 * Paints one text row in layers: the background with its colour runs and marked blocks, then the
 * text, a selected stretch or the end-of-line sign, and the margin glyphs. PaintBackground has to
 * come before the text, as its fills would cover it. It also passes an open block from row to row
 * through carriedBlock, so rows must be painted from top to bottom with the same variable. The
 * drawing methods return the x where the next piece starts, which lets a caller chain them along
 * the row.
 */
#include "editor/LinePainter.h"

#include "text/LineMarker.h"
#include "text/TabConversion.h"
#include "text/TextLine.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <vector>

namespace {

constexpr int FarRight = 32000; // how far a whole-row fill reaches past its start

// The part of a fill that lies in the rectangle; empty when nothing is left
// or the rectangle is not well formed (top below bottom, bottom below 65535,
// left below right).
QRect ClipToRect(int left, int right, const QRect& rect)
{
    // QRect::right() is the last pixel inside, so 1 is added to get an exclusive edge. For a
    // rectangle at 10 with width 100, a fill from 50 to 32050 is cut to 50 up to 110.
    const int clippedLeft = std::max(left, rect.left());
    const int clippedRight = std::min(right, rect.right() + 1);
    if (clippedLeft >= clippedRight || rect.top() > rect.bottom() || rect.bottom() >= 65535)
        return {};
    return QRect(clippedLeft, rect.top(), clippedRight - clippedLeft, rect.height());
}

void Fill(QPainter& painter, int left, int right, const QRect& rect, const QColor& color)
{
    const QRect fill = ClipToRect(left, right, rect);
    if (!fill.isEmpty())
        painter.fillRect(fill, color);
}

QColor TextColorOf(const CRowPaintContext& context, ColorClassId colorClass)
{
    // Class 0 takes the plain colour even with colouring on, so the palette is asked for a run
    // colour only for other classes.
    if (context.coloring && colorClass != 0)
        return context.palette->RunTextColor(colorClass);
    return context.palette->Color(EditorColor::PlainText);
}

QColor FillColorOf(const CRowPaintContext& context, ColorClassId colorClass)
{
    if (context.coloring && colorClass != 0)
        return context.palette->RunFillColor(colorClass);
    return context.palette->Color(EditorColor::BackgroundWindow);
}

// Takes the carried marker out of the caller's variable and returns it together with the line's
// own block markers. The caller has to set the variable again if a block is still open after this
// line.
std::vector<const CLineMarker*> BlockCandidates(const CTextLine& line, const CLineMarker*& carried)
{
    std::vector<const CLineMarker*> candidates;
    std::vector<CLineMarker*> markers;
    if (line.HasMarkerList())
        markers = line.Markers();
    // A carried marker that belongs to this very line is already in its list and must not be
    // counted twice. One from an earlier line goes first, as its block is open from the start of
    // the row.
    if (carried && std::find(markers.begin(), markers.end(), carried) == markers.end())
        candidates.push_back(carried);
    carried = nullptr;
    for (const CLineMarker* marker : markers) {
        if (marker->IsBlockMarker())
            candidates.push_back(marker);
    }
    return candidates;
}

// Background runs: a whole-row run keeps the window colour over the indent,
// a run of positive length fills under its text, a run of length 0 fills to
// the right edge.
int PaintBackgroundRuns(
    const CRowPaintContext& context, const QRect& rect, CTextLine& line, const CLineText& text)
{
    // The result is the x up to which the row is painted; the caller fills the rest with the
    // window colour.
    QPainter& painter = *context.painter;
    int x = context.columnZeroX;
    if (!line.HasMaterialisedRuns())
        return x; // the single "background window" run of length 0: the window colour follows
    int column = 0;
    for (const CColorRun run : line.BackgroundRuns()) {
        const QColor color = FillColorOf(context, run.m_class);
        // A negative length marks the whole-row run. It ends the loop, so runs after it are not
        // looked at, and the value returned leaves nothing for the caller to fill.
        if (run.m_length < 0) {
            const int leading = LeadingWhiteSpaceLength(line);
            int level
                = IndentColumns(text.Mid(0, leading), nullptr, context.indentWidth, context.tabsAsSpaces);
            // The limit keeps the coloured part from starting further right than the run allows; a
            // negative limit means there is none. With level 2 and tabPixels 32, the first 64
            // pixels keep the window colour.
            if (run.m_indentLimit >= 0)
                level = std::min<int>(level, run.m_indentLimit);
            const int g = level * context.tabPixels;
            if (g < 0) {
                Fill(painter, x, x + FarRight, rect, color);
            } else {
                if (g > 0)
                    Fill(painter, x, x + g, rect, context.palette->Color(EditorColor::BackgroundWindow));
                Fill(painter, x + g, x + FarRight, rect, color);
            }
            return rect.right() + 1;
        }
        if (run.m_length > 0) {
            // A run longer than the text is cut at its end, so that measuring stays inside the
            // line.
            const int end = std::min(column + run.m_length, text.Size());
            // XAfter works with distances from column 0, so columnZeroX is taken off the start and
            // added back to the result.
            const int after = context.columnZeroX
                + context.metrics->XAfter(text, column, end, x - context.columnZeroX, context.tabPixels);
            Fill(painter, x, after, rect, color);
            x = after;
            column = end;
        } else {
            Fill(painter, x, rect.right() + 1, rect, color);
            x = rect.right() + 1;
        }
    }
    return x;
}

} // namespace

void CLinePainter::PaintBackground(const CRowPaintContext& context, const QRect& rect, CTextLine& line,
    bool caretLine, const CLineMarker*& carriedBlock)
{
    QPainter& painter = *context.painter;
    const CLineText text(&line);
    if (context.highlightCaretLine && caretLine) {
        // The caret line's colour replaces both runs and blocks, so no block is painted on this
        // row.
        painter.fillRect(rect, context.palette->Color(EditorColor::BackgroundCurrentLine));
        // The block still has to reach the next line.
        for (const CLineMarker* marker : BlockCandidates(line, carriedBlock))
            carriedBlock = marker->m_kind == CLineMarker::BlockStartKind ? marker : nullptr;
        return;
    }
    const int x = PaintBackgroundRuns(context, rect, line, text);
    Fill(painter, x, rect.right() + 1, rect, context.palette->Color(EditorColor::BackgroundWindow));

    // Marked blocks, in order: the block carried from an earlier line, then
    // this line's block starts and ends.
    const std::vector<const CLineMarker*> candidates = BlockCandidates(line, carriedBlock);
    std::vector<CLineMarker*> own;
    if (line.HasMarkerList())
        own = line.Markers();
    // A marker's character counts in its own line. For one carried from an earlier line the block
    // begins at column 0 here, and for one on this line the position is held within the current
    // text.
    auto xOf = [&](const CLineMarker* marker) {
        const bool onThisLine = std::find(own.begin(), own.end(), marker) != own.end();
        const int character = onThisLine ? std::clamp(marker->m_char, 0, text.Size()) : 0;
        return context.columnZeroX + context.metrics->XOfOffset(text, character, context.tabPixels);
    };
    const QColor block = context.palette->Color(EditorColor::BackgroundBlock);
    for (std::size_t i = 0; i < candidates.size();) {
        const CLineMarker* marker = candidates[i];
        if (marker->m_kind == CLineMarker::BlockStartKind) {
            const int startX = xOf(marker);
            // A start with nothing after it runs on to the next line. The fill then covers the
            // text, one blank and one pixel more, and the marker is handed on; in the other cases
            // carriedBlock stays null, as BlockCandidates left it.
            if (i + 1 == candidates.size()) {
                const int endX = context.columnZeroX + context.metrics->Width(text, context.tabPixels)
                    + context.metrics->Advance(u' ') + 1;
                Fill(painter, startX, endX, rect, block);
                carriedBlock = marker;
                break;
            }
            const CLineMarker* next = candidates[i + 1];
            if (next->m_kind == CLineMarker::BlockEndKind)
                Fill(painter, startX, xOf(next), rect, block);
            // The start and the marker after it are used up together.
            i += 2;
        } else {
            // An end with no start before it closes a block whose start was not carried here, so
            // the fill begins at column 0.
            Fill(painter, context.columnZeroX, xOf(marker), rect, block);
            ++i;
        }
    }
}

namespace {

// A piece of a row to draw: text[from, to) with text[from] at x, y the row's top.
CTextMetrics::DrawSpan SpanOf(const CRowPaintContext& context, int from, int to, int x, int y)
{
    CTextMetrics::DrawSpan span;
    span.from = from;
    span.to = to;
    span.x = x;
    span.columnZeroX = context.columnZeroX;
    span.tabPixels = context.tabPixels;
    // Text is placed by its baseline while rows are placed by their top, hence the ascent.
    span.baseline = y + context.metrics->Ascent();
    span.clipLeft = context.clip.left();
    // Exclusive, like the right edge in ClipToRect; DrawRange compares x with it to stop early.
    span.clipRight = context.clip.right() + 1;
    span.showWhiteSpace = context.showWhiteSpace;
    return span;
}

} // namespace

// Draws text[start, end) run by run, each in its class's colour, with text[start] at x. Runs
// before the start are only counted, to find where the later ones lie.
int CLinePainter::DrawRange(
    const CRowPaintContext& context, CTextLine& line, int start, int end, int x, int y)
{
    const CLineText text(&line);
    // The start is clamped first because it is the lower bound for the end: a reversed range
    // becomes empty, and std::clamp needs bounds in order.
    start = std::clamp(start, 0, text.Size());
    end = std::clamp(end, start, text.Size());
    QPainter& painter = *context.painter;
    CTextMetrics::DrawSpan span = SpanOf(context, start, end, x, y);
    const QColor markerColor = context.palette->Color(EditorColor::Comment);
    // Without materialised runs the line is one plain run and goes out in a single call.
    if (!line.HasMaterialisedRuns()) {
        painter.setPen(TextColorOf(context, PlainTextClass));
        return context.metrics->DrawText(painter, text, span, markerColor);
    }
    int runStart = 0;
    const CColorRunView runs = line.ColorRuns();
    for (auto it = runs.begin(); it != runs.end() && runStart < end; ++it) {
        const CColorRun run = *it;
        // The last run reaches to the end of the range whatever its stored length, so no text is
        // left undrawn. With runs of 5, 3 and a last one, the range 4 to 10 is drawn as 4 to 5, 5
        // to 8 and 8 to 10.
        const int runEnd = it.IsLast() ? std::max(end, runStart) : runStart + std::max(0, run.m_length);
        const int from = std::max(start, runStart);
        const int to = std::min(end, runEnd);
        if (from < to) {
            painter.setPen(TextColorOf(context, run.m_class));
            span.from = from;
            span.to = to;
            span.x = x;
            x = context.metrics->DrawText(painter, text, span, markerColor);
            // The x returned here lies at or past the clip's right edge and need not be the end of
            // the range.
            if (x >= span.clipRight) // nothing more shows in the row
                return x;
        }
        runStart = runEnd;
    }
    return x;
}

int CLinePainter::DrawText(const CRowPaintContext& context, CTextLine& line, int y)
{
    return DrawRange(context, line, 0, line.Length(), context.columnZeroX, y);
}

// Draws a selected stretch in one colour over a band of its own and returns the band's right edge,
// trailing blank included. Run colours are not used here, and white-space marks take the selected
// text's colour too.
int CLinePainter::DrawSelected(
    const CRowPaintContext& context, CTextLine& line, int start, int end, int x, int y, bool trailingBlank)
{
    const CLineText text(&line);
    start = std::clamp(start, 0, text.Size());
    end = std::clamp(end, start, text.Size());
    QPainter& painter = *context.painter;
    // The width is measured ahead of drawing, since the band has to be filled before the text goes
    // on top.
    int right = context.columnZeroX
        + context.metrics->XAfter(text, start, end, x - context.columnZeroX, context.tabPixels);
    if (trailingBlank)
        right += context.metrics->Advance(u' ');
    // The width is kept from going negative, and cutting the band to the clip leaves neighbouring
    // areas untouched.
    const QRect band(x, y, std::max(0, right - x), context.lineHeight);
    painter.fillRect(
        band.intersected(context.clip), context.palette->Color(EditorColor::SelectionBackground));
    const CTextMetrics::DrawSpan span = SpanOf(context, start, end, x, y);
    const QColor selected = context.palette->Color(EditorColor::SelectedText);
    painter.setPen(selected);
    context.metrics->DrawText(painter, text, span, selected);
    return right;
}

int CLinePainter::DrawEndOfLine(const CRowPaintContext& context, int x, int y)
{
    if (context.showWhiteSpace && !context.endOfLineSymbol.isNull() && x < context.clip.right()) {
        context.painter->setPen(context.palette->Color(EditorColor::Comment));
        context.painter->drawText(QPoint(x, y + context.metrics->Ascent()), QString(context.endOfLineSymbol));
    }
    // The advance is one blank whether or not the sign was drawn, so turning white space on does
    // not shift what follows.
    return x + context.metrics->Advance(u' ');
}

namespace {

void DrawFoldBox(QPainter& painter, int x, int y, bool expanded)
{
    constexpr int size = CLinePainter::GlyphSize;
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.setBrush(Qt::white);
    // Qt's outline with a one-pixel pen comes out one pixel larger than the given size, so size -
    // 1 makes the box exactly GlyphSize wide.
    painter.drawRect(x, y, size - 1, size - 1);
    painter.setPen(Qt::black);
    const int middle = size / 2;
    painter.drawLine(x + 2, y + middle, x + size - 3, y + middle);
    // The second stroke turns the minus of an expanded line into the plus of a collapsed one.
    if (!expanded)
        painter.drawLine(x + middle, y + 2, x + middle, y + size - 3);
    painter.setBrush(Qt::NoBrush);
}

// The marker pictures by kind: breakpoints (0 set, 2 disabled), the
// execution point (4), and the other kinds as small shapes of their own.
void DrawMarkerPicture(QPainter& painter, int kind, int x, int y)
{
    constexpr int size = CLinePainter::GlyphSize;
    // The half-pixel shift puts the one-pixel outline on pixel centres, which keeps it sharp under
    // antialiasing.
    const QRectF box(x + 0.5, y + 0.5, size - 1, size - 1);
    painter.setRenderHint(QPainter::Antialiasing, true);
    switch (kind) {
    case 0:
        painter.setPen(QColor(0x80, 0, 0));
        painter.setBrush(QColor(0xE0, 0x20, 0x20));
        painter.drawEllipse(box);
        break;
    case 1:
        painter.setPen(QColor(0x80, 0, 0));
        painter.setBrush(QColor(0xE0, 0x20, 0x20));
        painter.drawEllipse(box);
        painter.setPen(Qt::white);
        painter.drawLine(QPointF(x + 2.5, y + size / 2.0), QPointF(x + size - 2.5, y + size / 2.0));
        break;
    case 2:
    case 3:
        painter.setPen(QColor(0xC0, 0x20, 0x20));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(box);
        break;
    case 4:
    case 5: {
        QPainterPath arrow;
        arrow.moveTo(x, y + 2);
        arrow.lineTo(x + 4, y + 2);
        arrow.lineTo(x + 4, y);
        arrow.lineTo(x + size - 1, y + size / 2.0);
        arrow.lineTo(x + 4, y + size - 1);
        arrow.lineTo(x + 4, y + size - 3);
        arrow.lineTo(x, y + size - 3);
        arrow.closeSubpath();
        painter.setPen(QColor(0x60, 0x60, 0));
        painter.setBrush(kind == 4 ? QColor(0xFF, 0xE0, 0x20) : QColor(0x40, 0xC0, 0x40));
        painter.drawPath(arrow);
        break;
    }
    // DrawMarkerGlyphs lets through kinds 0 to 9 except the two block kinds, so what arrives here
    // is 6 or above; 7 differs only in its fill.
    default: {
        QPainterPath diamond;
        diamond.moveTo(x + size / 2.0, y);
        diamond.lineTo(x + size, y + size / 2.0);
        diamond.lineTo(x + size / 2.0, y + size);
        diamond.lineTo(x, y + size / 2.0);
        diamond.closeSubpath();
        painter.setPen(QColor(0, 0x40, 0x80));
        painter.setBrush(kind == 7 ? QColor(0x40, 0x80, 0xFF) : QColor(0x40, 0xC0, 0xC0));
        painter.drawPath(diamond);
        break;
    }
    }
    // Brush and antialiasing are put back for the next drawing, but the pen is left changed, so
    // later code must set its own.
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, false);
}

} // namespace

// Draws the fold box at x and the marker pictures in a second column to its right. Pictures on the
// same line share one place, so a later marker covers an earlier one.
void CLinePainter::DrawMarkerGlyphs(QPainter& painter, const CTextLine& line, int x, int y, int rowHeight,
    const CEditorPalette& palette, bool codeFolding)
{
    if (line.HasChildren() && codeFolding)
        DrawFoldBox(painter, x, y, line.IsExpanded());
    if (!line.HasMarkerList())
        return;
    for (const CLineMarker* marker : line.Markers()) {
        const int kind = marker->m_kind;
        // Negative kinds get a band instead of a picture, from the painter's left edge to just
        // past x. It is centred near y, which is the glyph's top: with y 100 and a row height of
        // 16 it spans 94 to 110, both included.
        if (kind < 0) {
            painter.fillRect(QRect(QPoint(0, y - rowHeight / 2 + 2), QPoint(x + 1, y + rowHeight / 2 + 2)),
                palette.Color(EditorColor::BackgroundBookmark));
        } else if (kind < 10 && kind != CLineMarker::BlockStartKind && kind != CLineMarker::BlockEndKind) {
            DrawMarkerPicture(painter, kind, x + GlyphSize + 2, y);
        }
    }
}
