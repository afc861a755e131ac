#pragma once

// Start-up of the script objects module: every script site gets its Host,
// the value classes may be read back from stored values, the user-interface
// thread can be reached by dialogs that scripts on other threads open, and
// the clean-up of scripting saves the map files and frees the globals.
// Called once on the user-interface thread, after the engines are registered.
void RegisterScriptObjects();
// Only the part that lets stored values hold the value classes (lists, maps,
// map files, associations, arrays); any thread, any number of times.
void RegisterScriptValueClasses();

// What the clean-up does: saves the find settings, lets go of the preference
// maps, saves and releases every map file of the store, then frees the script
// globals.
void FreeScriptObjectTables();
