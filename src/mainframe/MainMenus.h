#pragma once

#include "mainframe/MenuModel.h"

#include <span>

// The main window's menu bar as it is first built: File, Edit, View,
// Project, Debug, Tools, Window and Help with the program's commands. The Window
// menu's first six items stay when the window list is rebuilt; the Help menu
// holds "&Editor" until it is reworked.
std::span<const CMenuItemSpec> MainMenuTable();
// Keys of the main window that no menu item shows: F6 compiles the active
// document (an HTML document checks its syntax).
std::span<const CMenuItemSpec> MainWindowKeys();
