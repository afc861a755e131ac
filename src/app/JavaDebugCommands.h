#pragma once

class CCommandMap;

namespace platform {
class Profile;
}

// Debug > Start debugging (over JDWP), Debug with jdb and Debug in MSJ
// Debugger for the active Java file, with the JDK tools the profile names;
// all greyed unless the active view is a Java file on disk. The profile must outlive the commands.
void RegisterJavaDebugCommands(CCommandMap& commands, const platform::Profile& profile);
