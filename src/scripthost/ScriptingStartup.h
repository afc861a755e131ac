#pragma once

#include <QString>
#include <functional>

// The program-wide life of scripting: the state made when the program starts,
// the start-up and clean-up event scripts of "\EventHandlers\Startup\" and
// "\EventHandlers\Cleanup\" under the Tools folder, run at the moments the
// application and the main window choose, and the final stop after which no
// script is loaded or called again and every program-wide script object is
// freed. User-interface thread.
//
// Order at start-up: register the engines (RegisterScriptEngines), load the
// settings, InitScriptGlobals, the logon script (FreeScriptGlobals when it
// fails), create the main window, RunOnInitScript, RunOnPreStartupScript, show
// the window, RunOnStartupScript, open the command-line files,
// RunOnRestoreScript. When the main window closes: RunOnPreCleanupScript (false
// keeps the window open), the checks and saving, then
// RunOnCleanupAndStopScripting (also at the end of the session; it runs once).

// Registers the script engines this program has (JScript, VBScript).
void RegisterScriptEngines();

void InitScriptGlobals();
void FreeScriptGlobals();

void RunOnInitScript();
void RunOnPreStartupScript();
void RunOnStartupScript();
void RunOnRestoreScript();
// True when the window may close: no script, or its OnEvent call succeeded.
bool RunOnPreCleanupScript();
void RunOnCleanupAndStopScripting();
void FreeScriptObjects();

// Set once the start-up script has run (or was missing).
bool IsStartupComplete();
bool HasNoStartupScript();

// The event script of a runner: the Tools folder and the suffix, matched
// without regard to case; the written path when no such file exists.
QString StartupScriptPath(const QString& suffix);
