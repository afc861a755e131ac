#pragma once

// The Java VM debug mode: a setting of the profile (section [Java], key
// "VmDebugMode") that allows the VM debug server to start VMs under its
// debugger. A launch turns it on; Java.clearMSJDebugMode turns it off. Any
// thread: the profile is reached on the user-interface thread.

// Turns the mode on and answers true; without a JDK to debug with, shows
// the message that one must be installed and answers false.
bool RegisterVmDebugMode();
// Turns the mode off; false when there is no profile to keep it in.
bool UnregisterVmDebugMode();
bool IsVmDebugModeOn();
