/*
 * Takes the messages of the shared find dialog and carries them out on this editor's page, or
 * hands them to the active view when that is another one. OnFindReplaceMessage first saves the
 * dialog's fields into CFindSettings; Search, ReplaceNext and ReplaceAll then read their query
 * from there, not from the dialog. The page answers through callbacks, which end in the
 * FindFinished and ReplaceAllFinished signals. An answer can come after the editor is gone, so
 * each callback holds a QPointer and tests it first.
 */
#include "browser/BrowserControlSite.h"
#include "browser/BrowserView.h"
#include "browser/PageFind.h"
#include "browser/PageFindDialog.h"
#include "browser/PageReplace.h"
#include "browser/VisualPageScript.h"
#include "browser/XHtmlEditor.h"
#include "documents/DocumentArea.h"

#include <QPointer>

using namespace std::chrono_literals;

// Find and replace in the page, with the program's shared find dialog and
// settings. The search is the viewer's (PageFind.h): it starts after the
// last match and does not wrap. Replacing needs a page that may be edited.

namespace {

CPageFindQuery QueryOf(const CFindSettings& settings, bool forward)
{
    return { settings.FindWhat(), forward, settings.CaseSensitive(), settings.WholeWord() };
}

} // namespace

void CXHtmlEditor::OpenFindDialog(FindDialogKind kind)
{
    // Opening for any other kind keeps the remembered match, so the next search goes on from it.
    if (kind == FindDialogKind::Find)
        pagefind::ForgetMatch(*m_browser->page());
    const QString selected
        = m_browser->page()->hasSelection() ? m_browser->page()->selectedText() : QString();
    OpenPageFindDialog(this, kind, selected);
}

void CXHtmlEditor::OnFindReplaceMessage(CEditorsFindReplaceDialog& dialog)
{
    CFindSettings* settings = CFindSettings::Instance();
    if (!settings)
        return;
    // A closing dialog clears the shared pointer only if it is still the registered one, so
    // another dialog registered since stays known. Nothing is saved or searched.
    if (dialog.IsTerminating()) {
        if (settings->Dialog() == &dialog)
            settings->SetDialog(nullptr);
        return;
    }
    // The dialog works on the active view, whichever it was opened for.
    if (CDocumentView* active = ActiveDocumentView(); active && active != this) {
        // An active view whose widget is no find client falls through, and this editor handles the
        // message itself.
        if (auto* client = dynamic_cast<CFindReplaceClient*>(active->ViewWidget())) {
            dialog.SetOwner(active->ViewWidget());
            client->OnFindReplaceMessage(dialog);
            return;
        }
    }
    dialog.SaveFindSettings();
    settings->UpdateHistory(false);
    if (dialog.FindNext())
        Search(dialog.SearchDown());
    else if (dialog.ReplaceCurrent())
        ReplaceNext();
    else if (dialog.ReplaceAll())
        ReplaceAll();
}

void CXHtmlEditor::Search(bool forward)
{
    const CFindSettings* settings = CFindSettings::Instance();
    if (!settings || settings->FindWhat().isEmpty())
        return;
    QPointer<CXHtmlEditor> self(this);
    pagefind::Find(*m_browser->page(), QueryOf(*settings, forward), [self](bool found) {
        if (self)
            emit self->FindFinished(found);
    });
}

void CXHtmlEditor::ReplaceNext()
{
    const CFindSettings* settings = CFindSettings::Instance();
    if (!settings || settings->FindWhat().isEmpty() || !IsEditable())
        return;
    QPointer<CXHtmlEditor> self(this);
    // The query is always a forward one, whatever direction the dialog shows. A replacement that
    // was made emits nothing; FindFinished is left for the case where none was.
    pagereplace::ReplaceNext(*m_browser->page(), QueryOf(*settings, true), settings->ReplaceValue(),
        [self](bool replaced, bool found) {
            if (self && !replaced)
                emit self->FindFinished(found);
        });
}

void CXHtmlEditor::ReplaceAll()
{
    const CFindSettings* settings = CFindSettings::Instance();
    if (!settings || settings->FindWhat().isEmpty() || !IsEditable())
        return;
    // The wait below can last up to ten seconds and the editor may be destroyed meanwhile, so self
    // is tested before any member is used again. Without the step count nothing is replaced, as
    // the steps could not be grouped afterwards.
    QPointer<CXHtmlEditor> self(this);
    const CBrowserControlSite::PageCallResult before
        = m_browser->Site()->RunScriptAndWait(visualscript::EditCount(), 10s);
    if (!self || !before.Succeeded())
        return;
    // The replacements are the engine's steps, one each: undo takes them back as one.
    const int start = before.value.toInt();
    pagereplace::ReplaceAll(
        *m_browser->page(), QueryOf(*settings, true), settings->ReplaceValue(), [self, start](int count) {
            if (!self)
                return;
            // With a start count of 7 and three replacements, the three steps made after 7 become
            // one group.
            self->m_browser->page()->runJavaScript(visualscript::GroupStepsSince(start));
            emit self->ReplaceAllFinished(count);
        });
}
