#pragma once

namespace platform {
class Profile;
}

// Start-up of the Java services for scripts: the shared `Java` object every
// script sees, and the Java VM's settings from the profile's [Java] section
// (AllowJavaScripts, default 1; JavaHome, default none) and the additional
// class paths the class lookups search. The VM itself
// starts at its first request. User-interface thread, once the settings are
// loaded.
void RegisterJavaScripting(const platform::Profile& profile);
// At exit, before the main window goes.
void StopJavaScripting();
