/*
 * Builds JavaScript text for the page; nothing is run here. The installer's script sets up the
 * shared state on `window`: a step count, the lists of groups made and undone, and two change
 * flags. A capturing `input` listener moves the count, and a group stores the counts at its start
 * and end, so undo and redo know by comparing numbers whether a whole group or one engine step is
 * due. The other scripts read the count with `|| 0` and test for the step object, so they also
 * work before the installer has run.
 */
#include "browser/VisualPageScript.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

// The installer's script spells this property out itself, so a rename has to be made in both
// places.
constexpr QStringView EditCounterInPage = u"window.__tavelinEditCount";
// May be undefined in the page: each script here tests it before calling `count()`.
constexpr QStringView ObjectsInPage = u"window.__tavelinObjects";

} // namespace

namespace visualscript {

// JSON's escaping of quotes, backslashes and control characters also holds in a script literal, so
// the result can be pasted in as an argument.
QString Quoted(const QString& text)
{
    // A JSON document holds an array or object at its top level, so the text travels as the only
    // element: a"b becomes ["a\"b"], and cutting the two brackets leaves the literal.
    const QByteArray array = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Leaves early when the count exists, since a second run would reset it and double the listeners.
// Example: at count 5 an edit makes three engine steps and removes one element by hand, giving the
// group 5 to 9. Undo puts the element back (8), then runs 9 - 5 - 1 = 3 engine undos, whose
// `input` events bring the count to 5; redo goes the other way round. Elements return in reverse
// order, so that a removed next sibling is in place before the one that stood ahead of it.
QString InstallEditCounter()
{
    // The text goes through `arg()`, so a percent sign followed by a digit anywhere in the script
    // would be taken as a placeholder.
    return uR"JS((function () {
  if (Object.prototype.hasOwnProperty.call(window, '__tavelinEditCount'))
    return;
  Object.defineProperty(window, '__tavelinEditCount', { value: 0, writable: true, enumerable: false });
  const count = () => window.__tavelinEditCount;
  // groups: { start, end, byHand, restored } of the steps made, newest last;
  // undone: those taken back. `byHand` lists the elements the group took out
  // of the page itself (the engine keeps a positioned block, emptying it):
  // that removal counts as one more step, after the engine's.
  const steps = { groups: [], undone: [] };
  // A new edit ends what could be redone, and the groups of steps undone before it.
  const newEdit = () => {
    steps.undone = [];
    steps.groups = steps.groups.filter((group) => group.end < count());
  };
  const takeOut = (byHand) => byHand.forEach((taken) => taken.element.remove());
  const putBack = (byHand) => byHand.slice().reverse().forEach((taken) =>
    taken.parent.insertBefore(taken.element, taken.next && taken.next.parentNode === taken.parent ? taken.next : null));
  // Runs `edit(removeByHand)`; when it made steps they become one group,
  // and `restored` runs after the group is taken back. Elements handed to
  // `removeByHand` go once the engine's steps are made.
  steps.group = function (edit, restored) {
    const start = count();
    const elements = [];
    edit((element) => elements.push(element));
    const byHand = elements.map((element) => ({ element, parent: element.parentNode, next: element.nextSibling }));
    if (byHand.length) {
      takeOut(byHand);
      window.__tavelinEditCount += 1;
      newEdit();
    }
    if (count() > start)
      steps.groups.push({ start, end: count(), byHand, restored });
    return count();
  };
  steps.groupSince = function (start) {
    if (count() > start + 1)
      steps.groups.push({ start, end: count(), byHand: [] });
  };
  const repeat = (command, times) => {
    for (let i = 0; i < times; ++i)
      document.execCommand(command);
  };
  const engineSteps = (group) => group.end - group.start - (group.byHand.length ? 1 : 0);
  steps.undo = function () {
    const group = steps.groups[steps.groups.length - 1];
    if (!group || group.end !== count())
      return document.execCommand('undo');
    steps.groups.pop();
    if (group.byHand.length) {
      putBack(group.byHand);
      window.__tavelinEditCount -= 1;
    }
    repeat('undo', engineSteps(group));
    steps.undone.push(group);
    if (group.restored)
      group.restored();
    return true;
  };
  steps.redo = function () {
    const group = steps.undone[steps.undone.length - 1];
    if (!group || group.start !== count())
      return document.execCommand('redo');
    steps.undone.pop();
    repeat('redo', engineSteps(group));
    if (group.byHand.length) {
      takeOut(group.byHand);
      window.__tavelinEditCount += 1;
    }
    steps.groups.push(group);
    return true;
  };
  Object.defineProperty(window, '__tavelinSteps', { value: steps, enumerable: false });
  // Whether the body changed since the editor last took it (any change: the
  // engine's edits and those made by the design aids alike).
  Object.defineProperty(window, '__tavelinChanged', { value: false, writable: true, enumerable: false });
  // The program hears of a change once, until it reads the body again.
  Object.defineProperty(window, '__tavelinToldChange', { value: false, writable: true, enumerable: false });
  if (document.body)
    new MutationObserver(() => {
      window.__tavelinChanged = true;
      if (!window.__tavelinToldChange) {
        window.__tavelinToldChange = true;
        console.log(%1);
      }
    }).observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
  document.addEventListener('input', function (event) {
    window.__tavelinEditCount += event.inputType === 'historyUndo' ? -1 : 1;
    if (event.inputType !== 'historyUndo' && event.inputType !== 'historyRedo')
      newEdit();
  }, true);
  // The page's own undo and redo keys take groups whole as well.
  document.addEventListener('keydown', function (event) {
    if (document.designMode !== 'on' || !(event.ctrlKey || event.metaKey) || event.altKey)
      return;
    const key = event.key.toLowerCase();
    const redo = key === 'y' || (key === 'z' && event.shiftKey);
    if (key !== 'z' && !redo)
      return;
    event.preventDefault();
    event.stopPropagation();
    if (redo)
      steps.redo();
    else
      steps.undo();
  }, true);
})())JS"_s.arg(Quoted(BodyChangedNotice.toString()));
}

QString EditCount()
{
    return u"(%1 || 0)"_s.arg(EditCounterInPage);
}

// Selected objects go before a text selection. A bare caret is turned down, because "delete" there
// would erase the character before it.
QString RunSelectionCommand(const QString& command)
{
    // One `arg()` call fills all three places in a single pass, so a percent sign in the command
    // is not substituted again.
    return uR"JS((function (command) {
  const objects = %2;
  if (objects && objects.count() > 0)
    return objects.run(command);
  const selection = window.getSelection();
  if (!selection || selection.rangeCount === 0 || selection.isCollapsed)
    return null;
  const before = %1 || 0;
  return document.execCommand(command) ? [before, %1 || 0] : null;
})(%3))JS"_s.arg(EditCounterInPage, ObjectsInPage, Quoted(command));
}

// A single step needs no group: from start 4, count 5 adds nothing and count 6 adds the group 4 to
// 6.
QString GroupStepsSince(int start)
{
    return u"(window.__tavelinSteps && window.__tavelinSteps.groupSince(%1))"_s.arg(start);
}

QString CopySelectedObjects()
{
    return u"!!(%1 && %1.count() > 0 && document.execCommand('copy'))"_s.arg(ObjectsInPage);
}

// The count is read again after the undo, so a group from 5 to 9 answers 5, while a single step at
// 9 answers 8.
QString UndoIfLatest(int editCount)
{
    return u"((%1 || 0) === %2 && window.__tavelinSteps && window.__tavelinSteps.undo() ? %1 : -1)"_s
        .arg(EditCounterInPage)
        .arg(editCount);
}

// The caller relies on the order of the array; `!!` makes a flag not yet defined false.
QString EditState()
{
    return u"[%1 || 0, document.queryCommandEnabled('undo'), document.queryCommandEnabled('redo'),"
           " %2 ? %2.count() : 0, !!window.__tavelinChanged]"_s.arg(EditCounterInPage, ObjectsInPage);
}

// Leaves the notice flag alone, so this does not make the page report again.
QString TakeChanges()
{
    return u"window.__tavelinChanged = false"_s;
}

// The comma expression rearms the notice first and yields the HTML; the changed flag stays as it
// was.
QString BodyAndListen()
{
    return u"(window.__tavelinToldChange = false, document.body ? document.body.innerHTML : null)"_s;
}

// A group is taken whole only while its end equals the count: after the group 5 to 9 and one typed
// step, the first undo goes from 10 to 9 and the next takes the group.
QString Undo()
{
    return u"(window.__tavelinSteps ? window.__tavelinSteps.undo() : document.execCommand('undo'))"_s;
}

// Here the group's start has to equal the count, and a new edit empties the list of undone groups.
QString Redo()
{
    return u"(window.__tavelinSteps ? window.__tavelinSteps.redo() : document.execCommand('redo'))"_s;
}

} // namespace visualscript
