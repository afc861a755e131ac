#include "base/ScriptCalls.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/SourceDoc.h"
#include "documents/UndoHistory.h"
#include "documents/UndoRecord.h"
#include "documents/WaitCursor.h"
#include "editor/ClipboardUndo.h"
#include "editor/EditClipboard.h"
#include "editor/LineUndo.h"
#include "editor/SourceEdit.h"
#include "editor/UndoText.h"
#include "scripthost/ScriptCache.h"
#include "text/DelimiterSearch.h"
#include "text/LineIndex.h"
#include "text/TextLine.h"

using namespace Qt::StringLiterals;

// The indentation commands: Indent and Unindent of whole lines, Reformat
// (every chosen line re-indented by the language, or by the kind's script),
// Paste Indent and the Auto Indent switch. Reformat and Paste Indent count
// as a script call while they run, so that every line they change lands in
// one undo group that a single Undo takes back.

namespace {

// Counts a script call for the scope: what is pushed meanwhile collects in one group.
class CScriptCallScope {
public:
    CScriptCallScope() { EnterScriptCall(); }
    ~CScriptCallScope() { LeaveScriptCall(); }
    CScriptCallScope(const CScriptCallScope&) = delete;
    CScriptCallScope& operator=(const CScriptCallScope&) = delete;
};

} // namespace

// ---- Indent and Unindent ----

bool CSourceEdit::CanShiftLines() const
{
    return HasSelection() && m_selStart.m_char == 0 && !IsEditingDisabledForUpdate();
}

void CSourceEdit::OnShiftLines(bool right)
{
    if (!CanShiftLines() || RefuseEdit())
        return;
    // A selection that ends at the start of a row takes that row too.
    if (m_selEnd.m_char == 0 && m_selEnd.m_row > m_selStart.m_row) {
        HideSelectionHighlight();
        const CTextLine* endLine = GetVisibleLine(m_selEnd.m_row);
        SetSelectionRows(m_selStart, CRowPos(m_selEnd.m_row, endLine ? endLine->Length() : 0));
        ShowSelectionHighlight();
    }
    CommitSelectionUndo();
    const CTextPos start = GetSelStartLinePos();
    const CTextPos end = GetSelEndLinePos();
    if (right)
        PushAndDo(std::make_unique<CTabLinesRightUndo>(start, end));
    else
        PushAndDo(std::make_unique<CTabLinesLeftUndo>(start, end));
    NotifyCaretMoved(true);
}

// ---- Reformat ----

bool CSourceEdit::Reformat(int firstLine, int lastLine)
{
    CEditorMultiDocTemplate* kind = EditorTemplate();
    if (!kind || IsEditingDisabledForUpdate())
        return false;
    CommitSelectionUndo();
    CScriptCallScope call;
    bool result = false;
    {
        const CEditScope scope(*this);
        CWaitCursor wait(true);
        if (const QString script = kind->EventScript(u"onReformat.script"_s); !script.isEmpty()) {
            const platform::Variant editor(GetEditorDispatch(true));
            platform::Variant answer;
            result = InvokeOnEvent(script, &answer, &editor) && answer.ToBool().ValueOr(false);
        } else {
            int first = 0;
            int last = LastLine();
            if (m_selStart.m_row != m_selEnd.m_row) {
                first = GetSelStartLinePos().m_line;
                const CTextPos end = GetSelEndLinePos();
                last = end.m_char == 0 ? end.m_line - 1 : end.m_line;
            } else if (firstLine >= 0 && firstLine < lastLine) {
                first = firstLine;
                last = std::min(lastLine, LastLine());
            }
            result = ReformatLines(first, last);
        }
    }
    if (CSourceDoc* document = Document(); result && document) {
        document->MarkModified();
        document->SyncModifiedFlag();
    }
    NotifyCaretMoved(false);
    return result;
}

bool CSourceEdit::ReformatLines(int firstLine, int lastLine)
{
    CSourceDoc* document = Document();
    if (!document)
        return false;
    // Lines above the one being indented no longer change, so the languages
    // may share their backward searches from line to line; not when the
    // kind's smart-indent script, which may change any line, does the work.
    std::optional<CLineStartBracketCache> shared;
    const CEditorMultiDocTemplate* kind = EditorTemplate();
    if (CLineIndex* lines = Index(); lines && kind && kind->EventScript(u"onSmartIndent.script"_s).isEmpty())
        shared.emplace(*lines);
    for (int number = std::max(firstLine, 0); number <= lastLine; ++number) {
        if (!GetLine(number))
            break;
        // What the lines above became decides this one's level.
        document->Coloring().ScanPendingUpTo(number);
        SmartIndent(number, 0, QChar(), false);
    }
    PostReformat();
    CUndoGroup* group = History().OpenGroup();
    if (group)
        group->SetName(u"Reformat"_s);
    return group && !group->Records().empty();
}

bool CSourceEdit::PostReformat()
{
    CEditorMultiDocTemplate* kind = EditorTemplate();
    const QString script = kind ? kind->EventScript(u"onPostReformat.script"_s) : QString();
    if (script.isEmpty())
        return false;
    bool result = false;
    {
        const CEditScope scope(*this);
        CWaitCursor wait(true);
        const platform::Variant editor(GetEditorDispatch(true));
        platform::Variant answer;
        result = InvokeOnEvent(script, &answer, &editor) && answer.ToBool().ValueOr(false);
    }
    if (CSourceDoc* document = Document(); result && document)
        document->MarkModified();
    return result;
}

// ---- Paste Indent and Auto Indent ----

void CSourceEdit::OnPasteIndent()
{
    if (RefuseEdit())
        return;
    // With nothing to paste there is nothing to record.
    if (!ClipboardHasText())
        return;
    CommitSelectionUndo();
    auto record = std::make_unique<CPasteUndo>(GetSelStartLinePos(), GetSelEndLinePos());
    CScriptCallScope call;
    CPasteUndo* paste = record.get();
    if (!PushAndDo(std::move(record)))
        return;
    if (AutoIndentOption() == 2 || AutoIndentOption() == 3) {
        // Only the pasted lines, also when the paste is a single line.
        const CEditScope scope(*this);
        ReformatLines(paste->Start().m_line, paste->InsertedEnd().m_line);
    }
    if (CUndoGroup* group = History().OpenGroup())
        group->SetName(u"Paste Indent"_s);
    NotifyCaretMoved(true);
}

void CSourceEdit::OnAutoIndent()
{
    if (m_tabs.autoIndentOption != 0) {
        m_tabs.autoIndentOption = 0;
        return;
    }
    // Back to every tab and indent setting of the kind, its indent mode among them.
    if (CEditorMultiDocTemplate* kind = EditorTemplate()) {
        const int tabWidth = m_tabs.tabWidth;
        m_tabs = kind->TabSettings();
        m_tabs.tabWidth = std::max(1, m_tabs.tabWidth);
        m_tabs.indentWidth = std::max(1, m_tabs.indentWidth);
        if (m_tabs.tabWidth != tabWidth)
            SetTabWidths(m_tabs.tabWidth, m_tabs.indentWidth);
    }
}
