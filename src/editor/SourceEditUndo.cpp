#include "base/ScriptCalls.h"
#include "documents/SourceDoc.h"
#include "editor/EditorSettings.h"
#include "editor/MacroRecording.h"
#include "editor/SourceEdit.h"
#include "editor/UndoHistory.h"
#include "editor/ViewUndo.h"
#include "text/TextLine.h"

// The undo, redo and repeat commands over the document's shared history,
// the pending selection record, and the modified flag, which follows the
// history's save point: back at the saved text the document is unmodified
// again, anywhere else it is modified.

CUndoHistory& CSourceEdit::History()
{
    if (!m_history) {
        const CSourceDoc* document = Document();
        for (CSourceEdit* other : AllEditors()) {
            if (other != this && other->m_history && document && other->Document() == document) {
                m_history = other->m_history;
                break;
            }
        }
        if (!m_history)
            m_history = std::make_shared<CUndoHistory>();
    }
    return *m_history;
}

namespace {

qint64 MacroLengthNow()
{
    CMacroRecorderSink* recorder = ActiveMacroRecorder();
    return recorder ? recorder->FlushAndGetLength() : -1;
}

} // namespace

void CSourceEdit::SyncModifiedFlag()
{
    CSourceDoc* document = Document();
    if (!document)
        return;
    const bool modified = !History().IsAtSavePoint();
    if (document->ModifiedFlag() != modified)
        document->SetModifiedFlag(modified);
}

CUndoRecord* CSourceEdit::PushUndo(std::unique_ptr<CUndoRecord> record, bool clearRedo)
{
    if (!record)
        return nullptr;
    CUndoRecord* pushed
        = History().Push(std::move(record), clearRedo ? ClearRedo::Yes : ClearRedo::No, MacroLengthNow());
    SyncModifiedFlag();
    return pushed;
}

bool CSourceEdit::PushAndDo(std::unique_ptr<CUndoRecord> record)
{
    CUndoRecord* pushed = PushUndo(std::move(record));
    if (!pushed)
        return false;
    const bool done = pushed->Do(*this);
    if (!done)
        History().DidNothing(*pushed);
    SyncModifiedFlag();
    return done;
}

void CSourceEdit::OnEditUndo()
{
    CommitSelectionUndo();
    if (!History().CanUndo() || RefuseEdit())
        return;
    std::unique_ptr<CUndoRecord> record = History().PopUndo();
    record->Undo(*this);
    if (CMacroRecorderSink* recorder = ActiveMacroRecorder(); recorder && record->MacroLength() >= 0)
        recorder->TruncateScript(record->MacroLength());
    History().PushRedo(std::move(record));
    SyncModifiedFlag();
    NotifyCaretMoved(true);
}

void CSourceEdit::OnEditRedo()
{
    CommitSelectionUndo();
    if (!History().CanRedo() || RefuseEdit())
        return;
    std::unique_ptr<CUndoRecord> record = History().PopRedo();
    CUndoRecord* redone = record.get();
    History().PushRedone(std::move(record), MacroLengthNow());
    redone->Redo(*this);
    SyncModifiedFlag();
    NotifyCaretMoved(true);
}

void CSourceEdit::OnEditRepeat()
{
    CommitSelectionUndo();
    CUndoRecord* top = History().UndoTop();
    if (!top || RefuseEdit() || !top->CanRepeat(*this))
        return;
    std::unique_ptr<CUndoRecord> repeat = top->CreateRepeat(*this);
    if (!repeat)
        return;
    // Repeat performs first and pushes after: the new record is made from
    // the stack as it stands.
    const bool done = repeat->Do(*this);
    CUndoRecord* pushed = PushUndo(std::move(repeat));
    if (!done && pushed)
        History().DidNothing(*pushed);
    SyncModifiedFlag();
    NotifyCaretMoved(true);
}

void CSourceEdit::CommitSelectionUndo()
{
    if (!m_pendingSelect)
        return;
    std::unique_ptr<CSelectUndo> record = std::move(m_pendingSelect);
    if (!EditorSettings().includeSelectionsInUndo)
        return;
    record->SetFinalSelection(GetSelStartLinePos(), GetSelEndLinePos());
    if (record->ChangesSelection())
        PushUndo(std::move(record));
}

void CSourceEdit::CloseUndoGroup()
{
    if (ScriptCallsInProgress() <= 0 && m_history)
        m_history->CloseGroup();
}

void CSourceEdit::FoldRowUndoable(int row)
{
    const CTextLine* line = GetVisibleLine(row);
    if (!line || !line->HasChildren())
        return;
    const int lineNumber = line->LineNumber();
    if (line->IsExpanded())
        PushAndDo(std::make_unique<CFoldUndo>(lineNumber));
    else
        PushAndDo(std::make_unique<CUnfoldUndo>(lineNumber));
}

void CSourceEdit::DocumentDidSave()
{
    History().MarkSaved();
}
