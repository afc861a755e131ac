#include "browser/PreviewPatch.h"

#include "base/ScriptLiterals.h"

#include <QVariantList>

using namespace Qt::StringLiterals;

namespace {

// Both patches answer true when the page shows the edit, else the page's
// scroll position [x, y]. `change(node)` makes the change in the node the
// path leads to, once the elements along the path are the ones named
// (`last` names the node itself, or is null for a text node); it answers
// whether the node was the one expected. The page is laid out before the
// answer, so that it is ready when the answer comes; the engine's scroll
// anchoring would otherwise move the page's position.
constexpr QStringView PatchInPlace = uR"JS(
(function (path, elements, last, change) {
  const position = [window.scrollX, window.scrollY];
  let node = document;
  for (let i = 0; i < path.length; ++i) {
    node = node.childNodes[path[i]];
    const name = i < elements.length ? elements[i] : last;
    const expected = name === null
      ? node && node.nodeType === Node.TEXT_NODE
      : node && node.namespaceURI === 'http://www.w3.org/1999/xhtml' && node.localName === name;
    if (!expected)
      return position;
  }
  if (!change(node))
    return position;
  void document.documentElement.scrollHeight;
  window.scrollTo(position[0], position[1]);
  return true;
})
)JS";

// A run's text node gets the run's new text when it holds its old text.
// Character references are decoded as the parser decodes them in text, by
// the parser itself.
constexpr QStringView ChangeText = uR"JS(
(function (before, after) {
  const decoded = (raw) => {
    const box = document.createElement('textarea');
    box.innerHTML = raw;
    return box.textContent;
  };
  return (node) => {
    if (node.data !== decoded(before))
      return false;
    node.data = decoded(after);
    return true;
  };
})
)JS";

// An element with as many child nodes as it had is made again from its new
// source, which the engine parses in the element's parent.
constexpr QStringView ChangeElement = uR"JS(
(function (children, source) {
  return (node) => {
    if (node.childNodes.length !== children)
      return false;
    node.outerHTML = source;
    return true;
  };
})
)JS";

QString PathLiteral(const QList<int>& path)
{
    QStringList indexes;
    for (const int index : path)
        indexes << QString::number(index);
    return u'[' + indexes.join(u',') + u']';
}

QString ArrayLiteral(const QStringList& items)
{
    QStringList literals;
    for (const QString& item : items)
        literals << ScriptStringLiteral(item);
    return u'[' + literals.join(u',') + u']';
}

} // namespace

namespace previewpatch {

QString PatchCall(const CChangedTextRun& run)
{
    return PatchInPlace.toString() + u'(' + PathLiteral(run.path) + u", "_s + ArrayLiteral(run.elements)
        + u", null, "_s + ChangeText.toString() + u'(' + ScriptStringLiteral(run.before) + u", "_s
        + ScriptStringLiteral(run.after) + u"))"_s;
}

QString PatchCall(const CChangedElement& element)
{
    return PatchInPlace.toString() + u'(' + PathLiteral(element.path) + u", "_s
        + ArrayLiteral(element.elements) + u", "_s + ScriptStringLiteral(element.name) + u", "_s
        + ChangeElement.toString() + u'(' + QString::number(element.children) + u", "_s
        + ScriptStringLiteral(element.source) + u"))"_s;
}

QString ScrollQuery()
{
    return u"[window.scrollX, window.scrollY]"_s;
}

Answer ReadAnswer(const QVariant& answer)
{
    if (answer.typeId() == QMetaType::Bool)
        return { answer.toBool() };
    const QVariantList position = answer.toList();
    if (position.size() != 2)
        return {};
    return { false, position[0].toDouble(), position[1].toDouble() };
}

} // namespace previewpatch
