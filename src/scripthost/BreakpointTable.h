#pragma once

#include "platform/automation/DispatchRef.h"

#include <QHash>
#include <QString>
#include <memory>
#include <optional>

// What the table needs of a breakpoint object (the script breakpoint of the
// breakpoint script object implements it).
class IScriptBreakpoint {
public:
    virtual ~IScriptBreakpoint() = default;
    // Forgets the resolved line (it becomes -1) before a debug session.
    virtual void ResetBreakpoint() = 0;
    // A debugger placed the breakpoint at this code position.
    virtual void SetResolvedPosition(int position) = 0;
    // Adds 1 to `count` when the breakpoint's line is resolved.
    virtual void CountIfResolved(int& count) = 0;
    // Takes the breakpoint's line marker out of its editor.
    virtual void RemoveMarker() = 0;
    // The script object of the breakpoint.
    virtual platform::DispatchPtr BreakpointObject() = 0;
};

// The program-wide table of breakpoints the editors register: document path
// (exactly as given) to breakpoint key to breakpoint. Read by the Java
// debugger and the Host's breakpoint list. One lock guards it, because
// scripts on worker threads reach it too; callbacks into breakpoints run
// outside the lock.
using BreakpointMap = QHash<QString, std::shared_ptr<IScriptBreakpoint>>;

// Stores the breakpoint under the key, replacing (and dropping) an earlier one.
void RegisterBreakpoint(
    std::shared_ptr<IScriptBreakpoint> breakpoint, const QString& path, const QString& key);
// Drops the breakpoint stored under the key, if any (its marker stays).
void UnregisterBreakpoint(const QString& path, const QString& key);
// A copy of the path's breakpoints; nothing when the path has none.
std::optional<BreakpointMap> GetBreakpointMap(const QString& path);
// Every path with its breakpoints (a copy).
QHash<QString, BreakpointMap> GetAllBreakpoints();
void ResetAllBreakpoints();
int CountResolvedBreakpoints();
// Removes every marker and empties the table (the clean-up).
void RemoveAllBreakpoints();
