/*
 * Changes which row and column stand at the top left of the text view, and keeps the caret and the
 * scroll bars in step with it. Wheel steps, bar movements and requests to show a position end in
 * ScrollBy, which clamps the step, updates m_geometry and then shifts the pixels. RestorePosition
 * is the exception: it writes m_geometry itself and repaints the whole view. textOriginX is
 * derived from firstColumn, so the two have to change together.
 */
#include "documents/SourceDoc.h"
#include "editor/SourceEdit.h"
#include "editor/ViewPixels.h"
#include "text/LineIndex.h"
#include "text/TextLine.h"

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

// Scrolling: by rows and columns, keeping a position in view, the scroll
// bars and the wheel. Scrolling moves the pixels already drawn and repaints
// only the strip uncovered, unless a whole page or more goes by.

namespace {

constexpr int WheelNotch = 120;

// The length of the longest line, in columns.
int WidestLine(const CLineIndex* index)
{
    // Without a line index 500 columns stand in, so sideways scrolling still has a bound.
    return index ? index->MaxLineLength() : 500;
}

} // namespace

void MoveViewPixels(CSourceEdit& view, int dx, int dy, const QRect& area)
{
    // Read before the scroll, as the caret object is not told of the move here; ScrollBy places it
    // only after its last shift.
    const QRect caretBefore = view.Caret().Rect();
    view.viewport()->scroll(dx, dy, area);
    // The caret's bar moved with the pixels; its own place is drawn again.
    view.viewport()->update(caretBefore.translated(dx, dy));
    view.viewport()->update(caretBefore);
}

int CSourceEdit::ScrollableColumns() const
{
    // columnReach lets the view go past the longest line once a position out there has been asked
    // for.
    return std::max(WidestLine(Index()), m_geometry.columnReach);
}

void CSourceEdit::ScrollBy(int rows, int columns)
{
    if (rows > 0 && !m_splitMarkerName.isEmpty()) {
        // Scrolling down on its own drops the pin that kept the first line.
        if (CSourceDoc* document = Document())
            document->TextModel().RemoveLineMarker(m_splitMarkerName, false);
        m_splitMarkerName.clear();
    }
    const int lastRow = std::max(0, LastRow());
    // The request becomes the step that can be taken: with firstRow 10, a request of -15 clamps to
    // row 0 and leaves -10. The max calls keep the upper bound from falling below 0, which
    // std::clamp does not allow.
    rows = std::clamp(m_geometry.firstRow + rows, 0, lastRow) - m_geometry.firstRow;
    columns = std::clamp(m_geometry.firstColumn + columns, 0, std::max(0, ScrollableColumns()))
        - m_geometry.firstColumn;
    if (rows == 0 && columns == 0)
        return;
    if (rows != 0)
        m_geometry.firstRow += rows;
    if (columns != 0) {
        m_geometry.firstColumn += columns;
        // With a margin of 40, 5 columns scrolled off and 8 pixels a column, the text origin is x
        // = 0.
        m_geometry.textOriginX = m_geometry.marginWidth - m_geometry.firstColumn * m_geometry.charWidth;
        MoveViewPixels(*this, -columns * m_geometry.charWidth, 0, m_geometry.textRect);
    }
    if (rows != 0) {
        // Starts at x = 0 so that the margin travels with its rows; the sideways move above is
        // confined to textRect and leaves the margin in place.
        const QRect area(QPoint(0, m_geometry.textRect.top()),
            QPoint(m_geometry.textRect.right(), m_geometry.textRect.bottom()));
        if (std::abs(rows) < m_geometry.pageRows)
            MoveViewPixels(*this, 0, -rows * m_geometry.lineHeight, area);
        else
            viewport()->update();
    }
    SyncScrollBars();
    if (!HasSelection() && m_caret.Exists()) {
        m_caret.Hide();
        m_caret.SetPos(RowCharToPoint(m_sel.start));
        m_caret.Show();
    }
    if (columns != 0)
        m_guides.PositionOverlay();
}

void CSourceEdit::ScrollTo(int firstRow, int firstColumn)
{
    ScrollBy(firstRow - m_geometry.firstRow, firstColumn - m_geometry.firstColumn);
}

void CSourceEdit::scrollContentsBy(int, int)
{
    // Qt also calls this when the program sets the bars, and the flag keeps such a change from
    // scrolling again.
    if (m_geometry.syncingBars)
        return;
    // The step is the bars' values against m_geometry, not Qt's deltas, so a call that finds both
    // in step scrolls nothing.
    const int rows = verticalScrollBar()->value() - m_geometry.firstRow;
    const int columns = horizontalScrollBar()->value() - m_geometry.firstColumn;
    if (rows != 0 && !m_splitMarkerName.isEmpty()) {
        if (CSourceDoc* document = Document())
            document->TextModel().RemoveLineMarker(m_splitMarkerName, false);
        m_splitMarkerName.clear();
    }
    ScrollBy(rows, columns);
    UpdateCaretPos();
}

// ---- keeping a position in view ----

void CSourceEdit::EnsurePosVisible(CRowPos pos)
{
    if (!isVisible())
        return;
    // With firstRow 0 and 20 rows a page, row 30 scrolls by 30 - 18 = 12 and lands on the second
    // last row of the page. Going up, the row above pos is brought in as well.
    if (pos.m_row >= m_geometry.firstRow + m_geometry.pageRows - 1)
        ScrollBy(pos.m_row - (m_geometry.firstRow + std::max(0, m_geometry.pageRows - 2)), 0);
    else if (pos.m_row <= m_geometry.firstRow)
        ScrollBy(std::max(0, pos.m_row - 1) - m_geometry.firstRow, 0);
    const QPoint point = RowCharToPoint(pos);
    // Raised before the sideways scrolls, since ScrollBy clamps to ScrollableColumns. An x of 680
    // with the origin at 40 and 8 pixels a column gives 80 + 16 = 96.
    m_geometry.columnReach = std::max(m_geometry.columnReach,
        (point.x() - m_geometry.textOriginX) / std::max(1, m_geometry.charWidth) + 16);
    if (point.x() < m_geometry.textRect.left()) {
        // A position within the first screen width brings column 0 back.
        if (point.x() - m_geometry.textOriginX < m_geometry.textRect.width() - 15)
            ScrollBy(0, -m_geometry.firstColumn);
        else
            ScrollBy(0, -((m_geometry.textRect.left() - point.x()) / m_geometry.charWidth + 15));
    } else if (point.x() > m_geometry.textRect.right()) {
        ScrollBy(0, (point.x() - m_geometry.textRect.right()) / m_geometry.charWidth + 15);
    }
}

void CSourceEdit::EnsurePointVisible(CRowPos pos)
{
    if (!isVisible())
        return;
    const QPoint point = RowCharToPoint(pos);
    // One character narrower and one line lower than the text area, so a position whose cell would
    // be cut at the right or bottom edge counts as out of view.
    const QRect inner = m_geometry.textRect.adjusted(0, 0, -m_geometry.charWidth, -m_geometry.lineHeight);
    if (inner.contains(point))
        return;
    // Puts the row sixth from the top unless the clamp stops it. The point need not be taken anew,
    // as only its x is read from here on.
    ScrollBy(pos.m_row - m_geometry.firstRow - 5, 0);
    m_geometry.columnReach = std::max(m_geometry.columnReach,
        (point.x() - m_geometry.textOriginX) / std::max(1, m_geometry.charWidth) + 16);
    if (point.x() < m_geometry.textRect.left()) {
        if (point.x() - (m_geometry.marginWidth - m_geometry.firstColumn * m_geometry.charWidth)
            < m_geometry.textRect.width() - 15)
            ScrollBy(0, -m_geometry.firstColumn);
        else
            ScrollBy(0, -((m_geometry.textRect.left() - point.x()) / m_geometry.charWidth + 15));
    } else {
        ScrollBy(0, (point.x() - m_geometry.textRect.right()) / m_geometry.charWidth + 15);
    }
}

void CSourceEdit::EnsureLineVisible(CTextPos pos)
{
    if (!isVisible() || LastLine() < 0)
        return;
    const int line = std::clamp(pos.m_line, 0, LastLine());
    const int row = RevealLineRow(line);
    if (row >= 0)
        EnsurePointVisible(CRowPos(row, pos.m_char));
}

// ---- wheel ----

void CSourceEdit::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) {
        // An ignored wheel event goes on to the parent widget.
        event->ignore();
        return;
    }
    event->accept();
    const int lines = QApplication::wheelScrollLines();
    if (lines == 0)
        return;
    // Small steps (touchpads) add up until they make a row.
    const int delta = event->angleDelta().y() + m_geometry.wheelRemainder;
    int rows;
    // A negative line count means a page for each event, whatever the size of the delta, so
    // nothing is carried over.
    if (lines < 0) {
        rows = delta == 0 ? 0 : (delta > 0 ? -m_geometry.pageRows : m_geometry.pageRows);
        m_geometry.wheelRemainder = 0;
    } else {
        // At 3 lines a notch, a delta of 60 gives -180 / 120 = -1 row, and the remainder becomes
        // 60 - 40 = 20. The product is taken in 64 bits so that it cannot overflow.
        rows = int(-qint64(delta) * lines / WheelNotch);
        m_geometry.wheelRemainder = delta + int(qint64(rows) * WheelNotch / lines);
    }
    // Comes after the remainder is set, so rows beyond a page are dropped and not carried into the
    // next event.
    rows = std::clamp(rows, -m_geometry.pageRows, m_geometry.pageRows);
    if (rows != 0)
        ScrollBy(rows, 0);
}

void CSourceEdit::RestorePosition(int firstRow, int firstColumn, CRowPos selStart, CRowPos selEnd)
{
    m_geometry.firstRow = std::max(0, firstRow);
    m_geometry.firstColumn = std::max(0, firstColumn);
    const CTextLine* startLine = GetVisibleLine(selStart.m_row);
    const CTextLine* endLine = GetVisibleLine(selEnd.m_row);
    // If either row is gone, the selection held so far stays, and ValidateSelection below fits it
    // to the text.
    if (startLine && endLine) {
        const CRowPos start(selStart.m_row, std::clamp(selStart.m_char, 0, startLine->Length()));
        const CRowPos end(selEnd.m_row, std::clamp(selEnd.m_char, 0, endLine->Length()));
        if (start == end) {
            ClearSelection();
            SetCaret(start.m_row, start.m_char, CaretScroll::Keep);
        } else {
            InvalidateRange(m_sel.start, m_sel.end);
            m_sel.start = std::min(start, end);
            m_sel.end = std::max(start, end);
            m_sel.endIsMoving = true;
        }
    }
    // A saved top row that no longer exists sends the view back to the first row and column.
    if (!GetVisibleLine(m_geometry.firstRow)) {
        m_geometry.firstRow = 0;
        m_geometry.firstColumn = 0;
    }
    m_geometry.firstColumn = std::min(m_geometry.firstColumn, std::max(0, WidestLine(Index())));
    m_geometry.textOriginX = m_geometry.marginWidth - m_geometry.firstColumn * m_geometry.charWidth;
    ValidateSelection();
    viewport()->update();
    RecalcLayout();
    UpdateCaretPos();
}
