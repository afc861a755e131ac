#pragma once

#include <QString>
#include <QStringView>

// Table editing by mouse in the visual editor, as page script. Over a cell's
// right border the pointer becomes a column-resize cursor, over its bottom
// border a row-resize cursor, at its left edge a cell-selection arrow, in
// the table's left spacing strip an arrow pointing right. Dragging a border
// shows a dotted guide line that keeps 5 pixels inside the cells on both
// sides; releasing writes new `width` (or `height`) attributes into the
// cells on both sides of the border, each cell once. Clicking at a cell's
// left edge selects the whole cell (Shift or Ctrl adds cells); selected
// cells are shown inverted. The guide, the selection marks and the cursor
// live outside the body, which is all that is stored.
namespace tabledesign {

// The geometry as a script expression: an object of pure functions over a
// table given as rows of cells, each `{ colSpan, rowSpan, rect: [left, top,
// right, bottom], size: { width, height }, rendered: { width, height } }`
// (`size` the cells' attributes as written, null when absent; `rendered`,
// optional, the attribute values that keep the cell as the engine shows it,
// else the rectangle's extent counts):
// - `build(rows)` lays the cells into slots as a browser lays out spans
//   (spans clamped to what browsers accept and to the rows present, the
//   slot count capped) and answers the grid `{ rowCount, columnCount,
//   rowEdges, columnEdges, cell(row, column) }`; an edge is the smallest
//   bottom (right) of the row's (column's) cells;
// - `findCellAt(grid, x, y)` answers `{ row, column, cell }` (cell null
//   outside the grid or in an empty slot);
// - `beginDrag(grid, zone, x, y)` answers the drag of a border pressed at
//   (x, y) (zone 1 row border, 2 column border) with its row, column and
//   limits, or null when no border between two cells is there;
// - `clamp(drag, x, y)` keeps a point 5 pixels inside the limits;
// - `commit(grid, drag, x, y)` answers the writes `[{ cell, name, value }]`
//   of a release at (x, y): the former size (attribute, else rendered)
//   plus the move on the border's first side, minus it on the second,
//   never below one pixel; a cell on both sides is left alone.
QStringView GeometryScript();

// Starts the designer in the page (safe to run again); it works only while
// the page is in design mode.
QString Install();

} // namespace tabledesign
