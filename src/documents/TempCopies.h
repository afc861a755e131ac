#pragma once

#include <QString>

// Copies of users' files in the program's Temp folder: a document keeps one
// as the file was on disk before automatic saves wrote over it. Stateless
// apart from the program-wide name counter; UI thread (a file that cannot be
// deleted is handed to the main window).

// Copies the file to the Temp folder under its base name, "_", its
// extension and a unique counter; the copy's name, or empty when the file
// could not be copied.
QString CopyToTempFolder(const QString& path);

// Deletes the file; one that cannot be deleted now (still open elsewhere) is
// handed to the main window to delete later. An empty or missing path is
// nothing to do.
void DeleteOrHandOver(const QString& path);
