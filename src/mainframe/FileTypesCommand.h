#pragma once

// Runs the file-type preferences script, "EventHandlers/Preferences/
// onEnableFileTypes.script" under the Tools folder, as a command script (a
// macro being recorded records the call). The script switches file kinds on
// and off in "ActiveFileTypes.map". View > Enable File Types... and the New
// File dialog's "Types..." both run it. False when there is no such script.
// UI thread.
bool RunEnableFileTypesScript();
