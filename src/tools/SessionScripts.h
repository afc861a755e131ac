#pragma once

#include "platform/automation/DispatchRef.h"
#include "platform/automation/Variant.h"
#include "tools/ProcessSession.h"

// The scripts a process session calls from its own threads. Each runs on the
// user-interface thread, and the session's thread waits for it, so that a
// script's answer decides about the line it was asked about.

// A line test that calls the script's OnEvent(line) and reads its result as a
// boolean (false when the script cannot run).
SessionLineTest ScriptLineTest(const QString& scriptPath);

// A command callback that calls the function's default member with the
// answer and the value: function(answer, value).
CommandCallback ScriptCommandCallback(platform::DispatchPtr function, platform::Variant value);

// Runs OnNotify(text) of the script (tried as given, then under the Tools
// folder); an empty path or a missing script runs nothing.
void RunSessionScript(const QString& scriptPath, const QString& text);
