#pragma once

#include "platform/automation/Variant.h"

#include <QString>

// What Application.newCLDebugger and Java.newJDKDebugger share: the checks
// of their arguments and the launch of a CXJDKDebugger. Script threads.
struct CJDKDebuggerArguments {
    QString call; // the member's name, for its error texts
    QString toolPath;
    QString commandLine;
    platform::Variant cleanupPath; // as given, or under the Tools folder
    platform::Variant mode;
    platform::Variant output; // an Output object, or anything else for the default output
    QString jpdaOptions; // empty: jdb mode
    bool queued = false;
    // Java.newJDKDebugger answers empty for a launch that started nothing;
    // Application.newCLDebugger gives the object all the same.
    bool emptyUnlessStarted = true;
    // Application.newCLDebugger refuses a tool path that names no file.
    bool requireTool = false;
};

// The debugger (empty for a launch that got neither a process nor a
// connection, when the arguments say so). Raises "Invalid onCleanupHandlerPath in call to <call>" for a
// cleanup script that exists nowhere, then "Invalid toolpath of "<path>" in
// call to <call>" for a required tool that is missing.
platform::Variant MakeJDKDebugger(const CJDKDebuggerArguments& arguments);
