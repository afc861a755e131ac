#include "base/MainFrameLink.h"
#include "documents/DocumentArea.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/FindSettings.h"
#include "documents/SourceDoc.h"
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

bool IsActiveView(const CSourceEdit* view)
{
    return ActiveDocumentView() == view;
}

QString CountText(int count)
{
    return count == 1 ? u"%1 item"_s.arg(count) : u"%1 items"_s.arg(count);
}

} // namespace

bool CSourceEdit::CanReplace() const
{
    const CFindSettings* settings = CFindSettings::Instance();
    return settings && !settings->FindWhat().isEmpty() && !IsEditingDisabledForUpdate();
}

QString CSourceEdit::SmartReplacement(CTextRange match, const QString& replacement)
{
    const CFindSettings* settings = CFindSettings::Instance();
    if (!settings || !settings->SmartReplace())
        return replacement;
    const CEditorMultiDocTemplate* kind = EditorTemplate();
    QString script = kind ? kind->EventScript(u"onReplace.script"_s) : QString();
    if (script.isEmpty())
        script = ResolveEventScriptPath(u"\\EventHandlers\\File\\onReplace.script"_s);
    if (script.isEmpty())
        return replacement;
    // OnEvent(editor, matched text, replacement); the arguments go last first.
    const platform::Variant args[] = {
        platform::Variant(replacement),
        platform::Variant(Document()->GetText(match.start, match.end)),
        platform::Variant(GetEditorDispatch(true)),
    };
    platform::Variant result;
    if (!InvokeScriptFunctionArgs(script, u"OnEvent"_s, &result, args, int(std::size(args)))
        || result.IsNull() || result.IsEmpty())
        return replacement;
    const platform::Converted<QString> text = result.ToText();
    return text ? text.value : replacement;
}

CTextReplace CSourceEdit::Replacer(const CReplaceQuery& query)
{
    return CTextReplace(*Document(), Search(), query, [this](CTextRange match, const QString& replacement) {
        return SmartReplacement(match, replacement);
    });
}

// ---- Replace Next ----

void CSourceEdit::OnReplaceNext()
{
    CFindSettings* settings = CFindSettings::Instance();
    if (!settings || !Document() || RefuseEdit())
        return;
    if (CEditorsFindReplaceDialog* dialog = settings->Dialog())
        dialog->SaveFindSettings();
    if (settings->FindWhat().isEmpty())
        return;
    if (IsActiveView(this))
        SetForceFocusLook(true);
    const CSettingsQuery request = QueryFromSettings(*settings);
    if (request.badExpression) {
        SetForceFocusLook(false);
        return;
    }
    const CSearchQuery& query = request.query.search;
    const CTextPos oldStart = GetSelStartLinePos(), oldEnd = GetSelEndLinePos();
    const bool recording = IsMacroRecording();
    CSearchResult found = Search().Forward(query, recording ? oldEnd : oldStart);
    if (found.status == SearchStatus::NotFound && !recording) {
        RunEditorNotice(u"PassedEndOfFile"_s);
        ShowEditorStatusText(u"Passed end of file"_s);
        found = Search().Forward(query, CTextPos(0, 0));
    }
    if (found.status == SearchStatus::NotFound)
        NotifyNotFound(query.text);
    if (found) {
        EnsureLineVisible(found.range.start);
        SetSelectionLines(found.range.start, found.range.end);
        NotifyCaretMoved(true);
        // The first Replace Next selects a match; the next one replaces it.
        if (recording || (found.range.start == oldStart && found.range.end == oldEnd)) {
            ReplaceMatch(request.query, SearchDirection::Forward);
            if (recording)
                AppendMacroScript(
                    FindReplaceMacroLine(query.text, query.options.matchCase, query.options.wholeWord,
                        query.compiled != nullptr, settings->SmartReplace(), settings->ReplaceWith()));
        } else {
            m_findFromSelection = true;
        }
    }
    settings->UpdateHistory(false);
    SetForceFocusLook(false);
}

bool CSourceEdit::ReplaceMatch(const CReplaceQuery& query, SearchDirection next)
{
    CSourceDoc* document = Document();
    if (!document)
        return false;
    const CTextPos start = GetSelStartLinePos(), end = GetSelEndLinePos();
    const std::optional<QString> newText = Replacer(query).ReplacementFor({ start, end });
    if (!newText)
        return false;
    CommitSelectionUndo();
    auto record = std::make_unique<CReplaceUndo>(0, start, end, *newText);
    CReplaceUndo* replace = record.get();
    if (!PushAndDo(std::move(record)))
        return false;
    const CTextPos newEnd = replace->InsertedEnd();
    document->MarkModified();
    SetSelectionLines(newEnd, newEnd);
    NotifyCaretMoved(false);
    if (!IsMacroRecording()) {
        m_findFromSelection = false;
        const CSearchResult found = next == SearchDirection::Forward ? Search().Forward(query.search, newEnd)
                                                                     : Search().Backward(query.search, start);
        if (found) {
            EnsureLineVisible(found.range.start);
            SetSelectionLines(found.range.start, found.range.end);
            NotifyCaretMoved(true);
            m_findFromSelection = true;
        }
    }
    SetForceFocusLook(false);
    return true;
}

// ---- Replace All ----

void CSourceEdit::OnReplaceAll()
{
    CFindSettings* settings = CFindSettings::Instance();
    if (!settings || !Document() || RefuseEdit())
        return;
    if (CEditorsFindReplaceDialog* dialog = settings->Dialog())
        dialog->SaveFindSettings();
    const CSettingsQuery request = QueryFromSettings(*settings);
    if (request.query.search.text.isEmpty() || request.badExpression)
        return;
    // Nothing anywhere: nothing at all happens.
    if (!Search().Forward(request.query.search, CTextPos(0, 0)))
        return;
    ReplaceAll(request.query);
}

void CSourceEdit::ReplaceAllFromDialog(CEditorsFindReplaceDialog& dialog)
{
    Q_UNUSED(dialog);
    OnReplaceAll();
}

int CSourceEdit::ReplaceAll(const CReplaceQuery& query)
{
    if (!Document())
        return 0;
    if (IsActiveView(this))
        SetForceFocusLook(true);
    CommitSelectionUndo();
    const CTextPos selStart = GetSelStartLinePos(), selEnd = GetSelEndLinePos();
    const bool inSelection = selStart.m_line != selEnd.m_line;
    if (inSelection)
        m_foundAt = CFoundAt { m_selEnd, selEnd };
    else if (selStart != CTextPos(0, 0))
        m_foundAt = CFoundAt { m_selStart, selStart };
    CTextReplace::CResult result;
    {
        // One edit for this view: the caret stays hidden until the end.
        const CEditScope scope(*this);
        result = Replacer(query).ReplaceAll({ selStart, selEnd });
    }
    if (result.failed) {
        // The search that gave up has said why; the selection stays.
        SetSelectionLines(selStart, selEnd);
    } else if (result.count == 0) {
        ShowEditorAlert(u"ReplaceAllCount0"_s, u"No items replaced"_s);
    } else {
        SetSelectionLines(selStart, selStart);
        ShowEditorAlert(u"ReplaceAllCount1"_s, u"%1 replaced"_s.arg(CountText(result.count)));
        ShowEditorStatusText(inSelection
                ? u"Replace all in selection completed - %1 replaced"_s.arg(CountText(result.count))
                : u"Replace all completed - %1 replaced"_s.arg(CountText(result.count)));
        viewport()->update();
    }
    m_findFromSelection = false;
    RunEditorNotice(u"ReplaceAllCompleted"_s);
    NotifyCaretMoved(false);
    SetForceFocusLook(false);
    return result.count;
}
