#pragma once

#include "editor/UndoRecord.h"
#include "editor/UndoText.h"
#include "text/TextPos.h"

#include <QString>

// The undo records of the editor object's edits. A script member makes one,
// runs its Do inside its call on the user-interface thread, where Do changes
// the text through the view's replace, delete and indent requests exactly as
// any other sender would, and then hands it to the view's undo history
// (WM_IDE_PUSH_UNDO). From then on it is an edit like the user's: Undo and
// Redo run on the user-interface thread and call the editor's text
// primitives directly, restoring the replaced text with its fold shape and
// the selection the script found. While a script call runs the history
// collects the records in one group, so that one Undo takes the whole call
// back. No record can be repeated. User-interface thread only.

// A replacement or an insertion (start = end).
class CXReplaceUndo final : public CUndoRecord {
public:
    CXReplaceUndo(CTextPos start, CTextPos end, QString newText);

    bool CanRepeat(CSourceEdit&) override { return false; }
    std::unique_ptr<CUndoRecord> CreateRepeat(CSourceEdit&) override { return nullptr; }
    QString GetUndoText() const override;
    QString GetRedoText() const override;
    // False when the view refused (read-only, a missing line).
    bool Do(CSourceEdit& editor) override;
    void Undo(CSourceEdit& editor) override;
    void Redo(CSourceEdit& editor) override;

    // The range after Do clamped it to the text.
    CTextPos Start() const noexcept { return m_start; }
    CTextPos NewEnd() const noexcept { return m_newEnd; }

private:
    CTextPos m_start;
    CTextPos m_end; // end of the replaced text
    CTextPos m_newEnd; // end of the inserted text; m_start until Do ran
    QString m_newText;
    CUndoText m_old; // what was replaced, with its fold shape and fold records
    CTextPos m_selStart {-1, -1}; // the selection Do found
    CTextPos m_selEnd {-1, -1};
};

class CXDeleteUndo final : public CUndoRecord {
public:
    CXDeleteUndo(CTextPos start, CTextPos end);

    bool CanRepeat(CSourceEdit&) override { return false; }
    std::unique_ptr<CUndoRecord> CreateRepeat(CSourceEdit&) override { return nullptr; }
    QString GetUndoText() const override;
    QString GetRedoText() const override;
    QString GetRepeatText() const override;
    // False when nothing was deleted (the view refused, or the clamped range is empty).
    bool Do(CSourceEdit& editor) override;
    void Undo(CSourceEdit& editor) override;
    void Redo(CSourceEdit& editor) override;

private:
    CTextPos m_start;
    CTextPos m_end;
    CUndoText m_removed;
    CTextPos m_selStart {-1, -1};
    CTextPos m_selEnd {-1, -1};
};

class CXIndentLineUndo final : public CUndoRecord {
public:
    CXIndentLineUndo(int line, int level);

    bool CanRepeat(CSourceEdit&) override { return false; }
    std::unique_ptr<CUndoRecord> CreateRepeat(CSourceEdit&) override { return nullptr; }
    QString GetUndoText() const override;
    QString GetRedoText() const override;
    bool Do(CSourceEdit& editor) override;
    void Undo(CSourceEdit& editor) override;
    void Redo(CSourceEdit& editor) override;

private:
    int m_line;
    int m_level;
    QString m_oldIndent;
};

// Hands a record whose Do ran to the view's undo history. User-interface thread.
void PushScriptUndo(CSourceEdit& editor, std::unique_ptr<CUndoRecord> record);
