#pragma once

#include "documents/CommandState.h"

#include <optional>

class CSourceEdit;

// Undo, Redo and Repeat of the Edit menu over the view's document's history,
// with their menu states and texts: each takes back, performs again or
// repeats one step for the view, whose caret and selection follow, and is
// refused while the document may not be edited. Folds made from the margin
// are steps too. Made for one command over a view; UI thread only.
class CEditorUndoCommands {
public:
    explicit CEditorUndoCommands(CSourceEdit& view) noexcept
        : m_view(view)
    {
    }

    // The Edit menu command `id`; false when it is not one of them.
    bool Run(int id);
    std::optional<CCommandState> Update(int id);

    void Undo();
    void Redo();
    void Repeat();
    // Whether the record on top repeats at the view's caret.
    bool CanRepeat();
    // Forgets the group of the script calls when none is in progress.
    void CloseGroup();
    // Folds or unfolds the row from the margin, as an undo step.
    void FoldRow(int row);

private:
    CSourceEdit& m_view;
};
