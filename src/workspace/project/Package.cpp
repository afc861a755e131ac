/*
 * Holds one build package: it loads and stores the package's project-file record and decides which
 * files belong to it. Loading accepts older record versions and then rebuilds the derived values
 * (class path root, source pattern, destination flag) from the stored ones, while storing writes
 * the current layout. The project folder must be set before either, because stored paths are
 * relative to it, and the file sets are in turn relative to the source path. Membership tests
 * combine the auto-include mode, the two path sets and the file extension; changes go through the
 * open project, which also supplies the packages for the lookup by file.
 */
#include "workspace/project/Package.h"

#include "base/FileNames.h"
#include "base/OutputWriter.h"
#include "base/PathResolution.h"
#include "base/Utilities.h"
#include "platform/Archive.h"
#include "platform/PathHelpers.h"
#include "workspace/project/WorkspaceDoc.h"
#include "workspace/project/WorkspaceLinks.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXPackage::classCXPackage { "CXPackage", 1, &AutomationObject::classAutomationObject,
    &CreateRuntimeObject<CXPackage> };
const RuntimeClass CPackage::classCPackage { "CPackage", 1, nullptr, &CreateRuntimeObject<CPackage> };
const RuntimeClass CJavaApplicationPackage::classCJavaApplicationPackage { "CJavaApplicationPackage", 1,
    &CPackage::classCPackage, &CreateRuntimeObject<CJavaApplicationPackage> };
const RuntimeClass CJavaAppletPackage::classCJavaAppletPackage { "CJavaAppletPackage", 1,
    &CPackage::classCPackage, &CreateRuntimeObject<CJavaAppletPackage> };
// Static objects in one source file are constructed in the order they are defined, so these must
// stay below the class descriptors they register.
static const RegisterRuntimeClass registerPackage(CXPackage::classCXPackage);
static const RegisterRuntimeClass registerOldPackage(CPackage::classCPackage);
static const RegisterRuntimeClass registerApplicationPackage(
    CJavaApplicationPackage::classCJavaApplicationPackage);
static const RegisterRuntimeClass registerAppletPackage(CJavaAppletPackage::classCJavaAppletPackage);

namespace {

bool IsJavaType(const QString& type)
{
    return type.compare(u"Java"_s, Qt::CaseInsensitive) == 0;
}

QString WithoutTrailingSeparator(QString path)
{
    // A lone "/" is kept, since stripping it would leave an empty path.
    return path.size() > 1 ? PathHelpers::StripTrailingSeparators(std::move(path)) : path;
}

bool SamePath(const QString& first, const QString& second)
{
    // Uses the key of the path sets, so that two paths equal here are also one entry there.
    return CPathSet::Key(first) == CPathSet::Key(second);
}

// Whether `path` ends with the dotted name read as folders, after a separator.
bool EndsWithPackageFolders(const QString& path, const QString& name, Qt::CaseSensitivity sensitivity)
{
    QString folders = name;
    folders.replace(u'.', u'/');
    const QString normalized = PathHelpers::NormalizeSeparators(path);
    return normalized.size() > folders.size() && normalized.endsWith(u'/' + folders, sensitivity);
}

// Records before version 3 hold full paths. A relative one there names a
// place as the system reads a relative name, from the current folder; left
// relative, the next load would read it against the project folder, as the
// current records' paths are read, and the first save would move it.
QString ReadFullPath(Archive& archive)
{
    const QString text = PathHelpers::NormalizeSeparators(archive.ReadString());
    QString path;
    if (text.isEmpty() || !ResolvePathOrUrl(text, path, QDir::currentPath()))
        return text;
    return PathHelpers::NormalizeSeparators(path);
}

} // namespace

CXPackage::CXPackage()
    : m_packageType(u"Java"_s)
{
}

CXPackage::CXPackage(const CPackageDefinition& definition)
    : m_name(definition.name)
    , m_packageType(definition.packageType)
    , m_sourcePath(WithoutTrailingSeparator(PathHelpers::NormalizeSeparators(definition.sourcePath)))
{
    SetExtraViewList(definition.extraViewFileTypes);
    m_classPathRoot = m_sourcePath;
    const bool java = definition.packageType == u"Java"_s;
    // The added 3 keeps a package folder directly under a drive whole: for "C:/com" and "com", 3 +
    // 3 is not less than 6, so the root does not shrink to "C:". With "C:/src/com/acme" and
    // "com.acme" the test passes, and removing 8 characters and one separator from 15 leaves
    // "C:/src".
    if (!m_name.isEmpty() && java && m_name.size() + 3 < m_sourcePath.size()
        && EndsWithPackageFolders(m_sourcePath, m_name, Qt::CaseSensitive))
        m_classPathRoot = m_sourcePath.left(m_sourcePath.size() - m_name.size() - 1);
    const QString destination = PathHelpers::NormalizeSeparators(definition.destinationPath);
    m_destinationDiffers = destination != m_sourcePath;
    // Java results go in folders named after the package, so a destination equal to the source
    // becomes the class path root, from which those folders are counted. Other types keep the
    // destination as given.
    m_destinationPath = m_destinationDiffers || !java ? destination : m_classPathRoot;
    m_destinationPath = WithoutTrailingSeparator(m_destinationPath);
    SetFileTypes(definition.fileTypes);
}

void CXPackage::Serialize(Archive& archive)
{
    if (archive.IsLoading())
        LoadRecord(archive);
    else
        StoreRecord(archive);
}

void CXPackage::LoadRecord(Archive& archive)
{
    // Each field is read only from the version that introduced it; for older records the member
    // keeps the value it had before the load. The reads must stay in the order StoreRecord writes
    // them, as the record carries no field names.
    const qint32 version = archive.ReadLong();
    if (version > RecordVersion || version < 0)
        archive.Fail(u"This project was created by a newer version of this program. "
                     "It cannot be opened by this version."_s);
    if (version >= 4)
        m_autoInclude = archive.ReadLong() != 0;
    // Records before version 10 have no separate flag for subfolders, so it follows auto-include,
    // which must therefore be read first.
    m_includeSubdirectories = version >= 10 ? archive.ReadLong() != 0 : m_autoInclude;
    if (version >= 5)
        m_packageType = archive.ReadString();
    if (version >= 1) {
        const bool fullPaths = version <= 2;
        m_name = archive.ReadString();
        if (version >= 11)
            m_title = archive.ReadString();
        m_sourcePath = fullPaths ? ReadFullPath(archive) : ReadRelativePath(m_projectFolder, archive);
        m_destinationPath = fullPaths ? ReadFullPath(archive) : ReadRelativePath(m_projectFolder, archive);
        m_fileTypes = archive.ReadString();
        if (version < 9)
            ApplyOldFileTypes();
        m_includeInBuild = archive.ReadLong() != 0;
    }
    // The entries are resolved against m_sourcePath, so the sets can be read only after the source
    // path.
    if (version >= 2)
        LoadPathSet(archive, version, m_excluded);
    if (version >= 6)
        LoadPathSet(archive, version, m_included);
    if (version >= 7)
        m_properties.Load(archive);
    if (version >= 8)
        m_reserved = archive.ReadLong();
    if (version >= 12)
        SetExtraViewList(archive.ReadString());
    // The order matters: FixJavaName sets the class path root, the destination test compares
    // against that root, and only then can an undivided Java destination be moved to it.
    // SetFileTypes comes last to rebuild the source pattern, which is not stored.
    FixJavaName();
    RecomputeDestinationDiffers();
    if (!m_destinationDiffers && IsJavaLike())
        m_destinationPath = m_classPathRoot;
    SetFileTypes(m_fileTypes);
}

void CXPackage::StoreRecord(Archive& archive) const
{
    // The layout is that of the current version whatever version was loaded, so saving upgrades an
    // old record. A new field needs a higher RecordVersion and a matching version test in
    // LoadRecord.
    archive.WriteLong(RecordVersion);
    archive.WriteLong(m_autoInclude ? 1 : 0);
    archive.WriteLong(m_includeSubdirectories ? 1 : 0);
    archive.WriteString(m_packageType);
    archive.WriteString(m_name);
    archive.WriteString(m_title);
    WriteRelativePath(m_projectFolder, m_sourcePath, archive);
    WriteRelativePath(m_projectFolder, m_destinationPath, archive);
    archive.WriteString(m_fileTypes);
    archive.WriteLong(m_includeInBuild ? 1 : 0);
    StorePathSet(archive, m_excluded);
    StorePathSet(archive, m_included);
    m_properties.Store(archive);
    // Carried through from load to save unchanged; nothing here interprets it.
    archive.WriteLong(m_reserved);
    archive.WriteString(m_extraViewFileTypes);
}

// Reads on to the empty terminator: an entry that names the source folder
// itself (a line feed) is an entry like any other, so the rest of the record
// stays in step.
void CXPackage::LoadPathSet(Archive& archive, qint32 version, CPathSet& set)
{
    for (;;) {
        const QString path = version <= 2 ? ReadFullPath(archive) : ReadRelativePath(m_sourcePath, archive);
        if (path.isEmpty())
            break;
        // A missing file is reported and left out of the set, so the next save no longer writes
        // it. Reading goes on, because stopping early would leave the remaining entries to be
        // taken for later fields.
        if (QFileInfo::exists(path)) {
            set.Insert(path);
            continue;
        }
        WriteOutputText(u"Item \""_s + path + u"\" not found for package \""_s + m_name
                + u"\" Item has been removed from the file list."_s,
            OUTPUT_APPEND_LINE);
    }
}

void CXPackage::StorePathSet(Archive& archive, const CPathSet& set) const
{
    // An empty path must be skipped: it would be written as the terminator and end the list early
    // on the next load.
    for (const QString& path : set.Paths())
        if (!path.isEmpty() && QFileInfo::exists(path))
            WriteRelativePath(m_sourcePath, path, archive);
    archive.WriteString(QString());
}

void CXPackage::ApplyOldFileTypes()
{
    // With a read-only project file the file types stay as they were read.
    if (!m_projectFile.isEmpty() && IsProjectFileReadOnly(m_projectFile))
        return;
    static const std::pair<QStringView, QStringView> oldTypes[] = {
        { u"Java", u".java.class" },
        { u"HTML", u".html.html" },
        { u"HTM", u".htm.htm" },
        { u"VRML", u".wrl.wrl" },
    };
    if (m_packageType.isEmpty())
        return;
    bool known = false;
    for (const auto& [type, fileTypes] : oldTypes)
        if (m_packageType == type) {
            m_fileTypes = fileTypes.toString();
            known = true;
        }
    // An unlisted type serves as the extension itself: "TXT" gives ".txt". A type such as ".Foo"
    // gives ".foo" and is then renamed "Custom", so the rename has to follow this step.
    if (!known)
        m_fileTypes = (m_packageType.startsWith(u'.') ? m_packageType : u'.' + m_packageType).toLower();
    if (m_packageType.startsWith(u'.'))
        m_packageType = u"Custom"_s;
}

// A Java package's name must match the end of its source folder; the class
// path root is the folder above that. A name that does not match is reset to
// the folder's default package, which only the Java module knows: without
// it the name is kept as written rather than lost.
void CXPackage::FixJavaName()
{
    // The root starts as the whole source folder and stays so for a package without a name or of
    // another type.
    m_classPathRoot = PathHelpers::NormalizeSeparators(m_sourcePath);
    if (m_name.isEmpty() || m_packageType != u"Java"_s)
        return;
    // Dots and separators are one character each, so the length of the name is also the length of
    // its folders; the extra 1 is the separator before them. Case is ignored here, unlike in the
    // constructor.
    if (EndsWithPackageFolders(m_classPathRoot, m_name, Qt::CaseInsensitive)) {
        m_classPathRoot.chop(m_name.size() + 1);
        return;
    }
    const auto& defaultPackage = WorkspaceLinks().defaultJavaPackage;
    if (!defaultPackage)
        return;
    m_name = defaultPackage(m_sourcePath);
    // The new name is checked again before the root is cut, as it may be empty or not match the
    // folder; the root is then the source folder.
    if (!m_name.isEmpty() && EndsWithPackageFolders(m_classPathRoot, m_name, Qt::CaseInsensitive))
        m_classPathRoot.chop(m_name.size() + 1);
    WriteOutputText(u"Warning: Package \""_s + m_title
            + u"\" has an invalid Java package relative to the source path. The value "_s
            + u"has been reset to its default value."_s + u"\"\n\r"_s,
        OUTPUT_APPEND_TEXT);
}

void CXPackage::RecomputeDestinationDiffers()
{
    // Both the source folder and the class path root count as the same place, since a Java package
    // built beside its sources stores the root as its destination. With source "C:/src/com/acme"
    // and root "C:/src", either one as destination gives false.
    m_destinationDiffers
        = !SamePath(m_destinationPath, m_sourcePath) && !SamePath(m_destinationPath, m_classPathRoot);
}

bool CXPackage::IsJavaLike() const
{
    return IsJavaType(m_packageType) || m_fileTypes.contains(u".class"_s);
}

void CXPackage::WriteRelativePath(const QString& base, const QString& path, Archive& archive)
{
    if (path.isEmpty()) {
        archive.WriteString(QString());
        return;
    }
    // The base itself has its own mark because an empty text already means no path, and ends the
    // list in the path sets.
    if (SamePath(base, path)) {
        archive.WriteString(u"\n"_s);
        return;
    }
    QString relative;
    // Without a base or a relative form, such as for a path on another drive, the full path is
    // stored.
    if (base.isEmpty() || !MakeRelativePath(base, path, relative) || relative == path) {
        archive.WriteString(path);
        return;
    }
    // The stored form climbs and descends with '\'; a leading '/' would read
    // back as an absolute path.
    relative.replace(u'/', u'\\');
    archive.WriteString(relative);
}

QString CXPackage::ReadRelativePath(const QString& base, Archive& archive)
{
    const QString text = archive.ReadString();
    if (text.isEmpty())
        return QString();
    if (text == u"\n"_s)
        return base;
    QString result;
    // A text that cannot be resolved is kept as written, with its separators normalized, rather
    // than lost.
    if (!ResolvePathOrUrl(text, result, base))
        return PathHelpers::NormalizeSeparators(text);
    return PathHelpers::NormalizeSeparators(result);
}

bool CXPackage::CheckPaths() const
{
    const bool sourceExists = QFileInfo(m_sourcePath).isDir();
    if (!sourceExists)
        WriteOutputText(u"Warning: Source path \""_s + m_sourcePath + u"\" not found for package \""_s
                + m_name + u"\"\n\r"_s,
            OUTPUT_APPEND_TEXT);
    if (!QFileInfo(m_destinationPath).isDir())
        WriteOutputText(u"Warning: Destination path \""_s + m_destinationPath
                + u"\" not found for package \""_s + m_name + u"\"\n\r"_s,
            OUTPUT_APPEND_TEXT);
    // A missing destination is only warned about and does not change the result.
    return sourceExists;
}

void CXPackage::SetProjectPath(const QString& projectFile)
{
    // A bare file name gives no folder to resolve against, so the earlier project path is kept.
    const qsizetype separator = PathHelpers::FindLastSeparator(projectFile);
    if (separator < 0)
        return;
    m_projectFile = projectFile;
    // For "/a.pxv" the separator is at 0, and keeping one character gives "/" instead of an empty
    // folder.
    QString folder = projectFile.left(separator == 0 ? 1 : separator);
    QString local;
    if (PathHelpers::StartsWithTwoSeparators(folder) && UncPathToLocalPath(folder, local))
        folder = local;
    m_projectFolder = PathHelpers::NormalizeSeparators(folder);
}

// Titles, flags and file sets are not compared, so two packages that differ only in those are
// equal.
bool CXPackage::IsEqualTo(const CXPackage& other) const
{
    return m_name.compare(other.m_name, Qt::CaseInsensitive) == 0
        && m_packageType.compare(other.m_packageType, Qt::CaseInsensitive) == 0
        && SamePath(m_sourcePath, other.m_sourcePath) && SamePath(m_destinationPath, other.m_destinationPath);
}

QString CXPackage::GetDisplayName()
{
    if (!m_title.isEmpty())
        return m_title;
    // With source "C:/src/com/acme" and root "C:/src" the rest is "/com/acme", which becomes
    // "com.acme". The title is assigned directly and not through SetTitle, so asking for the name
    // does not mark the project modified.
    if (IsJavaType(m_packageType) && m_sourcePath.size() > m_classPathRoot.size()) {
        QString rest = m_sourcePath.mid(m_classPathRoot.size());
        if (rest.startsWith(u'/') || rest.startsWith(u'\\'))
            rest.remove(0, 1);
        rest.replace(u'/', u'.').replace(u'\\', u'.');
        m_title = rest;
        return m_title;
    }
    // Returned without being stored as the title, so a later change of name still shows.
    if (!m_name.isEmpty())
        return m_name;
    m_title = PathHelpers::FileName(m_sourcePath);
    return m_title;
}

QString CXPackage::GetDestinationType() const
{
    const qsizetype dot = m_fileTypes.lastIndexOf(u'.');
    return dot < 0 ? QString() : m_fileTypes.mid(dot);
}

void CXPackage::SetFileTypes(const QString& fileTypes)
{
    // ".java.class" gives the pattern ".java.", ".txt" gives ".txt." because source and
    // destination share the type, and "txt" without a dot is kept whole. IsSourceType relies on
    // the lower case and takes off the final dot.
    m_fileTypes = fileTypes.toLower();
    const qsizetype dot = m_fileTypes.lastIndexOf(u'.');
    if (dot < 0)
        m_sourcePattern = m_fileTypes;
    else if (dot == 0)
        m_sourcePattern = m_fileTypes + u'.';
    else
        m_sourcePattern = m_fileTypes.left(dot + 1);
}

void CXPackage::SetDestinationPathOnly(const QString& path)
{
    m_destinationPath = PathHelpers::NormalizeSeparators(path);
}

bool CXPackage::ProjectHasSourceControl() const
{
    return g_currentProject && !g_currentProject->SourceControl().isEmpty();
}

void CXPackage::SetTitle(const QString& title)
{
    // An unchanged title must not mark the project modified, and the project has to accept changes
    // before g_currentProject is used below.
    if (title == m_title || !ProjectAcceptsChanges())
        return;
    g_currentProject->SetModifiedFlag(true);
    m_title = title;
    // A package that the project does not hold has nothing to redraw.
    if (g_currentProject->HasPackage(this))
        g_currentProject->NotifyPackageChanged(*this);
}

void CXPackage::SetExtraViewList(const QString& types)
{
    m_extraViewFileTypes = types;
    // Commas and semicolons are dropped and the dots do the separating: ".txt;.css" becomes
    // ".txt.css" and then the entries ".txt" and ".css". A text with no dot is kept as a single
    // entry.
    m_extraViewFileTypes.remove(u',').remove(u';');
    m_extraViewList.clear();
    if (!m_extraViewFileTypes.contains(u'.')) {
        if (!m_extraViewFileTypes.isEmpty())
            m_extraViewList.append(m_extraViewFileTypes);
        return;
    }
    for (const QString& piece : m_extraViewFileTypes.split(u'.', Qt::SkipEmptyParts))
        m_extraViewList.append(u'.' + piece);
}

bool CXPackage::IsSourceType(const QString& path) const
{
    const QString name = PathHelpers::FileName(path);
    const qsizetype dot = FindNameExtension(name);
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    // A Java package takes ".java" files whatever its file types say.
    if (IsJavaType(m_packageType))
        return extension.compare(u".java"_s, Qt::CaseInsensitive) == 0;
    QString pattern = m_sourcePattern;
    if (pattern.endsWith(u'.'))
        pattern.chop(1);
    return MatchesWildcard(extension.toLower(), pattern);
}

bool CXPackage::IsInSourceFolder(const QString& path) const
{
    if (!m_autoInclude)
        return false;
    const QString normalized = PathHelpers::NormalizeSeparators(path);
    // The character after the prefix must be a separator, so "C:/src2/a.java" is not inside
    // "C:/src". The source folder itself counts as inside.
    if (m_includeSubdirectories)
        return normalized.startsWith(m_sourcePath, Qt::CaseInsensitive)
            && (normalized.size() == m_sourcePath.size() || normalized[m_sourcePath.size()] == u'/');
    // Without subfolders the file must lie directly in the source folder: for "C:/src" that admits
    // "C:/src/a.java" but not "C:/src/sub/a.java".
    QString folder;
    GetFolderPath(normalized, folder);
    return SamePath(folder, m_sourcePath);
}

bool CXPackage::ContainsFile(const QString& path) const
{
    // Only one of the two sets counts at a time: exceptions with auto-include on, explicit members
    // with it off. The type test applies in both cases, so an included file of another type is not
    // a source.
    const bool member
        = m_autoInclude ? !m_excluded.Contains(path) && IsInSourceFolder(path) : m_included.Contains(path);
    return member && IsSourceType(path);
}

bool CXPackage::IsShownFile(const QString& path) const
{
    if (PathHelpers::FileName(path).startsWith(u'.'))
        return false;
    if (m_autoInclude) {
        if (m_excluded.Contains(path))
            return false;
        if (IsInSourceFolder(path) && IsSourceType(path))
            return true;
    } else if (m_included.Contains(path)) {
        // An explicitly included file is shown whatever its type, although ContainsFile may reject
        // it as a source.
        return true;
    }
    // Extra view types are matched by extension alone, with no test of the folder.
    return IsShownExtension(path);
}

bool CXPackage::IsShownExtension(const QString& path) const
{
    const QString name = PathHelpers::FileName(path);
    const qsizetype dot = FindNameExtension(name);
    // A name without an extension is looked up as "..", so a list such as ".txt.." shows those
    // files too.
    const QString extension = dot < 0 ? u".."_s : name.mid(dot);
    // ".*" replaces the comparison with the listed types: a file is shown when a template opens
    // its extension. The answer is cached by extension, so later files of the same type do not
    // repeat the template lookup.
    if (m_extraViewFileTypes.contains(u".*"_s)) {
        const auto cached = m_viewTypeCache.find(extension);
        if (cached != m_viewTypeCache.end())
            return cached->second;
        const bool shown = dot >= 0 && IsTemplateExtension(extension);
        m_viewTypeCache.emplace(extension, shown);
        return shown;
    }
    // A whole extension: ".txt" must not match the start of ".txtx".
    for (qsizetype at = m_extraViewFileTypes.indexOf(extension, 0, Qt::CaseInsensitive); at >= 0;
         at = m_extraViewFileTypes.indexOf(extension, at + 1, Qt::CaseInsensitive)) {
        // One rejected hit does not settle it: for ".htm" in ".html.htm" the hit at 0 is followed
        // by a letter, and the search goes on to the one at 5, which ends the text.
        const qsizetype after = at + extension.size();
        if (after >= m_extraViewFileTypes.size() || !m_extraViewFileTypes[after].isLetterOrNumber())
            return true;
    }
    return false;
}

bool CXPackage::IsExcludedFolder(const QString& folder) const
{
    return m_autoInclude && m_excluded.Contains(folder);
}

bool CXPackage::IsInExcludedFolder(const QString& path) const
{
    if (!m_autoInclude)
        return false;
    QString folder = PathHelpers::NormalizeSeparators(path);
    // Tests each parent in turn but not the path itself: "C:/src/a/b.java" looks up "C:/src/a",
    // "C:/src" and "C:". Stopping at position 0 keeps "/a" from being cut to an empty path.
    for (qsizetype separator = folder.lastIndexOf(u'/'); separator > 0;
         separator = folder.lastIndexOf(u'/')) {
        folder.truncate(separator);
        if (m_excluded.Contains(folder))
            return true;
    }
    return false;
}

void CXPackage::ExcludeFileFromView(const QString& path)
{
    if (!ProjectAcceptsChanges())
        return;
    g_currentProject->SetModifiedFlag(true);
    const QString normalized = PathHelpers::NormalizeSeparators(path);
    if (!normalized.startsWith(m_sourcePath, Qt::CaseInsensitive))
        return;
    if (!m_autoInclude)
        m_included.Remove(normalized);
    // The exception is recorded in both modes, though ContainsFile and IsShownFile look at it only
    // with auto-include on.
    m_excluded.Insert(normalized);
}

CXPackage* FindPackageForFile(const QString& path, bool prefix)
{
    if (!g_currentProject)
        return nullptr;
    const QString normalized = PathHelpers::NormalizeSeparators(path);
    // The first match wins, so the order of packages matters: with `prefix`, an earlier package
    // whose folder text begins the path is returned before a later one that really contains the
    // file. The pointer is borrowed from the project's list and adds no reference.
    for (const auto& held : g_currentProject->Packages()) {
        CXPackage* package = held.get();
        if (package->ContainsFile(normalized))
            return package;
        // This match ignores the file's type and the exceptions, so it can return a package for
        // which ContainsFile is false.
        if (prefix && package->GetIncludeSubdirectories()
            && normalized.startsWith(package->GetSourcePath(), Qt::CaseInsensitive))
            return package;
        if (SamePath(package->GetSourcePath(), normalized))
            return package;
    }
    return nullptr;
}
