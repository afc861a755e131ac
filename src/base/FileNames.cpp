/*
 * Takes paths and file names apart by their text and keeps the shared set of template extensions
 * that decides where a multi-part extension begins. The splitting functions build on one another:
 * the last component is cut off first, then the extension's dot is looked for in it. Only the set
 * is shared state, and it is reached under its mutex. A few functions also ask the disk whether a
 * path is an existing folder, so their answers can change with the file system.
 */
#include "base/FileNames.h"

#include "base/AliasFileCalls.h"
#include "platform/PathHelpers.h"

#include <QSet>
#include <mutex>

using namespace Qt::StringLiterals;
using platform::PathHelpers;

namespace {

struct TemplateExtensionTable {
    std::mutex mutex;
    QSet<QString> extensions; // guarded by mutex
};

// Built on the first call, so a template registered while other static objects are being
// constructed still finds a ready table.
TemplateExtensionTable& Extensions()
{
    static TemplateExtensionTable table;
    return table;
}

// Where the last component starts: after the last separator, or 0.
qsizetype NameStart(const QString& path)
{
    return PathHelpers::FindLastSeparator(path) + 1;
}

} // namespace

// The set keeps one entry however often an extension is registered, so a single unregister call
// removes it.
void RegisterTemplateExtension(const QString& extension)
{
    std::lock_guard lock(Extensions().mutex);
    Extensions().extensions.insert(extension);
}

void UnregisterTemplateExtension(const QString& extension)
{
    std::lock_guard lock(Extensions().mutex);
    Extensions().extensions.remove(extension);
}

bool IsTemplateExtension(const QString& extension)
{
    std::lock_guard lock(Extensions().mutex);
    return Extensions().extensions.contains(extension);
}

// The disk is asked first so that a folder called "lib.d" is not split at its dot. A leading dot
// skips that question.
qsizetype FindFileExtension(const QString& name)
{
    if (!name.isEmpty() && name.front() != u'.' && IsExistingFolder(name))
        return -1;
    return FindNameExtension(name);
}

qsizetype FindNameExtension(const QString& name)
{
    if (name.isEmpty())
        return -1;
    if (name.front() == u'.')
        return 0;
    const qsizetype start = NameStart(name);
    // A registered extension of several parts ("x.tar.gz" with ".tar.gz")
    // is found at its first dot.
    for (qsizetype dot = name.indexOf(u'.', start); dot >= 0; dot = name.indexOf(u'.', dot + 1)) {
        // With ".tar.gz" registered, "x.tar.gz" gives index 1; without it the loop finds nothing
        // and the last dot, index 5, is used.
        if (IsTemplateExtension(name.mid(dot)))
            return dot;
    }
    const qsizetype last = name.lastIndexOf(u'.');
    // A dot before the last component belongs to a folder: in "dir.d/file" the dot is at 3 and the
    // name starts at 6, so the answer is -1.
    return last >= start ? last : -1;
}

// Without an extension the return value tells whether the text already in result is non-empty, so
// a default put there by the caller counts as an answer. A name that ends in its dot empties the
// result and gives false.
bool GetExtensionText(const QString& name, QString& result)
{
    const qsizetype dot = FindFileExtension(name);
    if (dot < 0)
        return !result.isEmpty();
    result = name.mid(dot + 1);
    return !result.isEmpty();
}

bool GetFileNamePart(const QString& path, QString& result)
{
    // On a case-sensitive file system an existing entry is spelt on disk
    // exactly as the path names it, so the text is the on-disk form.
    result = path.mid(NameStart(path));
    return !result.isEmpty();
}

bool GetFileBaseName(const QString& path, QString& result)
{
    QString extension;
    return SplitFileName(path, result, extension);
}

// A name such as ".profile" is all extension, so its base is empty and the return value is false.
bool SplitFileName(const QString& path, QString& base, QString& extension)
{
    GetFileNamePart(path, base);
    extension.clear();
    const qsizetype dot = FindFileExtension(base);
    if (dot >= 0) {
        // The extension is copied out before the base is cut at the dot, since both come from the
        // same text.
        extension = base.mid(dot + 1);
        base.truncate(dot);
    }
    return !base.isEmpty();
}

bool FixFileNameCase(QString& path)
{
    QString name;
    if (!GetFileNamePart(path, name))
        return false;
    path.replace(path.size() - name.size(), name.size(), name);
    return true;
}

// A path without a separator is returned whole, where GetFolderPath gives an empty text. "/file"
// gives an empty parent and false.
bool GetParentPath(QString& result, const QString& path)
{
    const qsizetype separator = PathHelpers::FindLastSeparator(path);
    result = separator >= 0 ? path.left(separator) : path;
    return !result.isEmpty();
}

bool StripFileName(QString& path)
{
    const qsizetype separator = PathHelpers::FindLastSeparator(path);
    if (separator >= 0)
        path.truncate(separator);
    return !path.isEmpty();
}

void GetFolderPath(const QString& path, QString& result)
{
    if (IsExistingFolder(path)) {
        result = path;
        return;
    }
    const qsizetype separator = PathHelpers::FindLastSeparator(path);
    // The new text is made before it is assigned, so path and result may be the same variable, as
    // GetScriptDefaultFolder passes them.
    result = separator >= 0 ? path.left(separator) : QString();
}

// Takes off one separator at most, and "/" becomes empty.
void RemoveTrailingSlash(QString& path)
{
    if (EndsWithSlash(path))
        path.chop(1);
}

bool EndsWithSlash(const QString& path)
{
    return !path.isEmpty() && PathHelpers::IsSeparator(path.back());
}

void GetPathRoot(const QString& path, QString& result)
{
    result = path;
    for (qsizetype i = 0; i + 1 < path.size(); ++i) {
        if (!PathHelpers::IsSeparator(path[i]) || !PathHelpers::IsSeparator(path[i + 1]))
            continue;
        // A network path: keep "\\server\share\" and cut the rest; a server or
        // share name that runs to the end keeps the whole text.
        qsizetype position = i + 2;
        for (int part = 0; part < 2; ++part) {
            while (position < path.size() && !PathHelpers::IsSeparator(path[position]))
                ++position;
            if (position >= path.size())
                return;
            // Steps over the separator after the server name so that the second pass scans the
            // share. In "//server/share/dir" the passes stop at 8 and 14, and the first 15
            // characters are kept.
            if (part == 0)
                ++position;
        }
        result = path.left(position + 1);
        return;
    }
    // Without a double separator the root ends at the first one: "C:/dir/x" gives "C:/" and
    // "/home/x" gives "/". A text with no separator is returned unchanged.
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (PathHelpers::IsSeparator(path[i])) {
            result = path.left(i + 1);
            return;
        }
    }
}
