#pragma once

#include <QString>

// Selecting elements as objects in the visual editor, as page script:
// images, form controls, embedded objects, frames and rules, and absolutely
// positioned elements. A press on one selects it (its text is not entered
// and no caret is placed); Shift or Ctrl adds it to the objects already
// selected; a press elsewhere, Escape or selecting text ends the selection.
// A second press on a positioned element that is the only object selected
// enters its text instead. Each selected object is framed, the last one
// pressed (the primary) with a solid line, the others dashed; the frames
// live beside the body, never in it.
//
// With objects selected, Delete and Backspace remove them all as one step
// that undo takes back whole, selecting them again (VisualPageScript.h);
// the page's copy and cut put all of them on the clipboard, as HTML and as
// text; typed characters change nothing. The editor's commands reach them
// through `window.__tavelinObjects`: `count()`, `selected()` (in document
// order), `primary()` and `run(command)` ("delete", "cut": answers the step
// counts [before, after], or null when nothing was removed). Works only while the page is in design mode.
namespace objectselection {

// Starts the selection in the page; safe to run again.
QString Install();

} // namespace objectselection
