#include "base/NamedFolders.h"

#include "base/BaseLinks.h"
#include "base/FolderLayout.h"
#include "base/HelperPreferences.h"
#include "base/PathResolution.h"
#include "platform/PathHelpers.h"
#include "platform/Sync.h"

#include <QFileInfo>
#include <QHash>
#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;
using platform::PathHelpers;

namespace {

constexpr qsizetype MaxDisplayCacheEntries = 20000;

struct FolderAlias {
    QString name; // with its '@'
    QString folder;
};
using FolderAliasList = QList<FolderAlias>;

// Definitions replace the list as a whole, so a reader that took the
// snapshot keeps a consistent list however long it works on it.
struct FolderAliasRegistry {
    std::mutex mutex;
    std::shared_ptr<const FolderAliasList> aliases
        = std::make_shared<FolderAliasList>(); // longest folder first
    QStringList remembered;
    QHash<QString, QString> displayCache; // path -> display form
};

FolderAliasRegistry& Registry()
{
    static FolderAliasRegistry registry;
    return registry;
}

std::shared_ptr<const FolderAliasList> Snapshot()
{
    std::lock_guard lock(Registry().mutex);
    return Registry().aliases;
}

// A name or folder matches only as whole components: "@Doc" is no prefix of
// "@Documents\x", nor "/p/a" of "/p/ab".
bool EndsComponent(const QString& text, qsizetype position)
{
    return position >= text.size() || PathHelpers::IsSeparator(text[position])
        || (position > 0 && PathHelpers::IsSeparator(text[position - 1]));
}

bool FolderExists(const QString& folder)
{
    return QFileInfo::exists(PathHelpers::NormalizeSeparators(folder));
}

// Keeps the list ordered by descending folder length.
void InsertSorted(FolderAliasList& list, FolderAlias alias)
{
    auto before = std::find_if(list.begin(), list.end(),
        [&](const FolderAlias& entry) { return entry.folder.size() < alias.folder.size(); });
    list.insert(before, std::move(alias));
}

// Replaces the entry of exactly this name (or removes it when the folder is
// empty), leaving names it merely prefixes alone.
void ReplaceAlias(const QString& name, const QString& folder)
{
    std::lock_guard lock(Registry().mutex);
    auto list = std::make_shared<FolderAliasList>(*Registry().aliases);
    list->removeIf(
        [&](const FolderAlias& alias) { return alias.name.compare(name, Qt::CaseInsensitive) == 0; });
    if (!folder.isEmpty())
        InsertSorted(*list, FolderAlias { name, folder });
    Registry().aliases = std::move(list);
    Registry().displayCache.clear();
}

// Asks the user for the folder of a name; empty when cancelled or when no
// main window is there to ask. A chosen folder is defined at once.
QString ChooseAliasFolder(const QString& name)
{
    const auto chooser = BaseLinks().chooseAliasFolder;
    const std::optional<QString> chosen = chooser
        ? chooser(u"The named link "_s + name + u" is not valid. Please choose a new directory."_s)
        : std::nullopt;
    if (!chosen)
        return {};
    const QString folder = chosen->trimmed();
    ReplaceAlias(name.trimmed(), folder);
    return folder;
}

// The folder a relative prefix such as "..\" leads to from the named folder.
// Only its steps count: a leading separator ("@/Tools") does not make it a
// path from the root.
QString ApplyRelativePrefix(const QString& prefix, const QString& folder)
{
    qsizetype first = 0;
    while (first < prefix.size() && PathHelpers::IsSeparator(prefix[first]))
        ++first;
    if (first == prefix.size())
        return folder;
    QString resolved;
    return ResolvePathOrUrl(prefix.mid(first), resolved, folder) ? resolved : folder;
}

} // namespace

void DefineFolderAlias(const QString& name, const QString& folder, bool remember)
{
    const QString key = name.startsWith(u'@') ? name : u'@' + name;
    const bool defined = !folder.isEmpty() && (folder.startsWith(u'$') || FolderExists(folder));

    std::lock_guard lock(Registry().mutex);
    FolderAliasRegistry& registry = Registry();
    registry.displayCache.clear();
    if (remember && !registry.remembered.contains(key))
        registry.remembered.append(key);
    auto list = std::make_shared<FolderAliasList>(*registry.aliases);
    list->removeIf([&](const FolderAlias& alias) { return alias.name.startsWith(key); });
    if (defined)
        InsertSorted(*list, FolderAlias { key, folder });
    registry.aliases = std::move(list);
}

void ListFolderAliases(QStringList& list)
{
    const auto aliases = Snapshot();
    for (const FolderAlias& alias : *aliases)
        list.append(alias.name);
}

QStringList ListRememberedFolderAliases()
{
    std::lock_guard lock(Registry().mutex);
    return Registry().remembered;
}

QStringList ListFolderAliasEntries()
{
    QStringList entries;
    const auto aliases = Snapshot();
    for (const FolderAlias& alias : *aliases)
        entries.append(alias.name + u'?' + alias.folder);
    return entries;
}

void RemoveFolderAliasDefinitions()
{
    std::lock_guard lock(Registry().mutex);
    Registry().aliases = std::make_shared<FolderAliasList>();
    Registry().displayCache.clear();
}

QString ExpandFolderAlias(const QString& path, bool prompt)
{
    QString work = path.trimmed();
    if (work.startsWith(u'@')) {
        qsizetype nameStart = 1;
        while (
            nameStart < work.size() && (work[nameStart] == u'.' || PathHelpers::IsSeparator(work[nameStart])))
            ++nameStart;
        const QString prefix = work.mid(1, nameStart - 1);
        work = u'@' + work.mid(nameStart);

        bool matched = false;
        // The snapshot stays alive for the loop, whatever is defined meanwhile.
        const auto aliases = Snapshot();
        for (const FolderAlias& alias : *aliases) {
            if (!work.startsWith(alias.name, Qt::CaseInsensitive) || !EndsComponent(work, alias.name.size()))
                continue;
            QString folder = alias.folder;
            if (prompt && !folder.startsWith(u'$') && !FolderExists(folder)) {
                folder = ChooseAliasFolder(alias.name);
                if (folder.isEmpty())
                    return {};
            }
            work = ApplyRelativePrefix(prefix, folder) + work.mid(alias.name.size());
            matched = true;
            break;
        }
        if (!matched && prompt) {
            const qsizetype end = PathHelpers::EndOfComponent(work, 1);
            const QString folder = ChooseAliasFolder(work.left(end));
            if (folder.isEmpty())
                return {};
            work = ApplyRelativePrefix(prefix, folder) + work.mid(end);
        }
    }
    return PathHelpers::NormalizeSeparators(work);
}

QString ExpandLeadingFolderAlias(const QString& path)
{
    return path.startsWith(u'@') ? ExpandFolderAlias(path, false) : path;
}

QString ToFolderAliasPath(const QString& path)
{
    if (!AreNamedDirectoriesEnabled() || path.startsWith(u'@') || path.startsWith(u'$'))
        return path;
    std::shared_ptr<const FolderAliasList> aliases;
    {
        std::lock_guard lock(Registry().mutex);
        const auto cached = Registry().displayCache.constFind(path);
        if (cached != Registry().displayCache.cend())
            return cached.value();
        aliases = Registry().aliases;
    }
    const QString normalized = PathHelpers::NormalizeSeparators(path);
    QString display = path;
    for (const FolderAlias& alias : *aliases) {
        // A folder defined with a trailing separator matches as the folder
        // itself, and the rest of the path keeps its separator after the name.
        const QString folder = PathHelpers::StripTrailingSeparators(alias.folder);
        if (folder.isEmpty() || !normalized.startsWith(folder) || !EndsComponent(normalized, folder.size()))
            continue;
        const bool isRoot = PathHelpers::IsSeparator(folder.back());
        display = alias.name + normalized.mid(isRoot ? folder.size() - 1 : folder.size());
        break;
    }
    std::lock_guard lock(Registry().mutex);
    // Every distinct path shown would otherwise stay for the whole session.
    if (Registry().displayCache.size() >= MaxDisplayCacheEntries)
        Registry().displayCache.clear();
    Registry().displayCache.insert(path, display);
    return display;
}

void AbbreviatePath(QString& path, int maxLength, bool keepName)
{
    const QString display = ToFolderAliasPath(path);
    if (display.startsWith(u'@')) {
        path = display;
        return;
    }
    const qsizetype length = path.size();
    const QString name = path.mid(PathHelpers::FindLastSeparator(path) + 1);
    if (length <= maxLength)
        return;
    if (maxLength < name.size()) {
        path = keepName ? name : QString();
        return;
    }
    // The root stays: a drive, or "\\server"; then the first folder too when
    // there is room for more than the name.
    qsizetype root = 0;
    if (PathHelpers::StartsWithTwoSeparators(path))
        root = PathHelpers::EndOfComponent(path, 2);
    else if (PathHelpers::StartsWithDrive(path))
        root = 2;
    if (length - name.size() > 3)
        root = PathHelpers::EndOfComponent(path, root + 1);
    if (root + 5 + name.size() > maxLength) {
        path = name;
        return;
    }
    const qsizetype separatorAt = PathHelpers::FindLastSeparator(path);
    const QString ellipsis = path[separatorAt] + u"..."_s;
    qsizetype tail = root;
    while (root + ellipsis.size() + (length - tail) > maxLength)
        tail = PathHelpers::EndOfComponent(path, tail + 1);
    path = path.left(root) + ellipsis + path.mid(tail);
}

void DefineStandardFolderAliases()
{
    DefineFolderAlias(u"Tools"_s, GetToolsFolder(), true);
    DefineFolderAlias(u"IDE Data"_s, GetDataFolder(), true);
    DefineFolderAlias(u"Library"_s, GetLibraryFolder(), true);
    DefineFolderAlias(u"MyProjects"_s, GetMyProjectsFolder(), true);
    DefineFolderAlias(u"Application"_s, GetProgramFolder(), true);
    DefineFolderAlias(u"Documents"_s, GetDocumentsFolder(), true);
}

void ClearFolderAliases()
{
    std::lock_guard lock(Registry().mutex);
    Registry().aliases = std::make_shared<FolderAliasList>();
    Registry().remembered.clear();
    Registry().displayCache.clear();
}
