/*
 * Lists what a folder holds: files whose names match wildcard patterns, at one level or down the
 * whole tree, and the direct subfolders. Both read folders through one helper that sorts by name
 * and includes hidden and system entries, while one global flag decides whether dot-named folders
 * count. Returned paths are the caller's folder text with names joined on, so a relative folder
 * gives relative paths.
 */
#include "scripting/objects/FolderSearch.h"

#include "base/Utilities.h"

#include <QDir>
#include <QFileInfo>
#include <atomic>

namespace {

std::atomic<bool> g_ignoreHiddenFolders { true };

QFileInfoList Entries(const QString& folder)
{
    if (folder.isEmpty())
        return {}; // QDir would read the current folder, whose entries the paths would not name
    QDir dir(folder);
    return dir.entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// The entry's path; the root folder already ends with its separator.
QString ChildPath(const QString& folder, const QFileInfo& entry)
{
    return folder.endsWith(u'/') ? folder + entry.fileName() : folder + u'/' + entry.fileName();
}

bool IsHidden(const QFileInfo& entry)
{
    return entry.fileName().startsWith(u'.');
}

bool MatchesAny(const QString& name, const QStringList& patterns)
{
    for (const QString& pattern : patterns) {
        if (MatchesWildcard(name, pattern))
            return true;
    }
    return false;
}

void Walk(const QString& folder, const QStringList& patterns, bool recurse, QStringList& files)
{
    for (const QFileInfo& entry : Entries(folder)) {
        const QString path = ChildPath(folder, entry);
        if (entry.isDir()) {
            // A link to a folder is neither entered nor listed as a file, so a link back to a
            // parent cannot make the recursion endless. The flag holds back folders only: a file
            // named ".profile" is still matched.
            if (recurse && !entry.isSymLink() && !(IsHidden(entry) && g_ignoreHiddenFolders))
                Walk(path, patterns, recurse, files);
            continue;
        }
        if (MatchesAny(entry.fileName(), patterns))
            files.append(path);
    }
}

} // namespace

void SetIgnoreHiddenFolders(bool ignore)
{
    g_ignoreHiddenFolders = ignore;
}

bool IsIgnoreHiddenFolders()
{
    return g_ignoreHiddenFolders;
}

QStringList CollectDirectoryFiles(const QString& folder, const QStringList& patterns, bool recurse)
{
    QStringList files;
    Walk(folder, patterns, recurse, files);
    return files;
}

QStringList CollectSubfolders(const QString& folder, bool includeHidden)
{
    QStringList folders;
    for (const QFileInfo& entry : Entries(folder)) {
        if (!entry.isDir())
            continue;
        // includeHidden overrides the global flag for this one call; with the flag off, dot-named
        // folders are listed either way.
        if (IsHidden(entry) && g_ignoreHiddenFolders && !includeHidden)
            continue;
        folders.append(ChildPath(folder, entry));
    }
    return folders;
}
