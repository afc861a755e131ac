#pragma once

#include "editor/RowPos.h"

// The selection of a source editor view, in rows, with what the view keeps
// beside it: which end the mouse and the Shift keys move, the row a
// whole-row selection from the margin began at, the row painted as the
// current line and whether the selection is hidden while a search runs.
// Held by the view; UI thread only.
struct CViewSelection {
    CRowPos start; // never after end; the caret stands here when both are equal
    CRowPos end;
    bool endIsMoving = true; // true: mouse drags and Shift keys move end
    int lineSelectAnchor = -1; // row where a margin whole-row selection began
    int currentLineRow = 0; // row last painted with the current-line background
    bool hidden = false;

    constexpr bool IsEmpty() const noexcept { return start == end; }
};
