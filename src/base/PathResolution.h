#pragma once

#include "base/AliasFileCalls.h"

#include <QString>
#include <optional>

// Resolution of the paths that users and scripts write: folder aliases,
// script names without extension, paths relative to the application or Tools
// folder, network paths, relative paths and URLs; the inverse (one path
// relative to another); and small system queries (environment, code-page
// names, dotted numbers). Callable from any thread.

FileAttributes ResolveApplicationPath(QString& path);
// Attributes, 0 for an "http:" address, InvalidFileAttributes when not found.
FileAttributes ResolveScriptPath(QString& path);
bool UncPathToLocalPath(const QString& path, QString& result);
bool ResolvePathOrUrl(const QString& path, QString& result, const QString& baseFolder);
bool MakeRelativePath(const QString& basePath, const QString& targetPath, QString& result);
// A path relative to the folder of another path ("..\" steps, no leading
// separator), or the path unchanged when no relative form exists.
QString RelativePathOrSelf(const QString& path, const QString& base);
// The next component from position on; returns the position after it.
qsizetype NextPathComponent(QString& result, const QString& text, qsizetype position);
bool GetEnvironmentText(QString& result, const QString& name);
// Sets the variable in the program's own environment (started programs
// inherit it): its value before (empty when it had none), or nothing when
// it cannot be set.
std::optional<QString> ReplaceEnvironmentText(const QString& name, const QString& value);
void GetCodePageName(int codePage, QString& result);
quint64 DottedToNumber(const QString& text);
