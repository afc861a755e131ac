#pragma once

#include <QString>
#include <optional>

class CBrowserControlSite;

// An edit the visual editor makes itself, Delete or Cut, as a step of its
// Undo command. The engine makes the edit, so that its own undo history
// stays whole and in order with the user's typing, and the engine's undo
// takes it back (restoring the content and selecting it again). The record
// names the step and knows whether it is still the engine's latest: the
// page counts its edit steps (VisualPageScript.h), and the record is the
// latest only while the count stands where the record left it. A record is
// made only when something was selected, so a Cut with nothing selected
// leaves the clipboard as it was. An edit of several selected objects takes
// several engine steps, which the page keeps as one group (VisualPageScript.h):
// the record spans them all. UI thread only.
class CXHtmlUndoRecord {
public:
    virtual ~CXHtmlUndoRecord() = default;

    // An undone record is dropped: the engine's redo serves Redo.
    bool CanRedo() const noexcept { return false; }
    bool CanRepeat() const noexcept { return false; }
    virtual QString GetUndoText() const = 0;
    virtual QString GetRedoText() const = 0;

    // Makes the edit on the page's selection (the selected objects, else the
    // selected text); false when nothing was selected, the engine refused or
    // the page did not answer.
    bool Do(CBrowserControlSite& page);
    // Takes the edit back; the page's step count after it, or nothing,
    // changing nothing, when the page has made another step since.
    std::optional<int> Undo(CBrowserControlSite& page);
    // Whether the record is still the page's latest step at that count.
    bool IsLatest(int editCount) const noexcept { return m_editCount == editCount; }
    // The page's step count right before and right after Do; -1 before Do.
    int CountBefore() const noexcept { return m_countBefore.value_or(-1); }
    int EditCount() const noexcept { return m_editCount.value_or(-1); }

protected:
    // The engine's editing command that makes the edit.
    virtual QString EngineCommand() const = 0;

private:
    std::optional<int> m_countBefore; // the page's step count right before Do
    std::optional<int> m_editCount; // the page's step count right after Do
};

class CXHtmlDeleteUndo final : public CXHtmlUndoRecord {
public:
    QString GetUndoText() const override;
    QString GetRedoText() const override;

protected:
    QString EngineCommand() const override;
};

class CXHtmlCutUndo final : public CXHtmlUndoRecord {
public:
    QString GetUndoText() const override;
    QString GetRedoText() const override;

protected:
    QString EngineCommand() const override;
};
