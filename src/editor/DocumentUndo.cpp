#include "editor/DocumentUndo.h"

#include "documents/SourceDoc.h"
#include "editor/MacroRecording.h"

namespace {

qint64 MacroLengthNow()
{
    CMacroRecorderSink* recorder = ActiveMacroRecorder();
    return recorder ? recorder->FlushAndGetLength() : -1;
}

// Undoes the record on top of the undo stack and puts it on the redo stack:
// whether it was one that follows the step below it.
bool UndoTopRecord(CSourceDoc& document)
{
    CUndoHistory& history = document.TextModel().History();
    std::unique_ptr<CUndoRecord> record = history.PopUndo();
    record->Undo(document);
    if (CMacroRecorderSink* recorder = ActiveMacroRecorder(); recorder && record->MacroLength() >= 0)
        recorder->TruncateScript(record->MacroLength());
    const bool follows = record->FollowsStepBelow();
    history.PushRedo(std::move(record));
    return follows;
}

void RedoTopRecord(CSourceDoc& document)
{
    CUndoHistory& history = document.TextModel().History();
    std::unique_ptr<CUndoRecord> record = history.PopRedo();
    CUndoRecord* redone = record.get();
    history.PushRedone(std::move(record), MacroLengthNow());
    redone->Redo(document);
}

} // namespace

CUndoRecord* PushUndo(CSourceDoc& document, std::unique_ptr<CUndoRecord> record, ClearRedo clearRedo)
{
    if (!record)
        return nullptr;
    CUndoRecord* pushed = document.TextModel().History().Push(std::move(record), clearRedo, MacroLengthNow());
    document.TextModel().SyncModifiedFlag();
    return pushed;
}

bool PushAndDo(CSourceDoc& document, std::unique_ptr<CUndoRecord> record)
{
    CUndoRecord* pushed = PushUndo(document, std::move(record));
    if (!pushed)
        return false;
    const bool done = pushed->Do(document);
    if (!done)
        document.TextModel().History().DidNothing(*pushed);
    document.TextModel().SyncModifiedFlag();
    return done;
}

bool UndoLastStep(CSourceDoc& document)
{
    CUndoHistory& history = document.TextModel().History();
    if (!history.CanUndo())
        return false;
    bool follows = false;
    do
        follows = UndoTopRecord(document);
    while (follows && history.CanUndo());
    document.TextModel().SyncModifiedFlag();
    return true;
}

bool RedoNextStep(CSourceDoc& document)
{
    CUndoHistory& history = document.TextModel().History();
    if (!history.CanRedo())
        return false;
    RedoTopRecord(document);
    while (history.CanRedo() && history.RedoTop()->FollowsStepBelow())
        RedoTopRecord(document);
    document.TextModel().SyncModifiedFlag();
    return true;
}

bool RepeatLastStep(CSourceDoc& document)
{
    CUndoRecord* top = document.TextModel().History().UndoTop();
    if (!top || !top->CanRepeat(document))
        return false;
    std::unique_ptr<CUndoRecord> repeat = top->CreateRepeat(document);
    if (!repeat)
        return false;
    // Repeat performs first and pushes after: the new record is made from
    // the stack as it stands.
    const bool done = repeat->Do(document);
    CUndoRecord* pushed = PushUndo(document, std::move(repeat));
    if (!done && pushed)
        document.TextModel().History().DidNothing(*pushed);
    document.TextModel().SyncModifiedFlag();
    return true;
}
