#pragma once

#include <Qt>

class QMdiArea;

// Window > Tile Horizontally and Tile Vertically: the document windows that
// are shown and not minimised share the document area without overlapping.
// Vertical tiles stand side by side, horizontal ones one above the other;
// when the windows cannot get at least their smallest size that way, they
// fill as many rows (or columns) as they need. Every window stays inside the
// area, so the area, and the main window around it, keep their size. UI
// thread only.
void TileSubWindows(QMdiArea& area, Qt::Orientation orientation);
