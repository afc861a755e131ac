#include "browser/PreviewPatch.h"

#include "base/ScriptLiterals.h"

#include <QVariantList>

using namespace Qt::StringLiterals;

namespace {

// Answers true when the text node now holds the run's new text, else the
// page's scroll position [x, y]. Character references are decoded as the
// parser decodes them in text, by the parser itself.
constexpr QStringView PatchSource = uR"JS(
(function (path, elements, before, after) {
  const position = [window.scrollX, window.scrollY];
  const decoded = (raw) => {
    const box = document.createElement('textarea');
    box.innerHTML = raw;
    return box.textContent;
  };
  let node = document;
  for (let i = 0; i < path.length; ++i) {
    node = node.childNodes[path[i]];
    const expected = i < elements.length
      ? node && node.namespaceURI === 'http://www.w3.org/1999/xhtml' && node.localName === elements[i]
      : node && node.nodeType === Node.TEXT_NODE;
    if (!expected)
      return position;
  }
  if (node.data !== decoded(before))
    return position;
  node.data = decoded(after);
  // Laid out now, so that the page is ready when the answer comes; the
  // engine's scroll anchoring would otherwise move the page's position.
  void document.documentElement.scrollHeight;
  window.scrollTo(position[0], position[1]);
  return true;
})
)JS";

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
    QStringList path;
    for (const int index : run.path)
        path << QString::number(index);
    return PatchSource.toString() + u"(["_s + path.join(u',') + u"], "_s + ArrayLiteral(run.elements)
        + u", "_s + ScriptStringLiteral(run.before) + u", "_s + ScriptStringLiteral(run.after) + u')';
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
