/*
 * Replaces matches in one view, either one at a time or all together, from a query built out of
 * the find settings. ReplaceNext selects a match, and ReplaceMatch changes it and moves on to the
 * following one; ReplaceAllAgain checks that the document has a match before ReplaceAll does the
 * work. Both ways get their texts through Replacer, which brings in SmartReplacement when Smart
 * Replace is on. The selection is the state they share: ReplaceMatch takes it as the match and
 * ReplaceAll as the scope, so it must be right before either is called.
 */
#include "base/MainFrameLink.h"
#include "documents/DocumentArea.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/FindReplaceDialog.h"
#include "documents/FindSettings.h"
#include "documents/SourceDoc.h"
#include "editor/EditScope.h"
#include "editor/EditorFindCommands.h"
#include "editor/EditorNotices.h"
#include "editor/MacroLines.h"
#include "editor/SourceEdit.h"
#include "editor/TextReplace.h"
#include "editor/TypingUndo.h"
#include "scripthost/EventScripts.h"
#include "scripthost/ScriptCache.h"
#include "text/TextLine.h"

#include <QApplication>

using namespace Qt::StringLiterals;

// The Replace Next and Replace All commands of the view: they take the find
// settings, let CTextReplace change the document for this view, and tell
// the user what happened. Each replacement is one "Replace" record, and a
// Replace All is one group that a single Undo takes back whole.

namespace {

// Decides whether a command switches the forced focus look on; a replace over a view that is not
// the active one does not.
bool IsActiveView(const CSourceEdit* view)
{
    return ActiveDocumentView() == view;
}

QString CountText(int count)
{
    return count == 1 ? u"%1 item"_s.arg(count) : u"%1 items"_s.arg(count);
}

// Said when the search ahead of a Replace All finds nothing, and also when the Replace All itself
// ends with a count of 0.
void SayNothingWasReplaced()
{
    ShowEditorAlert(u"ReplaceAllCount0"_s, u"No items replaced"_s);
}

} // namespace

// Tells only that a replace may be tried: there is a text to find and the view may be edited.
// Whether the text occurs is not looked at.
bool CEditorFindCommands::CanReplace() const
{
    const CFindSettings* settings = CFindSettings::Instance();
    return settings && !settings->FindWhat().isEmpty() && !m_view.IsEditingDisabledForUpdate();
}

// Each step that yields nothing falls back to the plain replacement: Smart Replace off, no script
// for the kind or the program, a failed call, or an answer that is null, empty or not convertible
// to text.
QString CEditorFindCommands::SmartReplacement(CTextRange match, const QString& replacement)
{
    const CFindSettings* settings = CFindSettings::Instance();
    if (!settings || !settings->SmartReplace())
        return replacement;
    const CEditorMultiDocTemplate* kind = m_view.EditorTemplate();
    QString script = kind ? kind->EventScript(u"onReplace.script"_s) : QString();
    if (script.isEmpty())
        script = ResolveEventScriptPath(u"\\EventHandlers\\File\\onReplace.script"_s);
    if (script.isEmpty())
        return replacement;
    // OnEvent(editor, matched text, replacement); the arguments go last first.
    const platform::Variant args[] = {
        platform::Variant(replacement),
        platform::Variant(m_view.Document()->TextModel().GetText(match.start, match.end)),
        platform::Variant(m_view.GetEditorDispatch(true)),
    };
    platform::Variant result;
    if (!InvokeScriptFunctionArgs(script, u"OnEvent"_s, &result, args, int(std::size(args)))
        || result.IsNull() || result.IsEmpty())
        return replacement;
    const platform::Converted<QString> text = result.ToText();
    return text ? text.value : replacement;
}

CTextReplace CEditorFindCommands::Replacer(const CReplaceQuery& query)
{
    // Without Smart Replace every match takes the replacement as it is,
    // which a Replace All may then know before it searches.
    const CFindSettings* settings = CFindSettings::Instance();
    if (!settings || !settings->SmartReplace())
        return CTextReplace(*m_view.TextModel(), m_view.Search(), query);
    // The replacer may outlive this command object; the view it replaces for does not.
    return CTextReplace(*m_view.TextModel(), m_view.Search(), query,
        [&view = m_view](CTextRange match, const QString& replacement) {
            // A new command object is made for each match, because the lambda keeps the view and
            // not the object that made the replacer.
            return CEditorFindCommands(view).SmartReplacement(match, replacement);
        });
}

// ---- Replace Next ----

void CEditorFindCommands::ReplaceNext()
{
    CFindSettings* settings = CFindSettings::Instance();
    if (!settings || !m_view.Document() || m_view.RefuseEdit())
        return;
    // An open dialog saves first, so that the find text tested below and the query built from the
    // settings are the ones it holds.
    if (CEditorsFindReplaceDialog* dialog = settings->Dialog())
        dialog->SaveFindSettings();
    if (settings->FindWhat().isEmpty())
        return;
    if (IsActiveView(&m_view))
        m_view.SetForceFocusLook(true);
    const CSettingsQuery request = QueryFromSettings(*settings);
    // The focus look may be on by now, so this early return has to switch it off as the normal end
    // does.
    if (request.badExpression) {
        m_view.SetForceFocusLook(false);
        return;
    }
    const CSearchQuery& query = request.query.search;
    const CTextPos oldStart = m_view.GetSelStartLinePos(), oldEnd = m_view.GetSelEndLinePos();
    const bool recording = IsMacroRecording();
    // The search starts at the selection's start so that a selected match is found again and can
    // be replaced: with (3,5) to (3,8) selected, it finds the same range, and the comparison below
    // holds. From the end it would skip that match. A recorded command replaces whatever it finds
    // at once, so it starts behind the selection.
    CSearchResult found = m_view.Search().Forward(query, recording ? oldEnd : oldStart);
    // Only a plain miss wraps around; a search that gave up has another status and passes by, and
    // a recording does not wrap.
    if (found.status == SearchStatus::NotFound && !recording) {
        RunEditorNotice(u"PassedEndOfFile"_s);
        ShowEditorStatusText(u"Passed end of file"_s);
        found = m_view.Search().Forward(query, CTextPos(0, 0));
    }
    if (found.status == SearchStatus::NotFound)
        NotifyNotFound(query.text);
    if (found) {
        m_view.EnsureLineVisible(found.range.start);
        m_view.SetSelectionLines(found.range.start, found.range.end);
        m_view.NotifyCaretMoved(true);
        // The first Replace Next selects a match; the next one replaces it.
        if (recording || (found.range.start == oldStart && found.range.end == oldEnd)) {
            // ReplaceMatch reads its match from the selection, which was set to the found range
            // just above.
            ReplaceMatch(request.query, SearchDirection::Forward);
            if (recording)
                AppendMacroScript(
                    FindReplaceMacroLine(query.text, query.options.matchCase, query.options.wholeWord,
                        query.compiled != nullptr, settings->SmartReplace(), settings->ReplaceWith()));
        } else {
            m_view.FindState().fromSelection = true;
        }
    }
    settings->UpdateHistory(false);
    m_view.SetForceFocusLook(false);
}

// Replaces what is selected without testing that it matches, apart from what ReplacementFor
// refuses by giving no text.
bool CEditorFindCommands::ReplaceMatch(const CReplaceQuery& query, SearchDirection next)
{
    CSourceDoc* document = m_view.Document();
    if (!document)
        return false;
    const CTextPos start = m_view.GetSelStartLinePos(), end = m_view.GetSelEndLinePos();
    const std::optional<QString> newText = Replacer(query).ReplacementFor({ start, end });
    if (!newText)
        return false;
    m_view.CommitSelectionUndo();
    auto record = std::make_unique<CReplaceUndo>(0, start, end, *newText);
    // The record moves into PushAndDo, so a plain pointer is kept to ask it for the inserted end;
    // it is used only when the push succeeded.
    CReplaceUndo* replace = record.get();
    if (!PushAndDo(m_view, std::move(record)))
        return false;
    const CTextPos newEnd = replace->InsertedEnd();
    document->TextModel().MarkModified();
    m_view.SetSelectionLines(newEnd, newEnd);
    m_view.NotifyCaretMoved(false);
    // While recording, the caret stays behind the new text, which is where the next Replace Next
    // starts its search.
    if (!IsMacroRecording()) {
        m_view.FindState().fromSelection = false;
        // Going forward, the search starts behind the inserted text, so replacing "a" by "aa" does
        // not match its own result again. Going backward, it starts before that text. Neither
        // wraps around.
        const CSearchResult found = next == SearchDirection::Forward
            ? m_view.Search().Forward(query.search, newEnd)
            : m_view.Search().Backward(query.search, start);
        if (found) {
            m_view.EnsureLineVisible(found.range.start);
            m_view.SetSelectionLines(found.range.start, found.range.end);
            m_view.NotifyCaretMoved(true);
            m_view.FindState().fromSelection = true;
        }
    }
    m_view.SetForceFocusLook(false);
    return true;
}

// ---- Replace All ----

void CEditorFindCommands::ReplaceAllAgain()
{
    CFindSettings* settings = CFindSettings::Instance();
    if (!settings || !m_view.Document() || m_view.RefuseEdit())
        return;
    if (CEditorsFindReplaceDialog* dialog = settings->Dialog())
        dialog->SaveFindSettings();
    const CSettingsQuery request = QueryFromSettings(*settings);
    if (request.query.search.text.isEmpty() || request.badExpression)
        return;
    // Nothing anywhere: the text stays as it is, and the user hears so
    // rather than nothing. An engine that gave up has said why already.
    const CSearchResult found = m_view.Search().Forward(request.query.search, CTextPos(0, 0));
    if (found.status == SearchStatus::NotFound)
        SayNothingWasReplaced();
    if (!found)
        return;
    ReplaceAll(request.query);
}

// The dialog is not needed here, since ReplaceAllAgain reaches the open one through the settings
// and has it save.
void CEditorFindCommands::ReplaceAllFromDialog(CEditorsFindReplaceDialog& dialog)
{
    Q_UNUSED(dialog);
    ReplaceAllAgain();
}

int CEditorFindCommands::ReplaceAll(const CReplaceQuery& query)
{
    if (!m_view.Document())
        return 0;
    if (IsActiveView(&m_view))
        m_view.SetForceFocusLook(true);
    m_view.CommitSelectionUndo();
    const CTextPos selStart = m_view.GetSelStartLinePos(), selEnd = m_view.GetSelEndLinePos();
    // Only a selection over several lines counts as a scope for the messages and foundAt: (4,0) to
    // (9,0) does, (4,2) to (4,7) does not. CTextReplace gets both ends in either case.
    const bool inSelection = selStart.m_line != selEnd.m_line;
    if (inSelection)
        m_view.FindState().foundAt = CFoundAt { m_view.SelEnd(), selEnd };
    else if (selStart != CTextPos(0, 0))
        m_view.FindState().foundAt = CFoundAt { m_view.SelStart(), selStart };
    CTextReplace::CResult result;
    {
        // One edit for this view: the caret stays hidden until the end.
        const CEditScope scope(m_view);
        result = Replacer(query).ReplaceAll({ selStart, selEnd });
    }
    if (result.failed) {
        // The search that gave up has said why; the selection stays.
        m_view.SetSelectionLines(selStart, selEnd);
    } else if (result.count == 0) {
        SayNothingWasReplaced();
    } else {
        // The old end may no longer fit the changed text, so the selection collapses to its start.
        m_view.SetSelectionLines(selStart, selStart);
        ShowEditorAlert(u"ReplaceAllCount1"_s, u"%1 replaced"_s.arg(CountText(result.count)));
        ShowEditorStatusText(inSelection
                ? u"Replace all in selection completed - %1 replaced"_s.arg(CountText(result.count))
                : u"Replace all completed - %1 replaced"_s.arg(CountText(result.count)));
        m_view.viewport()->update();
    }
    m_view.FindState().fromSelection = false;
    RunEditorNotice(u"ReplaceAllCompleted"_s);
    m_view.NotifyCaretMoved(false);
    m_view.SetForceFocusLook(false);
    return result.count;
}
