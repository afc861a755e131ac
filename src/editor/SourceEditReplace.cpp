#include "base/MainFrameLink.h"
#include "documents/DocumentArea.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/FindSettings.h"
#include "documents/SourceDoc.h"
#include "documents/UndoRecord.h"
#include "editor/EditorNotices.h"
#include "editor/MacroLines.h"
#include "editor/SourceEdit.h"
#include "editor/TypingUndo.h"
#include "scripthost/EventScripts.h"
#include "scripthost/ScriptCache.h"
#include "text/TextLine.h"

#include <QApplication>

using namespace Qt::StringLiterals;

// Replace Next and Replace All change the text through the editor's undo
// records: each replacement is one "Replace" record, and a Replace All is one
// group that a single Undo takes back whole. The replacement of an
// expression match is formatted from the match itself ($1, $&, ...), so the
// text between matches is never touched.

namespace {

bool IsActiveView(const CSourceEdit* view)
{
    return ActiveDocumentView() == view;
}

struct CReplaceRequest {
    QString text;
    QString replacement; // escapes expanded
    bool matchCase = false;
    bool wholeWord = false;
    std::shared_ptr<CRegexSearch> compiled;
    bool badExpression = false;
};

CReplaceRequest ReplaceRequestFrom(CFindSettings& settings)
{
    CReplaceRequest request;
    request.text = settings.FindWhat();
    request.replacement = settings.ReplaceValue();
    request.matchCase = settings.CaseSensitive();
    request.wholeWord = settings.WholeWord();
    request.compiled = settings.GetCompiledRegex();
    request.badExpression = settings.RegularExpression() && !request.compiled;
    return request;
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

std::optional<QString> CSourceEdit::ReplacementFor(
    const QString& replacement, CSearchMatcher* compiled, CTextPos start) const
{
    if (!compiled || replacement.isEmpty()) // an empty format formats to nothing
        return replacement;
    return FormatMatchReplacement(*compiled, start, replacement);
}

QString CSourceEdit::SmartReplacement(CTextPos from, CTextPos to, const QString& replacement)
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
        platform::Variant(Document()->GetText(from, to)),
        platform::Variant(GetEditorDispatch(true)),
    };
    platform::Variant result;
    if (!InvokeScriptFunctionArgs(script, u"OnEvent"_s, &result, args, int(std::size(args)))
        || result.IsNull() || result.IsEmpty())
        return replacement;
    const platform::Converted<QString> text = result.ToText();
    return text ? text.value : replacement;
}

// ---- Replace Next ----

void CSourceEdit::OnReplaceNext()
{
    CFindSettings* settings = CFindSettings::Instance();
    if (!settings || RefuseEdit())
        return;
    if (CEditorsFindReplaceDialog* dialog = settings->Dialog())
        dialog->SaveFindSettings();
    if (settings->FindWhat().isEmpty())
        return;
    if (IsActiveView(this))
        SetForceFocusLook(true);
    const CReplaceRequest request = ReplaceRequestFrom(*settings);
    if (request.badExpression) {
        SetForceFocusLook(false);
        return;
    }
    const CTextPos oldStart = GetSelStartLinePos(), oldEnd = GetSelEndLinePos();
    const bool recording = IsMacroRecording();
    const auto search = [&](CTextPos from) {
        return FindForwardInLines(
            request.text, request.matchCase, request.wholeWord, request.compiled.get(), from);
    };
    CSearchResult found = search(recording ? oldEnd : oldStart);
    if (found.status == SearchStatus::NotFound && !recording) {
        RunEditorNotice(u"PassedEndOfFile"_s);
        ShowEditorStatusText(u"Passed end of file"_s);
        found = search(CTextPos(0, 0));
    }
    if (found.status == SearchStatus::NotFound)
        NotifyNotFound(request.text);
    if (found) {
        EnsureLineVisible(found.range.start);
        SetSelectionLines(found.range.start, found.range.end);
        NotifyCaretMoved(true);
        // The first Replace Next selects a match; the next one replaces it.
        if (recording || (found.range.start == oldStart && found.range.end == oldEnd)) {
            ReplaceMatch(request.text, request.replacement, true, request.matchCase, request.wholeWord,
                request.compiled.get());
            if (recording)
                AppendMacroScript(FindReplaceMacroLine(request.text, request.matchCase, request.wholeWord,
                    request.compiled != nullptr, settings->SmartReplace(), settings->ReplaceWith()));
        } else {
            m_findFromSelection = true;
        }
    }
    settings->UpdateHistory(false);
    SetForceFocusLook(false);
}

bool CSourceEdit::ReplaceMatch(const QString& text, const QString& replacement, bool searchForward,
    bool matchCase, bool wholeWord, CSearchMatcher* compiled)
{
    const CTextPos start = GetSelStartLinePos(), end = GetSelEndLinePos();
    std::optional<QString> newText
        = ReplacementFor(SmartReplacement(start, end, replacement), compiled, start);
    if (!newText)
        return false;
    CommitSelectionUndo();
    auto record = std::make_unique<CReplaceUndo>(0, start, end, *newText);
    CReplaceUndo* replace = record.get();
    if (!PushAndDo(std::move(record)))
        return false;
    const CTextPos newEnd = replace->InsertedEnd();
    if (CSourceDoc* document = Document())
        document->MarkModified();
    SetSelectionLines(newEnd, newEnd);
    NotifyCaretMoved(false);
    if (!IsMacroRecording()) {
        m_findFromSelection = false;
        const CSearchResult next = searchForward
            ? FindForwardInLines(text, matchCase, wholeWord, compiled, newEnd)
            : FindBackwardInLines(text, matchCase, wholeWord, compiled, start);
        if (next) {
            EnsureLineVisible(next.range.start);
            SetSelectionLines(next.range.start, next.range.end);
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
    if (!settings || RefuseEdit())
        return;
    if (CEditorsFindReplaceDialog* dialog = settings->Dialog())
        dialog->SaveFindSettings();
    const CReplaceRequest request = ReplaceRequestFrom(*settings);
    if (request.text.isEmpty() || request.badExpression)
        return;
    // Nothing anywhere: nothing at all happens.
    if (!FindForwardInLines(
            request.text, request.matchCase, request.wholeWord, request.compiled.get(), CTextPos(0, 0)))
        return;
    ReplaceAll(
        request.text, request.replacement, request.matchCase, request.wholeWord, request.compiled.get());
}

void CSourceEdit::ReplaceAllFromDialog(CEditorsFindReplaceDialog& dialog)
{
    Q_UNUSED(dialog);
    OnReplaceAll();
}

int CSourceEdit::ReplaceAll(
    const QString& text, const QString& replacement, bool matchCase, bool wholeWord, CSearchMatcher* compiled)
{
    CSourceDoc* document = Document();
    if (!document)
        return 0;
    if (IsActiveView(this))
        SetForceFocusLook(true);
    CommitSelectionUndo();
    auto group = std::make_unique<CUndoGroup>(u"Replace All"_s);
    // One edit for this view: the caret stays hidden until the end.
    std::optional<CEditScope> scope(std::in_place, *this);
    int count = 0;
    // Replaces the match and answers where the replacement ends.
    const auto replaceOne = [&](const CSearchRange& range) -> std::optional<CTextPos> {
        std::optional<QString> newText
            = ReplacementFor(SmartReplacement(range.start, range.end, replacement), compiled, range.start);
        if (!newText)
            return std::nullopt;
        auto record = std::make_unique<CReplaceUndo>(0, range.start, range.end, *newText);
        record->Do(*document);
        const CTextPos end = record->InsertedEnd();
        group->Append(std::move(record));
        ++count;
        return end;
    };
    const CTextPos selStart = GetSelStartLinePos(), selEnd = GetSelEndLinePos();
    const bool inSelection = selStart.m_line != selEnd.m_line;
    bool failed = false; // the expression engine gave up on a search
    const bool wasModified = document->IsModified();
    if (!inSelection) {
        const bool fromTop = selStart == CTextPos(0, 0);
        if (!fromTop)
            m_foundAt = CFoundAt { m_selStart, selStart };
        // Forward to the end, then (unless starting at the top) from the top
        // back up to where the search began, which moves with the text.
        CTextPos from = selStart;
        CTextPos stop = selStart;
        bool wrapped = fromTop;
        for (;;) {
            const CSearchResult found = fromTop
                ? FindForwardInLines(text, matchCase, wholeWord, compiled, from)
                : FindForwardUpTo(text, matchCase, wholeWord, compiled, from, stop, wrapped);
            failed = found.status == SearchStatus::Failed;
            if (!found)
                break;
            const std::optional<CTextPos> end = replaceOne(found.range);
            if (!end)
                break;
            // After the wrap the replacements lie before the stop, which moves with the text.
            if (!fromTop && wrapped) {
                if (found.range.end.m_line == stop.m_line)
                    stop = CTextPos(end->m_line, end->m_char + (stop.m_char - found.range.end.m_char));
                else
                    stop.m_line += end->m_line - found.range.end.m_line;
            }
            from = *end;
            // An empty match moves on by one character so that the loop ends.
            if (found.range.start == found.range.end) {
                const CTextLine* line = GetLine(from.m_line);
                if (line && from.m_char < line->Length())
                    ++from.m_char;
                else if (from.m_line < LastLine())
                    from = CTextPos(from.m_line + 1, 0);
                else
                    break;
            }
        }
    } else {
        m_foundAt = CFoundAt { m_selEnd, selEnd };
        CTextPos from = selEnd;
        for (;;) {
            const CSearchResult found = FindBackwardInLines(text, matchCase, wholeWord, compiled, from);
            failed = found.status == SearchStatus::Failed;
            if (!found || found.range.start < selStart)
                break;
            if (from < found.range.end) {
                // Reaches past the point searched from: try one character further left.
                if (from.m_char > 1)
                    --from.m_char;
                else if (from.m_line > 0)
                    from = CTextPos(from.m_line - 1, GetLine(from.m_line - 1)->Length());
                else
                    break;
                continue;
            }
            if (!replaceOne(found.range))
                break;
            if (found.range.start == found.range.end) {
                if (found.range.start.m_char > 0)
                    from = CTextPos(found.range.start.m_line, found.range.start.m_char - 1);
                else if (found.range.start.m_line > selStart.m_line)
                    from = CTextPos(
                        found.range.start.m_line - 1, GetLine(found.range.start.m_line - 1)->Length());
                else
                    break;
            } else {
                from = found.range.start;
            }
        }
    }
    // The search that gave up has said why; a Replace All that could not
    // finish takes back what it changed, and the selection stays.
    if (failed && count > 0) {
        group->Undo(*document);
        if (!wasModified)
            document->SetModifiedFlag(false);
    }
    scope.reset();
    if (failed) {
        SetSelectionLines(selStart, selEnd);
        count = 0;
    } else if (count == 0) {
        ShowEditorAlert(u"ReplaceAllCount0"_s, u"No items replaced"_s);
    } else {
        PushUndo(std::move(group));
        document->MarkModified();
        SetSelectionLines(selStart, selStart);
        ShowEditorAlert(u"ReplaceAllCount1"_s, u"%1 replaced"_s.arg(CountText(count)));
        ShowEditorStatusText(inSelection
                ? u"Replace all in selection completed - %1 replaced"_s.arg(CountText(count))
                : u"Replace all completed - %1 replaced"_s.arg(CountText(count)));
        viewport()->update();
    }
    m_findFromSelection = false;
    RunEditorNotice(u"ReplaceAllCompleted"_s);
    NotifyCaretMoved(false);
    SetForceFocusLook(false);
    return count;
}
