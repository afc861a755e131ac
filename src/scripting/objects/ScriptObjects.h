#pragma once

// Start-up of the script objects module: the value classes may be read back
// from stored values, scripts find the Application object, and the
// user-interface thread can be reached by dialogs that scripts on other
// threads open. (Each site's Host and the clean-up of scripting reach this
// module through the script host's links.) Called once on the user-interface
// thread, after the engines are registered.
void RegisterScriptObjects();
// Only the part that lets stored values hold the value classes (lists, maps,
// map files, associations, arrays); any thread, any number of times.
void RegisterScriptValueClasses();

// What the clean-up does: saves the find settings, lets go of the preference
// maps, saves and releases every map file of the store, then frees the script
// globals.
void FreeScriptObjectTables();
