#pragma once

#include <QString>
#include <QStringView>

// The design aids of the visual editor as page script: the dotted grid and
// the dragging of absolutely positioned elements, moved from inside or
// resized by an edge or corner (the outer 4 pixels, where the pointer shows
// the resize cursor), which snap to the grid while snapping is on. The grid
// is a style sheet in the page's head (never in the body, which is all that
// is stored); the dragging listens in the capture phase, before the page's
// own handlers, and changes only the dragged element's left, top, width and
// height, which is the user's edit. Nothing else of them reaches the page's markup.
namespace visualdesign {

// The snapping of a rectangle as a script function of (rect, corner, grid,
// enabled) answering the new [left, top, right, bottom]. `rect` is [left,
// top, right, bottom]; `corner` says what is dragged: 0 the whole element,
// 1 top, 2 left, 3 bottom, 4 right, 5 top-left, 6 top-right, 7 bottom-left,
// 8 bottom-right. A leading edge lands 2 pixels before the nearest grid
// line, a trailing edge 1 pixel past it; a moved element keeps its size.
// With snapping off, an unknown corner or a grid of no size the rectangle
// stays as it is.
QStringView SnapFunction();

// Puts a style sheet with that id into the page's head, replacing the one
// it had; an empty sheet only removes it.
QString SetHeadStyle(QStringView id, const QString& css);
// Shows or hides the grid with lines `grid` pixels apart.
QString ShowGrid(bool show, int grid);
// Starts the moving and resizing of positioned elements (safe to run
// again) and sets whether they snap and to which grid.
QString SetSnapping(bool enabled, int grid);

} // namespace visualdesign
