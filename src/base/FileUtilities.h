#pragma once

#include <QString>

class QFileInfo;
class QIODevice;
class QByteArray;

// File functions that every subsystem uses: the on-disk and full forms of a
// name, creating a folder with its parents, reading one text line from a
// stream, comparing write times, resolving shortcuts (symbolic links here) and
// touching a file. Paths may begin with an @name folder alias and may use '\'
// or '/'; there is no length limit. Callable from any thread.

bool GetOnDiskPathName(const QString& path, QString& result);
bool CallGetLongPathName(const QString& shortPath, QString& result);
bool GetFullLongPathName(QString& result, const QString& name);
bool SplitPathBuffers(const QString& path, QString& folder, QString& name);
bool CreateDirectoryPath(const QString& path);
void GetMyProjectsPath(QString& result);

// Reads one line of at most size - 1 bytes; CR, LF and CR LF are stored as one
// LF. False at the end of the stream when nothing was read.
bool ReadTextLine(QByteArray& buffer, qsizetype size, QIODevice& stream);
bool ResolveShortcutInPlace(QString& path);
bool IsSourceNewer(const QString& target, const QFileInfo& source);
bool TouchFile(const QString& name);

// The relative name of a path's backup copy inside a backup folder: the
// leading separators and a drive's ':' go, the extension's dot becomes '_'
// and ".bak" is appended ("/web/index.html" gives "web/index_html.bak",
// "C:\proj\main.cpp" gives "C/proj/main_cpp.bak").
QString MakeRelativeBackupPath(QString path);
