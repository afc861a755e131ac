/*
 * Carries out the find side of the Find and Replace dialog and the commands that repeat a search
 * without it. A dialog request is first routed to the active editor, then copied into the shared
 * find settings, and only then is the query built from those settings. A search starts at the edge
 * of the current selection, and a hit becomes the new selection and a macro line. The view's find
 * state remembers whether the find text matches the selection and where the last search ended.
 * Replacing is started from here as well, through the same request.
 */
#include "editor/EditorFindCommands.h"

#include "base/HelperPreferences.h"
#include "base/MainFrameRequests.h"
#include "documents/DocumentArea.h"
#include "documents/FindReplaceDialog.h"
#include "documents/FindSettings.h"
#include "editor/EditorCommandIds.h"
#include "editor/EditorNotices.h"
#include "editor/EditorSettings.h"
#include "editor/MacroLines.h"
#include "editor/SourceEdit.h"
#include "editor/TextReplace.h"
#include "text/TextLine.h"

#include <QGuiApplication>
#include <QTimer>

using namespace Qt::StringLiterals;

// Find through the dialog and the Find Next and Find Previous commands. Every
// search reads the program's find settings; a search that runs off the end
// (or the start) of the document says so, runs the notice script and wraps
// around once; one that finds nothing at all gives the not-found notice. A
// search the expression engine gives up on ends the command where it stands:
// the selection and the caret stay as they were, and the output panel says
// why.

namespace {

// Guards the forced focus look: it is switched on just for the active view, while switching it off
// needs no test.
bool IsActiveView(const CSourceEdit* view)
{
    return ActiveDocumentView() == view;
}

} // namespace

// ---- the dialog ----

void CEditorFindCommands::OpenDialog(bool findOnly)
{
    CFindSettings* settings = CFindSettings::Instance();
    if (!settings)
        return;
    const FindDialogKind wanted = findOnly ? FindDialogKind::Find : FindDialogKind::Replace;
    // One dialog serves all views, so an open one is given this view as its owner. If it is of the
    // wanted kind it is merely activated, and the find text is left alone; otherwise it is closed
    // and a new one is made.
    if (CEditorsFindReplaceDialog* open = settings->Dialog()) {
        open->SetOwner(&m_view);
        if (settings->DialogKind() == wanted) {
            open->Activate();
            return;
        }
        open->close();
    }
    m_view.FindState().fromSelection = false;
    if (m_view.HasSelection()) {
        const QString selected = m_view.SelectedText();
        // A selection that spans lines is not taken as find text, and the previous text stays in
        // place.
        if (!selected.contains(u'\r') && !selected.contains(u'\n')) {
            settings->SetFindWhat(selected);
            m_view.FindState().fromSelection = true;
        }
    }
    int flags = 0;
    if (settings->WholeWord())
        flags |= CEditorsFindReplaceDialog::WholeWordFlag;
    if (settings->SearchDown())
        flags |= CEditorsFindReplaceDialog::Down;
    if (settings->CaseSensitive())
        flags |= CEditorsFindReplaceDialog::MatchCaseFlag;
    auto* dialog = new CEditorsFindReplaceDialog(*settings);
    // Until Create succeeds the dialog belongs to this method, which deletes it on failure. After
    // that the settings hold the pointer until the dialog reports that it is terminating.
    if (!dialog->Create(findOnly, settings->FindWhat(), settings->ReplaceWith(), flags, &m_view)) {
        delete dialog;
        return;
    }
    settings->SetDialog(dialog);
    dialog->Activate();
    settings->SetDialogKind(wanted);
    settings->UpdateHistory(false);
}

void CEditorFindCommands::OnDialogRequest(CEditorsFindReplaceDialog& dialog)
{
    CFindSettings* settings = CFindSettings::Instance();
    if (!settings)
        return;
    // The dialog always works on the active editor.
    if (CDocumentView* active = ActiveDocumentView(); active && active != &m_view) {
        // The owner is changed before the request is passed on, so the active view handles it as
        // its own. If the active view is no find client, this view handles the request itself.
        if (auto* client = dynamic_cast<CFindReplaceClient*>(active->ViewWidget())) {
            dialog.SetOwner(active->ViewWidget());
            client->OnFindReplaceMessage(dialog);
            return;
        }
    }
    if (dialog.IsTerminating()) {
        // The pointer is cleared only if it is still this dialog, so a dialog registered in the
        // meantime keeps its place.
        if (settings->Dialog() == &dialog)
            settings->SetDialog(nullptr);
        return;
    }
    // This comparison needs the old find text, so it has to come before AssignFindWhat.
    if (dialog.GetFindString() != settings->FindWhat()) {
        AutoUpdateFindWhat(dialog.GetFindString());
        m_view.FindState().fromSelection = false;
    }
    settings->AssignFindWhat(dialog.GetFindString(), false);
    // The replacement text and the smart replace option are taken only from a replace dialog; a
    // find dialog leaves the stored values unchanged.
    if (!dialog.FindOnly())
        settings->SetReplaceWith(dialog.GetReplaceString());
    settings->SetWholeWord(dialog.MatchWholeWord());
    settings->SetSearchDown(dialog.SearchDown());
    settings->SetCaseSensitive(dialog.MatchCase());
    settings->SetRegularExpression(dialog.RegularExpression());
    if (!dialog.FindOnly())
        settings->SetSmartReplace(dialog.SmartReplaceChecked());
    settings->UpdateHistory(false);
    if (IsActiveView(&m_view))
        m_view.SetForceFocusLook(true);

    if (dialog.FindNext())
        FindFromDialog(dialog);
    else if (dialog.ReplaceCurrent())
        ReplaceNext();
    else if (dialog.ReplaceAll())
        ReplaceAllFromDialog(dialog);
    // Recorded after any of the three requests, both as a row position and as a line position.
    m_view.FindState().foundAt = CFoundAt { m_view.SelStart(), m_view.GetSelStartLinePos() };
    m_view.SetForceFocusLook(false);
}

void CEditorFindCommands::FindFromDialog(CEditorsFindReplaceDialog& dialog)
{
    // Dereferenced without a test, since OnDialogRequest has already returned if there are no
    // settings.
    CFindSettings& settings = *CFindSettings::Instance();
    const CSettingsQuery request = QueryFromSettings(settings);
    // A bad expression ends the search here, before the selection is touched.
    if (request.badExpression)
        return;
    const CSearchQuery& query = request.query.search;
    // A replace dialog searches down whatever its direction says.
    const bool down = dialog.SearchDown() || !dialog.FindOnly();
    // The selection is collapsed before the search, so its ends and its moving end are kept to put
    // it back if the engine gives up.
    const CRowPos oldStart = m_view.SelStart(), oldEnd = m_view.SelEnd();
    const bool oldEndMoving = m_view.Selection().endIsMoving;
    if (m_view.HasSelection()) {
        m_view.HideSelection();
        // Collapsing to the far edge keeps the search from finding the current match again: with
        // characters 4 to 8 selected, a search down goes on from 8 and one up from 4.
        const CRowPos at = down ? m_view.SelEnd() : m_view.SelStart();
        m_view.SetSelectionRows(at, at);
        m_view.ShowSelection();
    }
    m_view.FindState().fromSelection = false;
    const CTextSearch search = m_view.Search();
    CSearchResult found;
    if (down) {
        found = search.Forward(query, m_view.GetSelEndLinePos());
        // Only NotFound leads to a wrap; a failed search skips the notice and the second attempt.
        if (found.status == SearchStatus::NotFound) {
            RunEditorNotice(u"PassedEndOfFile"_s);
            ShowEditorStatusText(u"Passed end of file"_s);
            found = search.Forward(query, CTextPos(0, 0));
        }
    } else {
        const CSearchQuery asked { dialog.GetFindString(),
            CSearchOptions { dialog.MatchCase(), dialog.MatchWholeWord() }, query.compiled };
        found = search.Backward(asked, m_view.GetSelStartLinePos());
        if (found.status == SearchStatus::NotFound) {
            RunEditorNotice(u"PassedBeginningOfFile"_s);
            ShowEditorStatusText(u"Passed beginning of file"_s);
            // A backward search wraps to the end of the last line, or to its start if that line
            // cannot be fetched.
            const CTextLine* last = m_view.GetLine(m_view.LastLine());
            found = search.Backward(query, CTextPos(m_view.LastLine(), last ? last->Length() : 0));
        }
    }
    if (found.status == SearchStatus::Failed) {
        // The engine gave up: everything stays where it was.
        m_view.SetSelectionRows(oldStart, oldEnd);
        // The two rows do not say which end the caret moves, so that is restored separately.
        m_view.SetEndMoving(oldEndMoving);
        return;
    }
    if (!found) {
        NotifyNotFound(query.text);
        return;
    }
    SelectFoundRange(found.range);
    // Writes the search as it was run, including its direction; the last argument tells whether a
    // compiled expression was used.
    AppendMacroScript(FindMacroLine(
        query.text, down, query.options.matchCase, query.options.wholeWord, query.compiled != nullptr));
}

void CEditorFindCommands::SelectFoundRange(const CSearchRange& range)
{
    // Comes before the selection is set, so that a match in a hidden line has a row to be selected
    // in.
    m_view.EnsureLineVisible(range.start);
    m_view.SetSelectionLines(range.start, range.end);
    m_view.NotifyCaretMoved(true);
    // The selection now is the found text, which is the state a dialog opened on a selection also
    // sets.
    m_view.FindState().fromSelection = true;
}

// ---- Find Next and Find Previous ----

void CEditorFindCommands::FindNext()
{
    FindNextOrPrevious(true);
}

void CEditorFindCommands::FindPrevious()
{
    FindNextOrPrevious(false);
}

void CEditorFindCommands::FindNextOrPrevious(bool forward)
{
    CFindSettings* settings = CFindSettings::Instance();
    if (!settings)
        return;
    // The query below is read from the settings, so an open dialog has to store its fields first.
    if (CEditorsFindReplaceDialog* dialog = settings->Dialog())
        dialog->SaveFindSettings();
    // With no find text the command is offered for a one-row selection: that
    // selection is what the user wants found.
    if (settings->FindWhat().isEmpty() && m_view.HasSelection()
        && m_view.SelStart().m_row == m_view.SelEnd().m_row)
        settings->SetFindWhat(m_view.SelectedText());
    if (IsActiveView(&m_view))
        m_view.SetForceFocusLook(true);
    const CSettingsQuery request = QueryFromSettings(*settings);
    if (request.badExpression) {
        if (!forward)
            settings->UpdateHistory(false);
        m_view.SetForceFocusLook(false);
        return;
    }
    const CSearchQuery& query = request.query.search;
    const CTextSearch search = m_view.Search();
    const auto find
        = [&](CTextPos from) { return forward ? search.Forward(query, from) : search.Backward(query, from); };
    // Unlike the dialog search, this one leaves the selection alone until there is a hit, so a
    // failed search has nothing to restore.
    CSearchResult found = find(forward ? m_view.GetSelEndLinePos() : m_view.GetSelStartLinePos());
    if (found.status == SearchStatus::NotFound) {
        RunEditorNotice(forward ? u"PassedEndOfFile"_s : u"PassedBeginningOfFile"_s);
        ShowEditorStatusText(forward ? u"Passed end of file"_s : u"Passed beginning of file"_s);
        const CTextLine* last = m_view.GetLine(m_view.LastLine());
        found = find(forward ? CTextPos(0, 0) : CTextPos(m_view.LastLine(), last ? last->Length() : 0));
        // A failed search matches neither this test nor the one for a hit, so it ends without a
        // notice, a new selection or a history update.
        if (found.status == SearchStatus::NotFound) {
            NotifyNotFound(query.text);
            settings->UpdateHistory(false);
        }
    }
    if (found) {
        SelectFoundRange(found.range);
        AppendMacroScript(FindMacroLine(query.text, forward, query.options.matchCase, query.options.wholeWord,
            query.compiled != nullptr));
        // The history is updated with true after a hit and with false after a miss.
        settings->UpdateHistory(true);
    }
    m_view.SetForceFocusLook(false);
}

void CEditorFindCommands::ActivateThenRun(int command)
{
    CDocumentView* active = ActiveDocumentView();
    // A visible view that is not the active one is activated first. The command then runs on this
    // view in any case, and an id other than the three below does nothing.
    if (m_view.isVisible() && active && active != &m_view)
        MainFrameRequests().ActivateView(&m_view);
    if (command == editorcmd::ActivateFindNext)
        FindNext();
    else if (command == editorcmd::ActivateFindPrevious)
        FindPrevious();
    else if (command == editorcmd::ActivateReplaceNext)
        ReplaceNext();
}

// ---- notices ----

void CEditorFindCommands::NotifyNotFound(const QString& item)
{
    const QString text = u"Item %1 not found"_s.arg(item);
    // The state of the Ctrl key at this moment is passed to the alert as its last argument.
    ShowEditorAlert(u"NotifyNotFound"_s, text, QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
    ShowEditorStatusText(text);
    RunEditorNotice(u"NoMatchFound"_s);
    // Blinks the selection: it is hidden now and shown again after 150 milliseconds, provided
    // HideSelection returned false.
    if (m_view.HasSelection() && !m_view.HideSelection()) {
        QPointer<CSourceEdit> self(&m_view);
        // The view is the timer's context object, so the callback is dropped if the view is
        // destroyed first.
        QTimer::singleShot(150, &m_view, [self] {
            if (self)
                self->ShowSelection();
        });
    }
}

void CEditorFindCommands::AutoUpdateFindWhat(const QString& word)
{
    CFindSettings* settings = CFindSettings::Instance();
    // The named preference decides, with the editor setting as its fallback value; when it is off,
    // neither the find text nor the found position changes here.
    if (!settings
        || !GetNamedPreference(AutoUpdateFindWhatPreference.toString(), EditorSettings().autoUpdateFindWhat))
        return;
    m_view.FindState().foundAt = CFoundAt { m_view.SelStart(), m_view.GetSelStartLinePos() };
    settings->SetFindWhat(word);
}
