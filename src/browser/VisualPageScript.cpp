#include "browser/VisualPageScript.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView Counter = u"window.__tavelinEditCount";

} // namespace

namespace visualscript {

QString Quoted(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString InstallEditCounter()
{
    return uR"JS((function () {
  if (Object.prototype.hasOwnProperty.call(window, '__tavelinEditCount'))
    return;
  Object.defineProperty(window, '__tavelinEditCount', { value: 0, writable: true, enumerable: false });
  document.addEventListener('input', function (event) {
    window.__tavelinEditCount += event.inputType === 'historyUndo' ? -1 : 1;
  }, true);
})())JS"_s;
}

QString EditCount()
{
    return u"(%1 || 0)"_s.arg(Counter);
}

QString RunSelectionCommand(const QString& command)
{
    return uR"JS((function (command) {
  const selection = window.getSelection();
  if (!selection || selection.rangeCount === 0 || selection.isCollapsed)
    return -1;
  return document.execCommand(command) ? (%1 || 0) : -1;
})(%2))JS"_s.arg(Counter, Quoted(command));
}

QString UndoIfLatest(int editCount)
{
    return u"((%1 || 0) === %2 && document.execCommand('undo'))"_s.arg(Counter).arg(editCount);
}

QString EditState()
{
    return u"[%1 || 0, document.queryCommandEnabled('undo'), document.queryCommandEnabled('redo')]"_s.arg(
        Counter);
}

QString RunCommand(const QString& command)
{
    return u"document.execCommand(%1)"_s.arg(Quoted(command));
}

} // namespace visualscript
