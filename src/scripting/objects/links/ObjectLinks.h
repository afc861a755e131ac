#pragma once

#include "platform/automation/DispatchRef.h"

#include <QString>
#include <functional>
#include <vector>

class CXCommand;

// What the script objects reach of the main window beyond its messages: its
// own (".main") commands in the order of its table. The program's wiring
// (app/ProgramLinks.cpp) sets them once the main window exists, and tests set
// theirs through the same call; without them the list is empty. UI thread only.
struct CObjectLinks {
    std::function<std::vector<platform::DispatchRef<CXCommand>>()> mainCommands;
    // Shows a keyword (with a second and third text) from the help index:
    // 1 when it had targets; unset until the program has a help index.
    std::function<int(const QString&, const QString&, const QString&)> showInHelpIndex;
    // Whether the help index has loaded (callable from any thread).
    std::function<bool()> helpIndexLoaded;
};

void SetObjectLinks(CObjectLinks links);
const CObjectLinks& ObjectLinks();
