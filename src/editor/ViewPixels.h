#pragma once

class CSourceEdit;
class QRect;

// Moves the pixels the view has drawn in `area` by (dx, dy), as a scroll or
// rows opened in the middle of the view do, instead of painting them again;
// the strip uncovered is repainted, and so is the caret's bar, which moved
// with the pixels, at both its places. UI thread.
void MoveViewPixels(CSourceEdit& view, int dx, int dy, const QRect& area);
