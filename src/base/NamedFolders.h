#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Named folders: paths in projects, scripts and settings may begin with an at
// sign and a name (@Tools\EventHandlers\x.script). One process-wide list maps
// the names to folders, ordered by descending folder length so that the most
// specific folder wins when a path is shortened for display. Definitions are
// made on the user-interface thread; expansion and display run on any thread:
// the list is guarded by a mutex and readers work on a snapshot.

void DefineFolderAlias(const QString& name, const QString& folder, bool remember);
// Appends every defined name, with its '@', in list order.
void ListFolderAliases(QStringList& list);
// The names defined with the remember flag, each once, in definition order.
QStringList ListRememberedFolderAliases();
// Every definition as "@name?folder" (the folder as defined), in list order.
QStringList ListFolderAliasEntries();
// Empties the list of definitions; the names defined with the remember flag
// stay recorded as the application's own.
void RemoveFolderAliasDefinitions();

QString ExpandFolderAlias(const QString& path, bool prompt);
// A path that begins with '@' expanded without asking; any other path unchanged.
QString ExpandLeadingFolderAlias(const QString& path);
QString ToFolderAliasPath(const QString& path);
void AbbreviatePath(QString& path, int maxLength, bool keepName);
void DefineStandardFolderAliases();

// Removes every definition and clears the display cache (tests and re-start).
void ClearFolderAliases();
