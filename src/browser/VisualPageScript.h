#pragma once

#include <QString>

// The small scripts the visual editor runs in its page, in one place. The
// page keeps one value of the program's, the count of its edit steps: every
// step the engine makes (typing, pasting, a command) adds one and each undo
// takes one off, so that the editor can tell whether its own latest step is
// still the engine's latest. The count is a property of the window, never
// of the document, so nothing of it reaches the stored page.
namespace visualscript {

// A text as a script string literal.
QString Quoted(const QString& text);

// Starts counting; safe to run again on the same document.
QString InstallEditCounter();
// The count now (an integer).
QString EditCount();
// Runs the engine's editing command on a selection that is not empty and
// answers the count after it, or -1 when nothing was selected or the engine
// refused.
QString RunSelectionCommand(const QString& command);
// Runs the engine's undo while the count is still `editCount`; answers
// whether it ran.
QString UndoIfLatest(int editCount);
// [count, undo possible, redo possible].
QString EditState();
// Runs the engine's command (no value, "undo", "redo", "bold" ...); answers whether it ran.
QString RunCommand(const QString& command);

} // namespace visualscript
