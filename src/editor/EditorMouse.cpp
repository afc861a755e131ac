/*
 * Turns a view's mouse events into caret placement, selection, margin clicks, drag starts and
 * scrolling. Press picks the gesture, Move carries it on and Release finishes it, while two timers
 * keep scrolling when the mouse rests. The gesture's state lives in the view's m_mouse:
 * dragPressPos marks a press that may become a drag, selecting a selection under way, and
 * autoScrolling the middle-button mode. Press and Release handle these states in a fixed order,
 * because one left over would turn the next event into the wrong gesture.
 */
#include "editor/EditorMouse.h"

#include "base/MainFrameRequests.h"
#include "editor/EditorDragDrop.h"
#include "editor/EditorFindCommands.h"
#include "editor/EditorKeys.h"
#include "editor/EditorMouseScripts.h"
#include "editor/EditorSettings.h"
#include "editor/MacroLines.h"
#include "editor/SourceEdit.h"
#include "editor/TextMetrics.h"
#include "editor/WordRules.h"
#include "platform/MessageBox.h"
#include "text/TextLine.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace {

constexpr int AutoScrollMarkSize = 30;

const QString MouseRefusedWhileRecording
    = u"You can not set the caret or select using the mouse when Macro Recording is on.\n"
      u"You will need to use macro, menu, script, or find commands to position the caret or select text."_s;

// The margin's cursor: an arrow that points to the text on its right.
const QCursor& MarginCursor()
{
    // Built on the first call, not at program start, because a QPixmap needs the application
    // object to exist.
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
        // The hot spot (13, 1) is the arrow's tip, its top right corner, so clicks count from
        // where it points.
        return QCursor(picture, 13, 1);
    }();
    return cursor;
}

// The mark left at the anchor of the middle-button auto-scroll: a disc with
// arrows up and down.
QPixmap AutoScrollMark()
{
    QPixmap mark(AutoScrollMarkSize, AutoScrollMarkSize);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0x40, 0x40, 0x40));
    painter.setBrush(QColor(0xF8, 0xF8, 0xF8, 0xE0));
    painter.drawEllipse(QRectF(1.5, 1.5, AutoScrollMarkSize - 3, AutoScrollMarkSize - 3));
    painter.setBrush(QColor(0x40, 0x40, 0x40));
    // With a size of 30, c is 15: the upper arrow has its tip at y 5 and its base at y 10, the
    // lower one its tip at 25 and its base at 20.
    const qreal c = AutoScrollMarkSize / 2.0;
    painter.drawPolygon(QPolygonF({ QPointF(c, 5), QPointF(c - 4, 10), QPointF(c + 4, 10) }));
    painter.drawPolygon(QPolygonF({ QPointF(c, AutoScrollMarkSize - 5),
        QPointF(c - 4, AutoScrollMarkSize - 10), QPointF(c + 4, AutoScrollMarkSize - 10) }));
    painter.drawEllipse(QPointF(c, c), 2, 2);
    painter.end();
    return mark;
}

} // namespace

CEditorMouse::CEditorMouse(CSourceEdit& view) noexcept
    : m_view(view)
    , m_mouse(view.m_mouse)
{
}

// Row 4 becomes (4, 0) to (5, 0), which takes in the line's end; the last row has no row after it
// and stops at its own length. The moving end and the line anchor are left to the callers, Press
// and DoubleClick.
void CEditorMouse::SelectWholeRow(int row)
{
    const CTextLine* line = m_view.GetVisibleLine(row);
    if (!line)
        return;
    CViewSelection& sel = m_view.m_sel;
    const CRowPos from(row, 0);
    const CRowPos to = row < m_view.LastRow() ? CRowPos(row + 1, 0) : CRowPos(row, line->Length());
    // The old range has to be marked for repainting before the ends change, as its positions are
    // lost afterwards.
    m_view.InvalidateRange(sel.start, sel.end);
    sel.start = from;
    sel.end = to;
    m_view.InvalidateRange(from, to);
    // An empty last row gives two equal ends, a range with nothing in it, so the row itself is
    // marked for repainting.
    if (from == to)
        m_view.InvalidateRows(row, row);
    m_view.viewport()->update(m_view.m_caret.Rect());
    m_view.UpdateCurrentLineRow();
}

// False means the margin did not use the click, and the callers go on to select the row.
bool CEditorMouse::ClickMargin(QPoint point, int row)
{
    if (point.x() < 2 || point.x() > m_view.m_geometry.marginWidth)
        return false;
    // Stored before MarginClick runs, and as a line, not a visible row. It keeps its value when
    // the click is not taken.
    m_mouse.clickedLine = m_view.RowToLine(row);
    if (!m_view.GetVisibleLine(row) || !m_view.MarginClick(row, point.x()))
        return false;
    m_view.InvalidateRowMargin(row);
    return true;
}

// True means the press is used up. A press that also has to bring the view to the front or gives
// it the focus only activates it; the message comes for a press in a view that had the focus
// already.
bool CEditorMouse::RefusedWhileRecording()
{
    if (!IsMacroRecording())
        return false;
    if (m_view.isVisible() && (!m_view.hasFocus() || m_mouse.focusCameWithPress))
        MainFrameRequests().ActivateView(&m_view);
    else
        platform::DoMessageBox(MouseRefusedWhileRecording, platform::MB_OK);
    return true;
}

// Records the selection as it stands before the press changes it, so this must run before any end
// moves. Release closes the step with CommitSelectionUndo.
void CEditorMouse::OpenSelectionUndo()
{
    // A selection step the keys or an earlier click left open starts again
    // from here: its earlier part is no step of its own.
    if (EditorSettings().includeSelectionsInUndo)
        m_view.KeyState().pendingSelect
            = std::make_unique<CSelectUndo>(m_view.GetSelStartLinePos(), m_view.GetSelEndLinePos());
}

// The order of the checks decides the gesture: auto-scroll, macro recording, the mouse-down
// script, a possible drag, the margin, and last a new selection. Each one that takes the press
// returns before the later ones can change the selection.
bool CEditorMouse::Press(const QMouseEvent& event)
{
    const QPoint point = event.position().toPoint();
    if (event.button() == Qt::MiddleButton) {
        // A middle press during auto-scroll ends that run first and may start a new one with its
        // anchor at the new point. Ctrl, another held button or a wheel setting of 0 lines
        // prevents the start.
        EndAutoScroll();
        if (!(event.modifiers() & Qt::ControlModifier) && event.buttons() == Qt::MiddleButton
            && QApplication::wheelScrollLines() != 0) {
            StartAutoScroll(point);
            return true;
        }
        return false;
    }
    if (event.button() != Qt::LeftButton)
        return false;
    if (EndAutoScroll())
        return true; // the click only ends the auto-scroll
    if (RefusedWhileRecording())
        return true;
    OpenSelectionUndo();
    if (CEditorMouseScripts(m_view).RunMouseDownScript(point))
        return true;
    CViewSelection& sel = m_view.m_sel;
    const bool inMargin = point.x() < m_view.m_geometry.textRect.left();
    const CRowPos hit = m_view.PointToRowChar(point);
    // A press inside the selection may start dragging it out.
    if (EditorSettings().enableDragAndDrop && !inMargin && m_view.HasSelection() && sel.start <= hit
        && hit <= sel.end && !(event.modifiers() & Qt::ShiftModifier)) {
        // The selection stays untouched for now: Move starts the drag once the mouse has gone far
        // enough, and Release otherwise puts the caret here. Both ends count as inside, while
        // Shift is left out because it extends the selection.
        m_mouse.dragPressPos = hit;
        m_mouse.dragPressPoint = point;
        return true;
    }
    // The click chooses a new column, so the one kept for vertical key moves no longer holds.
    m_view.KeyState().wantedColumn = -1;
    if (inMargin && ClickMargin(point, hit.m_row))
        return true;
    // The whole row selected before this press: a second margin click on it may put the caret there.
    m_mouse.marginSelectedRow = -1;
    if (m_view.HasSelection()) {
        // Recognizes the shape SelectWholeRow gives a row that is not the last: (4, 0) to (5, 0)
        // stores row 4.
        if (EditorSettings().marginDoubleClickSetsCaret && sel.start.m_char == 0 && sel.end.m_char == 0
            && sel.end.m_row == sel.start.m_row + 1)
            m_mouse.marginSelectedRow = sel.start.m_row;
        m_view.InvalidateRange(sel.start, sel.end);
    }
    m_mouse.selecting = true;
    sel.lineSelectAnchor = -1;
    sel.endIsMoving = true;
    if (event.modifiers() & Qt::ShiftModifier) {
        // With 10 to 20 selected in a row, Shift and a click at 25 gives 10 to 25, and a click at
        // 5 gives 5 to 20 with the start as the moving end. A click at 15 lies between the ends
        // and collapses the selection there.
        if (sel.end < hit) {
            m_view.InvalidateRange(sel.end, hit);
            sel.end = hit;
        } else if (hit < sel.start) {
            m_view.InvalidateRange(hit, sel.start);
            sel.start = hit;
            sel.endIsMoving = false;
        } else {
            sel.start = sel.end = hit;
        }
        m_view.InvalidateRange(sel.start, sel.end);
        m_view.UpdateCurrentLineRow();
    } else if (!inMargin) {
        sel.start = sel.end = hit;
        m_view.UpdateCurrentLineRow();
    } else if (m_view.GetVisibleLine(hit.m_row)) {
        const int row = hit.m_row;
        // This row was already selected as a whole, so the click puts the caret at its start
        // instead of selecting it again.
        if (row == m_mouse.marginSelectedRow) {
            sel.start = sel.end = CRowPos(row, 0);
            sel.endIsMoving = true;
            m_view.UpdateCurrentLineRow();
        } else {
            SelectWholeRow(row);
            sel.endIsMoving = false;
        }
        // Marks a selection begun in the margin by its row; one begun in the text keeps the -1 set
        // above.
        sel.lineSelectAnchor = row;
    }
    if (m_view.m_caret.Exists()) {
        m_view.m_caret.SetPos(m_view.RowCharToPoint(sel.start));
        m_view.viewport()->update(m_view.m_caret.Rect());
    }
    return true;
}

// A pending drag comes first and returns early, so the selection cannot change while the press may
// still become a drag. Next comes a running selection, and hovering matters only when neither
// applies.
void CEditorMouse::Move(const QMouseEvent& event)
{
    const QPoint point = event.position().toPoint();
    const QRect& textRect = m_view.m_geometry.textRect;
    if (m_mouse.dragPressPos && (event.buttons() & Qt::LeftButton)) {
        if ((point - m_mouse.dragPressPoint).manhattanLength() >= QApplication::startDragDistance()) {
            const CRowPos pressed = *m_mouse.dragPressPos;
            // Cleared before the drag starts, so that later moves do not start it again and
            // Release does not take the press for a plain click.
            m_mouse.dragPressPos.reset();
            CEditorDragDrop(m_view).Start(pressed);
        }
        return;
    }
    if (m_mouse.selecting && (event.buttons() & Qt::LeftButton)) {
        if (textRect.contains(point)) {
            // Back inside the text the mouse itself moves the selection's end, so the timed
            // scrolling has to stop.
            m_mouse.dragScrollTimer.stop();
            ExtendSelectionToPoint(point);
        } else {
            TrackSelectionOutside(point);
        }
    } else if (!m_mouse.moveScript.isEmpty() && textRect.contains(point)) {
        // The hovered position is what the mouse-move script receives; a
        // view without the script spends no hit test on it.
        const CRowPos hover = m_view.PointToRowChar(point);
        // The script runs once for each new character position, not for each pixel the mouse
        // moves.
        if (hover != m_mouse.hoverPos) {
            m_mouse.hoverPos = hover;
            CEditorMouseScripts(m_view).RunMouseMoveScript();
        }
    }
    m_mouse.inText = textRect.contains(point);
    UpdateCursor(point);
}

void CEditorMouse::Leave()
{
    m_mouse.inText = false;
}

void CEditorMouse::UpdateCursor(QPoint point)
{
    // During auto-scroll AutoScrollStep sets the cursor to show the direction, and a mouse move
    // must not overwrite it.
    if (m_mouse.autoScrolling)
        return;
    QWidget* viewport = m_view.viewport();
    if (point.x() <= m_view.m_geometry.marginWidth && m_view.m_geometry.marginShown) {
        viewport->setCursor(MarginCursor());
        return;
    }
    if (EditorSettings().enableDragAndDrop && m_view.HasSelection()) {
        const CRowPos hit = m_view.PointToRowChar(point);
        if (m_view.m_sel.start <= hit && hit <= m_view.m_sel.end
            && m_view.m_geometry.textRect.contains(point)) {
            viewport->setCursor(Qt::ArrowCursor);
            return;
        }
    }
    viewport->setCursor(Qt::IBeamCursor);
}

// Moves the free end to the point. While selecting by words, e is the end and s the start of the
// word there, and the free end takes whichever of them keeps that word inside the selection.
void CEditorMouse::ExtendSelectionToPoint(QPoint point)
{
    const CViewSelection& sel = m_view.m_sel;
    const CRowPos p = m_view.PointToRowChar(point);
    CRowPos target = p;
    if (m_mouse.wordSelecting) {
        const CRowPos e = NextWordPos(m_view, p, WordEdge::End);
        // The search for the start begins one character further on, so that a point on a word's
        // first character finds that word and not the one before. With p at 4 and e at 7 it starts
        // from 5; with e at 4 it stays at 4.
        const CRowPos s
            = PrevWordPos(m_view, CRowPos(p.m_row, std::min(p.m_char + 1, std::max(p.m_char, e.m_char))));
        // The end that does not move is the anchor. With the start fixed at 10, a word from 20 to
        // 25 moves the end to 25, and a word from 2 to 6, wholly before the anchor, gives 2.
        if (sel.endIsMoving)
            target = sel.start >= e ? s : e;
        else
            target = s >= sel.end ? e : s;
    }
    const bool wasEmpty = !m_view.HasSelection();
    m_view.ExtendSelection(target);
    // The caret is placed again when the selection becomes empty or stops being so, and on each
    // move while it is still empty.
    if (wasEmpty != !m_view.HasSelection() || !m_view.HasSelection()) {
        m_view.m_caret.SetPos(m_view.RowCharToPoint(sel.start));
        m_view.viewport()->update(m_view.m_caret.Rect());
    }
}

// Called by Move and again by the drag timer with the last point stored here, so the view goes on
// scrolling while the mouse rests outside the text.
void CEditorMouse::TrackSelectionOutside(QPoint point)
{
    CViewGeometry& geometry = m_view.m_geometry;
    const QRect& textRect = geometry.textRect;
    m_mouse.dragOutsidePoint = point;
    // The button may have gone up without this view hearing of it, so its real state is asked and
    // the timer stops itself.
    if (!m_mouse.selecting || !(QApplication::mouseButtons() & Qt::LeftButton)) {
        m_mouse.dragScrollTimer.stop();
        return;
    }
    // A running timer is left alone; restarting it on each move would push its next tick further
    // away.
    if (!m_mouse.dragScrollTimer.isActive())
        m_mouse.dragScrollTimer.start(AutoScrollInterval(), &m_view);
    // One row per step, plus one for each three line heights of distance: with lines of 16 pixels,
    // 100 pixels below the text gives 100 / 48 + 1 = 3 rows. Columns work alike with four
    // character widths. Above and to the left the steps are negative.
    int rows = 0;
    if (point.y() > textRect.bottom())
        rows = (point.y() - textRect.bottom()) / (3 * geometry.lineHeight) + 1;
    else if (point.y() < textRect.top())
        rows = -((textRect.top() - point.y()) / (3 * geometry.lineHeight)) - 1;
    int columns = 0;
    if (point.x() > textRect.right())
        columns = (point.x() - textRect.right()) / (4 * geometry.charWidth) + 1;
    else if (point.x() < textRect.left())
        columns = -((textRect.left() - point.x()) / (4 * geometry.charWidth)) - 1;
    if (columns > 0) {
        // The row under the mouse may be wider in columns than in characters (tabs).
        const CRowPos under = m_view.PointToRowChar(QPoint(textRect.left(), point.y()));
        // The reach only grows here: a row 800 pixels wide with characters of 8 needs 100 columns,
        // plus 16 to spare. It is raised before the column limit is checked below.
        geometry.columnReach = std::max(geometry.columnReach,
            m_view.Metrics().Width(m_view.RowText(under.m_row), geometry.tabPixels)
                    / std::max(1, geometry.charWidth)
                + 16);
    }
    // A step that would leave the range is dropped, not shortened: with firstColumn at 1, a step
    // of -2 becomes 0.
    if (geometry.firstColumn + columns < 0 || geometry.firstColumn + columns > m_view.ScrollableColumns())
        columns = 0;
    if (geometry.firstRow + rows > m_view.LastRow())
        rows = 0;
    if (rows != 0 && geometry.firstRow + rows >= 0)
        m_view.ScrollBy(rows, columns);
    else if (columns != 0)
        m_view.ScrollBy(0, columns);
    // The moving end follows the mouse as far as the text area reaches.
    const QPoint inside(std::clamp(point.x(), textRect.left() - 1, textRect.right()),
        std::clamp(point.y(), textRect.top(), textRect.bottom()));
    // Comes after the scrolling, so the point is looked up in the rows that show now. Left of the
    // text it uses the pixel just before the text's edge.
    ExtendSelectionToPoint(point.x() < textRect.left() ? QPoint(textRect.left() - 1, inside.y()) : inside);
}

// Finishes what Press began: a middle-button scroll, a press that never became a drag, or a
// selection. Both selection flags are cleared before the scripts run.
bool CEditorMouse::Release(const QMouseEvent& event)
{
    const QPoint point = event.position().toPoint();
    if (event.button() == Qt::MiddleButton) {
        if (m_mouse.autoScrolling) {
            const QPoint distance = point - m_mouse.autoScrollAnchor;
            // A press-and-drag ends on release; a click keeps the mode until the next click.
            if (std::abs(distance.x()) > 5 || std::abs(distance.y()) > 5)
                EndAutoScroll();
        }
        return false;
    }
    if (event.button() != Qt::LeftButton)
        return false;
    // Press starts no selection while a macro is recorded, so there is none to finish.
    if (IsMacroRecording())
        return true;
    const CViewSelection& sel = m_view.m_sel;
    if (m_mouse.dragPressPos) {
        // A press inside the selection that did not become a drag is a plain click.
        const CRowPos pressed = *m_mouse.dragPressPos;
        m_mouse.dragPressPos.reset();
        m_view.ClearSelection();
        m_view.SetCaret(pressed.m_row, pressed.m_char, CaretScroll::IntoView);
        m_view.NotifyCaretMoved(true);
        return true;
    }
    if (m_mouse.selecting) {
        m_mouse.selecting = false;
        m_mouse.wordSelecting = false;
        m_mouse.dragScrollTimer.stop();
        // Both ends are equal after a click without movement, which counts as placing the caret
        // and not as a selection.
        if (!m_view.HasSelection()) {
            m_view.SetCaret(sel.start.m_row, sel.start.m_char, CaretScroll::IntoView);
        } else {
            SelectionDidEnd();
            CEditorMouseScripts(m_view).RunSelectionChangeScript();
        }
        // Closes the undo step that OpenSelectionUndo opened at the press.
        if (EditorSettings().includeSelectionsInUndo)
            m_view.CommitSelectionUndo();
    } else if (point.x() > m_view.m_geometry.marginWidth) {
        m_view.SetSelectionRows(sel.start, sel.end);
    }
    m_view.NotifyCaretMoved(true);
    return true;
}

// In the margin it selects the row or, if the row is selected already and the setting is on, puts
// the caret at its start. In the text it selects the word and lets a held button extend the
// selection word by word.
bool CEditorMouse::DoubleClick(const QMouseEvent& event)
{
    if (event.button() != Qt::LeftButton)
        return false;
    if (IsMacroRecording()) {
        platform::DoMessageBox(MouseRefusedWhileRecording, platform::MB_OK);
        return true;
    }
    CViewSelection& sel = m_view.m_sel;
    m_mouse.dragPressPos.reset();
    const QPoint point = event.position().toPoint();
    if (point.x() < m_view.m_geometry.textRect.left()) {
        const CRowPos hit = m_view.PointToRowChar(point);
        if (ClickMargin(point, hit.m_row))
            return true;
        const CTextLine* line = m_view.GetVisibleLine(hit.m_row);
        // Checks for both shapes SelectWholeRow makes: up to the start of the next row, or to the
        // line's length on the last row.
        const bool wholeRow = sel.start == CRowPos(hit.m_row, 0)
            && (sel.end == CRowPos(hit.m_row + 1, 0)
                || (hit.m_row == m_view.LastRow() && line && sel.end == CRowPos(hit.m_row, line->Length())));
        if (EditorSettings().marginDoubleClickSetsCaret && wholeRow) {
            m_view.ClearSelection();
            m_view.SetCaret(hit.m_row, 0, CaretScroll::IntoView);
        } else if (line) {
            SelectWholeRow(hit.m_row);
            sel.lineSelectAnchor = hit.m_row;
            sel.endIsMoving = false;
        }
        return true;
    }
    m_view.KeyState().wantedColumn = -1;
    // The press before the double click put the caret at the hit position already.
    const CRowPos p = m_view.PointToRowChar(point);
    m_view.NotifyCaretMoved(true);
    CRowPos e = NextWordPos(m_view, p, WordEdge::End);
    // The word the position stands in; a position at a word's first
    // character is that word's start.
    CRowPos s = PrevWordPos(m_view, CRowPos(p.m_row, std::min(p.m_char + 1, std::max(p.m_char, e.m_char))));
    // Brings a range that crosses a line end back to one row. On a line of 12 characters in row 3,
    // a start at (3, 12) with an end at (4, 5) moves to (4, 0), while a start at (3, 7) with an
    // end at (4, 0) pulls the end back to (3, 12).
    if (s.m_row < e.m_row) {
        const CTextLine* startLine = m_view.GetVisibleLine(s.m_row);
        if (startLine && s.m_char >= startLine->Length())
            s = CRowPos(e.m_row, 0);
        else if (e.m_char == 0)
            e = CRowPos(s.m_row, startLine ? startLine->Length() : 0);
    }
    // Nothing is left to select, so the double click places the caret like a single one.
    if (!(s < e)) {
        m_view.ClearSelection();
        m_view.SetCaret(p.m_row, p.m_char, CaretScroll::IntoView);
        return true;
    }
    m_view.InvalidateRange(sel.start, sel.end);
    sel.start = s;
    sel.end = e;
    sel.endIsMoving = true;
    m_view.InvalidateRange(s, e);
    m_view.viewport()->update(m_view.m_caret.Rect());
    m_view.UpdateCurrentLineRow();
    // From here Move extends by words, and Release clears both flags. Without a held button no
    // release would follow to clear them.
    if (event.buttons() & Qt::LeftButton) {
        m_mouse.selecting = true;
        m_mouse.wordSelecting = true;
    }
    // The double click itself holds the button: the word it selected is
    // announced now, a selection dragged on from it again on release.
    SelectionDidEnd();
    CEditorMouseScripts(m_view).RunDoubleClickScript();
    return true;
}

// Passes the selected text on as the text to find, but only from within one row. Characters 4 to 9
// give Mid(4, 5).
void CEditorMouse::SelectionDidEnd()
{
    const CViewSelection& sel = m_view.m_sel;
    if (!m_view.HasSelection() || sel.start.m_row != sel.end.m_row)
        return;
    const CTextLine* line = m_view.GetVisibleLine(sel.start.m_row);
    const int from = std::min(sel.start.m_char, sel.end.m_char);
    if (line)
        CEditorFindCommands(m_view).AutoUpdateFindWhat(
            line->Mid(from, std::abs(sel.end.m_char - sel.start.m_char)));
}

// ---- middle-button auto-scroll ----

void CEditorMouse::StartAutoScroll(QPoint point)
{
    // Removes the mark and the mouse grab of an earlier run, so that they cannot pile up.
    EndAutoScroll();
    m_mouse.autoScrollAnchor = point;
    m_mouse.autoScrolling = true;
    m_mouse.autoScrollTimer.start(AutoScrollInterval(), &m_view);
    m_view.m_caret.Hide();
    m_mouse.autoScrollMark = new QLabel(m_view.viewport());
    m_mouse.autoScrollMark->setPixmap(AutoScrollMark());
    // The mark lies right under the cursor and would otherwise receive the clicks meant for the
    // view.
    m_mouse.autoScrollMark->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_mouse.autoScrollMark->setGeometry(point.x() - AutoScrollMarkSize / 2,
        point.y() - AutoScrollMarkSize / 2, AutoScrollMarkSize, AutoScrollMarkSize);
    m_mouse.autoScrollMark->show();
    m_view.viewport()->setCursor(Qt::SizeAllCursor);
    // With the mouse grabbed, the view also hears the click that ends the mode when it falls
    // outside the view; EndAutoScroll must release it again.
    m_view.grabMouse();
}

// Asks for the cursor's position on each tick, because a resting mouse sends no events. Only the
// axis with the greater distance scrolls, and a tie goes to the vertical one.
void CEditorMouse::AutoScrollStep()
{
    if (!m_mouse.autoScrolling)
        return;
    QWidget* viewport = m_view.viewport();
    const QPoint delta = viewport->mapFromGlobal(QCursor::pos()) - m_mouse.autoScrollAnchor;
    const bool vertical = std::abs(delta.y()) >= std::abs(delta.x());
    const int distance = vertical ? std::abs(delta.y()) : std::abs(delta.x());
    const bool backwards = vertical ? delta.y() <= 0 : delta.x() <= 0;
    if (delta.isNull())
        viewport->setCursor(Qt::SizeAllCursor);
    else
        viewport->setCursor(vertical ? Qt::SizeVerCursor : Qt::SizeHorCursor);
    if (distance == 0)
        return;
    // Nothing scrolls while either bar has nowhere to go.
    const QScrollBar* bars[] = { m_view.verticalScrollBar(), m_view.horizontalScrollBar() };
    for (const QScrollBar* bar : bars) {
        if (!bar->isEnabled() || bar->maximum() <= bar->minimum())
            return;
    }
    // The farther the cursor is from the anchor, the faster the view goes.
    const CViewGeometry& geometry = m_view.m_geometry;
    // 50 pixels below the anchor with lines of 16 scrolls 3 rows per tick; less than one line or
    // character of distance scrolls nothing.
    const int step
        = vertical ? distance / std::max(1, geometry.lineHeight) : distance / std::max(1, geometry.charWidth);
    if (step == 0)
        return;
    if (vertical)
        m_view.ScrollBy(backwards ? -step : step, 0);
    else
        m_view.ScrollBy(0, backwards ? -step : step);
}

// The result tells whether the mode was on, which Press uses to let a left click do nothing but
// end it.
bool CEditorMouse::EndAutoScroll()
{
    if (!m_mouse.autoScrolling)
        return false;
    // Deleted here because its parent, the viewport, would keep it on screen for as long as the
    // view lives.
    delete m_mouse.autoScrollMark.data();
    m_mouse.autoScrolling = false;
    m_view.releaseMouse();
    m_mouse.autoScrollTimer.stop();
    m_view.viewport()->setCursor(Qt::IBeamCursor);
    if (m_view.m_caret.Exists()) {
        // The view may have scrolled while the caret was hidden, so its place is worked out anew
        // before it shows.
        m_view.m_caret.SetPos(m_view.RowCharToPoint(m_view.m_sel.start));
        m_view.m_caret.Show();
    }
    return true;
}

// False for a timer that is not one of these two, so that the caller can handle it.
bool CEditorMouse::TimerFired(int timerId)
{
    if (timerId == m_mouse.autoScrollTimer.timerId())
        AutoScrollStep();
    else if (timerId == m_mouse.dragScrollTimer.timerId())
        TrackSelectionOutside(m_mouse.dragOutsidePoint);
    else
        return false;
    return true;
}

// Drops the gesture under way along with the rows and lines it refers to. A hover position of (-1,
// -1) makes the next move over the text count as a new position.
void CEditorMouse::Forget()
{
    m_mouse.selecting = false;
    m_mouse.wordSelecting = false;
    m_mouse.dragScrollTimer.stop();
    m_mouse.hoverPos = CRowPos(-1, -1);
    m_mouse.clickedLine = -1;
    m_mouse.dragPressPos.reset();
    EndAutoScroll();
}
