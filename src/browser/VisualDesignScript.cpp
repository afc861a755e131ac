#include "browser/VisualDesignScript.h"

using namespace Qt::StringLiterals;

namespace {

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

QStringView SnapFunction()
{
    return Snap;
}

QString ShowGrid(bool show, int grid)
{
    return uR"JS((function (show, grid) {
  const old = document.getElementById('tavelin-design-grid');
  if (old)
    old.remove();
  if (!show || grid <= 0 || !document.head)
    return;
  const style = document.createElement('style');
  style.id = 'tavelin-design-grid';
  const line = 'rgba(255, 153, 153, 0.9) 1px, transparent 1px';
  style.textContent = 'html { position: relative; min-height: 100%; }'
    + ' html::after { content: ""; position: absolute; left: 0; top: 0; width: 100%; height: 100%;'
    + ' pointer-events: none; z-index: 2147483647; background-size: ' + grid + 'px ' + grid + 'px;'
    + ' background-image: linear-gradient(to right, ' + line + '), linear-gradient(to bottom, ' + line + '); }';
  document.head.appendChild(style);
})(%1, %2))JS"_s.arg(show ? u"true"_s : u"false"_s)
        .arg(grid);
}

QString SetSnapping(bool enabled, int grid)
{
    return uR"JS((function (snapRect, enabled, grid) {
  const state = window.__tavelinDesign || (function () {
    const made = { enabled: false, grid: 36, drag: null };
    Object.defineProperty(window, '__tavelinDesign', { value: made, enumerable: false });
    const positioned = (element) => {
      for (let e = element; e && e !== document.body; e = e.parentElement)
        if (getComputedStyle(e).position === 'absolute')
          return e;
      return null;
    };
    document.addEventListener('mousedown', (event) => {
      const element = event.button === 0 && document.designMode === 'on' ? positioned(event.target) : null;
      if (!element)
        return;
      made.drag = { element, x: event.clientX, y: event.clientY, left: element.offsetLeft, top: element.offsetTop };
    }, true);
    document.addEventListener('mousemove', (event) => {
      const drag = made.drag;
      if (!drag || !(event.buttons & 1))
        return;
      event.preventDefault();
      event.stopPropagation();
      const left = drag.left + event.clientX - drag.x, top = drag.top + event.clientY - drag.y;
      const rect = snapRect([left, top, left + drag.element.offsetWidth, top + drag.element.offsetHeight], 0,
        made.grid, made.enabled);
      drag.element.style.left = rect[0] + 'px';
      drag.element.style.top = rect[1] + 'px';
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
