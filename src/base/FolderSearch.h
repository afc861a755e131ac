#pragma once

#include <QString>
#include <QStringList>

// The folder walks behind the Host's folder searches. Entries come in name
// order, so a search gives the same list every time. A folder reached through
// a symbolic link is listed but never walked (a link to an ancestor would
// loop), and a folder that cannot be read contributes nothing. While hidden
// folders are ignored (the "IgnoreHiddenFolders" preference, on by default)
// folders whose names begin with '.' are left out. Any thread.

void SetIgnoreHiddenFolders(bool ignore);
bool IsIgnoreHiddenFolders();

// Paths of the files in the folder whose names match any of the patterns
// ('*' and '?', without regard to case); with `recurse`, each subfolder's
// files at the point where the subfolder is met.
QStringList CollectDirectoryFiles(const QString& folder, const QStringList& patterns, bool recurse);
// Paths of the folder's subfolders; hidden ones only with `includeHidden` or
// while hidden folders are not ignored.
QStringList CollectSubfolders(const QString& folder, bool includeHidden);
