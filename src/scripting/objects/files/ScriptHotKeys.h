#pragma once

#include "workspace/project/WorkspaceLinks.h"

#include <QString>
#include <optional>

// The hot keys the Tools tab gives scripts: each is the main window's command
// (context ".main") named after the script's path followed by ":hotkey",
// marked as a hot key so that it is saved with the others. User-interface
// thread.

// The hot key of a script; none when no command has its name.
std::optional<CScriptHotKey> ScriptHotKey(const QString& scriptPath);
// Sets the key (an empty text clears it) and "Run Async" of the script's
// command, made and registered when missing, and has the main window build
// its keys again.
void SetScriptHotKey(const QString& scriptPath, const CScriptHotKey& hotKey);
