#pragma once

#include "mainframe/MenuModel.h"

#include <span>

// The main window's menu bar as it is first built: File, Edit, View,
// Project, Debug, Tools, Window and Help with the program's commands. The Window
// menu's first six items stay when the window list is rebuilt; the Help menu
// holds "&Editor" until it is reworked.
std::span<const CMenuItemSpec> MainMenuTable();
