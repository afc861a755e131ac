#pragma once

#include <QString>

// Where the program's own read-only folders (Ide, Tools, Documents) are, and
// which folder stands in for Program Files. A build tree or a copied program
// folder keeps them beside the executable. An install into a prefix keeps the
// executable in <prefix>/bin and those folders in <prefix>/share/tavelin-prime:
// that folder is then the program folder and the prefix is Program Files, so
// the user's data goes to the XDG data folder and nothing is written under the
// prefix at run time.
struct CProgramLocation {
    QString programFolder;
    QString programFiles;

    static CProgramLocation ForExecutableFolder(const QString& executableFolder);
};
