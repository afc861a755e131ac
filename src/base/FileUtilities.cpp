#include "base/FileUtilities.h"

#include "base/AliasFileCalls.h"
#include "base/FileNames.h"
#include "base/FolderLayout.h"
#include "base/NativePaths.h"
#include "platform/PathHelpers.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using platform::PathHelpers;

bool GetOnDiskPathName(const QString& path, QString& result)
{
    QString name = path;
    if (name.startsWith(u"file:"_s))
        name.remove(0, 5);
    if (name.isEmpty() || !PathExists(name))
        return false;
    // The file system is case-sensitive and keeps no short names: an existing
    // path is spelt on disk as written.
    result = AliasExpandedPath(name);
    return true;
}

bool CallGetLongPathName(const QString& shortPath, QString& result)
{
    if (!PathExists(shortPath))
        return false;
    result = AliasExpandedPath(shortPath);
    return true;
}

bool GetFullLongPathName(QString& result, const QString& name)
{
    result.clear();
    if (name.isEmpty())
        return false;
    result = AliasGetFullPathName(name);
    return true;
}

bool SplitPathBuffers(const QString& path, QString& folder, QString& name)
{
    if (path.isEmpty())
        return false;
    QString full = path;
    if (!path.startsWith(u"\\\\"_s))
        GetOnDiskPathName(path, full);
    const qsizetype separator = PathHelpers::FindLastSeparator(full);
    if (separator < 0)
        return false;
    folder = full.left(separator);
    name = full.mid(separator + 1);
    return true;
}

bool CreateDirectoryPath(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString folder = AliasExpandedPath(path);
    // The answer is whether the folder is there afterwards: a file of that
    // name or a folder we may not create is a failure, not a success.
    QDir().mkpath(folder);
    return QFileInfo(folder).isDir();
}

void GetMyProjectsPath(QString& result)
{
    result = GetMyProjectsFolder();
}

bool ReadTextLine(QByteArray& buffer, qsizetype size, QIODevice& stream)
{
    buffer.clear();
    if (size <= 1)
        return true;
    char c = 0;
    while (buffer.size() < size - 1) {
        if (!stream.getChar(&c))
            return !buffer.isEmpty();
        if (c == '\r') {
            char next = 0;
            if (stream.getChar(&next) && next != '\n')
                stream.ungetChar(next);
            buffer.append('\n');
            return true;
        }
        buffer.append(c);
        if (c == '\n')
            return true;
    }
    return true;
}

bool ResolveShortcutInPlace(QString& path)
{
    // Shortcuts are symbolic links here; only names that claim to be one are
    // replaced, so opening an ordinary linked file keeps its own path.
    const qsizetype dot = FindFileExtension(path);
    if (dot < 0 || path.mid(dot).compare(u".lnk"_s, Qt::CaseInsensitive) != 0)
        return false;
    const QFileInfo info(AliasExpandedPath(path));
    if (!info.isSymLink())
        return false;
    path = info.symLinkTarget();
    return !path.isEmpty();
}

bool IsSourceNewer(const QString& target, const QFileInfo& source)
{
    if (!PathExists(target))
        return true;
    const QFileInfo targetInfo(AliasExpandedPath(target));
    return source.lastModified() > targetInfo.lastModified();
}

bool TouchFile(const QString& name)
{
    if (name.isEmpty())
        return false;
    const QByteArray path = NativePath(AliasExpandedPath(name));
    struct stat status { };
    if (stat(path.constData(), &status) != 0 || !S_ISREG(status.st_mode)
        || access(path.constData(), W_OK) != 0)
        return false;
    // Only the modification time changes; the contents are never rewritten,
    // so a crash cannot leave the file altered.
    const timespec times[2] = { { 0, UTIME_OMIT }, { 0, UTIME_NOW } };
    return utimensat(AT_FDCWD, path.constData(), times, 0) == 0;
}

QString MakeRelativeBackupPath(QString path)
{
    path = platform::PathHelpers::NormalizeSeparators(path);
    while (path.startsWith(u'/'))
        path.remove(0, 1);
    if (path.size() > 1 && path[1] == u':')
        path.remove(1, 1);
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot > path.lastIndexOf(u'/'))
        path[dot] = u'_';
    return path + u".bak"_s;
}
