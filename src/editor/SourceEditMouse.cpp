#include "documents/SourceDoc.h"
#include "editor/EditorDragDrop.h"
#include "editor/EditorFindCommands.h"
#include "editor/EditorKeys.h"
#include "editor/EditorMouseScripts.h"
#include "editor/EditorSettings.h"
#include "editor/SourceEdit.h"
#include "editor/TextMetrics.h"
#include "editor/WordRules.h"
#include "text/TextLine.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

// The mouse: placing the caret, selecting by drag, by word and by whole rows
// from the margin, dragging the selection out, the margin's fold boxes, the
// middle-button auto-scroll and the cursor shapes. A drag selection that
// leaves the text area scrolls the view towards the mouse on a timer.

using namespace Qt::StringLiterals;

namespace {

// The margin's cursor: an arrow that points to the text on its right.
const QCursor& MarginCursor()
{
    static const QCursor cursor = [] {
        QPixmap picture(16, 16);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPolygonF arrow({ QPointF(13, 1), QPointF(13, 13), QPointF(10, 10), QPointF(7, 15),
            QPointF(5, 14), QPointF(8, 9), QPointF(4, 9) });
        painter.setPen(QPen(Qt::white, 1.5));
        painter.setBrush(Qt::black);
        painter.drawPolygon(arrow);
        painter.end();
        return QCursor(picture, 13, 1);
    }();
    return cursor;
}

} // namespace

void CSourceEdit::SelectWholeRow(int row)
{
    const CTextLine* line = GetVisibleLine(row);
    if (!line)
        return;
    const CRowPos from(row, 0);
    const CRowPos to = row < LastRow() ? CRowPos(row + 1, 0) : CRowPos(row, line->Length());
    InvalidateRange(m_selStart, m_selEnd);
    m_selStart = from;
    m_selEnd = to;
    InvalidateRange(from, to);
    if (from == to)
        InvalidateRows(row, row);
    viewport()->update(m_caret.Rect());
    UpdateCurrentLineRow();
}

void CSourceEdit::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::MiddleButton) {
        EndAutoScroll();
        if (!(event->modifiers() & Qt::ControlModifier) && event->buttons() == Qt::MiddleButton
            && QApplication::wheelScrollLines() != 0) {
            StartAutoScroll(point);
            return;
        }
        CEditorsView::mousePressEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton) {
        CEditorsView::mousePressEvent(event);
        return;
    }
    if (EndAutoScroll())
        return; // the click only ends the auto-scroll
    const bool inMargin = point.x() < m_geometry.textRect.left();
    const CRowPos hit = PointToRowChar(point);
    // A press inside the selection may start dragging it out.
    if (EditorSettings().enableDragAndDrop && !inMargin && HasSelection() && m_selStart <= hit
        && hit <= m_selEnd && !(event->modifiers() & Qt::ShiftModifier)) {
        m_mouse.dragPressPos = hit;
        m_mouse.dragPressPoint = point;
        BecomeCurrentEditor();
        return;
    }
    m_keys->wantedColumn = -1;
    if (inMargin && point.x() >= 2 && point.x() <= m_geometry.marginWidth) {
        const int row = hit.m_row;
        m_mouse.clickedLine = RowToLine(row);
        if (GetVisibleLine(row) && MarginClick(row, point.x())) {
            InvalidateRowMargin(row);
            return;
        }
    }
    // The whole row selected before this press: a second margin click on it may put the caret there.
    m_mouse.marginSelectedRow = -1;
    if (HasSelection()) {
        if (EditorSettings().marginDoubleClickSetsCaret && m_selStart.m_char == 0 && m_selEnd.m_char == 0
            && m_selEnd.m_row == m_selStart.m_row + 1)
            m_mouse.marginSelectedRow = m_selStart.m_row;
        InvalidateRange(m_selStart, m_selEnd);
    }
    m_mouse.selecting = true;
    m_lineSelectAnchor = -1;
    m_endIsMoving = true;
    if (event->modifiers() & Qt::ShiftModifier) {
        if (m_selEnd < hit) {
            InvalidateRange(m_selEnd, hit);
            m_selEnd = hit;
        } else if (hit < m_selStart) {
            InvalidateRange(hit, m_selStart);
            m_selStart = hit;
            m_endIsMoving = false;
        } else {
            m_selStart = m_selEnd = hit;
        }
        InvalidateRange(m_selStart, m_selEnd);
        UpdateCurrentLineRow();
    } else if (!inMargin) {
        m_selStart = m_selEnd = hit;
        UpdateCurrentLineRow();
    } else if (GetVisibleLine(hit.m_row)) {
        const int row = hit.m_row;
        if (row == m_mouse.marginSelectedRow) {
            m_selStart = m_selEnd = CRowPos(row, 0);
            m_endIsMoving = true;
            UpdateCurrentLineRow();
        } else {
            SelectWholeRow(row);
            m_endIsMoving = false;
        }
        m_lineSelectAnchor = row;
    }
    if (m_caret.Exists()) {
        m_caret.SetPos(RowCharToPoint(m_selStart));
        viewport()->update(m_caret.Rect());
    }
    BecomeCurrentEditor();
}

void CSourceEdit::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (m_mouse.dragPressPos && (event->buttons() & Qt::LeftButton)) {
        if ((point - m_mouse.dragPressPoint).manhattanLength() >= QApplication::startDragDistance()) {
            const CRowPos pressed = *m_mouse.dragPressPos;
            m_mouse.dragPressPos.reset();
            CEditorDragDrop(*this).Start(pressed);
        }
        return;
    }
    if (m_mouse.selecting && (event->buttons() & Qt::LeftButton)) {
        if (m_geometry.textRect.contains(point)) {
            m_mouse.dragScrollTimer.stop();
            ExtendSelectionToPoint(point);
        } else {
            TrackSelectionOutside(point);
        }
    } else if (m_geometry.textRect.contains(point)) {
        // The hovered position is what the mouse-move script receives.
        const CRowPos hover = PointToRowChar(point);
        if (hover != m_mouse.hoverPos) {
            m_mouse.hoverPos = hover;
            CEditorMouseScripts(*this).RunMouseMoveScript();
        }
    }
    m_mouse.inText = m_geometry.textRect.contains(point);
    UpdateMouseCursor(point);
}

void CSourceEdit::leaveEvent(QEvent* event)
{
    m_mouse.inText = false;
    CEditorsView::leaveEvent(event);
}

void CSourceEdit::UpdateMouseCursor(QPoint point)
{
    if (m_mouse.autoScrolling)
        return;
    if (point.x() <= m_geometry.marginWidth && m_geometry.marginShown) {
        viewport()->setCursor(MarginCursor());
        return;
    }
    if (EditorSettings().enableDragAndDrop && HasSelection()) {
        const CRowPos hit = PointToRowChar(point);
        if (m_selStart <= hit && hit <= m_selEnd && m_geometry.textRect.contains(point)) {
            viewport()->setCursor(Qt::ArrowCursor);
            return;
        }
    }
    viewport()->setCursor(Qt::IBeamCursor);
}

void CSourceEdit::ExtendSelectionToPoint(QPoint point)
{
    const CRowPos p = PointToRowChar(point);
    CRowPos target = p;
    if (m_mouse.wordSelecting) {
        const CRowPos e = NextWordPos(*this, p, WordEdge::End);
        const CRowPos s
            = PrevWordPos(*this, CRowPos(p.m_row, std::min(p.m_char + 1, std::max(p.m_char, e.m_char))));
        if (m_endIsMoving)
            target = m_selStart >= e ? s : e;
        else
            target = s >= m_selEnd ? e : s;
    }
    const bool wasEmpty = !HasSelection();
    ExtendSelection(target);
    if (wasEmpty != !HasSelection() || !HasSelection()) {
        m_caret.SetPos(RowCharToPoint(m_selStart));
        viewport()->update(m_caret.Rect());
    }
}

void CSourceEdit::TrackSelectionOutside(QPoint point)
{
    m_mouse.dragOutsidePoint = point;
    if (!m_mouse.selecting || !(QApplication::mouseButtons() & Qt::LeftButton)) {
        m_mouse.dragScrollTimer.stop();
        return;
    }
    if (!m_mouse.dragScrollTimer.isActive())
        m_mouse.dragScrollTimer.start(AutoScrollInterval(), this);
    int rows = 0;
    if (point.y() > m_geometry.textRect.bottom())
        rows = (point.y() - m_geometry.textRect.bottom()) / (3 * m_geometry.lineHeight) + 1;
    else if (point.y() < m_geometry.textRect.top())
        rows = -((m_geometry.textRect.top() - point.y()) / (3 * m_geometry.lineHeight)) - 1;
    int columns = 0;
    if (point.x() > m_geometry.textRect.right())
        columns = (point.x() - m_geometry.textRect.right()) / (4 * m_geometry.charWidth) + 1;
    else if (point.x() < m_geometry.textRect.left())
        columns = -((m_geometry.textRect.left() - point.x()) / (4 * m_geometry.charWidth)) - 1;
    if (columns > 0) {
        // The row under the mouse may be wider in columns than in characters (tabs).
        const CRowPos under = PointToRowChar(QPoint(m_geometry.textRect.left(), point.y()));
        m_geometry.columnReach = std::max(m_geometry.columnReach,
            m_metrics->Width(RowText(under.m_row), m_geometry.tabPixels) / std::max(1, m_geometry.charWidth)
                + 16);
    }
    if (m_geometry.firstColumn + columns < 0 || m_geometry.firstColumn + columns > ScrollableColumns())
        columns = 0;
    if (m_geometry.firstRow + rows > LastRow())
        rows = 0;
    if (rows != 0 && m_geometry.firstRow + rows >= 0)
        ScrollBy(rows, columns);
    else if (columns != 0)
        ScrollBy(0, columns);
    // The moving end follows the mouse as far as the text area reaches.
    const QPoint inside(std::clamp(point.x(), m_geometry.textRect.left() - 1, m_geometry.textRect.right()),
        std::clamp(point.y(), m_geometry.textRect.top(), m_geometry.textRect.bottom()));
    ExtendSelectionToPoint(
        point.x() < m_geometry.textRect.left() ? QPoint(m_geometry.textRect.left() - 1, inside.y()) : inside);
}

void CSourceEdit::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::MiddleButton) {
        if (m_mouse.autoScrolling) {
            const QPoint distance = point - m_mouse.autoScrollAnchor;
            // A press-and-drag ends on release; a click keeps the mode until the next click.
            if (std::abs(distance.x()) > 5 || std::abs(distance.y()) > 5)
                EndAutoScroll();
        }
        CEditorsView::mouseReleaseEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton) {
        CEditorsView::mouseReleaseEvent(event);
        return;
    }
    if (m_mouse.dragPressPos) {
        // A press inside the selection that did not become a drag is a plain click.
        const CRowPos pressed = *m_mouse.dragPressPos;
        m_mouse.dragPressPos.reset();
        ClearSelection();
        SetCaret(pressed.m_row, pressed.m_char, CaretScroll::IntoView);
        NotifyCaretMoved(true);
        return;
    }
    if (m_mouse.selecting) {
        m_mouse.selecting = false;
        m_mouse.wordSelecting = false;
        m_mouse.dragScrollTimer.stop();
        if (!HasSelection()) {
            SetCaret(m_selStart.m_row, m_selStart.m_char, CaretScroll::IntoView);
        } else {
            SelectionDidEnd();
            CEditorMouseScripts(*this).RunSelectionChangeScript();
        }
    } else if (point.x() > m_geometry.marginWidth) {
        SetSelectionRows(m_selStart, m_selEnd);
    }
    NotifyCaretMoved(true);
}

void CSourceEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        CEditorsView::mouseDoubleClickEvent(event);
        return;
    }
    m_mouse.dragPressPos.reset();
    const QPoint point = event->position().toPoint();
    if (point.x() < m_geometry.textRect.left()) {
        const CRowPos hit = PointToRowChar(point);
        if (point.x() >= 2 && point.x() <= m_geometry.marginWidth) {
            m_mouse.clickedLine = RowToLine(hit.m_row);
            if (GetVisibleLine(hit.m_row) && MarginClick(hit.m_row, point.x())) {
                InvalidateRowMargin(hit.m_row);
                return;
            }
        }
        const bool wholeRow = m_selStart == CRowPos(hit.m_row, 0)
            && (m_selEnd == CRowPos(hit.m_row + 1, 0)
                || (hit.m_row == LastRow() && GetVisibleLine(hit.m_row)
                    && m_selEnd == CRowPos(hit.m_row, GetVisibleLine(hit.m_row)->Length())));
        if (EditorSettings().marginDoubleClickSetsCaret && wholeRow) {
            ClearSelection();
            SetCaret(hit.m_row, 0, CaretScroll::IntoView);
        } else if (GetVisibleLine(hit.m_row)) {
            SelectWholeRow(hit.m_row);
            m_lineSelectAnchor = hit.m_row;
            m_endIsMoving = false;
        }
        BecomeCurrentEditor();
        return;
    }
    m_keys->wantedColumn = -1;
    // The press before the double click put the caret at the hit position already.
    const CRowPos p = PointToRowChar(point);
    NotifyCaretMoved(true);
    CRowPos e = NextWordPos(*this, p, WordEdge::End);
    // The word the position stands in; a position at a word's first
    // character is that word's start.
    CRowPos s = PrevWordPos(*this, CRowPos(p.m_row, std::min(p.m_char + 1, std::max(p.m_char, e.m_char))));
    if (s.m_row < e.m_row) {
        const CTextLine* startLine = GetVisibleLine(s.m_row);
        if (startLine && s.m_char >= startLine->Length())
            s = CRowPos(e.m_row, 0);
        else if (e.m_char == 0)
            e = CRowPos(s.m_row, startLine ? startLine->Length() : 0);
    }
    if (s < e) {
        InvalidateRange(m_selStart, m_selEnd);
        m_selStart = s;
        m_selEnd = e;
        m_endIsMoving = true;
        InvalidateRange(s, e);
        viewport()->update(m_caret.Rect());
        UpdateCurrentLineRow();
        if (event->buttons() & Qt::LeftButton) {
            m_mouse.selecting = true;
            m_mouse.wordSelecting = true;
        }
        // The double click itself holds the button: the word it selected is
        // announced now, a selection dragged on from it again on release.
        SelectionDidEnd();
        CEditorMouseScripts(*this).RunDoubleClickScript();
    } else {
        ClearSelection();
        SetCaret(p.m_row, p.m_char, CaretScroll::IntoView);
    }
    BecomeCurrentEditor();
}

void CSourceEdit::SelectionDidEnd()
{
    if (HasSelection() && m_selStart.m_row == m_selEnd.m_row) {
        const CTextLine* line = GetVisibleLine(m_selStart.m_row);
        const int from = std::min(m_selStart.m_char, m_selEnd.m_char);
        if (line)
            CEditorFindCommands(*this).AutoUpdateFindWhat(
                line->Mid(from, std::abs(m_selEnd.m_char - m_selStart.m_char)));
    }
}
