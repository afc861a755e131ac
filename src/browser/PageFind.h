#pragma once

#include <QString>
#include <functional>

class CEditorsFindReplaceDialog;
class QWebEnginePage;
class QWidget;

// What a search of a page looks for.
struct CPageFindQuery {
    QString text;
    bool forward = true;
    bool matchCase = false;
    bool wholeWord = false;
};

// Find Next and Find Previous in a page, as a viewer does them: the search
// starts after (or, going back, before) the page's last match, or at the top
// (the bottom) of the page when there is none; it does not wrap. A match is
// selected, scrolled to the top of the view and kept as the page's last
// match; without one the selection stays. The engine's own find has no whole
// word mode, so the search runs in the page, in the program's script world,
// where the last match lives with the document and goes with it. The answer
// comes later, on the UI thread; none when the page went first.
namespace pagefind {

void Find(QWebEnginePage& page, const CPageFindQuery& query, std::function<void(bool found)> done);
// The next search starts at the top (or the bottom) of the page again.
void ForgetMatch(QWebEnginePage& page);
// Find Next or Previous with the program's find settings; nothing without a find text.
void FindAgain(QWebEnginePage& page, bool forward, std::function<void(bool found)> done);
// What a page view (`view`, showing `page`) does with a message of the Find
// dialog: a closing dialog is forgotten; a dialog opened for another view
// works on the active view when that view takes its messages; Find Next
// searches the page.
void AnswerFindDialog(QWidget& view, QWebEnginePage& page, CEditorsFindReplaceDialog& dialog,
    std::function<void(bool found)> done);
// The search as a script function of (text, forward, matchCase, wholeWord)
// answering whether it found and selected a match, for scripts that act on
// the match; they run in the program's script world.
QStringView FindFunction();

} // namespace pagefind
