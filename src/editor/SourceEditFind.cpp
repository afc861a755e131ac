/*
 * Runs the searches that start from the find dialog or from commands, with CFindSettings as the
 * state they share. The dialog reports to OnFindReplaceMessage, which copies its fields into the
 * settings before it searches or replaces, because QueryFromSettings builds the query from there.
 * FindNextOrPrevious takes the same route without the dialog's message. Both paths end in
 * SelectFoundRange and a recorded macro line, or in NotifyNotFound.
 */
#include "base/HelperPreferences.h"
#include "base/MainFrameRequests.h"
#include "documents/DocumentArea.h"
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

constexpr QStringView AutoUpdateFindWhatPreference = u"Auto update Find What";

bool IsActiveView(const CSourceEdit* view)
{
    return ActiveDocumentView() == view;
}

} // namespace

// ---- the dialog ----

void CSourceEdit::OpenFindDialog(bool findOnly)
{
    // The settings hold one dialog at a time. If it is of the wanted kind, this view becomes its
    // owner and it is raised; one of the other kind is closed before a new one is made.
    CFindSettings* settings = CFindSettings::Instance();
    if (!settings)
        return;
    const FindDialogKind wanted = findOnly ? FindDialogKind::Find : FindDialogKind::Replace;
    if (CEditorsFindReplaceDialog* open = settings->Dialog()) {
        open->SetOwner(this);
        if (settings->DialogKind() == wanted) {
            open->Activate();
            return;
        }
        open->close();
    }
    m_findFromSelection = false;
    if (HasSelection()) {
        const QString selected = SelectedText();
        // A selection that spans lines does not become the find text; the text of the last search
        // is offered instead.
        if (!selected.contains(u'\r') && !selected.contains(u'\n')) {
            settings->SetFindWhat(selected);
            m_findFromSelection = true;
        }
    }
    int flags = 0;
    if (settings->WholeWord())
        flags |= CEditorsFindReplaceDialog::WholeWordFlag;
    if (settings->SearchDown())
        flags |= CEditorsFindReplaceDialog::Down;
    if (settings->CaseSensitive())
        flags |= CEditorsFindReplaceDialog::MatchCaseFlag;
    // The dialog is owned here until Create succeeds, so a failure must delete it. After that the
    // settings keep the pointer, and OnFindReplaceMessage clears it when the dialog terminates.
    auto* dialog = new CEditorsFindReplaceDialog(*settings);
    if (!dialog->Create(findOnly, settings->FindWhat(), settings->ReplaceWith(), flags, this)) {
        delete dialog;
        return;
    }
    settings->SetDialog(dialog);
    dialog->Activate();
    settings->SetDialogKind(wanted);
    settings->UpdateHistory(false);
}

void CSourceEdit::OnFindReplaceMessage(CEditorsFindReplaceDialog& dialog)
{
    CFindSettings* settings = CFindSettings::Instance();
    if (!settings)
        return;
    // The dialog always works on the active editor.
    if (CDocumentView* active = ActiveDocumentView(); active && active != this) {
        // The owner is changed before the message is passed on. This view then returns without
        // copying the dialog's fields or acting on them.
        if (auto* client = dynamic_cast<CFindReplaceClient*>(active->ViewWidget())) {
            dialog.SetOwner(active->ViewWidget());
            client->OnFindReplaceMessage(dialog);
            return;
        }
    }
    if (dialog.IsTerminating()) {
        // Only the registered dialog clears the pointer, so one that ends late cannot wipe out its
        // successor.
        if (settings->Dialog() == &dialog)
            settings->SetDialog(nullptr);
        return;
    }
    // This comparison must come before AssignFindWhat, which would make the two strings equal and
    // hide the change.
    if (dialog.GetFindString() != settings->FindWhat()) {
        AutoUpdateFindWhat(dialog.GetFindString());
        m_findFromSelection = false;
    }
    settings->AssignFindWhat(dialog.GetFindString(), false);
    // A find-only dialog leaves the stored replacement text as it is, and the smart replace choice
    // below likewise.
    if (!dialog.FindOnly())
        settings->SetReplaceWith(dialog.GetReplaceString());
    settings->SetWholeWord(dialog.MatchWholeWord());
    settings->SetSearchDown(dialog.SearchDown());
    settings->SetCaseSensitive(dialog.MatchCase());
    settings->SetRegularExpression(dialog.RegularExpression());
    if (!dialog.FindOnly())
        settings->SetSmartReplace(dialog.SmartReplaceChecked());
    settings->UpdateHistory(false);
    if (IsActiveView(this))
        SetForceFocusLook(true);

    if (dialog.FindNext())
        FindFromDialog(dialog);
    else if (dialog.ReplaceCurrent())
        OnReplaceNext();
    else if (dialog.ReplaceAll())
        ReplaceAllFromDialog(dialog);
    // The start is kept both as a row and as a line position, taken after the action has moved the
    // selection.
    m_foundAt = CFoundAt { m_selStart, GetSelStartLinePos() };
    SetForceFocusLook(false);
}

void CSourceEdit::FindFromDialog(CEditorsFindReplaceDialog& dialog)
{
    // The caller has already checked that the settings exist.
    CFindSettings& settings = *CFindSettings::Instance();
    const CSettingsQuery request = QueryFromSettings(settings);
    if (request.badExpression)
        return;
    const CSearchQuery& query = request.query.search;
    // The replace dialog searches down whatever its direction says.
    const bool down = dialog.SearchDown() || !dialog.FindOnly();
    // The selection is collapsed before the search, so its ends and the moving end are saved for
    // the case where the engine gives up.
    const CRowPos oldStart = m_selStart, oldEnd = m_selEnd;
    const bool oldEndMoving = m_endIsMoving;
    if (HasSelection()) {
        HideSelection(false);
        // Collapsing to the edge that faces the search keeps the current match from being found
        // again: with characters 5 to 8 selected, a search down starts at 8 and one up at 5.
        const CRowPos at = down ? m_selEnd : m_selStart;
        SetSelectionRows(at, at);
        ShowSelection(false);
    }
    m_findFromSelection = false;
    const CTextSearch search = Search();
    CSearchResult found;
    if (down) {
        found = search.Forward(query, GetSelEndLinePos());
        // Only NotFound wraps around. Failed skips the second pass and reaches the restore below.
        if (found.status == SearchStatus::NotFound) {
            RunEditorNotice(u"PassedEndOfFile"_s);
            ShowEditorStatusText(u"Passed end of file"_s);
            found = search.Forward(query, CTextPos(0, 0));
        }
    } else {
        const CSearchQuery asked { dialog.GetFindString(),
            CSearchOptions { dialog.MatchCase(), dialog.MatchWholeWord() }, query.compiled };
        found = search.Backward(asked, GetSelStartLinePos());
        if (found.status == SearchStatus::NotFound) {
            RunEditorNotice(u"PassedBeginningOfFile"_s);
            ShowEditorStatusText(u"Passed beginning of file"_s);
            // The backward wrap starts behind the last character of the last line, or at column 0
            // if there is no such line.
            const CTextLine* last = GetLine(LastLine());
            found = search.Backward(query, CTextPos(LastLine(), last ? last->Length() : 0));
        }
    }
    if (found.status == SearchStatus::Failed) {
        // The engine gave up: everything stays where it was.
        SetSelectionRows(oldStart, oldEnd);
        m_endIsMoving = oldEndMoving;
        return;
    }
    if (!found) {
        NotifyNotFound(query.text);
        return;
    }
    SelectFoundRange(found.range);
    AppendMacroScript(FindMacroLine(
        query.text, down, query.options.matchCase, query.options.wholeWord, query.compiled != nullptr));
}

void CSourceEdit::SelectFoundRange(const CSearchRange& range)
{
    // The match can lie on a line that a fold hides, so its first line is made visible before the
    // selection is set there.
    EnsureLineVisible(range.start);
    SetSelectionLines(range.start, range.end);
    NotifyCaretMoved(true);
    // A match counts as find text taken from the selection, until a new search from the dialog or
    // a changed find string clears the flag.
    m_findFromSelection = true;
}

// ---- Find Next and Find Previous ----

void CSourceEdit::OnFindNext()
{
    FindNextOrPrevious(true);
}

void CSourceEdit::OnFindPrevious()
{
    FindNextOrPrevious(false);
}

void CSourceEdit::FindNextOrPrevious(bool forward)
{
    CFindSettings* settings = CFindSettings::Instance();
    if (!settings)
        return;
    // An open dialog may hold values not yet stored, so it saves them before the query is built
    // from the settings.
    if (CEditorsFindReplaceDialog* dialog = settings->Dialog())
        dialog->SaveFindSettings();
    // With no find text the command is offered for a one-row selection: that
    // selection is what the user wants found.
    if (settings->FindWhat().isEmpty() && HasSelection() && m_selStart.m_row == m_selEnd.m_row)
        settings->SetFindWhat(SelectedText());
    // Each way out below this point must switch the focus look off again.
    if (IsActiveView(this))
        SetForceFocusLook(true);
    const CSettingsQuery request = QueryFromSettings(*settings);
    if (request.badExpression) {
        if (!forward)
            settings->UpdateHistory(false);
        SetForceFocusLook(false);
        return;
    }
    const CSearchQuery& query = request.query.search;
    const CTextSearch search = Search();
    const auto find
        = [&](CTextPos from) { return forward ? search.Forward(query, from) : search.Backward(query, from); };
    // Starting at the far edge of the selection, its end for Next and its start for Previous,
    // steps past the current match.
    CSearchResult found = find(forward ? GetSelEndLinePos() : GetSelStartLinePos());
    if (found.status == SearchStatus::NotFound) {
        RunEditorNotice(forward ? u"PassedEndOfFile"_s : u"PassedBeginningOfFile"_s);
        ShowEditorStatusText(forward ? u"Passed end of file"_s : u"Passed beginning of file"_s);
        const CTextLine* last = GetLine(LastLine());
        found = find(forward ? CTextPos(0, 0) : CTextPos(LastLine(), last ? last->Length() : 0));
        if (found.status == SearchStatus::NotFound) {
            NotifyNotFound(query.text);
            settings->UpdateHistory(false);
        }
    }
    // A Failed result passes by both branches: no notice, no new selection, no macro line and no
    // history update.
    if (found) {
        SelectFoundRange(found.range);
        AppendMacroScript(FindMacroLine(query.text, forward, query.options.matchCase, query.options.wholeWord,
            query.compiled != nullptr));
        settings->UpdateHistory(true);
    }
    SetForceFocusLook(false);
}

void CSourceEdit::ActivateThenRun(int command)
{
    // A visible view that is not the active one is activated first, so the command then runs with
    // this view in front. When no view is active, nothing is activated and the command still runs.
    CDocumentView* active = ActiveDocumentView();
    if (isVisible() && active && active != this)
        MainFrameRequests().ActivateView(this);
    if (command == editorcmd::ActivateFindNext)
        OnFindNext();
    else if (command == editorcmd::ActivateFindPrevious)
        OnFindPrevious();
    else if (command == editorcmd::ActivateReplaceNext)
        OnReplaceNext();
}

// ---- notices ----

void CSourceEdit::NotifyNotFound(const QString& item)
{
    const QString text = u"Item %1 not found"_s.arg(item);
    ShowEditorAlert(u"NotifyNotFound"_s, text, QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
    ShowEditorStatusText(text);
    RunEditorNotice(u"NoMatchFound"_s);
    // When HideSelection returns false, the selection is shown again after 150 ms. The timer's
    // context object and the QPointer both keep the callback from a view destroyed in the
    // meantime.
    if (HasSelection() && !HideSelection(false)) {
        QPointer<CSourceEdit> self(this);
        QTimer::singleShot(150, this, [self] {
            if (self)
                self->ShowSelection(false);
        });
    }
}

void CSourceEdit::AutoUpdateFindWhat(const QString& word)
{
    CFindSettings* settings = CFindSettings::Instance();
    // With the preference off, neither the position nor the text is stored here;
    // OnFindReplaceMessage still assigns the new find text itself.
    if (!settings
        || !GetNamedPreference(AutoUpdateFindWhatPreference.toString(), EditorSettings().autoUpdateFindWhat))
        return;
    m_foundAt = CFoundAt { m_selStart, GetSelStartLinePos() };
    settings->SetFindWhat(word);
}
