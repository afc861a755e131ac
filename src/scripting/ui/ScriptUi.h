#pragma once

// Start-up and clean-up of the script-built user interface: its Host and
// Application members, the menu objects the editor's context-menu scripts
// and the tree tables' context menus get, the property tables of tree nodes
// (whose getProperty("") is a map object), and the shared "Dialog" object.
// User-interface thread, once, after the script objects are registered.
void RegisterScriptUi();
// What scripting's clean-up frees of this module: the dynamic menus.
void FreeScriptUiTables();
