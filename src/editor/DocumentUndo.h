#pragma once

#include "documents/UndoHistory.h"

#include <memory>

class CTextModel;

// Records run on a document's undo history: pushed, performed, undone,
// redone and repeated, with the keystroke macro being recorded kept in step
// (each record remembers how long the recording was, and undoing it cuts
// the recording back) and the document's modified flag following the
// history's save point. The caret hints of the records go to the view the
// document edits for, if any (CTextModel::CEditingFor). UI thread only.

// The only way onto the undo stack; the pushed record, which the history owns.
CUndoRecord* PushUndo(
    CTextModel& model, std::unique_ptr<CUndoRecord> record, ClearRedo clearRedo = ClearRedo::Yes);
// Pushes the record, then performs it; false when it did nothing.
bool PushAndDo(CTextModel& model, std::unique_ptr<CUndoRecord> record);
// Takes back the last step, or performs again the last one taken back;
// false when there was none.
bool UndoLastStep(CTextModel& model);
bool RedoNextStep(CTextModel& model);
// Performs the top record again at the caret as a new step; false when it cannot repeat.
bool RepeatLastStep(CTextModel& model);
