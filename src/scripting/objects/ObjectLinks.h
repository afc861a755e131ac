#pragma once

#include "platform/automation/DispatchRef.h"

#include <functional>
#include <vector>

class CXCommand;

// What the script objects reach of the main window beyond its messages: its
// own (".main") commands in the order of its table. The program's wiring
// (app/ProgramLinks.cpp) sets them once the main window exists, and tests set
// theirs through the same call; without them the list is empty. UI thread only.
struct CObjectLinks {
    std::function<std::vector<platform::DispatchRef<CXCommand>>()> mainCommands;
};

void SetObjectLinks(CObjectLinks links);
const CObjectLinks& ObjectLinks();
