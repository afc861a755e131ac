#pragma once

#include <QPoint>

class CSourceEdit;
struct CMouseTrack;
class QMouseEvent;

// The mouse over a source editor view: placing the caret, selecting by drag,
// by word and by whole rows from the margin, starting a drag of the
// selection, the margin's clicks, the middle-button auto-scroll and the
// cursor shapes. A drag selection that leaves the text area scrolls the view
// towards the mouse on a timer. What it follows between events is the view's
// CMouseTrack; it moves the view's selection itself, as the view's friend.
// Made for one event over a view; UI thread only.
class CEditorMouse {
public:
    explicit CEditorMouse(CSourceEdit& view) noexcept;

    // The button events; false leaves the event to the widget's default.
    bool Press(const QMouseEvent& event);
    void Move(const QMouseEvent& event);
    bool Release(const QMouseEvent& event);
    bool DoubleClick(const QMouseEvent& event);
    void Leave();
    // Steps the auto-scroll or the drag selection outside the text area;
    // false when the timer is none of the mouse's.
    bool TimerFired(int timerId);
    // Ends the middle-button auto-scroll; true when it was on.
    bool EndAutoScroll();
    // The text was read again: no selection is being made, nothing hovered.
    void Forget();

private:
    // While a macro is being recorded the mouse may not place the caret or
    // select: a click into a view without the focus only activates it, any
    // other is refused with a message. True when the click ends here.
    bool RefusedWhileRecording();
    // With "Include selections in undo" on, what the mouse selects from here
    // is one undo step, from the selection as it stands.
    void OpenSelectionUndo();
    void StartAutoScroll(QPoint point);
    void AutoScrollStep();
    void UpdateCursor(QPoint point);
    void ExtendSelectionToPoint(QPoint point);
    void TrackSelectionOutside(QPoint point);
    // A selection made by the mouse is complete: a one-row selection becomes the find text.
    void SelectionDidEnd();
    void SelectWholeRow(int row);
    // A click in the margin at the point; true when it folded, unfolded or opened something.
    bool ClickMargin(QPoint point, int row);

    CSourceEdit& m_view;
    CMouseTrack& m_mouse;
};
