#pragma once

#include "documents/CommandState.h"
#include "text/TextPos.h"

#include <QString>
#include <optional>

class CSourceEdit;

// The Edit menu's commands on a source editor: Delete, Copy, Cut, Paste and
// Select All (Undo, Redo and Repeat are CEditorUndoCommands), their menu
// states, and the other clipboard and file insertions.
// Each change is a record pushed and then performed; each command adds its
// line to a recorded macro. Made for one command over a view; UI thread only.
class CEditorClipboardCommands {
public:
    explicit CEditorClipboardCommands(CSourceEdit& view) noexcept
        : m_view(view)
    {
    }

    // The Edit menu command `id`; false when it is not one of them.
    bool Run(int id);
    std::optional<CCommandState> Update(int id);

    void Clear();
    void Copy();
    void Cut();
    void Paste();
    // The HTML paste commands: the whole HTML text or, with `fragmentOnly`, its fragment.
    void PasteHtml(bool fragmentOnly);
    void SelectAll();
    // Inserts a file's text at the position, indented like its line.
    bool InsertFile(const QString& path, CTextPos at);
    // Moves the text from..to to `destination` (a drag inside the view).
    bool MoveText(CTextPos from, CTextPos to, CTextPos destination);

private:
    CSourceEdit& m_view;
};
