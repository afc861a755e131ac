#include "workspace/project/JavaPackageName.h"

#include "platform/PathHelpers.h"
#include "workspace/project/WorkspaceLinks.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// A package statement stands in the first few kilobytes of any real source.
constexpr qint64 HeadSize = 64 * 1024;

// Moves past white space and comments; false at the end.
bool SkipSpace(QStringView text, qsizetype& at)
{
    while (at < text.size()) {
        if (text[at].isSpace()) {
            ++at;
        } else if (text.mid(at, 2) == u"//") {
            at = text.indexOf(u'\n', at);
            if (at < 0)
                return false;
        } else if (text.mid(at, 2) == u"/*") {
            at = text.indexOf(u"*/", at + 2);
            if (at < 0)
                return false;
            at += 2;
        } else {
            return true;
        }
    }
    return false;
}

QString ReadName(QStringView text, qsizetype& at)
{
    const qsizetype start = at;
    while (at < text.size() && (text[at].isLetterOrNumber() || text[at] == u'_' || text[at] == u'$'))
        ++at;
    return text.mid(start, at - start).toString();
}

// Skips an annotation's arguments, parentheses nested.
void SkipArguments(QStringView text, qsizetype& at)
{
    if (!SkipSpace(text, at) || text[at] != u'(')
        return;
    for (int depth = 0; at < text.size(); ++at) {
        if (text[at] == u'(')
            ++depth;
        else if (text[at] == u')' && --depth == 0) {
            ++at;
            return;
        }
    }
}

std::optional<CDefaultJavaPackage> PackageOfOwnSources(const QString& folder)
{
    for (const QString& name :
        QDir(folder).entryList({ u"*.java"_s }, QDir::Files | QDir::Hidden, QDir::Name)) {
        const QString file = folder + u'/' + name;
        if (const std::optional<QString> package = ReadJavaPackageName(file))
            return CDefaultJavaPackage { *package, file };
    }
    return std::nullopt;
}

std::optional<CDefaultJavaPackage> PackageBelow(const QString& folder)
{
    const QDir::Filters hidden = IgnoreHiddenFolders() ? QDir::Filters() : QDir::Hidden;
    for (const QFileInfo& entry :
        QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | hidden, QDir::Name)) {
        if (entry.isSymLink())
            continue; // a link to an ancestor would never end
        const QString below = folder + u'/' + entry.fileName();
        if (auto found = PackageOfOwnSources(below))
            return found;
        if (auto found = PackageBelow(below))
            return found;
    }
    return std::nullopt;
}

// The longest leading part of the dotted name that the folder's path ends with.
QString PartTheFolderStandsFor(const QString& folder, const QString& name)
{
    const QString path = PathHelpers::NormalizeSeparators(folder);
    const QStringList parts = name.split(u'.');
    QString result;
    QString leading;
    for (const QString& part : parts) {
        leading += (leading.isEmpty() ? QString() : u"/"_s) + part;
        if (path.endsWith(u'/' + leading, Qt::CaseInsensitive)
            || path.compare(leading, Qt::CaseInsensitive) == 0)
            result = leading;
    }
    return result.replace(u'/', u'.');
}

} // namespace

std::optional<QString> ReadJavaPackageName(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = QString::fromUtf8(file.read(HeadSize));
    qsizetype at = 0;
    while (SkipSpace(text, at) && text[at] == u'@') {
        ++at;
        ReadName(text, at);
        while (at < text.size() && text[at] == u'.') {
            ++at;
            ReadName(text, at);
        }
        SkipArguments(text, at);
    }
    if (!SkipSpace(text, at) || ReadName(text, at) != u"package"_s)
        return std::nullopt;
    QString name;
    while (SkipSpace(text, at)) {
        if (text[at] == u';')
            return name.isEmpty() ? std::nullopt : std::optional(name);
        if (text[at] == u'.') {
            name += u'.';
            ++at;
            continue;
        }
        const QString part = ReadName(text, at);
        if (part.isEmpty())
            return std::nullopt;
        name += part;
    }
    return std::nullopt;
}

std::optional<CDefaultJavaPackage> GetDefaultJavaPackage(const QString& folder)
{
    if (folder.isEmpty())
        return std::nullopt;
    if (auto own = PackageOfOwnSources(folder))
        return own;
    if (folder.size() <= 3)
        return std::nullopt;
    std::optional<CDefaultJavaPackage> below = PackageBelow(folder);
    if (!below)
        return std::nullopt;
    below->name = PartTheFolderStandsFor(folder, below->name);
    if (below->name.isEmpty())
        return std::nullopt;
    return below;
}
