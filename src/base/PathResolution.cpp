#include "base/PathResolution.h"

#include "base/FileNames.h"
#include "base/FolderLayout.h"
#include "base/HelperPreferences.h"
#include "base/NamedFolders.h"
#include "platform/PathHelpers.h"

#include <QStringList>
#include <cstdlib>
#include <optional>

using namespace Qt::StringLiterals;
using platform::PathHelpers;

namespace {

// The folder + one separator (unless the path brings its own) + the path.
QString UnderFolder(const QString& folder, const QString& path)
{
    if (!path.isEmpty() && PathHelpers::IsSeparator(path.front()))
        return folder + path;
    return folder + u'/' + path;
}

// A path below one of the program's own folders: as written when it exists,
// else with each component matched without regard to case, since stored
// scripts spell the same folders several ways.
FileAttributes FindUnderProgramFolder(const QString& folder, QString& path)
{
    const QString candidate = UnderFolder(folder, path);
    const FileAttributes attributes = AliasGetFileAttributes(candidate);
    if (attributes != InvalidFileAttributes) {
        path = candidate;
        return attributes;
    }
    const std::optional<QString> found
        = PathHelpers::FindProgramFile(PathHelpers::NormalizeSeparators(candidate));
    if (!found)
        return InvalidFileAttributes;
    path = *found;
    return AliasGetFileAttributes(path);
}

// The non-empty components of a path, in order.
QStringList PathComponents(const QString& path)
{
    QStringList components;
    QString component;
    for (qsizetype position = 0; position < path.size();) {
        position = NextPathComponent(component, path, position);
        if (!component.isEmpty())
            components.append(component);
    }
    return components;
}

// A path's root: the drive, "\\server\share", "/" for an absolute Linux
// path, or empty for a relative one.
QString PathRoot(const QString& path, QStringList& components)
{
    components = PathComponents(path);
    if (PathHelpers::StartsWithDrive(path) && !components.isEmpty())
        return components.takeFirst();
    if (PathHelpers::StartsWithTwoSeparators(path) && components.size() >= 2) {
        const QString server = components.takeFirst();
        return u"\\\\"_s + server + u'\\' + components.takeFirst();
    }
    return !path.isEmpty() && PathHelpers::IsSeparator(path.front()) ? u"/"_s : QString();
}

} // namespace

FileAttributes ResolveApplicationPath(QString& path)
{
    path = ExpandLeadingFolderAlias(path);
    if (path.isEmpty())
        return InvalidFileAttributes;
    const FileAttributes attributes = AliasGetFileAttributes(path);
    if (attributes != InvalidFileAttributes)
        return attributes;
    if (PathHelpers::StartsWithDrive(path))
        return InvalidFileAttributes;
    return FindUnderProgramFolder(GetProgramFolder(), path);
}

FileAttributes ResolveScriptPath(QString& path)
{
    path = ExpandLeadingFolderAlias(path);
    if (path.isEmpty() || path.startsWith(u'-'))
        return InvalidFileAttributes;
    if (FindFileExtension(path) < 0) {
        path += u".script"_s;
        if (FindFileExtension(path) < 0)
            return InvalidFileAttributes;
    }
    const FileAttributes attributes = AliasGetFileAttributes(path);
    if (attributes != InvalidFileAttributes)
        return attributes;
    // An address is no file: the caller decides whether it may be fetched.
    if (path.startsWith(u"http:"_s, Qt::CaseInsensitive))
        return 0;
    if (PathHelpers::StartsWithDrive(path))
        return InvalidFileAttributes;
    const QString written = UnderFolder(GetToolsFolder(), path);
    const FileAttributes found = FindUnderProgramFolder(GetToolsFolder(), path);
    if (found == InvalidFileAttributes)
        path = written;
    return found;
}

bool UncPathToLocalPath(const QString& path, QString& result)
{
    result = ExpandLeadingFolderAlias(path);
    if (!IsMapUncPathsEnabled())
        return true;
    // No network drives are connected and no local volume is reached by a
    // network name here, so a network path has no local form.
    return false;
}

bool ResolvePathOrUrl(const QString& path, QString& result, const QString& baseFolder)
{
    if (path.size() > 1) {
        if (PathHelpers::StartsWithTwoSeparators(path)) {
            UncPathToLocalPath(path, result);
            return true;
        }
        if (PathHelpers::StartsWithDrive(path) || path.startsWith(u"http:"_s, Qt::CaseInsensitive)
            || path.startsWith(u"file:"_s, Qt::CaseInsensitive)
            || path.startsWith(u"ftp:"_s, Qt::CaseInsensitive)) {
            result = path;
            return true;
        }
    }
    // A path that begins with '/' is absolute here; one that begins with a
    // single '\' is relative to the base, as scripts write it.
    if (path.startsWith(u'/')) {
        result = path;
        return true;
    }
    result = baseFolder;
    if (result.size() > 1)
        RemoveTrailingSlash(result);
    for (const QString& component : PathComponents(path)) {
        if (component == u".."_s) {
            // Climbing never leaves the root "/" and never turns an empty base
            // into the root.
            const qsizetype separator = PathHelpers::FindLastSeparator(result);
            if (separator > 0)
                result.truncate(separator);
            else if (separator == 0)
                result.truncate(1);
        } else if (result.isEmpty() || EndsWithSlash(result)) {
            result += component;
        } else {
            result += u'/' + component;
        }
    }
    return !result.isEmpty();
}

bool MakeRelativePath(const QString& basePath, const QString& targetPath, QString& result)
{
    result.clear();
    QString base = basePath;
    QString target = targetPath;
    if (PathHelpers::StartsWithTwoSeparators(base))
        UncPathToLocalPath(basePath, base);
    if (PathHelpers::StartsWithTwoSeparators(target))
        UncPathToLocalPath(targetPath, target);
    if (base.isEmpty() || target.isEmpty())
        return false;

    QStringList baseParts;
    QStringList targetParts;
    const QString baseRoot = PathRoot(base, baseParts);
    const QString targetRoot = PathRoot(target, targetParts);
    // Drive and network names compare as Windows does; the components of a
    // Linux path compare exactly, as its file system does.
    const Qt::CaseSensitivity sensitivity
        = (PathHelpers::StartsWithDrive(base) || PathHelpers::StartsWithTwoSeparators(base))
        ? Qt::CaseInsensitive
        : Qt::CaseSensitive;
    if (baseRoot.compare(targetRoot, Qt::CaseInsensitive) != 0) {
        result = target;
        return true;
    }
    qsizetype common = 0;
    while (common < baseParts.size() && common < targetParts.size()
        && baseParts[common].compare(targetParts[common], sensitivity) == 0)
        ++common;
    for (qsizetype i = common; i < baseParts.size(); ++i)
        result += u"/.."_s;
    for (qsizetype i = common; i < targetParts.size(); ++i)
        result += u'/' + targetParts[i];
    return !result.isEmpty();
}

QString RelativePathOrSelf(const QString& path, const QString& base)
{
    QString folder;
    GetFolderPath(base, folder);
    QString relative;
    if (!MakeRelativePath(folder.isEmpty() ? base : folder, path, relative) || relative.isEmpty())
        return path;
    if (PathHelpers::IsSeparator(relative.front()))
        relative.remove(0, 1);
    return relative;
}

qsizetype NextPathComponent(QString& result, const QString& text, qsizetype position)
{
    result.clear();
    if (position >= text.size())
        return position;
    if (PathHelpers::IsSeparator(text[position]))
        ++position;
    const qsizetype end = PathHelpers::EndOfComponent(text, position);
    result = text.mid(position, end - position);
    return end;
}

bool GetEnvironmentText(QString& result, const QString& name)
{
    if (name.isEmpty() || name.contains(u'='))
        return false;
    const QString value = qEnvironmentVariable(name.toLocal8Bit().constData());
    if (value.isEmpty())
        return false;
    result = value;
    return true;
}

std::optional<QString> ReplaceEnvironmentText(const QString& name, const QString& value)
{
    QString previous;
    GetEnvironmentText(previous, name);
    if (name.isEmpty() || name.contains(u'=')
        || !qputenv(name.toLocal8Bit().constData(), value.toLocal8Bit()))
        return std::nullopt;
    return previous;
}

void GetCodePageName(int codePage, QString& result)
{
    struct CodePageName {
        int codePage;
        const char16_t* name;
    };
    static constexpr CodePageName names[] = {
        { 874, u"874 - Thai" },
        { 932, u"932 - Japan" },
        { 936, u"936 - Chinese (PRC, Singapore)" },
        { 949, u"949 - Korean" },
        { 950, u"950 - Chinese (Taiwan; Hong Kong SAR, PRC)" },
        { 1200, u"1200 - Unicode (BMP of ISO 10646)" },
        { 1250, u"1250 - Eastern European" },
        { 1251, u"1251 - Cyrillic" },
        { 1252, u"1252 - Latin 1 (US, Western Europe)" },
        { 1253, u"1253 - Greek" },
        { 1254, u"1254 - Turkish" },
        { 1255, u"1255 - Hebrew" },
        { 1256, u"1256 - Arabic" },
        { 1257, u"1257 - Baltic" },
    };
    for (const CodePageName& entry : names) {
        if (entry.codePage == codePage) {
            result = QString::fromUtf16(entry.name);
            return;
        }
    }
    result = QString::number(codePage);
}

quint64 DottedToNumber(const QString& text)
{
    quint64 total = 0;
    for (const QString& part : text.split(u'.')) {
        // Each part reads as the C runtime's atoi reads it: leading blanks, a
        // sign, digits up to the first other character; out-of-range parts
        // wrap as an int does.
        const QByteArray bytes = part.toLatin1();
        const int value = static_cast<int>(std::strtol(bytes.constData(), nullptr, 10));
        total = total * 1000u + static_cast<quint64>(static_cast<qint64>(value));
    }
    return total;
}
