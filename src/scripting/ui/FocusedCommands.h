#pragma once

#include <optional>

// The control that takes the edit commands while it has the keyboard focus:
// a toolbar edit box or combo box. The main window asks it first for every
// command it runs or updates, so that Delete, Copy, Cut, Paste and Select
// All reach the control, and the editor commands that make no sense there
// are greyed. Set when such a control gets the focus and cleared when it
// loses it. User-interface thread.
class IFocusedCommandTarget {
public:
    virtual ~IFocusedCommandTarget() = default;
    // Runs a command; false when the command is not the control's.
    virtual bool RunCommand(int id) = 0;
    // Whether a command is enabled; nothing when it is not the control's.
    virtual std::optional<bool> CommandEnabled(int id) = 0;
};

void SetFocusedCommandTarget(IFocusedCommandTarget* target);
// Clears the target only when it is this one.
void ClearFocusedCommandTarget(IFocusedCommandTarget* target);
IFocusedCommandTarget* FocusedCommandTarget();

// The command ids involved.
namespace editcmd {
inline constexpr int Clear = 57632;
inline constexpr int Copy = 57634;
inline constexpr int Cut = 57635;
inline constexpr int Paste = 57637;
inline constexpr int SelectAll = 57642;
// Greyed while a toolbar text control has the focus: Undo, Redo, Repeat,
// Replace, Go to line, the delimiter commands, Indent, Unindent, Reformat
// and the two folding commands.
inline constexpr int Disabled[]
    = { 57643, 57644, 57640, 57641, 40068, 40161, 40160, 32840, 32841, 32900, 40267, 40265 };
} // namespace editcmd
