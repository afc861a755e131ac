// The script side of a package: its member table and the members that need
// more than a field.

#include "base/ScriptArguments.h"
#include "platform/PathHelpers.h"
#include "workspace/project/Package.h"
#include "workspace/project/WorkspaceDoc.h"
#include "workspace/project/WorkspaceLinks.h"

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// Builds the script's list through the workspace links, keeping the order of the paths. If either
// link is not set, the script gets an empty Variant instead of a list.
Variant FileListOf(const QStringList& paths)
{
    const CWorkspaceLinks& links = WorkspaceLinks();
    if (!links.makeList || !links.makeFile)
        return Variant();
    std::vector<Variant> files;
    files.reserve(std::size_t(paths.size()));
    for (const QString& path : paths)
        files.emplace_back(links.makeFile(path));
    return Variant(links.makeList(files));
}

// The path an argument names: a File object's path, or the text itself.
QString ArgumentPath(const Variant& file)
{
    // Both ways out normalize the separators, because PathInFileArgument compares the result with
    // a prefix that ends in a forward slash.
    const auto& filePathOf = WorkspaceLinks().filePathOf;
    if (filePathOf)
        if (const std::optional<QString> path = filePathOf(file))
            return PathHelpers::NormalizeSeparators(*path);
    return PathHelpers::NormalizeSeparators(VariantToString(file));
}

} // namespace

// The table is static, so it is built on the first call and shared by all packages. It holds
// member functions, not values. The names title and displayName read through the same getter but
// write through different setters.
const MemberTable& CXPackage::DispatchMembers() const
{
    static const MemberTable table {
        ReadOnlyProperty<&CXPackage::GetType>(u"type"),
        Property<&CXPackage::GetNameMember, &CXPackage::SetName>(u"name"),
        ReadOnlyProperty<&CXPackage::GetPackageType>(u"packageType"),
        Property<&CXPackage::GetTitleMember, &CXPackage::SetTitleMember>(u"title"),
        Property<&CXPackage::GetTitleMember, &CXPackage::SetDisplayName>(u"displayName"),
        Property<&CXPackage::GetSourcePathMember, &CXPackage::SetSourcePath>(u"sourcePath"),
        Property<&CXPackage::GetDestinationPathMember, &CXPackage::SetDestinationPath>(u"destinationPath"),
        ReadOnlyProperty<&CXPackage::GetDestinationNotSource>(u"destinationNotSource"),
        Property<&CXPackage::GetAutoIncludeMember, &CXPackage::SetAutoInclude>(u"autoInclude"),
        Property<&CXPackage::GetIncludeSubdirectoriesMember, &CXPackage::SetIncludeSubdirectories>(
            u"includeSubdirectories"),
        Property<&CXPackage::GetIncludeInBuildMember, &CXPackage::SetIncludeInBuildMember>(u"includeInBuild"),
        Property<&CXPackage::GetExtraViewFileTypesMember, &CXPackage::SetExtraViewFileTypes>(
            u"extraViewFileTypes"),
        Method<&CXPackage::GetFileListMember>(u"getFileList"),
        Method<&CXPackage::GetBuildFileList>(u"getBuildFileList"),
        Method<&CXPackage::GetDestinationFileList>(u"getDestinationFileList"),
        Method<&CXPackage::GetDestinationFile>(u"getDestinationFile"),
        Method<&CXPackage::GetDestinationPathOf>(u"getDestinationPath"),
        Method<&CXPackage::IncludeFile>(u"includeFile"),
        Method<&CXPackage::ExcludeFile>(u"excludeFile"),
        Method<&CXPackage::IsEqualToMember>(u"isEqualTo"),
        Method<&CXPackage::GetProperty>(u"getProperty"),
        Method<&CXPackage::SetProperty>(u"setProperty"),
        Method<&CXPackage::RemoveProperty>(u"removeProperty"),
        Method<&CXPackage::GetJavaClassPath>(u"getJavaClassPath"),
        Method<&CXPackage::GetJavaSourceClassPath>(u"getJavaSourceClassPath"),
        Method<&CXPackage::SourceHasPackageStatement>(u"sourceHasPackageStatement"),
        Method<&CXPackage::GetSourceFileType>(u"getSourceFileType"),
        Method<&CXPackage::GetDestinationFileType>(u"getDestinationFileType"),
        Method<&CXPackage::ForceUpdate>(u"forceUpdate"),
    };
    return table;
}

void CXPackage::SetDisplayName(QString title)
{
    // The title is set in either case; only the modified flag depends on the answer. Each use of
    // g_currentProject in these members waits for ProjectAcceptsChanges to agree.
    if (ProjectAcceptsChanges())
        g_currentProject->SetModifiedFlag(true);
    m_title = std::move(title);
}

void CXPackage::SetSourcePath(QString path)
{
    m_sourcePath = PathHelpers::NormalizeSeparators(path);
    // This flag is derived from both paths, so each of the two setters must work it out again;
    // DestinationFolderOf relies on it. Comparing keys makes C:\Src and c:/src count as the same
    // folder.
    m_destinationDiffers = CPathSet::Key(m_sourcePath) != CPathSet::Key(m_destinationPath);
}

void CXPackage::SetDestinationPath(QString path)
{
    m_destinationPath = PathHelpers::NormalizeSeparators(path);
    m_destinationDiffers = CPathSet::Key(m_sourcePath) != CPathSet::Key(m_destinationPath);
}

// Turning auto-include off freezes the files it takes now into the included
// set; turning it on again empties that set.
void CXPackage::SetAutoInclude(bool autoInclude)
{
    if (!ProjectAcceptsChanges())
        return;
    g_currentProject->SetModifiedFlag(true);
    if (autoInclude) {
        m_autoInclude = true;
        m_included.Clear();
        return;
    }
    // The flag is on during the scan, so that whatever the scan calls sees an auto-including
    // package even if the setting was off already. Calling this with false twice therefore
    // replaces the included set with a fresh scan.
    m_autoInclude = true;
    QStringList files;
    RunScan(Scan::PackageFiles, m_sourcePath, files);
    m_autoInclude = false;
    // The set is emptied only after the scan has finished, and Insert then drops paths that differ
    // in case alone.
    m_included.Clear();
    for (const QString& file : files)
        m_included.Insert(file);
}

void CXPackage::SetIncludeSubdirectories(bool include)
{
    m_includeSubdirectories = include;
    // The value is stored in any case, but the project counts as modified only when auto-include
    // is on.
    if (m_autoInclude && ProjectAcceptsChanges())
        g_currentProject->SetModifiedFlag(true);
}

void CXPackage::SetExtraViewFileTypes(QString types)
{
    SetExtraViewList(types);
    // Cleared together with the change of list, so that nothing cached under the old types
    // outlives them.
    m_viewTypeCache.clear();
}

Variant CXPackage::GetFileListMember(Variant excluded)
{
    // The fallback is false, so getFileList() without an argument gives the included files.
    return FileListOf(FileList(VariantToBool(excluded, false)));
}

Variant CXPackage::GetBuildFileList(Variant outOfDateOnly)
{
    // The fallback here is true: getBuildFileList() without an argument gives only the out-of-date
    // files, and a script must pass false to get them all.
    return FileListOf(BuildFileList(VariantToBool(outOfDateOnly, true)));
}

Variant CXPackage::GetDestinationFileList()
{
    return FileListOf(DestinationFileList());
}

// Gives an empty Variant when the file has no destination or files cannot be made. The destination
// itself need not exist, as nothing here looks for it on disk.
Variant CXPackage::GetDestinationFile(Variant file)
{
    const QString destination = DestinationFileOf(ArgumentPath(file));
    const auto& makeFile = WorkspaceLinks().makeFile;
    if (destination.isEmpty() || !makeFile)
        return Variant();
    return Variant(makeFile(destination));
}

QString CXPackage::GetDestinationPathOf(Variant file)
{
    return DestinationFolderOf(ArgumentPath(file));
}

QString CXPackage::PathInFileArgument(const Variant& file) const
{
    const QString path = ArgumentPath(file);
    // The slash belongs to the prefix: with the source folder C:/src, C:/src/a.ts is below it but
    // C:/src2/a.ts is not. The source folder itself does not match either and gives an empty path.
    const bool below = path.startsWith(m_sourcePath + u'/', Qt::CaseInsensitive);
    return below ? path : QString();
}

// The file an includeFile or excludeFile call moves: it must lie below the
// source folder. Null while the project takes no changes.
std::optional<QString> CXPackage::FileToMove(const Variant& file, const QString& method)
{
    // The two refusals differ for the script: a project that takes no changes makes includeFile
    // and excludeFile return false, while a path outside the source folder raises an error that
    // names the method.
    if (!ProjectAcceptsChanges())
        return std::nullopt;
    g_currentProject->SetModifiedFlag(true);
    const QString path = PathInFileArgument(file);
    if (path.isEmpty())
        ThrowScriptError(u"Error: Expecting either a valid file or valid path in call to "_s + method);
    return path;
}

bool CXPackage::IncludeFile(Variant file)
{
    const std::optional<QString> path = FileToMove(file, u"Package.includeFile()"_s);
    if (!path)
        return false;
    // With auto-include on, taking the path out of the excluded set is enough. The included set is
    // left alone, since SetAutoInclude empties it for that mode.
    if (!m_autoInclude)
        m_included.Insert(*path);
    m_excluded.Remove(*path);
    return true;
}

// Moves the path from one set to the other, so it is not in both afterwards. Removing a path that
// is not in the included set does nothing. The excluded set is filled in both modes.
bool CXPackage::ExcludeFile(Variant file)
{
    const std::optional<QString> path = FileToMove(file, u"Package.excludeFile()"_s);
    if (!path)
        return false;
    m_included.Remove(*path);
    m_excluded.Insert(*path);
    return true;
}

bool CXPackage::IsEqualToMember(Variant package)
{
    // The cast depends on RequireObjectParameter, which is given the expected class to check the
    // argument against.
    auto* other = static_cast<CXPackage*>(
        RequireObjectParameter(u"1"_s, package, classCXPackage, u"Package.isEqualTo()"_s));
    return IsEqualTo(*other);
}

Variant CXPackage::GetProperty(QString name, Variant defaultValue)
{
    // An empty name asks for all properties as a map. It cannot clash with a real property,
    // because SetProperty refuses empty names.
    if (name.isEmpty()) {
        const auto& makeMap = WorkspaceLinks().makeMap;
        return makeMap ? Variant(makeMap(m_properties.Entries())) : Variant();
    }
    if (const Variant* value = m_properties.Find(name))
        return *value;
    return defaultValue.IsMissing() ? Variant() : defaultValue;
}

bool CXPackage::SetProperty(QString name, Variant value)
{
    // An empty name must not get into the map: CPropertyMap::Store writes one to end its list, so
    // Load would stop there and leave the rest unread.
    if (name.isEmpty() || !ProjectAcceptsChanges())
        return false;
    // A value left out is stored as an empty Variant, so the property exists afterwards and
    // GetProperty returns that instead of the caller's default.
    m_properties.Set(name, value.IsMissing() ? Variant() : std::move(value));
    g_currentProject->SetModifiedFlag(true);
    return true;
}

Variant CXPackage::RemoveProperty(QString name)
{
    if (!ProjectAcceptsChanges())
        return Variant();
    std::optional<Variant> removed = m_properties.Remove(name);
    // Removing an unknown name changes nothing, so the project is not marked as modified.
    if (!removed)
        return Variant();
    g_currentProject->SetModifiedFlag(true);
    return std::move(*removed);
}

// Uses the same link as DestinationFileOf, so the answer agrees with whether that method can take
// its folders from a package name. False when the link is not set.
bool CXPackage::SourceHasPackageStatement(Variant file)
{
    const auto& packageName = WorkspaceLinks().javaPackageName;
    return packageName && packageName(ArgumentPath(file)).has_value();
}

QString CXPackage::GetSourceFileType() const
{
    QString type = m_sourcePattern;
    // Only one trailing dot is cut, so a pattern such as *. is reported as * to the script.
    if (type.endsWith(u'.'))
        type.chop(1);
    return type;
}

QString CXPackage::GetDestinationFileType() const
{
    QString type = GetDestinationType();
    if (type.endsWith(u'.'))
        type.chop(1);
    return type;
}

// Only marks the project as modified, which makes the next SaveProject write it; nothing is
// written or rebuilt here.
void CXPackage::ForceUpdate()
{
    if (ProjectAcceptsChanges())
        g_currentProject->SetModifiedFlag(true);
}
