/*
 * Two page scripts are held here as text: Geometry computes on plain rectangles and never touches
 * the page, while Designer listens to the mouse, measures the table and applies what Geometry
 * answers. Moving the pointer records a zone and its element; pressing there either selects the
 * cell or builds a grid and a drag from the table as it is then. Further moves only shift a guide
 * line, and the release turns the drag into attribute writes. All of this goes through one state
 * object on the window, which also marks the page as already having the designer. Install joins
 * the two texts into one script.
 */
#include "browser/TableDesignScript.h"

using namespace Qt::StringLiterals;

namespace {

// A cell takes the first slot of its row not held by a span from above, then fills its columns
// times its rows. An edge is the smallest right or bottom among the cells there: a two-row cell
// ending at 40 beside a cell ending at 20 leaves the first row's edge at 20. Spans are clamped
// before they are multiplied, and a cell that would pass MaxSlots ends the build with the grid
// laid so far. A written size counts only when it is a whole number; "50%" falls back to the
// rendered size.
constexpr QStringView Geometry = uR"JS((function () {
  const NoEdge = 0x0FFFFFFF;
  // What browsers accept as spans, and a bound on the slots one table may take.
  const MaxColumnSpan = 1000, MaxRowSpan = 65534, MaxSlots = 1000000;
  const RowBorder = 1, ColumnBorder = 2;
  const key = (row, column) => row + ',' + column;

  function build(rows) {
    const slots = new Map();
    const grid = { rowCount: 0, columnCount: 0, rowEdges: [], columnEdges: [],
      cell: (row, column) => slots.get(key(row, column)) || null };
    const add = (row, column, cell) => {
      while (grid.rowCount < row + 1) { grid.rowEdges.push(NoEdge); ++grid.rowCount; }
      while (grid.columnCount < column + 1) { grid.columnEdges.push(NoEdge); ++grid.columnCount; }
      grid.columnEdges[column] = Math.min(grid.columnEdges[column], cell.rect[2]);
      grid.rowEdges[row] = Math.min(grid.rowEdges[row], cell.rect[3]);
      slots.set(key(row, column), cell);
    };
    const freeColumn = (row, column) => {
      while (slots.has(key(row, column)))
        ++column;
      return column;
    };
    let taken = 0;
    for (let r = 0; r < rows.length; ++r) {
      let start = freeColumn(r, 0);
      for (const cell of rows[r]) {
        const rowsLeft = rows.length - r;
        const columns = Math.min(Math.max(Math.trunc(cell.colSpan) || 1, 1), MaxColumnSpan);
        const asked = cell.rowSpan === undefined ? 1 : Math.trunc(cell.rowSpan);
        // A span of 0 reaches to the last row.
        const spanned = asked >= 1 ? asked : (asked === 0 ? rowsLeft : 1);
        const rowSpan = Math.min(spanned, MaxRowSpan, rowsLeft);
        if (taken + columns * rowSpan > MaxSlots)
          return grid;
        taken += columns * rowSpan;
        const column = freeColumn(r, start);
        for (let i = 0; i < rowSpan; ++i)
          for (let j = 0; j < columns; ++j)
            add(r + i, column + j, cell);
        start = column + columns;
      }
    }
    return grid;
  }

  function findCellAt(grid, x, y) {
    const first = (edges, v) => {
      const at = edges.findIndex((edge) => edge >= v);
      return at < 0 ? edges.length : at;
    };
    const row = first(grid.rowEdges, y), column = first(grid.columnEdges, x);
    return { row, column, cell: grid.cell(row, column) };
  }

  // The slots on the two sides of a border: `line` is the row (column) before it.
  function sides(grid, zone, line) {
    const across = zone === RowBorder ? grid.columnCount : grid.rowCount;
    const at = (l, i) => zone === RowBorder ? grid.cell(l, i) : grid.cell(i, l);
    const before = [], after = [];
    for (let i = 0; i < across; ++i) {
      const first = at(line, i), second = at(line + 1, i);
      if (first && !before.includes(first))
        before.push(first);
      if (second && !after.includes(second))
        after.push(second);
    }
    return { before, after };
  }

  function beginDrag(grid, zone, x, y) {
    if (zone !== RowBorder && zone !== ColumnBorder)
      return null;
    const found = findCellAt(grid, x, y);
    if (!found.cell)
      return null;
    const rect = found.cell.rect;
    const axis = zone === RowBorder ? 1 : 0, other = 1 - axis;
    const point = [x, y];
    // The nearer edge of the found cell decides which border moves.
    const nearLeading = point[axis] - rect[axis] < rect[axis + 2] - point[axis];
    const line = (zone === RowBorder ? found.row : found.column) - (nearLeading ? 1 : 0);
    if (line < 0)
      return null;
    const drag = { zone, row: found.row, column: found.column, start: [x, y], min: [x, y], max: [x, y] };
    if (zone === RowBorder)
      drag.row = line;
    else
      drag.column = line;
    drag.min[other] = rect[other];
    drag.max[other] = rect[other + 2];
    const { before, after } = sides(grid, zone, line);
    if (before.length)
      drag.min[axis] = Math.max(...before.map((cell) => cell.rect[axis]));
    if (after.length)
      drag.max[axis] = Math.min(...after.map((cell) => cell.rect[axis + 2]));
    return drag;
  }

  function clamp(drag, x, y) {
    const point = [x, y];
    for (const i of [0, 1])
      point[i] = Math.min(Math.max(point[i], drag.min[i] + 5), drag.max[i] - 5);
    return point;
  }

  function commit(grid, drag, x, y) {
    const axis = drag.zone === RowBorder ? 1 : 0;
    const name = axis ? 'height' : 'width';
    const move = clamp(drag, x, y)[axis] - drag.start[axis];
    if (move === 0)
      return [];
    const size = (cell) => {
      const written = cell.size ? cell.size[name] : null;
      if (typeof written === 'string' && /^\s*[+-]?\d+\s*$/.test(written))
        return parseInt(written, 10);
      return cell.rendered ? cell.rendered[name] : cell.rect[axis + 2] - cell.rect[axis];
    };
    const { before, after } = sides(grid, drag.zone, axis ? drag.row : drag.column);
    const writes = [];
    for (const cell of before)
      if (!after.includes(cell))
        writes.push({ cell, name, value: Math.max(1, size(cell) + move) });
    for (const cell of after)
      if (!before.includes(cell))
        writes.push({ cell, name, value: Math.max(1, size(cell) - move) });
    return writes;
  }

  return { build, findCellAt, beginDrag, clamp, commit };
})())JS";

// The listeners run in the capture phase, ahead of handlers on the elements themselves. A press
// acts on the zone the last move stored, so trackHover must have run before beginDrag. In a cell
// 100 pixels wide, offsets 98 to 101 are its column border, tested before the row border, and -1
// to 2 its selection strip. Rectangles and pointer positions both include the scroll offset and so
// stay comparable. On release, commit must come before endDrag, which clears the grid and the
// drag. Cells no longer in the document leave the selection at the next repaint.
constexpr QStringView Designer = uR"JS((function (geometry) {
  if (Object.prototype.hasOwnProperty.call(window, '__tavelinTables'))
    return;
  const None = 0, RowBorder = 1, ColumnBorder = 2, CellSelect = 4, TableEdge = 8;
  const state = { zone: None, zoneElement: null, table: null, grid: null, drag: null, selected: [],
    cursor: null, guide: null, marks: [] };
  Object.defineProperty(window, '__tavelinTables', { value: state, enumerable: false });

  const svgCursor = (path, x, y) => 'url("data:image/svg+xml,' + encodeURIComponent(
    '<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><path d="' + path
    + '" fill="black" stroke="white"/></svg>') + '") ' + x + ' ' + y + ', default';
  const cursors = {
    [ColumnBorder]: 'col-resize',
    [RowBorder]: 'row-resize',
    [CellSelect]: svgCursor('M14 1 L6 2 L9 5 L2 12 L4 14 L11 7 L14 10 Z', 14, 1),
    [TableEdge]: svgCursor('M15 8 L9 2 L9 6 L1 6 L1 10 L9 10 L9 14 Z', 15, 8),
  };

  const designing = () => document.designMode === 'on';
  const isCell = (element) => element && (element.tagName === 'TD' || element.tagName === 'TH');
  const pageRect = (element) => {
    const r = element.getBoundingClientRect();
    return [r.left + scrollX, r.top + scrollY, r.right + scrollX, r.bottom + scrollY].map(Math.round);
  };
  const pagePoint = (event) => [Math.round(event.clientX + scrollX), Math.round(event.clientY + scrollY)];
  const enclosingTable = (element) => {
    for (let e = element; e; e = e.parentElement)
      if (e.tagName === 'TABLE')
        return e;
    return null;
  };
  const spacing = (table) => parseInt(table.getAttribute('cellspacing') || '0', 10) || 0;
  // The attribute values that keep a cell as it is rendered (the engine's
  // width and height exclude padding and border, its outer size does not).
  const renderedSize = (cell) => {
    const style = getComputedStyle(cell);
    return { width: Math.round(parseFloat(style.width)) || cell.offsetWidth,
      height: Math.round(parseFloat(style.height)) || cell.offsetHeight };
  };
  const rowsOf = (table) => Array.from(table.rows, (row) => Array.from(row.cells, (cell) => ({
    element: cell, colSpan: cell.colSpan, rowSpan: cell.rowSpan, rect: pageRect(cell),
    size: { width: cell.getAttribute('width'), height: cell.getAttribute('height') },
    rendered: renderedSize(cell) })));

  // The cursor shown first stays until the pointer leaves every zone.
  function overrideCursor(zone) {
    if (state.cursor)
      return;
    const style = document.createElement('style');
    style.id = 'tavelin-table-cursor';
    style.textContent = 'html, html * { cursor: ' + cursors[zone] + ' !important; }';
    (document.head || document.documentElement).appendChild(style);
    state.cursor = style;
  }
  function endOverride() {
    if (state.cursor)
      state.cursor.remove();
    state.cursor = null;
  }

  // Marks live beside the body, never in it.
  function mark() {
    let layer = document.getElementById('tavelin-table-marks');
    if (!layer) {
      layer = document.createElement('div');
      layer.id = 'tavelin-table-marks';
      layer.contentEditable = 'false';
      layer.style.cssText = 'position: absolute; left: 0; top: 0; width: 0; height: 0;'
        + ' pointer-events: none; z-index: 2147483647;';
      document.documentElement.appendChild(layer);
    }
    const made = document.createElement('div');
    made.style.cssText = 'position: absolute; box-sizing: border-box; pointer-events: none;';
    layer.appendChild(made);
    return made;
  }
  function place(element, left, top, width, height) {
    Object.assign(element.style, { left: left + 'px', top: top + 'px', width: width + 'px', height: height + 'px' });
  }
  function paintSelection() {
    state.marks.forEach((m) => m.remove());
    state.selected = state.selected.filter((cell) => cell.isConnected);
    state.marks = state.selected.map((cell) => {
      const r = pageRect(cell), m = mark();
      place(m, r[0], r[1], r[2] - r[0] - 1, r[3] - r[1] - 1);
      Object.assign(m.style, { background: 'white', mixBlendMode: 'difference' });
      return m;
    });
  }
  function select(cell) {
    if (!state.selected.includes(cell))
      state.selected.push(cell);
    window.getSelection().removeAllRanges();
    paintSelection();
  }
  function clearSelection() {
    if (!state.selected.length)
      return;
    state.selected = [];
    paintSelection();
  }
  function placeGuide(point) {
    const t = pageRect(state.table), line = '2px dotted rgb(0, 255, 255)';
    state.guide = state.guide || mark();
    if (state.drag.zone === ColumnBorder) {
      place(state.guide, point[0], t[1], 2, t[3] - t[1]);
      Object.assign(state.guide.style, { borderLeft: line, borderTop: '' });
    } else {
      place(state.guide, t[0], point[1], t[2] - t[0], 2);
      Object.assign(state.guide.style, { borderTop: line, borderLeft: '' });
    }
  }
  function endDrag() {
    if (state.guide)
      state.guide.remove();
    state.guide = null;
    state.drag = null;
    state.grid = null;
    state.zone = None;
    state.zoneElement = null;
    endOverride();
    paintSelection();
  }

  function trackHover(event) {
    const target = event.target;
    const [x, y] = pagePoint(event);
    let zone = None;
    if (target.tagName === 'TABLE') {
      const cs = spacing(target), left = x - pageRect(target)[0];
      if (cs - 2 <= left && left <= cs + 1)
        zone = TableEdge;
    } else if (isCell(target)) {
      const table = enclosingTable(target);
      if (table) {
        const t = pageRect(table), cs = spacing(table);
        const inX = cs + table.clientLeft + 1, inY = cs + table.clientTop + 1;
        if (x >= t[0] + inX && x < t[2] - inX && y >= t[1] + inY && y < t[3] - inY) {
          const c = pageRect(target);
          const ox = x - c[0], oy = y - c[1], w = c[2] - c[0], h = c[3] - c[1];
          if (w - 2 <= ox && ox <= w + 1)
            zone = ColumnBorder;
          else if (h - 2 <= oy && oy <= h + 1)
            zone = RowBorder;
          else if (-1 <= ox && ox <= 2)
            zone = CellSelect;
        }
      }
    }
    state.zone = zone;
    if (zone === None) {
      state.zoneElement = null;
      endOverride();
      return false;
    }
    state.zoneElement = target;
    overrideCursor(zone);
    return true;
  }

  function beginDrag(event) {
    const table = enclosingTable(state.zoneElement);
    if (!table)
      return false;
    if (state.zone === CellSelect) {
      select(state.zoneElement);
      return true;
    }
    const [x, y] = pagePoint(event);
    const grid = geometry.build(rowsOf(table));
    const drag = geometry.beginDrag(grid, state.zone, x, y);
    if (!drag)
      return false;
    Object.assign(state, { table, grid, drag });
    placeGuide([x, y]);
    return true;
  }

  const consume = (event) => {
    event.preventDefault();
    event.stopPropagation();
  };
  document.addEventListener('mousedown', (event) => {
    if (!designing() || event.button !== 0 || state.selected.includes(event.target))
      return;
    if (!event.shiftKey && !event.ctrlKey)
      clearSelection();
    if (state.zoneElement && beginDrag(event))
      consume(event);
  }, true);
  document.addEventListener('mousemove', (event) => {
    if (!designing())
      return;
    if (event.buttons & 1) {
      if (state.drag) {
        placeGuide(geometry.clamp(state.drag, ...pagePoint(event)));
        consume(event);
      }
      return;
    }
    // The button went up where the page did not see it: the drag is dropped.
    if (state.drag)
      endDrag();
    if (trackHover(event))
      consume(event);
  }, true);
  document.addEventListener('mouseup', (event) => {
    if (!state.drag)
      return;
    for (const write of geometry.commit(state.grid, state.drag, ...pagePoint(event)))
      write.cell.element.setAttribute(write.name, String(write.value));
    endDrag();
  }, true);
  window.addEventListener('blur', () => { if (state.drag) endDrag(); }, true);
  document.addEventListener('input', paintSelection, true);
  window.addEventListener('resize', paintSelection);
})(%1))JS";

} // namespace

namespace tabledesign {

QStringView GeometryScript()
{
    // The view refers to a constant that lives as long as the program, so a caller may keep it
    // without copying. The text is one parenthesised function call whose value is the object of
    // functions, so it can be evaluated alone or stand as an argument, as Install uses it. It
    // needs no document or window, and its cells may carry extra fields: commit hands back the
    // same cell objects it was given, which is how Designer gets from a write to the element.
    return Geometry;
}

// The script leaves at once when the window already has the state object, so running it again in
// the same page adds no second set of listeners. A newly loaded document has a new window and
// needs the script again. Design mode is asked at each press and move rather than here, so the
// script may run before the mode is switched on. A release is handled whenever a drag is under
// way, and losing the window's focus drops the drag without writing sizes.
QString Install()
{
    // Geometry replaces the %1 at the end of Designer and arrives there as the geometry parameter.
    // Designer may hold no other percent sign followed by a digit, since arg would take it for a
    // placeholder; Geometry's own text is not searched, as there is just one arg call. The two
    // scripts share no names: each declares RowBorder as 1 and ColumnBorder as 2, and since the
    // zone is passed across as a bare number, a change in one must be made in the other.
    return Designer.toString().arg(Geometry);
}

} // namespace tabledesign
