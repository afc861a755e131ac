#pragma once

#include <QString>

class CSourceEdit;

// Commands of a source editor whose work scripts do: rebuilding the code
// folding (the kind's "onFoldCode.script"), setting breakpoints (the kind's
// "onSetBreakpoint.script" or the debugger's handler) and the debugger's
// stepping commands, each run by the handler script that the debugger
// object published under the script global "Debugger" names; and Remove
// Folding, one undo step. Made for one command over a view; UI thread only.
class CEditorFoldCommands {
public:
    explicit CEditorFoldCommands(CSourceEdit& view) noexcept
        : m_view(view)
    {
    }

    static bool IsDebuggerCommand(int id);
    // A debugger script has published its object.
    static bool HasDebugger();
    // Runs the handler script a debugger object published for the command;
    // false when there is none.
    static bool RunDebuggerCommand(int id);
    // The path in the named handler property ("stepHandler" ...) of the
    // debugger published under "Debugger"; empty without one.
    static QString DebuggerHandlerScript(const QString& handler);

    bool CanToggleBreakpoint() const;
    void ToggleBreakpoint();
    bool CanRefreshFolding() const;
    void RefreshFolding();
    bool CanRemoveFolding() const;
    // Removes every fold as one undo step.
    void RemoveFolding();

private:
    CSourceEdit& m_view;
};
