#pragma once

class CCommandMap;

namespace platform {
class Profile;
}

// The commands for the active Java file, with the JDK tools the profile
// names: Compile - Syntax Check, Run (the class runs in the "Run" output tab,
// compiled first when its class file is older than the file), Debug > Start
// debugging (over JDWP), Debug with jdb and Debug in MSJ Debugger. All greyed
// unless the active view is a Java file on disk. The profile must outlive
// the commands.
void RegisterJavaFileCommands(CCommandMap& commands, const platform::Profile& profile);
