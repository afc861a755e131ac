#pragma once

#include <QString>

// The small scripts the visual editor runs in its page, in one place. The
// page keeps one value of the program's, the count of its edit steps: every
// step the engine makes (typing, pasting, a command) adds one and each undo
// takes one off, so that the editor can tell whether its own latest step is
// still the engine's latest. An edit the engine can only make in several
// steps (deleting several selected objects) is kept as a group that undo and
// redo take whole, from the editor's commands and from the page's own undo
// and redo keys. Count and groups are properties of the window, never of the
// document, so nothing of them reaches the stored page.
namespace visualscript {

// A text as a script string literal.
QString Quoted(const QString& text);

// Starts counting, and telling of changes of the body (BodyChangedNotice);
// safe to run again on the same document.
QString InstallEditCounter();
// The line the page writes to its console when its body changed, once
// until the body is read with BodyAndListen.
inline constexpr QStringView BodyChangedNotice = u"tavelin: the body changed";
// The body's HTML (null without a body); its next change is told again.
QString BodyAndListen();
// The count now (an integer).
QString EditCount();
// Runs the engine's editing command ("delete", "cut") on the selected
// objects (ObjectSelectionScript.h), else on a text selection that is not
// empty, and answers the counts [before, after], or null when nothing was
// selected or the engine refused.
QString RunSelectionCommand(const QString& command);
// Makes the steps since the count was `start` one group.
QString GroupStepsSince(int start);
// Copies the selected objects; answers whether there were any.
QString CopySelectedObjects();
// Takes back the latest step (or group) while the count is still
// `editCount`; answers the count after it, or -1 when it did not run.
QString UndoIfLatest(int editCount);
// [count, undo possible, redo possible, selected objects, body changed].
QString EditState();
// The body as it is counts as unchanged from now on.
QString TakeChanges();
// Takes back the latest step or group; answers whether it ran.
QString Undo();
// Makes the latest undone step or group again; answers whether it ran.
QString Redo();

} // namespace visualscript
