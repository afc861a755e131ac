/*
 * Splits, joins and looks up paths in which both '\' and '/' separate components. The text
 * functions work on the string alone, while the lookups ask the file system. FindProgramFile and
 * MatchProgramPathCase share ResolveComponents, which walks the path from the left and has
 * MatchEntry find the real spelling of each component in the folder resolved so far. They differ
 * in what becomes of an unmatched tail: the first gives nothing, the second appends it as written.
 */
#include "platform/PathHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

// The entry of `folder` named `name` without regard to case; an exact match
// wins, otherwise the first case-variant in name order.
std::optional<QString> MatchEntry(const QString& folder, const QString& name)
{
    const QString exact = PathHelpers::Join(folder, name);
    if (QFileInfo::exists(exact))
        return name;
    // An empty folder is the start of a relative path, so the current directory is listed.
    const QDir dir(folder.isEmpty() ? u"."_s : folder);
    const QStringList entries
        = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return std::nullopt;
}

// Walks the components of `path`, matching each without regard to case.
// Returns the resolved prefix and the index of the first component that
// could not be matched (components.size() when all were).
std::pair<QString, qsizetype> ResolveComponents(const QString& path, QStringList& components)
{
    const QString normalized = PathHelpers::NormalizeSeparators(path);
    // Skipping empty parts also loses a leading '/', so the next line puts the root back.
    components = normalized.split(u'/', Qt::SkipEmptyParts);
    QString resolved = normalized.startsWith(u'/') ? u"/"_s : QString();
    for (qsizetype i = 0; i < components.size(); ++i) {
        const QString& component = components[i];
        // Dot components are carried over, not cancelled against the one before: after a link,
        // ".." need not lead back to the folder that holds the link.
        if (component == u"."_s || component == u".."_s) {
            resolved = PathHelpers::Join(resolved, component);
            continue;
        }
        const auto match = MatchEntry(resolved, component);
        if (!match)
            return { resolved, i };
        resolved = PathHelpers::Join(resolved, *match);
    }
    return { resolved, components.size() };
}

} // namespace

QString PathHelpers::NormalizeSeparators(QString path)
{
    path.replace(u'\\', u'/');
    return path;
}

qsizetype PathHelpers::FindLastSeparator(QStringView path) noexcept
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (IsSeparator(path[i]))
            return i;
    }
    return -1;
}

qsizetype PathHelpers::EndOfComponent(QStringView path, qsizetype from) noexcept
{
    // A negative start counts as 0, and one past the end gives the length: for "ab/c", 0 gives 2,
    // and both 3 and 9 give 4.
    qsizetype end = std::max<qsizetype>(from, 0);
    while (end < path.size() && !IsSeparator(path[end]))
        ++end;
    return std::min(end, path.size());
}

QString PathHelpers::FileName(QStringView path)
{
    return path.sliced(FindLastSeparator(path) + 1).toString();
}

QString PathHelpers::Directory(QStringView path)
{
    const qsizetype separator = FindLastSeparator(path);
    if (separator < 0)
        return {};
    // For "/x" the part before the separator is empty, which would read as no directory at all.
    if (separator == 0)
        return u"/"_s;
    return NormalizeSeparators(path.first(separator).toString());
}

QString PathHelpers::Join(QStringView base, QStringView relative)
{
    if (base.isEmpty())
        return NormalizeSeparators(relative.toString());
    if (relative.isEmpty())
        return NormalizeSeparators(base.toString());
    // The last character stays even if it is a separator, so that the root "/" survives as a base.
    while (base.size() > 1 && IsSeparator(base.back()))
        base.chop(1);
    while (!relative.isEmpty() && IsSeparator(relative.front()))
        relative = relative.sliced(1);
    QString joined = base.toString();
    // Only a base that is the bare root still ends in a separator here; without the test, "/" and
    // "etc" would give "//etc".
    if (!IsSeparator(joined.back()))
        joined += u'/';
    joined += relative;
    return NormalizeSeparators(std::move(joined));
}

QString PathHelpers::StripTrailingSeparators(QString path)
{
    while (path.size() > 1 && IsSeparator(path.back()))
        path.chop(1);
    return NormalizeSeparators(std::move(path));
}

std::optional<QString> PathHelpers::FindProgramFile(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QString normalized = NormalizeSeparators(path);
    if (QFileInfo::exists(normalized))
        return normalized;
    QStringList components;
    auto [resolved, unmatched] = ResolveComponents(normalized, components);
    if (unmatched < components.size())
        return std::nullopt;
    return resolved;
}

QString PathHelpers::MatchProgramPathCase(const QString& path)
{
    QStringList components;
    auto [resolved, unmatched] = ResolveComponents(path, components);
    // With only "/data" on disk, "/Data/New.txt" resolves to "/data" with index 1, and the loop
    // appends "New.txt".
    for (qsizetype i = unmatched; i < components.size(); ++i)
        resolved = Join(resolved, components[i]);
    return resolved;
}

std::optional<FileIdentity> PathHelpers::Identity(const QString& path)
{
    struct stat info { };
    // stat follows links, so a link and its target get the same identity.
    if (path.isEmpty() || ::stat(QFile::encodeName(NormalizeSeparators(path)).constData(), &info) != 0)
        return std::nullopt;
    return FileIdentity { static_cast<quint64>(info.st_dev), static_cast<quint64>(info.st_ino) };
}

bool PathHelpers::IsSameFile(const QString& first, const QString& second)
{
    const auto a = Identity(first);
    // The first test matters because two empty optionals compare equal: two missing files would
    // otherwise count as one.
    return a && a == Identity(second);
}

} // namespace platform
