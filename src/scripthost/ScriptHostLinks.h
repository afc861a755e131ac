#pragma once

#include "platform/automation/DispatchRef.h"

#include <QString>
#include <functional>

class CScriptSite;
class IDoCommandRecorder;

// What the script host reaches of the layers above it: the script objects
// (the Host of each site, their program-wide tables), the document kinds that
// keep scripts of their own, and the keystroke macro recorder. The program's
// wiring (app/ProgramLinks.cpp) sets them once at start-up, before any script
// runs, and tests set theirs through the same call. A link left empty does
// nothing: a site gets no Host, nothing is freed, told or recorded.
struct CScriptHostLinks {
    // The Host object of a new script site. Any thread.
    std::function<platform::DispatchPtr(CScriptSite& site)> makeHost;
    // Saves and frees the script objects' program-wide tables (map files,
    // script globals, find settings) when scripting ends.
    std::function<void()> freeScriptTables;
    // A changed script that the script cache does not hold (a document kind's
    // smart-key handler, say), so that its owner loads it again. UI thread.
    std::function<void(const QString& path)> scriptChanged;
    // The macro recorder while one is active, which writes down the command
    // scripts run meanwhile; null otherwise. UI thread.
    std::function<IDoCommandRecorder*()> activeRecorder;
    // Releases the external objects that the browser views' pages share, once
    // scripting has stopped, so that no page is handed one afterwards. UI thread.
    std::function<void()> releaseBrowserObjects;
};

void SetScriptHostLinks(CScriptHostLinks links);
// A copy, so that a thread holds what it calls while the links are set again.
CScriptHostLinks ScriptHostLinks();
