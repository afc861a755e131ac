#pragma once

#include <QString>

// Name and path-form functions that work on the text of a path: extensions
// (with the multi-part extensions that document templates register), the last
// component, the parent, the root. Both '\' and '/' count as separators
// wherever a separator is looked for, so paths written by scripts and stored
// files in either form work. Where a function asks the disk (an existing
// folder, the spelling on disk) it says so. Callable from any thread.

// The extensions, with their leading dot, of every registered document
// template; compared exactly (letter case counts). Guarded for worker threads.
void RegisterTemplateExtension(const QString& extension);
void UnregisterTemplateExtension(const QString& extension);
bool IsTemplateExtension(const QString& extension);

// Index of the extension's dot inside the name, or -1: an empty name and an
// existing folder have none; a name that begins with '.' is its own extension.
qsizetype FindFileExtension(const QString& name);
// The same for the name of a file known to be one (a listed file): the disk
// is not asked, so a folder of that name elsewhere (the current folder, for
// a bare name) changes nothing.
qsizetype FindNameExtension(const QString& name);
// The extension without its dot; the result is left as it was when there is none.
bool GetExtensionText(const QString& name, QString& result);

// The last component, in its on-disk form when the file exists.
bool GetFileNamePart(const QString& path, QString& result);
bool GetFileBaseName(const QString& path, QString& result);
bool SplitFileName(const QString& path, QString& base, QString& extension);
bool FixFileNameCase(QString& path);

bool GetParentPath(QString& result, const QString& path);
bool StripFileName(QString& path);
// The path itself when it is an existing folder, else the part before the
// last separator, else empty.
void GetFolderPath(const QString& path, QString& result);
void RemoveTrailingSlash(QString& path);
bool EndsWithSlash(const QString& path);
// The drive with its separator, or "\\server\share\" of a network path.
void GetPathRoot(const QString& path, QString& result);
