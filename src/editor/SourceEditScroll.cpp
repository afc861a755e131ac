#include "documents/SourceDoc.h"
#include "editor/EditorSettings.h"
#include "editor/SourceEdit.h"
#include "text/TextLine.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTimerEvent>
#include <QWheelEvent>

// Scrolling: by rows and columns, keeping a position in view, the scroll
// bars, the wheel and the middle-button auto-scroll. Scrolling moves the
// pixels already drawn and repaints only the strip uncovered, unless a whole
// page or more goes by.

namespace {

constexpr int AutoScrollMarkSize = 30;
constexpr int WheelNotch = 120;

} // namespace

void CSourceEdit::ScrollPixels(int dx, int dy, const QRect& area)
{
    const QRect caretBefore = m_caret.Rect();
    viewport()->scroll(dx, dy, area);
    // The caret's bar moved with the pixels; its own place is drawn again.
    viewport()->update(caretBefore.translated(dx, dy));
    viewport()->update(caretBefore);
}

void CSourceEdit::ScrollBy(int rows, int columns)
{
    if (rows > 0 && !m_splitMarkerName.isEmpty()) {
        // Scrolling down on its own drops the pin that kept the first line.
        if (CSourceDoc* document = Document())
            document->RemoveLineMarker(m_splitMarkerName, false);
        m_splitMarkerName.clear();
    }
    const int lastRow = std::max(0, LastRow());
    rows = std::clamp(m_geometry.firstRow + rows, 0, lastRow) - m_geometry.firstRow;
    columns = std::clamp(m_geometry.firstColumn + columns, 0, std::max(0, ScrollableColumns()))
        - m_geometry.firstColumn;
    if (rows == 0 && columns == 0)
        return;
    if (rows != 0)
        m_geometry.firstRow += rows;
    if (columns != 0) {
        m_geometry.firstColumn += columns;
        m_geometry.textOriginX = m_geometry.marginWidth - m_geometry.firstColumn * m_geometry.charWidth;
        ScrollPixels(-columns * m_geometry.charWidth, 0, m_geometry.textRect);
    }
    if (rows != 0) {
        const QRect area(QPoint(0, m_geometry.textRect.top()),
            QPoint(m_geometry.textRect.right(), m_geometry.textRect.bottom()));
        if (std::abs(rows) < m_geometry.pageRows)
            ScrollPixels(0, -rows * m_geometry.lineHeight, area);
        else
            viewport()->update();
    }
    SyncScrollBars();
    if (!HasSelection() && m_caret.Exists()) {
        m_caret.Hide();
        m_caret.SetPos(RowCharToPoint(m_selStart));
        m_caret.Show();
    }
    if (columns != 0)
        PositionOverlay();
}

void CSourceEdit::ScrollTo(int firstRow, int firstColumn)
{
    ScrollBy(firstRow - m_geometry.firstRow, firstColumn - m_geometry.firstColumn);
}

void CSourceEdit::ScrollRowsKeepCaret(int rows)
{
    m_caret.Hide();
    ScrollBy(rows, 0);
    const int lastWhole = m_geometry.firstRow + m_geometry.pageRows - 1;
    int row = m_selStart.m_row;
    if (row >= lastWhole)
        row = lastWhole;
    else if (row <= m_geometry.firstRow)
        row = m_geometry.firstRow;
    if (row != m_selStart.m_row && !HasSelection()) {
        const CTextLine* line = GetVisibleLine(row);
        SetCaret(row, std::min(m_selStart.m_char, line ? line->Length() : 0), CaretScroll::Keep);
    }
    m_caret.SetPos(RowCharToPoint(m_selStart));
    m_caret.Show();
}

void CSourceEdit::scrollContentsBy(int, int)
{
    if (m_geometry.syncingBars)
        return;
    const int rows = verticalScrollBar()->value() - m_geometry.firstRow;
    const int columns = horizontalScrollBar()->value() - m_geometry.firstColumn;
    if (rows != 0 && !m_splitMarkerName.isEmpty()) {
        if (CSourceDoc* document = Document())
            document->RemoveLineMarker(m_splitMarkerName, false);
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
    if (pos.m_row >= m_geometry.firstRow + m_geometry.pageRows - 1)
        ScrollBy(pos.m_row - (m_geometry.firstRow + std::max(0, m_geometry.pageRows - 2)), 0);
    else if (pos.m_row <= m_geometry.firstRow)
        ScrollBy(std::max(0, pos.m_row - 1) - m_geometry.firstRow, 0);
    const QPoint point = RowCharToPoint(pos);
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
    const QRect inner = m_geometry.textRect.adjusted(0, 0, -m_geometry.charWidth, -m_geometry.lineHeight);
    if (inner.contains(point))
        return;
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

void CSourceEdit::ScrollLineIntoViewIfShown(int line)
{
    if (isVisible())
        ScrollLineIntoView(line);
}

// ---- wheel ----

void CSourceEdit::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) {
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
    if (lines < 0) {
        rows = delta == 0 ? 0 : (delta > 0 ? -m_geometry.pageRows : m_geometry.pageRows);
        m_geometry.wheelRemainder = 0;
    } else {
        rows = int(-qint64(delta) * lines / WheelNotch);
        m_geometry.wheelRemainder = delta + int(qint64(rows) * WheelNotch / lines);
    }
    rows = std::clamp(rows, -m_geometry.pageRows, m_geometry.pageRows);
    if (rows != 0)
        ScrollBy(rows, 0);
}

// ---- middle-button auto-scroll ----

void CSourceEdit::StartAutoScroll(QPoint point)
{
    EndAutoScroll();
    m_mouse.autoScrollAnchor = point;
    m_mouse.autoScrolling = true;
    m_mouse.autoScrollTimer.start(AutoScrollInterval(), this);
    m_caret.Hide();
    QPixmap mark(AutoScrollMarkSize, AutoScrollMarkSize);
    mark.fill(Qt::transparent);
    {
        QPainter painter(&mark);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor(0x40, 0x40, 0x40));
        painter.setBrush(QColor(0xF8, 0xF8, 0xF8, 0xE0));
        painter.drawEllipse(QRectF(1.5, 1.5, AutoScrollMarkSize - 3, AutoScrollMarkSize - 3));
        painter.setBrush(QColor(0x40, 0x40, 0x40));
        const qreal c = AutoScrollMarkSize / 2.0;
        painter.drawPolygon(QPolygonF({ QPointF(c, 5), QPointF(c - 4, 10), QPointF(c + 4, 10) }));
        painter.drawPolygon(QPolygonF({ QPointF(c, AutoScrollMarkSize - 5),
            QPointF(c - 4, AutoScrollMarkSize - 10), QPointF(c + 4, AutoScrollMarkSize - 10) }));
        painter.drawEllipse(QPointF(c, c), 2, 2);
    }
    m_mouse.autoScrollMark = new QLabel(viewport());
    m_mouse.autoScrollMark->setPixmap(mark);
    m_mouse.autoScrollMark->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_mouse.autoScrollMark->setGeometry(point.x() - AutoScrollMarkSize / 2,
        point.y() - AutoScrollMarkSize / 2, AutoScrollMarkSize, AutoScrollMarkSize);
    m_mouse.autoScrollMark->show();
    viewport()->setCursor(Qt::SizeAllCursor);
    grabMouse();
}

void CSourceEdit::AutoScrollStep()
{
    if (!m_mouse.autoScrolling)
        return;
    const QPoint delta = viewport()->mapFromGlobal(QCursor::pos()) - m_mouse.autoScrollAnchor;
    const bool vertical = std::abs(delta.y()) >= std::abs(delta.x());
    const int distance = vertical ? std::abs(delta.y()) : std::abs(delta.x());
    const bool backwards = vertical ? delta.y() <= 0 : delta.x() <= 0;
    if (delta.isNull())
        viewport()->setCursor(Qt::SizeAllCursor);
    else
        viewport()->setCursor(vertical ? Qt::SizeVerCursor : Qt::SizeHorCursor);
    if (distance == 0)
        return;
    // Nothing scrolls while either bar has nowhere to go.
    const QScrollBar* bars[] = { verticalScrollBar(), horizontalScrollBar() };
    for (const QScrollBar* bar : bars) {
        if (!bar->isEnabled() || bar->maximum() <= bar->minimum())
            return;
    }
    // The farther the cursor is from the anchor, the faster the view goes.
    const int step = vertical ? distance / std::max(1, m_geometry.lineHeight)
                              : distance / std::max(1, m_geometry.charWidth);
    if (step == 0)
        return;
    if (vertical)
        ScrollBy(backwards ? -step : step, 0);
    else
        ScrollBy(0, backwards ? -step : step);
}

bool CSourceEdit::EndAutoScroll()
{
    if (!m_mouse.autoScrolling)
        return false;
    delete m_mouse.autoScrollMark.data();
    m_mouse.autoScrolling = false;
    releaseMouse();
    m_mouse.autoScrollTimer.stop();
    viewport()->setCursor(Qt::IBeamCursor);
    if (m_caret.Exists()) {
        m_caret.SetPos(RowCharToPoint(m_selStart));
        m_caret.Show();
    }
    return true;
}

void CSourceEdit::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_mouse.autoScrollTimer.timerId())
        AutoScrollStep();
    else if (event->timerId() == m_mouse.dragScrollTimer.timerId())
        TrackSelectionOutside(m_mouse.dragOutsidePoint);
    else
        CEditorsView::timerEvent(event);
}

void CSourceEdit::RestorePosition(int firstRow, int firstColumn, CRowPos selStart, CRowPos selEnd)
{
    m_geometry.firstRow = std::max(0, firstRow);
    m_geometry.firstColumn = std::max(0, firstColumn);
    const CTextLine* startLine = GetVisibleLine(selStart.m_row);
    const CTextLine* endLine = GetVisibleLine(selEnd.m_row);
    if (startLine && endLine) {
        const CRowPos start(selStart.m_row, std::clamp(selStart.m_char, 0, startLine->Length()));
        const CRowPos end(selEnd.m_row, std::clamp(selEnd.m_char, 0, endLine->Length()));
        if (start == end) {
            ClearSelection();
            SetCaret(start.m_row, start.m_char, CaretScroll::Keep);
        } else {
            InvalidateRange(m_selStart, m_selEnd);
            m_selStart = std::min(start, end);
            m_selEnd = std::max(start, end);
            m_endIsMoving = true;
        }
    }
    if (!GetVisibleLine(m_geometry.firstRow)) {
        m_geometry.firstRow = 0;
        m_geometry.firstColumn = 0;
    }
    m_geometry.firstColumn = std::min(m_geometry.firstColumn, std::max(0, WidestLine()));
    m_geometry.textOriginX = m_geometry.marginWidth - m_geometry.firstColumn * m_geometry.charWidth;
    ValidateSelection();
    viewport()->update();
    RecalcLayout();
    UpdateCaretPos();
}
