/*
 * Each function returns script text for the page and runs nothing itself. SetHeadStyle keeps one
 * style element per id, and ShowGrid uses it to draw or remove the grid. SetSnapping installs
 * mouse dragging of absolutely positioned elements once and afterwards only changes its settings;
 * during a drag the moved rectangle passes through Snap before it is written to the element's
 * style.
 */
#include "browser/VisualDesignScript.h"

#include "browser/VisualPageScript.h"

using namespace Qt::StringLiterals;

namespace {

// Showing and hiding must use the same id, as the old grid is found by it.
constexpr QStringView GridStyleId = u"tavelin-design-grid";

// The rectangle is left, top, right, bottom, and the corner numbers are those of cornerAt in
// SetSnapping. Corner 0 moves the whole element: with grid 36, [50, 30, 150, 80] gets left and top
// 34, and right and bottom follow to 134 and 84, so the size stays 100 by 50. The other corners
// change just the edges they name; a right edge at 150 snaps to 144 and becomes 145. The input
// array is left unchanged.
constexpr QStringView Snap = uR"JS(function (rect, corner, grid, enabled) {
  const out = rect.slice();
  if (!enabled || grid <= 0)
    return out;
  const snap = (v) => grid * Math.trunc((v + Math.trunc(grid / 2)) / grid);
  const leading = (i) => { out[i] = snap(rect[i]) - 2; };
  const trailing = (i) => { out[i] = snap(rect[i]) + 1; };
  switch (corner) {
  case 0: {
    const top = snap(rect[1]) - 2, left = snap(rect[0]) - 2;
    return [left, top, rect[2] + left - rect[0], rect[3] + top - rect[1]];
  }
  case 1: leading(1); break;
  case 2: leading(0); break;
  case 3: trailing(3); break;
  case 4: trailing(2); break;
  case 5: leading(1); leading(0); break;
  case 6: leading(1); trailing(2); break;
  case 7: trailing(3); leading(0); break;
  case 8: trailing(3); trailing(2); break;
  }
  return out;
})JS";

} // namespace

namespace visualdesign {

// The text is a bare function expression, so it must be put in parentheses or passed as an
// argument, as SetSnapping does, before it can be called.
QStringView SnapFunction()
{
    return Snap;
}

QString SetHeadStyle(QStringView id, const QString& css)
{
    // The old element goes first, so repeated calls do not pile up and empty CSS simply removes
    // the style. Both values are put in by one arg call, so percent signs within the CSS are not
    // taken for placeholders.
    return uR"JS((function (id, css) {
  const old = document.getElementById(id);
  if (old)
    old.remove();
  if (!css || !document.head)
    return;
  const style = document.createElement('style');
  style.id = id;
  style.textContent = css;
  document.head.appendChild(style);
})(%1, %2))JS"_s.arg(visualscript::Quoted(id.toString()), visualscript::Quoted(css));
}

QString ShowGrid(bool show, int grid)
{
    // A step of zero or less hides the grid, even when show is true.
    if (!show || grid <= 0)
        return SetHeadStyle(GridStyleId, QString());
    // Both colour stops sit at 1px, which gives a sharp line instead of a fade.
    const QString line = u"rgba(255, 153, 153, 0.9) 1px, transparent 1px"_s;
    // The overlay is positioned against html, so it covers the page's full height and scrolls with
    // it, and it lets mouse events through. Each arg call fills both places of its number.
    return SetHeadStyle(GridStyleId,
        u"html { position: relative; min-height: 100%; }"
        " html::after { content: \"\"; position: absolute; left: 0; top: 0; width: 100%; height: 100%;"
        " pointer-events: none; z-index: 2147483647; background-size: %1px %1px;"
        " background-image: linear-gradient(to right, %2), linear-gradient(to bottom, %2); }"_s.arg(grid)
            .arg(line));
}

// Turning snapping off does not stop dragging: Snap then returns the rectangle as moved. The
// listeners read enabled and grid from the shared state at each move, so a new call takes effect
// even in the middle of a drag.
QString SetSnapping(bool enabled, int grid)
{
    // Each move starts again from the rectangle at the press, so rounding does not add up. An
    // element from 10 to 150 pulled 20 pixels by its right edge reaches 170, which grid 36 snaps
    // to 181, an outer width of 171. With 5 pixels of padding and a 1 pixel border on each side,
    // cssSize writes 159, unless the element uses border-box. Styles are written during the drag,
    // so a release or a lost focus just ends it and keeps the last position.
    return uR"JS((function (snapRect, enabled, grid) {
  const state = window.__tavelinDesign || (function () {
    const made = { enabled: false, grid: 36, drag: null, cursor: null };
    Object.defineProperty(window, '__tavelinDesign', { value: made, enumerable: false });
    const Edge = 4; // pixels inside an element's border that take its edge
    const cursors = ['move', 'ns-resize', 'ew-resize', 'ns-resize', 'ew-resize', 'nwse-resize', 'nesw-resize',
      'nesw-resize', 'nwse-resize'];
    const positioned = (element) => {
      for (let e = element; e && e !== document.body; e = e.parentElement)
        if (getComputedStyle(e).position === 'absolute')
          return e;
      return null;
    };
    // What a press at the point takes of the element: 0 the whole element,
    // 1 top, 2 left, 3 bottom, 4 right, 5 top-left, 6 top-right, 7 bottom-left, 8 bottom-right.
    const cornerAt = (element, x, y) => {
      const r = element.getBoundingClientRect();
      const top = y - r.top < Edge, bottom = r.bottom - y <= Edge;
      const left = x - r.left < Edge, right = r.right - x <= Edge;
      if (top)
        return left ? 5 : right ? 6 : 1;
      if (bottom)
        return left ? 7 : right ? 8 : 3;
      return left ? 2 : right ? 4 : 0;
    };
    const showCursor = (corner) => {
      if (corner === null || corner === 0) {
        if (made.cursor)
          made.cursor.remove();
        made.cursor = null;
        return;
      }
      made.cursor = made.cursor || document.createElement('style');
      made.cursor.id = 'tavelin-resize-cursor';
      made.cursor.textContent = 'html, html * { cursor: ' + cursors[corner] + ' !important; }';
      (document.head || document.documentElement).appendChild(made.cursor);
    };
    // The CSS width (height) that gives the element that outer size.
    const cssSize = (element, outer, vertical) => {
      const style = getComputedStyle(element);
      if (style.boxSizing === 'border-box')
        return Math.max(outer, 0);
      const sides = vertical ? ['Top', 'Bottom'] : ['Left', 'Right'];
      let extra = 0;
      for (const side of sides)
        extra += (parseFloat(style['padding' + side]) || 0) + (parseFloat(style['border' + side + 'Width']) || 0);
      return Math.max(Math.round(outer - extra), 1);
    };
    document.addEventListener('mousedown', (event) => {
      const element = event.button === 0 && document.designMode === 'on' ? positioned(event.target) : null;
      if (!element)
        return;
      made.drag = { element, x: event.clientX, y: event.clientY, corner: cornerAt(element, event.clientX, event.clientY), touched: [],
        rect: [element.offsetLeft, element.offsetTop, element.offsetLeft + element.offsetWidth,
          element.offsetTop + element.offsetHeight] };
    }, true);
    document.addEventListener('mousemove', (event) => {
      const drag = made.drag;
      if (!drag || !(event.buttons & 1)) {
        if (document.designMode === 'on') {
          const element = positioned(event.target);
          showCursor(element ? cornerAt(element, event.clientX, event.clientY) : null);
        }
        return;
      }
      event.preventDefault();
      event.stopPropagation();
      const dx = event.clientX - drag.x, dy = event.clientY - drag.y, c = drag.corner;
      const moved = drag.rect.slice();
      if (c === 0 || [2, 5, 7].includes(c))
        moved[0] += dx;
      if (c === 0 || [1, 5, 6].includes(c))
        moved[1] += dy;
      if (c === 0 || [4, 6, 8].includes(c))
        moved[2] += dx;
      if (c === 0 || [3, 7, 8].includes(c))
        moved[3] += dy;
      const rect = snapRect(moved, c, made.grid, made.enabled);
      // An edge back where it started is written too once it was moved.
      const set = (name, value, changed) => {
        if (changed || drag.touched.includes(name)) {
          drag.element.style[name] = value + 'px';
          drag.touched.push(name);
        }
      };
      set('left', rect[0], rect[0] !== drag.rect[0]);
      set('top', rect[1], rect[1] !== drag.rect[1]);
      if (c !== 0) {
        set('width', cssSize(drag.element, rect[2] - rect[0], false), rect[2] - rect[0] !== drag.rect[2] - drag.rect[0]);
        set('height', cssSize(drag.element, rect[3] - rect[1], true), rect[3] - rect[1] !== drag.rect[3] - drag.rect[1]);
      }
    }, true);
    const end = () => { made.drag = null; };
    document.addEventListener('mouseup', end, true);
    window.addEventListener('blur', end, true);
    return made;
  })();
  state.enabled = enabled;
  state.grid = grid;
})(%1, %2, %3))JS"_s.arg(Snap, enabled ? u"true"_s : u"false"_s)
        .arg(grid);
}

} // namespace visualdesign
