#include "base/HelperPreferences.h"
#include "documents/DocumentSettings.h"
#include "documents/SourceDoc.h"
#include "editor/EditorDragDrop.h"
#include "editor/EditorSettings.h"
#include "editor/LinePainter.h"
#include "editor/SourceEdit.h"
#include "text/LineIndex.h"
#include "text/LineMarker.h"
#include "text/TextLine.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScopeGuard>

// Painting: the margin (line numbers, fold boxes, marker pictures), then the
// rows that the update region touches, each drawn straight from its line in
// the store, then the caret. Rows outside the region cost only the walk of
// their markers that keeps a marked block's background right further down.

using namespace Qt::StringLiterals;

struct CSourceEdit::PaintState {
    CRowPaintContext context;
    const CLineMarker* carriedBlock = nullptr;
    bool selectionShown = false;
    bool selectedLook = false;
};

bool CSourceEdit::HasFocusLook() const
{
    return hasFocus() || m_forceFocusLook;
}

QRect CSourceEdit::RowRect(int row) const
{
    const int y = m_geometry.topMargin + (row - m_geometry.firstRow) * m_geometry.lineHeight;
    return QRect(
        m_geometry.textRect.left(), y, std::max(0, m_geometry.textRect.width()), m_geometry.lineHeight);
}

void CSourceEdit::paintEvent(QPaintEvent* event)
{
    m_lastPaintRegion = event->region();
    // Rescans while painting extend what this paint covers instead of asking for another.
    m_painting = true;
    m_paintBottom = event->rect().bottom();
    const auto painted = qScopeGuard([this] { m_painting = false; });
    ValidateSelection();
    QPainter painter(viewport());
    painter.setFont(m_metrics->Font());
    const CEditorPalette& palette = EditorPalette();
    const QRect update = event->rect();
    painter.fillRect(update, palette.Color(EditorColor::BackgroundWindow));
    if (!Index())
        return;
    if (update.left() < m_geometry.textRect.left())
        PaintMargin(painter, update);
    PaintTextRows(painter, event->region());
    if (IsCaretDrawn()) {
        painter.setClipRect(m_geometry.textRect);
        painter.fillRect(m_caret.Rect(), palette.Color(EditorColor::PlainText));
    }
    if (m_mouse.dropCaret) {
        painter.setClipRect(m_geometry.textRect);
        painter.fillRect(CEditorDragDrop(*this).DropCaretRect(), palette.Color(EditorColor::PlainText));
    }
}

void CSourceEdit::PaintMargin(QPainter& painter, const QRect& update)
{
    if (!m_geometry.marginShown)
        return;
    const CEditorPalette& palette = EditorPalette();
    painter.save();
    painter.setClipRect(update);
    painter.fillRect(QRect(0, 0, m_geometry.textRect.left(), m_geometry.textRect.bottom() + 1),
        palette.Color(EditorColor::BackgroundMargin));
    const int lastRow = std::min(m_geometry.firstRow + m_geometry.pageRows, LastRow());
    if (EditorSettings().showLineNumbers)
        PaintLineNumbers(painter, m_geometry.firstRow + m_geometry.pageRows);
    const bool folding = DocumentSettings().codeFolding;
    const int glyphOffset
        = m_geometry.lineHeight < 10 ? 0 : (m_geometry.lineHeight - CLinePainter::GlyphSize) / 2 + 1;
    for (int row = m_geometry.firstRow; row <= lastRow; ++row) {
        const int top = m_geometry.topMargin + (row - m_geometry.firstRow) * m_geometry.lineHeight;
        if (top > update.bottom() || top + m_geometry.lineHeight <= update.top())
            continue;
        if (const CTextLine* line = GetVisibleLine(row))
            CLinePainter::DrawMarkerGlyphs(
                painter, *line, 2, top + glyphOffset, m_geometry.lineHeight, palette, folding);
    }
    painter.restore();
}

void CSourceEdit::PaintLineNumbers(QPainter& painter, int lastRow)
{
    painter.setPen(EditorPalette().Color(EditorColor::LineNumbers));
    const int right = m_geometry.marginWidth - m_geometry.charWidth;
    for (int row = m_geometry.firstRow; row <= lastRow; ++row) {
        const int line = RowToLine(row);
        if (line < 0)
            continue;
        const QString text = QString::number(line + 1) + u':';
        const int y = m_geometry.topMargin + (row - m_geometry.firstRow) * m_geometry.lineHeight;
        painter.drawText(
            QPoint(right - int(text.size()) * m_geometry.charWidth, y + m_metrics->Ascent()), text);
    }
    painter.setPen(EditorPalette().Color(EditorColor::PlainText));
}

void CSourceEdit::PaintTextRows(QPainter& painter, const QRegion& update)
{
    CSourceDoc* document = Document();
    PaintState state;
    CRowPaintContext& context = state.context;
    context.painter = &painter;
    context.metrics = m_metrics.get();
    context.palette = &EditorPalette();
    context.columnZeroX = m_geometry.textOriginX;
    context.tabPixels = m_geometry.tabPixels;
    context.indentWidth = m_tabs.indentWidth;
    context.tabsAsSpaces = (m_tabs.spacesForTab != 0);
    context.lineHeight = m_geometry.lineHeight;
    context.showWhiteSpace = IsShowWhiteSpace();
    context.coloring = EditorSettings().coloring;
    context.highlightCaretLine = EditorSettings().highlightCurrentLine && !IsOutputView();
    context.endOfLineSymbol = GetWhiteSpaceMarkers().endOfLine;
    const QRect area = update.boundingRect().intersected(m_geometry.textRect);
    if (area.isEmpty())
        return;
    painter.save();
    painter.setClipRegion(update.intersected(m_geometry.textRect));
    state.selectionShown = HasSelection() && !m_selectionHidden;
    state.selectedLook = HasFocusLook();
    const int lastRow = std::min(m_geometry.firstRow + m_geometry.pageRows, LastRow());
    if (document && m_geometry.firstRow <= lastRow)
        state.carriedBlock = document->FindBlockMarkerAt(RowToLine(m_geometry.firstRow), 0);
    for (int row = m_geometry.firstRow; row <= lastRow; ++row) {
        CTextLine* line = GetVisibleLine(row);
        if (!line)
            continue;
        const int y = m_geometry.topMargin + (row - m_geometry.firstRow) * m_geometry.lineHeight;
        if (y > area.bottom() || y + m_geometry.lineHeight <= area.top()) {
            // Not drawn, but a block that starts or ends here colours the rows below.
            if (line->HasMarkerList()) {
                for (const CLineMarker* marker : line->Markers()) {
                    if (marker->m_kind == CLineMarker::BlockStartKind)
                        state.carriedBlock = marker;
                    else if (marker->m_kind == CLineMarker::BlockEndKind)
                        state.carriedBlock = nullptr;
                }
            }
            continue;
        }
        if (document && document->IsLinePending(line->LineNumber()))
            RecolorLine(*line, 0);
        context.clip = area.intersected(
            QRect(m_geometry.textRect.left(), y, m_geometry.textRect.width(), m_geometry.lineHeight));
        PaintRow(painter, row, y, *line, state);
    }
    if (state.selectionShown && !state.selectedLook)
        DrawSelectionOutline(
            painter, m_geometry.firstRow > 0 ? m_geometry.firstRow - 1 : m_geometry.firstRow, lastRow);
    painter.restore();
}

void CSourceEdit::PaintRow(QPainter& painter, int row, int y, CTextLine& line, PaintState& state)
{
    const CRowPaintContext& context = state.context;
    const QRect band(m_geometry.textRect.left(), y, m_geometry.textRect.width(),
        std::min(m_geometry.lineHeight, m_geometry.textRect.bottom() + 1 - y));
    CLinePainter::PaintBackground(context, band, line, row == m_selStart.m_row, state.carriedBlock);
    const int length = line.Length();
    const bool inSelection
        = state.selectionShown && state.selectedLook && row >= m_selStart.m_row && row <= m_selEnd.m_row;
    int x = m_geometry.textOriginX;
    if (!inSelection) {
        x = CLinePainter::DrawText(context, line, y);
    } else {
        const CLineText text(&line);
        const bool first = row == m_selStart.m_row;
        const bool last = row == m_selEnd.m_row;
        const int from = first ? std::min(m_selStart.m_char, length) : 0;
        const int to = last ? std::min(m_selEnd.m_char, length) : length;
        const int fromX = m_geometry.textOriginX + m_metrics->XOfOffset(text, from, m_geometry.tabPixels);
        CLinePainter::DrawRange(context, line, 0, from, m_geometry.textOriginX, y);
        x = CLinePainter::DrawSelected(context, line, from, to, fromX, y, !last);
        x = CLinePainter::DrawRange(context, line, to, length, x - (!last ? m_metrics->Advance(u' ') : 0), y);
    }
    if (context.showWhiteSpace)
        CLinePainter::DrawEndOfLine(
            context, m_geometry.textOriginX + m_metrics->Width(CLineText(&line), m_geometry.tabPixels), y);
    painter.setPen(EditorPalette().Color(EditorColor::PlainText));
}

void CSourceEdit::DrawSelectionOutline(QPainter& painter, int firstRow, int lastRow)
{
    if (firstRow > lastRow || lastRow < m_selStart.m_row || firstRow > m_selEnd.m_row)
        return;
    painter.setPen(QPen(EditorPalette().Color(EditorColor::SelectionBackground), 1));
    painter.setBrush(Qt::NoBrush);
    if (m_selStart.m_row == m_selEnd.m_row) {
        const QPoint from = RowCharToPoint(m_selStart);
        const QPoint to = RowCharToPoint(m_selEnd);
        // A stroked rectangle covers one pixel more than its size each way;
        // the outline must stay on the row's own pixels.
        painter.drawRect(QRect(from.x(), from.y(), to.x() - from.x() - 1, m_geometry.lineHeight - 1));
        return;
    }
    // One box per row joined into one outline: the left edges, the top of the
    // first box, the steps between boxes of different widths, the right
    // edges and the bottom of the last box. Rows cut off stay open.
    const int blank = m_metrics->Advance(u' ');
    // A selection that ends at the start of a row ends, as drawn, with the row above.
    const bool endsAtRowStart = m_selEnd.m_char == 0 && m_selEnd.m_row > m_selStart.m_row;
    const int lastSelected = endsAtRowStart ? m_selEnd.m_row - 1 : m_selEnd.m_row;
    const int from = std::max(firstRow, m_selStart.m_row);
    const int to = std::min(lastRow, lastSelected);
    int previousLeft = 0;
    int previousRight = 0;
    for (int row = from; row <= to; ++row) {
        const CLineText text = RowText(row);
        const int top = m_geometry.topMargin + (row - m_geometry.firstRow) * m_geometry.lineHeight;
        const int bottom = top + m_geometry.lineHeight - 1;
        const int left = row == m_selStart.m_row ? RowCharToPoint(m_selStart).x() : m_geometry.textOriginX;
        const int right = row == m_selEnd.m_row
            ? RowCharToPoint(m_selEnd).x()
            : m_geometry.textOriginX + m_metrics->Width(text, m_geometry.tabPixels) + blank;
        painter.drawLine(left, top, left, bottom);
        painter.drawLine(right, top, right, bottom);
        if (row == m_selStart.m_row) {
            painter.drawLine(left, top, right, top);
        } else if (row > from) {
            // The step between this box and the one above, on each side.
            if (previousLeft != left)
                painter.drawLine(std::min(previousLeft, left), top, std::max(previousLeft, left), top);
            if (previousRight != right)
                painter.drawLine(std::min(previousRight, right), top, std::max(previousRight, right), top);
        }
        if (row == lastSelected)
            painter.drawLine(left, bottom, right, bottom);
        previousLeft = left;
        previousRight = right;
    }
}

void CSourceEdit::InvalidateRowMargin(int row)
{
    const int y = m_geometry.topMargin + (row - m_geometry.firstRow) * m_geometry.lineHeight;
    viewport()->update(QRect(0, y, m_geometry.marginWidth, m_geometry.lineHeight));
}

void CSourceEdit::InvalidateRows(int firstRow, int lastRow)
{
    if (lastRow < 0)
        lastRow = firstRow;
    if (lastRow < firstRow)
        std::swap(firstRow, lastRow);
    firstRow = std::max(firstRow, m_geometry.firstRow);
    lastRow = std::min(lastRow, m_geometry.firstRow + m_geometry.pageRows + 1);
    if (firstRow > lastRow)
        return;
    const int top = m_geometry.topMargin + (firstRow - m_geometry.firstRow) * m_geometry.lineHeight;
    viewport()->update(QRect(m_geometry.textRect.left(), top, m_geometry.textRect.width(),
        (lastRow - firstRow + 1) * m_geometry.lineHeight));
}

void CSourceEdit::InvalidateLine(const CTextLine* line, bool withMargin)
{
    const CLineIndex* index = Index();
    if (!line || !index)
        return;
    const int row = index->VisibleRowOf(line);
    if (row < 0)
        return;
    InvalidateRows(row, row);
    if (withMargin) {
        const int y = m_geometry.topMargin + (row - m_geometry.firstRow) * m_geometry.lineHeight;
        viewport()->update(QRect(2, y, std::max(0, m_geometry.marginWidth - 2), m_geometry.lineHeight));
    }
}
