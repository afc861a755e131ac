#pragma once

#include "documents/CommandState.h"

#include <optional>

class CSourceEdit;

// The source editor's commands beyond caret and view: find and replace,
// delimiters, indentation, folding, the debuggers, printing and the Edit
// menu, with the rules that enable them. Each group's work is done by its
// own command class; this one routes a command id to it. Made for one
// command over a view; UI thread only.
class CEditorCommands {
public:
    explicit CEditorCommands(CSourceEdit& view) noexcept
        : m_view(view)
    {
    }

    // False when the id is none of the editor's commands.
    bool Run(int id);
    std::optional<CCommandState> Update(int id);

private:
    CSourceEdit& m_view;
};
