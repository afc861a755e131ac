/*
 * Replaces matches by running one JavaScript function in the page's application world, with the
 * search function of pagefind handed to it as an argument. ReplaceCall builds the call for both
 * entry points, and its `all` flag picks the branch: a single step answers with two booleans, a
 * full run with a count. Each entry point decodes its own form of answer and passes it to `done`.
 */
#include "browser/PageReplace.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEnginePage>
#include <QWebEngineScript>

using namespace Qt::StringLiterals;

namespace {

// Runs with (find, text, matchCase, wholeWord, replacement, all).
constexpr QStringView ReplaceSource = uR"JS(
(function (find, text, matchCase, wholeWord, replacement, all) {
  const selection = window.getSelection();
  const same = (a, b) => matchCase ? a === b : a.toLocaleLowerCase() === b.toLocaleLowerCase();
  const replaceSelection = () => {
    document.execCommand('insertText', false, replacement);
    window.tavelinLastMatch = selection.rangeCount ? selection.getRangeAt(0).cloneRange() : null;
  };
  if (!all) {
    if (selection.rangeCount && !selection.isCollapsed && same(selection.toString(), text)) {
      replaceSelection();
      return [true, false];
    }
    return [false, find(text, true, matchCase, wholeWord)];
  }
  window.tavelinLastMatch = null;
  let count = 0;
  while (count < 1000000 && find(text, true, matchCase, wholeWord)) {
    replaceSelection();
    ++count;
  }
  return count;
})
)JS";

QString ReplaceCall(const CPageFindQuery& query, const QString& replacement, bool all)
{
    const QJsonArray arguments { query.text, query.matchCase, query.wholeWord, replacement, all };
    const QString text = QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact));
    // The JSON array loses its opening bracket so that the search function, which JSON cannot
    // carry, can go in front: ["cat",true,false,"dog",false] becomes [<function>,
    // "cat",true,false,"dog",false].
    return ReplaceSource.toString() + u".apply(null, ["_s + pagefind::FindFunction().toString() + u", "_s
        + text.mid(1) + u')';
}

} // namespace

namespace pagereplace {

void ReplaceNext(QWebEnginePage& page, const CPageFindQuery& query, const QString& replacement,
    std::function<void(bool replaced, bool found)> done)
{
    page.runJavaScript(ReplaceCall(query, replacement, false), QWebEngineScript::ApplicationWorld,
        [done = std::move(done)](const QVariant& answer) {
            // value() gives an invalid QVariant past the end of the list, so an answer that is no
            // list reads as nothing replaced and nothing found.
            const QVariantList result = answer.toList();
            done(result.value(0).toBool(), result.value(1).toBool());
        });
}

void ReplaceAll(QWebEnginePage& page, const CPageFindQuery& query, const QString& replacement,
    std::function<void(int count)> done)
{
    // An answer that is no number counts as 0.
    page.runJavaScript(ReplaceCall(query, replacement, true), QWebEngineScript::ApplicationWorld,
        [done = std::move(done)](const QVariant& answer) { done(answer.toInt()); });
}

} // namespace pagereplace
