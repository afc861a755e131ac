#pragma once

#include "platform/automation/DispatchRef.h"

#include <QString>

class QMenu;

// Start-up and clean-up of the script-built user interface: its Host and
// Application members, the menu objects the editor's context-menu scripts
// and the tree tables' context menus get (through the editor's links), the
// property tables of tree nodes (whose getProperty("") is a map object), and
// the shared "Dialog" object. User-interface thread, once, after the script
// objects are registered.
void RegisterScriptUi();
// The script object of a menu with its command table (".main" or a kind's extension).
platform::DispatchPtr MakeMenuObject(QMenu* menu, const QString& commandTable);
// What scripting's clean-up frees of this module: the dynamic menus.
void FreeScriptUiTables();
