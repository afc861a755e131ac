/*
 * Draws one paint event of an editor view in layers: window background, margin, text rows with
 * their selection, then the caret bars on top. The constructor gathers what the rows share into
 * one context; PaintTextRows adds the row's clip and sets the selection flags that PaintRow reads.
 * The marked block in force is carried down in m_carriedBlock, so rows are walked from the first
 * shown one, even those that are not drawn. RowTop and RowAt convert between rows and pixels.
 */
#include "editor/ViewPainter.h"

#include "base/HelperPreferences.h"
#include "documents/DocumentSettings.h"
#include "documents/SourceDoc.h"
#include "editor/EditorDragDrop.h"
#include "editor/EditorSettings.h"
#include "editor/SourceEdit.h"
#include "editor/WordUnderlines.h"
#include "text/LineMarker.h"
#include "text/TextLine.h"

#include <QPaintEvent>
#include <QPainter>

CViewPainter::CViewPainter(CSourceEdit& view, QPainter& painter)
    : m_view(view)
    , m_painter(painter)
    , m_geometry(view.Geometry())
{
    m_context.painter = &painter;
    m_context.metrics = &view.Metrics();
    m_context.palette = &EditorPalette();
    m_context.columnZeroX = m_geometry.textOriginX;
    m_context.tabPixels = m_geometry.tabPixels;
    m_context.indentWidth = view.TabSettings().indentWidth;
    m_context.tabsAsSpaces = view.TabSettings().tabsAsSpaces;
    m_context.lineHeight = m_geometry.lineHeight;
    m_context.showWhiteSpace = view.IsShowWhiteSpace();
    m_context.coloring = EditorSettings().coloring;
    // An output view has no caret line highlight, whatever the setting says.
    m_context.highlightCaretLine = EditorSettings().highlightCurrentLine && !view.IsOutputView();
    m_context.endOfLineSymbol = GetWhiteSpaceMarkers().endOfLine;
}

int CViewPainter::RowTop(int row) const
{
    // With firstRow 10, topMargin 2 and lineHeight 16, row 12 starts at 2 + 2 * 16 = 34. Rows
    // above the first get a top above the margin, which the outline relies on.
    return m_geometry.topMargin + (row - m_geometry.firstRow) * m_geometry.lineHeight;
}

int CViewPainter::RowAt(int y) const
{
    // Division rounds towards zero, so without this test a y of 0 under a top margin of 2 would
    // give (0 - 2) / 16 = 0 and count as the first row.
    if (y < m_geometry.topMargin)
        return m_geometry.firstRow - 1;
    return m_geometry.firstRow + (y - m_geometry.topMargin) / m_geometry.lineHeight;
}

void CViewPainter::Paint(const QPaintEvent& event)
{
    m_painter.setFont(m_view.Metrics().Font());
    const CEditorPalette& palette = *m_context.palette;
    const QRect update = event.rect();
    m_painter.fillRect(update, palette.Color(EditorColor::BackgroundWindow));
    // Without an index the paint ends at the background: no margin, rows or caret.
    if (!m_view.Index())
        return;
    if (update.left() < m_geometry.textRect.left())
        PaintMargin(update);
    PaintTextRows(event.region());
    // The caret comes after the rows, whose backgrounds would cover it. The clip keeps a caret
    // scrolled out to the left from being drawn over the margin.
    if (m_view.IsCaretDrawn()) {
        m_painter.setClipRect(m_geometry.textRect);
        m_painter.fillRect(m_view.Caret().Rect(), palette.Color(EditorColor::PlainText));
    }
    // The clip is set again because the caret's branch above may not have run.
    if (m_view.DropCaret()) {
        m_painter.setClipRect(m_geometry.textRect);
        m_painter.fillRect(CEditorDragDrop(m_view).DropCaretRect(), palette.Color(EditorColor::PlainText));
    }
}

void CViewPainter::PaintMargin(const QRect& update)
{
    if (!m_geometry.marginShown)
        return;
    const CEditorPalette& palette = *m_context.palette;
    m_painter.save();
    m_painter.setClipRect(update);
    // QRect::bottom() is the last pixel inside the rectangle, so the + 1 turns it into a height
    // counted from 0.
    m_painter.fillRect(QRect(0, 0, m_geometry.textRect.left(), m_geometry.textRect.bottom() + 1),
        palette.Color(EditorColor::BackgroundMargin));
    // Rows past the last line have no number: the margin stays empty there.
    const int lastRow = std::min(m_geometry.firstRow + m_geometry.pageRows, m_view.LastRow());
    // Only the rows the update reaches: laying out a number costs more than
    // drawing a row of text, and a margin update is often a row or two.
    const int firstShown = std::max(m_geometry.firstRow, RowAt(update.top()));
    // With firstRow 10, a top margin of 2 and rows of 16 pixels, an update from y 20 to 40 gives
    // rows 11 to 12. An update that begins in the top margin gives row 9, which the maximum above
    // raises to 10.
    const int lastShown = std::min(lastRow, RowAt(update.bottom()));
    if (EditorSettings().showLineNumbers)
        PaintLineNumbers(firstShown, lastShown);
    const bool folding = DocumentSettings().codeFolding;
    // Centres the glyph in the row, one pixel lower; in rows under 10 pixels it starts at the
    // row's top.
    const int glyphOffset
        = m_geometry.lineHeight < 10 ? 0 : (m_geometry.lineHeight - CLinePainter::GlyphSize) / 2 + 1;
    for (int row = firstShown; row <= lastShown; ++row) {
        if (const CTextLine* line = m_view.GetVisibleLine(row))
            CLinePainter::DrawMarkerGlyphs(
                m_painter, *line, 2, RowTop(row) + glyphOffset, m_geometry.lineHeight, palette, folding);
    }
    m_painter.restore();
}

void CViewPainter::PaintLineNumbers(int firstRow, int lastRow)
{
    m_painter.setPen(m_context.palette->Color(EditorColor::LineNumbers));
    // Numbers are right-aligned, ending one character before the margin's edge. With a margin of
    // 60 and characters of 8 pixels, right is 52 and the four characters of "120:" start at 52 -
    // 32 = 20.
    const int right = m_geometry.marginWidth - m_geometry.charWidth;
    for (int row = firstRow; row <= lastRow; ++row) {
        // The number shown is the line's, not the row's, so it jumps across lines hidden in a
        // fold. Lines count from 0 and are shown from 1.
        const int line = m_view.RowToLine(row);
        if (line < 0)
            continue;
        const QString text = QString::number(line + 1) + u':';
        m_painter.drawText(QPoint(right - int(text.size()) * m_geometry.charWidth,
                               RowTop(row) + m_context.metrics->Ascent()),
            text);
    }
    m_painter.setPen(m_context.palette->Color(EditorColor::PlainText));
}

// A row not drawn still decides the marked block the rows below it are in.
void CViewPainter::SkipMarkers(const CTextLine& line)
{
    if (!line.HasMarkerList())
        return;
    // Markers are taken in list order and the last start or end wins: an end followed by a start
    // leaves the new block open for the rows below.
    for (const CLineMarker* marker : line.Markers()) {
        if (marker->m_kind == CLineMarker::BlockStartKind)
            m_carriedBlock = marker;
        else if (marker->m_kind == CLineMarker::BlockEndKind)
            m_carriedBlock = nullptr;
    }
}

void CViewPainter::PaintTextRows(const QRegion& update)
{
    CSourceDoc* document = m_view.Document();
    const QRect area = update.boundingRect().intersected(m_geometry.textRect);
    if (area.isEmpty())
        return;
    m_painter.save();
    // The row test below uses the bounding box, so a row lying in a gap between two update
    // rectangles passes it; this clip holds its drawing back.
    m_painter.setClipRegion(update.intersected(m_geometry.textRect));
    // Both flags hold for the whole pass. With the focus look the selection is filled row by row
    // in PaintRow; without it the rows are drawn plain and an outline is laid over them at the
    // end.
    m_selectionShown = m_view.HasSelection() && !m_view.Selection().hidden;
    m_selectedLook = m_view.HasFocusLook();
    // One row more than the whole rows that fit, for the one cut off at the bottom: firstRow 10
    // and pageRows 20 give rows 10 to 30, unless the text ends sooner.
    const int lastRow = std::min(m_geometry.firstRow + m_geometry.pageRows, m_view.LastRow());
    // A block begun above the first row has no start marker among the rows walked here, so the
    // model is asked for it.
    if (document && m_geometry.firstRow <= lastRow)
        m_carriedBlock = document->TextModel().FindBlockMarkerAt(m_view.RowToLine(m_geometry.firstRow), 0);
    for (int row = m_geometry.firstRow; row <= lastRow; ++row) {
        CTextLine* line = m_view.GetVisibleLine(row);
        if (!line)
            continue;
        const int y = RowTop(row);
        // The area's bottom is a pixel inside it, while y + lineHeight is the first pixel below
        // the row. For an area starting at 34, a row of 16 pixels at 18 ends at 33 and is skipped.
        if (y > area.bottom() || y + m_geometry.lineHeight <= area.top()) {
            SkipMarkers(*line);
            continue;
        }
        // A line still waiting for colouring is recoloured just before it is drawn; rows outside
        // the area do not trigger this.
        if (document && document->TextModel().IsLinePending(line->LineNumber()))
            m_view.RecolorLine(*line, 0);
        m_context.clip = area.intersected(
            QRect(m_geometry.textRect.left(), y, m_geometry.textRect.width(), m_geometry.lineHeight));
        PaintRow(row, y, *line);
    }
    // The outline starts one row early so that it knows the edges of the box above the first shown
    // row; otherwise the step at the top of that row would be missing.
    if (m_selectionShown && !m_selectedLook)
        DrawSelectionOutline(
            m_geometry.firstRow > 0 ? m_geometry.firstRow - 1 : m_geometry.firstRow, lastRow);
    m_painter.restore();
}

void CViewPainter::PaintRow(int row, int y, CTextLine& line)
{
    const CRowPos selStart = m_view.SelStart();
    const CRowPos selEnd = m_view.SelEnd();
    const CTextMetrics& metrics = *m_context.metrics;
    // A row cut off by the bottom of the text area gets a shorter band: with the bottom at 99 and
    // y at 90, it is 99 + 1 - 90 = 10 pixels high.
    const QRect band(m_geometry.textRect.left(), y, m_geometry.textRect.width(),
        std::min(m_geometry.lineHeight, m_geometry.textRect.bottom() + 1 - y));
    CLinePainter::PaintBackground(m_context, band, line, row == selStart.m_row, m_carriedBlock);
    const int length = line.Length();
    const bool inSelection
        = m_selectionShown && m_selectedLook && row >= selStart.m_row && row <= selEnd.m_row;
    if (!inSelection) {
        CLinePainter::DrawText(m_context, line, y);
    } else {
        const CLineText text(&line);
        const bool first = row == selStart.m_row;
        const bool last = row == selEnd.m_row;
        // The line is drawn in three pieces: before, inside and after the selection. For a
        // selection from row 3, character 5 to row 5, character 2, row 3 is selected from 5 to its
        // end, row 4 whole and row 5 from 0 to 2. The minimum holds positions past the end of the
        // line at its length.
        const int from = first ? std::min(selStart.m_char, length) : 0;
        const int to = last ? std::min(selEnd.m_char, length) : length;
        const int fromX = m_geometry.textOriginX + metrics.XOfOffset(text, from, m_geometry.tabPixels);
        CLinePainter::DrawRange(m_context, line, 0, from, m_geometry.textOriginX, y);
        // Where the selection runs on to the next row, the x returned lies one blank past the
        // text, standing for the line break. That blank is taken off before the last piece is
        // placed, which is empty on such rows because to equals length.
        const int x = CLinePainter::DrawSelected(m_context, line, from, to, fromX, y, !last);
        CLinePainter::DrawRange(m_context, line, to, length, x - (!last ? metrics.Advance(u' ') : 0), y);
    }
    WordUnderlines::Paint(m_context, m_view, line, y);
    if (m_context.showWhiteSpace)
        CLinePainter::DrawEndOfLine(
            m_context, m_geometry.textOriginX + metrics.Width(CLineText(&line), m_geometry.tabPixels), y);
    m_painter.setPen(m_context.palette->Color(EditorColor::PlainText));
}

void CViewPainter::DrawSelectionOutline(int firstRow, int lastRow)
{
    const CRowPos selStart = m_view.SelStart();
    const CRowPos selEnd = m_view.SelEnd();
    if (firstRow > lastRow || lastRow < selStart.m_row || firstRow > selEnd.m_row)
        return;
    m_painter.setPen(QPen(m_context.palette->Color(EditorColor::SelectionBackground), 1));
    m_painter.setBrush(Qt::NoBrush);
    if (selStart.m_row == selEnd.m_row) {
        const QPoint from = m_view.RowCharToPoint(selStart);
        const QPoint to = m_view.RowCharToPoint(selEnd);
        // A stroked rectangle covers one pixel more than its size each way;
        // the outline must stay on the row's own pixels.
        m_painter.drawRect(QRect(from.x(), from.y(), to.x() - from.x() - 1, m_geometry.lineHeight - 1));
        return;
    }
    // One box per row joined into one outline: the left edges, the top of the
    // first box, the steps between boxes of different widths, the right
    // edges and the bottom of the last box. Rows cut off stay open.
    const int blank = m_context.metrics->Advance(u' ');
    // A selection that ends at the start of a row ends, as drawn, with the row above.
    const bool endsAtRowStart = selEnd.m_char == 0 && selEnd.m_row > selStart.m_row;
    // A selection from row 2 to row 5, character 0, is closed under row 4, so row 5 gets no box
    // without width.
    const int lastSelected = endsAtRowStart ? selEnd.m_row - 1 : selEnd.m_row;
    const int from = std::max(firstRow, selStart.m_row);
    const int to = std::min(lastRow, lastSelected);
    int previousLeft = 0;
    int previousRight = 0;
    for (int row = from; row <= to; ++row) {
        const CLineText text = m_view.RowText(row);
        const int top = RowTop(row);
        const int bottom = top + m_geometry.lineHeight - 1;
        const int left = row == selStart.m_row ? m_view.RowCharToPoint(selStart).x() : m_geometry.textOriginX;
        // Rows the selection runs past reach one blank beyond their text, for the line break, as
        // they do when the selection is filled.
        const int right = row == selEnd.m_row
            ? m_view.RowCharToPoint(selEnd).x()
            : m_geometry.textOriginX + m_context.metrics->Width(text, m_geometry.tabPixels) + blank;
        m_painter.drawLine(left, top, left, bottom);
        m_painter.drawLine(right, top, right, bottom);
        // When the selection begins above the rows walked, the first of them takes neither branch:
        // it has no top edge, and its left and right are just remembered for the next row's steps.
        if (row == selStart.m_row) {
            m_painter.drawLine(left, top, right, top);
        } else if (row > from) {
            // The step between this box and the one above, on each side.
            if (previousLeft != left)
                m_painter.drawLine(std::min(previousLeft, left), top, std::max(previousLeft, left), top);
            // With a right edge of 120 above and 80 here, the step runs from 80 to 120 along this
            // row's top.
            if (previousRight != right)
                m_painter.drawLine(std::min(previousRight, right), top, std::max(previousRight, right), top);
        }
        if (row == lastSelected)
            m_painter.drawLine(left, bottom, right, bottom);
        previousLeft = left;
        previousRight = right;
    }
}
