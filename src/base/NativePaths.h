#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <functional>

// Paths as the disk spells them. A Linux file name is any string of bytes
// but '/' and NUL; the program's texts are UTF-16. A name whose bytes are
// not UTF-8 keeps each stray byte as a lone low surrogate (U+DC80 + byte),
// so that every name a folder listing gives can be handed back and still
// names the same file, and no two names read as one text. The file objects,
// the file utilities and the folder searches of scripts go through these;
// '\' in a text is a separator as everywhere in the program. Any thread.

// The bytes of a path text ('\' read as '/').
QByteArray NativePath(QStringView path);
// The text of a path's bytes.
QString PathText(const char* bytes, qsizetype size);
inline QString PathText(const QByteArray& bytes)
{
    return PathText(bytes.constData(), bytes.size());
}

// One entry of a folder listing ("." and ".." are never given).
struct CFolderEntry {
    QString name;
    QString path; // the folder's path, one '/', the name
    bool isFolder = false; // a folder, or a link to one
    bool isLink = false; // a symbolic link
};

enum class FolderVisit {
    Continue, // go on; a folder's own entries are listed when the walk descends
    Skip, // go on, but do not descend into this folder
    Stop, // end the whole walk
};

// Lists a folder's entries in byte order of their names and, when `depth`
// allows (1 lists only the folder itself), descends into each subfolder at
// the point where it is met, before the next entry. A folder reached through
// a symbolic link is listed but never entered, so a link to an ancestor
// cannot loop; a folder that cannot be read contributes nothing. False when
// the walk was stopped.
bool WalkFolder(
    const QString& folder, int depth, const std::function<FolderVisit(const CFolderEntry&)>& visit);
