/*
 * Keeps a set of elements selected as objects in a page being edited, through script that frames
 * them and answers mouse, keyboard and clipboard events. A press on an object ends in select(),
 * which drops the text selection, stores the list and calls paint(). paint() first discards
 * elements no longer in the body and falls back to the last remaining one if the primary went,
 * then rebuilds the frames. Key, clipboard and command handling does nothing while count() is 0,
 * as it is outside design mode. Deletion goes through window.__tavelinSteps, looked up at that
 * moment.
 */
#include "browser/ObjectSelectionScript.h"

using namespace Qt::StringLiterals;

namespace {

// Removal runs backwards in document order, so an object nested in another selected one goes
// before its container. If the edit count moves from 4 to 6 the answer is [4, 6]; an unchanged
// count answers null. A frame lies just outside its object: with viewport left 10, width 50 and
// scrollX 100 it gets left 108 and width 54, its 2px border filling the difference. select()
// empties the text selection because a range left standing would let the next selectionchange
// clear the objects. The cut event only fills the clipboard; a zero timeout puts the removal after
// the event.
constexpr QStringView ObjectSelectionPage = uR"JS((function () {
  if (Object.prototype.hasOwnProperty.call(window, '__tavelinObjects'))
    return;
  const Controls = new Set(['IMG', 'INPUT', 'SELECT', 'TEXTAREA', 'BUTTON', 'OBJECT', 'EMBED', 'APPLET',
    'IFRAME', 'HR', 'VIDEO', 'AUDIO', 'CANVAS']);
  const state = { selected: [], primary: null, marks: [] };
  const designing = () => document.designMode === 'on';
  const positioned = (element) => getComputedStyle(element).position === 'absolute';
  const live = () => state.selected.filter((element) => element.isConnected && document.body
    && document.body.contains(element));
  const count = () => (designing() ? live().length : 0);

  // The object a press on the target takes: the nearest control or
  // positioned element at or above it inside the body.
  const objectAt = (target) => {
    for (let e = target; e && e !== document.body && e !== document.documentElement; e = e.parentElement) {
      if (e.nodeType === Node.ELEMENT_NODE && (Controls.has(e.tagName) || positioned(e)))
        return e;
    }
    return null;
  };
  // Document order.
  const ordered = (elements) => elements.slice().sort((a, b) =>
    a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1);

  function paint() {
    state.marks.forEach((mark) => mark.remove());
    state.selected = live();
    if (!state.selected.includes(state.primary))
      state.primary = state.selected[state.selected.length - 1] || null;
    let layer = document.getElementById('tavelin-object-marks');
    if (!layer && state.selected.length) {
      layer = document.createElement('div');
      layer.id = 'tavelin-object-marks';
      layer.contentEditable = 'false';
      layer.style.cssText = 'position: absolute; left: 0; top: 0; width: 0; height: 0;'
        + ' pointer-events: none; z-index: 2147483647;';
      document.documentElement.appendChild(layer);
    }
    state.marks = state.selected.map((element) => {
      const r = element.getBoundingClientRect(), mark = document.createElement('div');
      mark.style.cssText = 'position: absolute; box-sizing: border-box; pointer-events: none;'
        + ' left: ' + (r.left + scrollX - 2) + 'px; top: ' + (r.top + scrollY - 2) + 'px;'
        + ' width: ' + (r.width + 4) + 'px; height: ' + (r.height + 4) + 'px;'
        + ' border: 2px ' + (element === state.primary ? 'solid' : 'dashed') + ' rgb(0, 120, 215);';
      layer.appendChild(mark);
      return mark;
    });
  }
  function select(elements, primary) {
    state.selected = elements.slice();
    state.primary = primary;
    const selection = window.getSelection();
    if (selection)
      selection.removeAllRanges();
    paint();
  }
  const clear = () => {
    if (state.selected.length)
      select([], null);
  };

  // Removes the selected objects as one group of steps; undoing it selects them again.
  function removeSelected() {
    const removed = ordered(live()), primary = state.primary;
    if (!removed.length)
      return null;
    const steps = window.__tavelinSteps;
    const before = window.__tavelinEditCount || 0;
    // The engine removes what flows in the text as one unit; a positioned
    // block it would only empty, so that goes by hand.
    const edit = (removeByHand) => {
      for (const element of removed.slice().reverse()) {
        if (positioned(element)) {
          removeByHand(element);
          continue;
        }
        const range = document.createRange();
        range.selectNode(element);
        const selection = window.getSelection();
        selection.removeAllRanges();
        selection.addRange(range);
        document.execCommand('delete');
      }
    };
    const restored = () => select(removed.filter((element) => element.isConnected), primary);
    if (!steps)
      return null;
    steps.group(edit, restored);
    select([], null);
    const after = window.__tavelinEditCount || 0;
    return after > before ? [before, after] : null;
  }
  function fillClipboard(data) {
    const elements = ordered(live());
    data.setData('text/html', elements.map((element) => element.outerHTML).join(''));
    data.setData('text/plain', elements.map((element) =>
      element.innerText || element.value || element.getAttribute('alt') || '').join('\n'));
  }

  const consume = (event) => {
    event.preventDefault();
    event.stopPropagation();
  };
  document.addEventListener('mousedown', (event) => {
    if (!designing() || event.button !== 0 || event.defaultPrevented)
      return;
    const object = objectAt(event.target);
    const adding = event.shiftKey || event.ctrlKey;
    if (!object) {
      if (!adding)
        clear();
      return;
    }
    const current = live();
    if (!adding && current.length === 1 && current[0] === object && positioned(object)) {
      clear();
      return;
    }
    const selected = adding ? current : [];
    if (!selected.includes(object))
      selected.push(object);
    select(selected, object);
    event.preventDefault();
  }, true);
  document.addEventListener('keydown', (event) => {
    if (!count())
      return;
    if (event.key === 'Delete' || event.key === 'Backspace') {
      consume(event);
      removeSelected();
    } else if (event.key === 'Escape') {
      consume(event);
      clear();
    } else if (event.key.length === 1 && !event.ctrlKey && !event.metaKey && !event.altKey) {
      consume(event);
    }
  }, true);
  for (const type of ['beforecopy', 'beforecut'])
    document.addEventListener(type, (event) => { if (count()) event.preventDefault(); }, true);
  document.addEventListener('copy', (event) => {
    if (!count())
      return;
    fillClipboard(event.clipboardData);
    event.preventDefault();
  }, true);
  document.addEventListener('cut', (event) => {
    if (!count())
      return;
    fillClipboard(event.clipboardData);
    event.preventDefault();
    // Not inside the engine's own cut.
    setTimeout(removeSelected, 0);
  }, true);
  // Selecting text ends the object selection.
  document.addEventListener('selectionchange', () => {
    const selection = window.getSelection();
    if (state.selected.length && selection && !selection.isCollapsed)
      clear();
  });
  // Frames follow the objects as they move, grow or shrink.
  document.addEventListener('mousemove', (event) => { if (state.selected.length && (event.buttons & 1)) paint(); }, true);
  document.addEventListener('mouseup', () => { if (state.selected.length) paint(); }, true);
  document.addEventListener('input', () => { if (state.selected.length) paint(); }, true);
  window.addEventListener('resize', () => { if (state.selected.length) paint(); });

  Object.defineProperty(window, '__tavelinObjects', { enumerable: false, value: {
    count,
    selected: () => ordered(live()),
    primary: () => (live().includes(state.primary) ? state.primary : null),
    run(command) {
      if (!count())
        return null;
      if (command === 'cut')
        document.execCommand('copy');
      return command === 'cut' || command === 'delete' ? removeSelected() : null;
    },
  } });
})())JS";

} // namespace

namespace objectselection {

// Gives the script as text and runs nothing itself: the caller has to evaluate it in each new
// document, since the state and the listeners live there. A second run in the same document
// returns at the __tavelinObjects check before it adds a listener, so presses are not handled
// twice and the current selection stays. window.__tavelinSteps may be set before or after this
// script, but if it is missing when a deletion is asked for, nothing is removed, the objects stay
// selected and the answer is null.
QString Install()
{
    // The literal ends by calling its own function, so evaluating the text is enough to start the
    // selection. toString() copies the characters, so the result does not depend on the view. In
    // the running script, Shift or Ctrl on an object already selected does not take it out: with A
    // and B selected and B primary, Ctrl on A keeps both and makes A the primary.
    return ObjectSelectionPage.toString();
}

} // namespace objectselection
