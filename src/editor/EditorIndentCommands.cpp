#include "editor/EditorIndentCommands.h"

#include "base/ScriptCalls.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/SourceDoc.h"
#include "documents/UndoHistory.h"
#include "documents/UndoRecord.h"
#include "documents/WaitCursor.h"
#include "editor/ClipboardUndo.h"
#include "editor/EditClipboard.h"
#include "editor/EditScope.h"
#include "editor/EditorTyping.h"
#include "editor/LineUndo.h"
#include "editor/SourceEdit.h"
#include "editor/UndoText.h"
#include "scripthost/EventScripts.h"
#include "scripthost/ScriptCache.h"
#include "text/DelimiterSearch.h"
#include "text/LineIndex.h"
#include "text/TextLine.h"

using namespace Qt::StringLiterals;

// The indentation commands: Indent and Unindent of whole lines, Reformat
// (every chosen line re-indented by the language, or by the kind's script),
// Paste Indent and the Smart Keys preferences. Reformat and Paste Indent count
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

bool CEditorIndentCommands::CanShiftLines() const
{
    return m_view.HasSelection() && m_view.SelStart().m_char == 0 && !m_view.IsEditingDisabledForUpdate();
}

void CEditorIndentCommands::ShiftLines(bool right)
{
    if (!CanShiftLines() || m_view.RefuseEdit())
        return;
    // A selection that ends at the start of a row takes that row too.
    if (m_view.SelEnd().m_char == 0 && m_view.SelEnd().m_row > m_view.SelStart().m_row) {
        m_view.RepaintSelection();
        const CTextLine* endLine = m_view.GetVisibleLine(m_view.SelEnd().m_row);
        m_view.SetSelectionRows(
            m_view.SelStart(), CRowPos(m_view.SelEnd().m_row, endLine ? endLine->Length() : 0));
        m_view.RepaintSelection();
    }
    m_view.CommitSelectionUndo();
    const CTextPos start = m_view.GetSelStartLinePos();
    const CTextPos end = m_view.GetSelEndLinePos();
    if (right)
        PushAndDo(m_view, std::make_unique<CTabLinesRightUndo>(start, end));
    else
        PushAndDo(m_view, std::make_unique<CTabLinesLeftUndo>(start, end));
    m_view.NotifyCaretMoved(true);
}

// ---- Reformat ----

bool CEditorIndentCommands::Reformat(int firstLine, int lastLine)
{
    CEditorMultiDocTemplate* kind = m_view.EditorTemplate();
    if (!kind || m_view.IsEditingDisabledForUpdate())
        return false;
    m_view.CommitSelectionUndo();
    CScriptCallScope call;
    bool result = false;
    {
        const CEditScope scope(m_view);
        CWaitCursor wait(true);
        if (const QString script = kind->EventScript(u"onReformat.script"_s); !script.isEmpty()) {
            const platform::Variant editor(m_view.GetEditorDispatch(true));
            platform::Variant answer;
            result = InvokeOnEvent(script, &answer, &editor) && answer.ToBool().ValueOr(false);
        } else {
            int first = 0;
            int last = m_view.LastLine();
            if (m_view.SelStart().m_row != m_view.SelEnd().m_row) {
                first = m_view.GetSelStartLinePos().m_line;
                const CTextPos end = m_view.GetSelEndLinePos();
                last = end.m_char == 0 ? end.m_line - 1 : end.m_line;
            } else if (firstLine >= 0 && firstLine < lastLine) {
                first = firstLine;
                last = std::min(lastLine, m_view.LastLine());
            }
            result = ReformatLines(first, last);
        }
    }
    if (CSourceDoc* document = m_view.Document(); result && document) {
        document->TextModel().MarkModified();
        document->TextModel().SyncModifiedFlag();
    }
    m_view.NotifyCaretMoved(false);
    return result;
}

bool CEditorIndentCommands::ReformatLines(int firstLine, int lastLine)
{
    CSourceDoc* document = m_view.Document();
    if (!document)
        return false;
    // Lines above the one being indented no longer change, so the languages
    // may share their backward searches from line to line; not when the
    // kind's smart-indent script, which may change any line, does the work.
    std::optional<CLineStartBracketCache> shared;
    const CEditorMultiDocTemplate* kind = m_view.EditorTemplate();
    if (CLineIndex* lines = m_view.Index();
        lines && kind && kind->EventScript(u"onSmartIndent.script"_s).isEmpty())
        shared.emplace(*lines);
    for (int number = std::max(firstLine, 0); number <= lastLine; ++number) {
        if (!m_view.GetLine(number))
            break;
        // What the lines above became decides this one's level.
        document->TextModel().Coloring().ScanPendingUpTo(number);
        CEditorTyping(m_view).SmartIndent(number, QChar(), false);
    }
    PostReformat();
    CUndoGroup* group = HistoryOf(m_view).OpenGroup();
    if (group)
        group->SetName(u"Reformat"_s);
    return group && !group->Records().empty();
}

bool CEditorIndentCommands::PostReformat()
{
    CEditorMultiDocTemplate* kind = m_view.EditorTemplate();
    const QString script = kind ? kind->EventScript(u"onPostReformat.script"_s) : QString();
    if (script.isEmpty())
        return false;
    bool result = false;
    {
        const CEditScope scope(m_view);
        CWaitCursor wait(true);
        const platform::Variant editor(m_view.GetEditorDispatch(true));
        platform::Variant answer;
        result = InvokeOnEvent(script, &answer, &editor) && answer.ToBool().ValueOr(false);
    }
    if (CSourceDoc* document = m_view.Document(); result && document)
        document->TextModel().MarkModified();
    return result;
}

// ---- Paste Indent and Smart Keys ----

void CEditorIndentCommands::ToggleAutoIndent()
{
    if (m_view.AutoIndentOption() != 0)
        m_view.SetAutoIndentOption(0);
    else
        m_view.CopyLanguageSettings();
}

void CEditorIndentCommands::PasteIndent()
{
    if (m_view.RefuseEdit())
        return;
    // With nothing to paste there is nothing to record.
    if (!ClipboardHasText())
        return;
    m_view.CommitSelectionUndo();
    auto record = std::make_unique<CPasteUndo>(m_view.GetSelStartLinePos(), m_view.GetSelEndLinePos());
    CScriptCallScope call;
    CPasteUndo* paste = record.get();
    if (!PushAndDo(m_view, std::move(record)))
        return;
    if (m_view.AutoIndentOption() == 2 || m_view.AutoIndentOption() == 3) {
        // Only the pasted lines, also when the paste is a single line.
        const CEditScope scope(m_view);
        ReformatLines(paste->Start().m_line, paste->InsertedEnd().m_line);
    }
    if (CUndoGroup* group = HistoryOf(m_view).OpenGroup())
        group->SetName(u"Paste Indent"_s);
    m_view.NotifyCaretMoved(true);
}

void CEditorIndentCommands::OpenSmartKeys()
{
    const CEditorMultiDocTemplate* kind = m_view.EditorTemplate();
    NotifyScriptFileText(
        u"\\EventHandlers\\Preferences\\onSmartKeys.script"_s, kind ? kind->FilterExtension() : QString());
}
