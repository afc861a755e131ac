#pragma once

#include <QString>

// Which folders may run the scripts that lie beside the files opened from them
// (the folder configuration script "$OnConfigureFiles.script"). The program's
// own folders (Tools, data, projects) and the folders the user named are
// trusted; any other folder needs the user's consent, asked once and
// remembered per folder in "TrustedFolders.txt" in the data folder (owner-only).
// The default answer is no. UI thread only.
class CFolderTrust {
public:
    enum class Ask { Yes, No };

    // True when scripts of the folder may run. With Ask::Yes an unknown folder
    // asks the user (and remembers the answer): the question given, or the
    // folder configuration script's; with Ask::No it answers false.
    static bool MayRunScriptsFrom(const QString& folder, Ask ask, const QString& question = QString());
    // Records the user's decision for a folder.
    static void Remember(const QString& folder, bool allowed);
    // Forgets every remembered decision (tests, data reset).
    static void ForgetAll();
    static QString StorePath();
};
