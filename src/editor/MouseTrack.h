#pragma once

#include "editor/RowPos.h"
#include "text/TextPos.h"

#include <QBasicTimer>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <optional>

class QLabel;

// What a source editor view follows of the mouse between its events: a
// selection being made, the hover position, a drag of the selection out of
// the view or a drop onto it, and the auto-scroll started by the middle
// button. Held by the view; UI thread only.
struct CMouseTrack {
    bool selecting = false;
    bool wordSelecting = false;
    int clickedLine = -1; // line of the last margin click
    CRowPos hoverPos { -1, -1 };
    bool inText = false;
    int marginSelectedRow = -1; // the whole row that was selected when the button went down
    QPoint dragOutsidePoint; // last point of a drag selection outside the text area
    QBasicTimer dragScrollTimer; // steps the view while a drag selection is outside it
    bool autoScrolling = false;
    QPoint autoScrollAnchor { -1, -1 };
    QBasicTimer autoScrollTimer;
    QPointer<QLabel> autoScrollMark;
    std::optional<CRowPos> dragPressPos; // a press inside the selection that may start a drag
    bool dragging = false; // the view's selection is being dragged out
    bool dropOnSelf = false; // that drag was dropped as a move onto the view, at dragFrom
    CTextPos dragFrom; // where such a move puts the text
    std::optional<CRowPos> dropCaret; // where a drop would insert, while the drop caret is drawn
    QPoint dragPressPoint;
    // The view took the focus from the press being handled (Qt gives it
    // before the press arrives); cleared once that event is over.
    bool focusCameWithPress = false;
    QString moveScript; // run with the hovered position as the mouse moves over the text
};
