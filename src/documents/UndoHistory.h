#pragma once

#include "documents/UndoRecord.h"

#include <memory>
#include <utility>
#include <vector>

enum class ClearRedo { No, Yes };

// The undo and redo stacks of one document, owned by it and so shared by
// every editor view of it (split panes and New Window views undo each
// other's edits in order, so no record ever replays at positions another
// view has moved), with the group that collects the edits of script calls,
// the typing record that the next typed character may extend, and the save
// point.
//
// The save point is the serial of the record on top of the undo stack when
// the document was last saved (0: the empty stack). Every record gets a new
// serial when it is pushed and whenever it changes in place (a typing record
// that grows, a group that takes another record), so the text is as saved
// exactly when the top's serial is the save point's and nothing changed
// outside the records since. This is the document's one modified flag.
// UI thread only.
class CUndoHistory {
public:
    CUndoHistory() = default;
    CUndoHistory(const CUndoHistory&) = delete;
    CUndoHistory& operator=(const CUndoHistory&) = delete;
    ~CUndoHistory();

    bool CanUndo() const noexcept { return !m_undo.empty(); }
    bool CanRedo() const noexcept { return !m_redo.empty(); }
    CUndoRecord* UndoTop() const noexcept { return m_undo.empty() ? nullptr : m_undo.back().get(); }
    CUndoRecord* RedoTop() const noexcept { return m_redo.empty() ? nullptr : m_redo.back().get(); }
    int UndoCount() const noexcept { return int(m_undo.size()); }
    int RedoCount() const noexcept { return int(m_redo.size()); }
    // The record whose name the next Undo step bears: the top, or the first
    // below it that the records on top follow (FollowsStepBelow).
    CUndoRecord* UndoStepTop() const noexcept;
    // The record under `record` on the undo stack; null at the bottom.
    CUndoRecord* Below(const CUndoRecord* record) const noexcept;
    // The undo stack, bottom first.
    const std::vector<std::unique_ptr<CUndoRecord>>& UndoRecords() const noexcept { return m_undo; }

    // Puts the record on the stack, or, while script calls are in progress,
    // into the open group (opening one named "Group" on the stack first).
    // Opening a group is a new state of the text: it clears the redo stack
    // whatever `clearRedo` says. Forgets the typing record. Answers the
    // record, which the history now owns.
    CUndoRecord* Push(std::unique_ptr<CUndoRecord> record, ClearRedo clearRedo, qint64 macroLength);
    // A redone record back on the undo stack: it keeps its serial, since the
    // text is again what it left behind the first time.
    void PushRedone(std::unique_ptr<CUndoRecord> record, qint64 macroLength);
    // The record's Do changed nothing: it stands for the text below it.
    void DidNothing(CUndoRecord& record) noexcept;
    std::unique_ptr<CUndoRecord> PopUndo();
    std::unique_ptr<CUndoRecord> PopRedo();
    // Back on the redo stack after its Undo.
    void PushRedo(std::unique_ptr<CUndoRecord> record);
    // For an edit that is about to change the text and whose record will
    // clear the redo stack when it is pushed: a large edit then builds its
    // record in the memory the stale ones held instead of beside them.
    void DropRedo() noexcept { m_redo.clear(); }
    // The redo stack, taken away and put back around work that may push
    // records changing no text (folds), which would otherwise clear it.
    // Putting back replaces what the stack holds then.
    std::vector<std::unique_ptr<CUndoRecord>> TakeRedo() noexcept { return std::exchange(m_redo, {}); }
    void PutBackRedo(std::vector<std::unique_ptr<CUndoRecord>> records) noexcept
    {
        m_redo = std::move(records);
    }
    void Clear();

    // ---- the group of script calls ----
    CUndoGroup* OpenGroup() const noexcept { return m_openGroup; }
    void CloseGroup() noexcept { m_openGroup = nullptr; }

    // ---- the typing record ----
    // A typing record (IsTyping) on top of the stack, or null.
    CUndoRecord* TypingChain() const noexcept { return m_typingChain; }
    void SetTypingChain(CUndoRecord* record) noexcept { m_typingChain = record; }
    void ForgetTypingChain() noexcept { m_typingChain = nullptr; }
    // A record already on the stack changed (the typing record grew).
    void RecordChanged(CUndoRecord& record) noexcept { record.SetSerial(++m_lastSerial); }

    // ---- the save point ----
    void MarkSaved() noexcept;
    // Edits that no record covers (a script's replace without an undo record):
    // undo can no longer reach the saved text. `claimable`: a record pushed
    // next by a script may still cover them (it performed them itself).
    void ChangedOutsideRecords(bool claimable) noexcept;
    // A script's record covers the edits it made through messages.
    void ClaimOutsideChanges() noexcept { m_claimable = false; }
    // The text changed; it counts as changed since the save point until the
    // undo step that made the change settles it (SettleEdits), or for good
    // when no step does.
    void NoteEdit() noexcept { m_unsettledEdit = true; }
    // The edits so far are the work of the records on the stacks.
    void SettleEdits() noexcept { m_unsettledEdit = false; }
    bool IsAtSavePoint() const noexcept;

private:
    void SettleClaims() noexcept;
    quint64 TopSerial() const noexcept;

    std::vector<std::unique_ptr<CUndoRecord>> m_undo; // bottom first
    std::vector<std::unique_ptr<CUndoRecord>> m_redo;
    CUndoGroup* m_openGroup = nullptr; // on m_undo while script calls push into it
    CUndoRecord* m_typingChain = nullptr; // the top of m_undo when set
    quint64 m_lastSerial = 0;
    quint64 m_savePoint = 0;
    bool m_changedOutside = false; // since the save point
    bool m_claimable = false; // outside changes a script's next record may still cover
    bool m_unsettledEdit = false; // an edit no undo step has accounted for yet
};
