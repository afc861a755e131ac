#pragma once

#include <QString>

// How the browser engine is started for the user the program runs as. The
// engine's page processes run in a sandbox that needs the kernel's user
// namespaces and refuses to start at all for root; without it the engine
// ends the whole program at the first page. So the mode is chosen before
// the first view exists: the sandbox stays on wherever it can start, and is
// switched off (with the reason kept for the log) for root, on a system
// that gives the program no user namespaces, or when the environment
// already switches it off. UI thread, before the first browser view.
struct CBrowserEngineMode {
    bool sandboxed = true;
    QString reason; // why the sandbox is off; empty while it is on

    // The log line that tells the mode and why.
    QString LogText() const;
};

// What the environment and the system allow.
CBrowserEngineMode ChooseBrowserEngineMode();
// Sets the engine's start-up environment for that mode; the engine reads it
// when its first view is made.
void ApplyBrowserEngineMode(const CBrowserEngineMode& mode);
