/*
 * Searches a web page with window.find run as script inside it, and ties that search to the shared
 * find settings and the Find dialog. FindAgain takes its query from the settings and
 * AnswerFindDialog from the dialog; both end in Find, which reports through `done`. The last match
 * is a range in window.tavelinLastMatch, so scripts that use it have to run in the same script
 * world.
 */
#include "browser/PageFind.h"

#include "documents/Document.h"
#include "documents/DocumentArea.h"
#include "documents/FindReplaceDialog.h"
#include "documents/FindSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEnginePage>
#include <QWebEngineScript>

using namespace Qt::StringLiterals;

namespace {

// Runs with [text, forward, matchCase, wholeWord]; answers whether it found a match.
constexpr QStringView FindSource = uR"JS(
(function (text, forward, matchCase, wholeWord) {
  if (!text || !document.body)
    return false;
  const selection = window.getSelection();
  const isWordCharacter = (c) => c !== '' && /[\p{L}\p{N}_]/u.test(c);
  const textBefore = (range) => {
    const probe = document.createRange();
    probe.setStart(document.body, 0);
    probe.setEnd(range.startContainer, range.startOffset);
    return probe.toString().slice(-1);
  };
  const textAfter = (range) => {
    const probe = document.createRange();
    probe.setStart(range.endContainer, range.endOffset);
    probe.setEnd(document.body, document.body.childNodes.length);
    return probe.toString().slice(0, 1);
  };
  const isWholeWord = (range) => !isWordCharacter(textBefore(range)) && !isWordCharacter(textAfter(range));
  const kept = [];
  for (let i = 0; i < selection.rangeCount; ++i)
    kept.push(selection.getRangeAt(i).cloneRange());
  selection.removeAllRanges();
  const last = window.tavelinLastMatch;
  if (last && document.contains(last.startContainer)) {
    const start = last.cloneRange();
    start.collapse(!forward);
    selection.addRange(start);
  }
  let previous = null;
  while (window.find(text, matchCase, !forward, false, wholeWord, false, false) && selection.rangeCount) {
    const match = selection.getRangeAt(0).cloneRange();
    if (previous && match.compareBoundaryPoints(Range.START_TO_START, previous) === 0
        && match.compareBoundaryPoints(Range.END_TO_END, previous) === 0)
      break;
    if (!wholeWord || isWholeWord(match)) {
      window.tavelinLastMatch = match;
      window.scrollBy(0, match.getBoundingClientRect().top);
      return true;
    }
    previous = match;
  }
  selection.removeAllRanges();
  for (const range of kept)
    selection.addRange(range);
  return false;
})
)JS";

} // namespace

namespace pagefind {

// The script starts from the last match collapsed to its end going forward, or to its start going
// back, so the same match is not found again. For whole words it also checks the neighbouring
// characters itself: "cat" in "concat" has "n" before it and is passed over. Getting the same
// range twice in a row ends the loop, which could otherwise run forever.
void Find(QWebEnginePage& page, const CPageFindQuery& query, std::function<void(bool found)> done)
{
    // The order must match the parameters of the script function, since apply() hands them over by
    // position.
    const QJsonArray arguments { query.text, query.forward, query.matchCase, query.wholeWord };
    // JSON serves as the script literal, so quotes and backslashes in the text arrive escaped: a"b
    // is sent as "a\"b".
    const QString call = FindSource.toString() + u".apply(null, "_s
        + QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact)) + u')';
    // `done` is called without a check, so it must hold a function. A result that is not a
    // boolean, as after a script error, counts as not found.
    page.runJavaScript(call, QWebEngineScript::ApplicationWorld,
        [done = std::move(done)](const QVariant& found) { done(found.toBool()); });
}

QStringView FindFunction()
{
    return FindSource;
}

void ForgetMatch(QWebEnginePage& page)
{
    // In another script world this would set a different window's property, and Find would still
    // see the old match.
    page.runJavaScript(u"window.tavelinLastMatch = null"_s, QWebEngineScript::ApplicationWorld);
}

void FindAgain(QWebEnginePage& page, bool forward, std::function<void(bool found)> done)
{
    const CFindSettings* settings = CFindSettings::Instance();
    // `done` is not called on this path, so a caller must not wait for it.
    if (!settings || settings->FindWhat().isEmpty())
        return;
    Find(page, { settings->FindWhat(), forward, settings->CaseSensitive(), settings->WholeWord() },
        std::move(done));
}

void AnswerFindDialog(QWidget& view, QWebEnginePage& page, CEditorsFindReplaceDialog& dialog,
    std::function<void(bool found)> done)
{
    CFindSettings* settings = CFindSettings::Instance();
    if (!settings)
        return;
    if (dialog.IsTerminating()) {
        // Only the dialog still registered is cleared, so one that closes after being replaced
        // does not drop its successor.
        if (settings->Dialog() == &dialog)
            settings->SetDialog(nullptr);
        return;
    }
    // The dialog works on the active view, whichever it was opened for.
    if (CDocumentView* active = ActiveDocumentView(); active && active->ViewWidget() != &view) {
        // An active view that does not take these messages falls through, and this page is
        // searched instead.
        if (auto* client = dynamic_cast<CFindReplaceClient*>(active->ViewWidget())) {
            dialog.SetOwner(active->ViewWidget());
            client->OnFindReplaceMessage(dialog);
            return;
        }
    }
    if (dialog.FindNext() && !dialog.GetFindString().isEmpty())
        Find(page,
            { dialog.GetFindString(), dialog.SearchDown(), dialog.MatchCase(), dialog.MatchWholeWord() },
            std::move(done));
}

} // namespace pagefind
