/*
 * Carries out path and file operations for scripts, keeping no state of its own between calls. The
 * operations that change files follow one path: arguments become plain paths, empty ones end the
 * call with false, and the result of the file operation goes through Report, which writes a
 * failure to the output and turns it into a bool. Moving, renaming and deleting first ask
 * RefusedWhileOpen. Opening a file under a chosen type goes through messages to the main window,
 * while the other queries mostly hand over to shared path helpers.
 */
#include "scripting/objects/files/FileUtilities.h"

#include "base/DocumentRequestRecords.h"
#include "base/FileNames.h"
#include "base/FileOperations.h"
#include "base/FileUtilities.h"
#include "base/FolderLayout.h"
#include "base/FolderSearch.h"
#include "base/HelperPreferences.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/NamedFolders.h"
#include "base/NativePaths.h"
#include "base/OutputWriter.h"
#include "base/PathParts.h"
#include "base/PathResolution.h"
#include "base/ScriptArguments.h"
#include "base/Utilities.h"
#include "platform/PathHelpers.h"
#include "scripting/objects/documents/Document.h"
#include "scripting/objects/documents/File.h"
#include "scripting/objects/editor/Editor.h"
#include "scripting/objects/files/Zip.h"
#include "scripting/objects/links/HostWindowMessages.h"
#include "scripting/objects/values/List.h"

#include <QDir>
#include <QFileInfo>
#include <limits>

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXFileUtilities::classCXFileUtilities { "CXFileUtilities", 1,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXFileUtilities> };
static const RegisterRuntimeClass registerFileUtilities(CXFileUtilities::classCXFileUtilities);

namespace {

// True means the operation must not go on, and the error has already been written, so callers just
// return false. Without a main frame nothing is refused.
bool RefusedWhileOpen(const QString& verb, const QString& path)
{
    if (!HasMainFrame() || !IsOpenAsDocument(path))
        return false;
    WriteOutputText(
        u"Error: Cannot %1 \"%2\" because it is currently opened\r\n"_s.arg(verb, path), OUTPUT_APPEND_TEXT);
    return true;
}

// The shell's target rule: a target that is an existing folder receives the
// source under its own name.
QString IntoFolder(const QString& source, const QString& target)
{
    // The same-file test keeps a folder from being sent into itself: without it, /a/b onto /a/b
    // would become /a/b/b.
    if (!IsFolderPath(target) || PathHelpers::IsSameFile(source, target))
        return target;
    // Trailing separators go first so that a folder still yields its name: /a/b/ into /c gives
    // /c/b.
    return PathHelpers::Join(target, PathHelpers::FileName(PathHelpers::StripTrailingSeparators(source)));
}

bool Report(const FileResult& result)
{
    if (!result)
        WriteOutputText(u"Error: "_s + result.message + u"\r\n"_s, OUTPUT_APPEND_TEXT);
    return bool(result);
}

} // namespace

const MemberTable& CXFileUtilities::DispatchMembers() const
{
    using U = CXFileUtilities;
    static const MemberTable table {
        ReadOnlyProperty<&U::GetType>(u"type"), // 1
        Method<&U::GetDataPath>(u"getDataPath"), // 2
        Method<&U::GetToolsPath>(u"getToolsPath"), // 3
        Method<&U::GetRelativePath>(u"getRelativePath"), // 4
        Method<&U::SetDirectory>(u"setDirectory"), // 5
        Method<&U::GetDirectory>(u"getDirectory"), // 6
        Method<&U::GetApplicationPath>(u"getApplicationPath"), // 7
        Method<&U::Move>(u"move"), // 8
        Method<&U::Rename>(u"rename"), // 9
        Method<&U::Copy>(u"copy"), // 10
        Method<&U::MapToDriveBasedPath>(u"mapToDriveBasedPath"), // 11
        Method<&U::GetDocumentsPath>(u"getDocumentsPath"), // 12
        Method<&U::GetLibraryPath>(u"getLibraryPath"), // 13
        Method<&U::DeleteFile>(u"deleteFile"), // 14
        Method<&U::AbbreviatePath>(u"abbreviatePath"), // 15
        Method<&U::Exists>(u"exists"), // 16
        Method<&U::GetRelativeBackupPath>(u"getRelativeBackupPath"), // 17
        Method<&U::GetLayoutPath>(u"getLayoutPath"), // 18
        Method<&U::IsReadOnly>(u"isReadOnly"), // 19
        Method<&U::Search>(u"search"), // 20
        Method<&U::GetFolderSize>(u"getFolderSize"), // 21
        Method<&U::GetDriveType>(u"getDriveType"), // 22
        Method<&U::Accessible>(u"accessible"), // 23
        Method<&U::Open>(u"open"), // 24
        Method<&U::OpenAs>(u"openAs"), // 25
        Method<&U::NewZip>(u"newZip"), // 26
        Method<&U::CreateShortcutFile>(u"createShortcutFile"), // 27
        Method<&U::NewDocument>(u"newDocument"), // 28
        Method<&U::GetFullPath>(u"getFullPath"), // 29
        Method<&U::GetUNCPath>(u"getUNCPath").Id(30),
        Method<&U::ExpandNamedDirectoryPath>(u"expandNamedDirectoryPath").Id(31),
        Method<&U::CreateNamedDirectoryPath>(u"createNamedDirectoryPath").Id(32),
    };
    return table;
}

QString CXFileUtilities::GetDataPath()
{
    return GetDataFolder();
}

QString CXFileUtilities::GetToolsPath()
{
    return GetToolsFolder();
}

QString CXFileUtilities::GetRelativePath(QString path, QString base)
{
    return CXFile(path).GetRelativePath(base);
}

bool CXFileUtilities::SetDirectory(Variant pathValue)
{
    QString path = PathOfArgument(pathValue);
    if (path.isEmpty())
        return false;
    // A bare drive such as "D:" becomes "D:/" before it is tested as a folder.
    if (path.endsWith(u':'))
        path += u'/';
    if (!IsFolderPath(path)) {
        // A file, or a path that does not exist: its folder becomes current.
        StripFileName(path);
        // StripFileName has shortened the path in place; if what is left is no folder either, the
        // current directory stays as it was.
        if (!IsFolderPath(path))
            return false;
    }
    // The current directory belongs to the whole process, so this changes how relative paths
    // resolve outside this object too.
    return QDir::setCurrent(path);
}

Variant CXFileUtilities::GetDirectory()
{
    const QString current = QDir::currentPath();
    return current.isEmpty() ? Variant() : Variant(DispatchPtr(new CXFile(current)));
}

QString CXFileUtilities::GetApplicationPath()
{
    return GetProgramFolder();
}

bool CXFileUtilities::Move(Variant sourceValue, Variant targetValue)
{
    const QString source = PathOfArgument(sourceValue);
    const QString target = PathOfArgument(targetValue);
    // The empty checks come first, so a missing argument fails silently and only a real source
    // path reaches the open-document test and its message.
    if (source.isEmpty() || target.isEmpty() || RefusedWhileOpen(u"move"_s, source))
        return false;
    return Report(MovePath(source, IntoFolder(source, target)));
}

// With source /a/b.txt, the name "c.txt" gives /a/c.txt, while "/d/c.txt" is taken as the whole
// target, so a rename can also change the folder. Unlike in Move, the target does not pass through
// IntoFolder.
bool CXFileUtilities::Rename(Variant sourceValue, QString newName)
{
    const QString source = PathOfArgument(sourceValue);
    if (source.isEmpty() || newName.isEmpty() || RefusedWhileOpen(u"rename"_s, source))
        return false;
    // A bare name stays in the source's folder.
    const QString target = PathHelpers::FindLastSeparator(newName) < 0
        ? PathHelpers::Join(PathHelpers::Directory(PathHelpers::StripTrailingSeparators(source)), newName)
        : newName;
    return Report(MovePath(source, target));
}

bool CXFileUtilities::Copy(Variant sourceValue, QString target)
{
    const QString source = PathOfArgument(sourceValue);
    if (source.isEmpty() || target.isEmpty())
        return false;
    // Copying leaves the source untouched, so it is allowed while the source is open as a
    // document.
    return Report(CopyPath(source, IntoFolder(source, target), ExistingTarget::Refuse));
}

QString CXFileUtilities::MapToDriveBasedPath(QString path)
{
    QString local;
    // A path with no local equivalent comes back unchanged.
    return UncPathToLocalPath(path, local) ? local : path;
}

QString CXFileUtilities::GetDocumentsPath()
{
    return GetDocumentsFolder();
}

QString CXFileUtilities::GetLibraryPath()
{
    return GetLibraryFolder();
}

bool CXFileUtilities::DeleteFile(Variant pathValue, Variant toTrash)
{
    const QString path = PathOfArgument(pathValue);
    if (path.isEmpty() || RefusedWhileOpen(u"delete"_s, path))
        return false;
    // The trash is the default; deleting for good takes an explicit false.
    return Report(VariantToBool(toTrash, true) ? TrashPath(path) : DeletePath(path));
}

QString CXFileUtilities::AbbreviatePath(QString path, std::int32_t maximum)
{
    ::AbbreviatePath(path, maximum, true);
    // The global function shortened the by-value parameter in place, so the caller's string is not
    // affected.
    return path;
}

bool CXFileUtilities::Exists(QString path)
{
    return PathEntryExists(path);
}

QString CXFileUtilities::GetRelativeBackupPath(Variant path)
{
    return MakeRelativeBackupPath(VariantToString(path));
}

QString CXFileUtilities::GetLayoutPath()
{
    return QString(); // no layout folder is configured on this system
}

bool CXFileUtilities::IsReadOnly(Variant path)
{
    // When the read-only state cannot be determined, the answer is false.
    return IsReadOnlyPath(PathOfArgument(path)).value_or(false);
}

Variant CXFileUtilities::Search(QString folder, QString pattern, Variant depthValue)
{
    // Without a depth argument the walk is practically unlimited.
    const int depth = VariantToInt(depthValue, std::numeric_limits<int>::max());
    // The pattern decides what is searched for: one with a dot, such as "*.cpp", lists only files,
    // and one without, such as "src*", lists only folders.
    const bool files = pattern.contains(u'.');
    DispatchRef<CXList> list(new CXList);
    WalkFolder(PathHelpers::StripTrailingSeparators(folder), depth, [&](const CFolderEntry& entry) {
        if (entry.isFolder != files && MatchesWildcard(entry.name, pattern))
            list->AddTailObject(DispatchPtr(new CXFile(entry.path)));
        // This comes after the match, so a hidden folder can itself be listed even though the
        // preference keeps the walk from entering it.
        if (entry.isFolder && entry.name.startsWith(u'.') && IsIgnoreHiddenFolders())
            return FolderVisit::Skip;
        return FolderVisit::Continue;
    });
    return Variant(DispatchPtr(list));
}

Variant CXFileUtilities::GetFolderSize(QString folder)
{
    // The hidden-folder preference applies here as in Search, so both leave out the same kind of
    // folders.
    const std::int64_t size = FolderTreeSize(folder, IsIgnoreHiddenFolders());
    // A total that fits answers as an integer; a larger one as a number, never cut off.
    if (size <= std::numeric_limits<std::int32_t>::max())
        return Variant(std::int32_t(size));
    // 2147483647 bytes still answers as an integer, 2147483648 as a double, which holds whole
    // numbers exactly up to 2^53.
    return Variant(double(size));
}

QString CXFileUtilities::GetDriveType(QString path)
{
    // The order of the tests matters: paths of up to two characters are settled first, then
    // network paths and drive letters, and only what remains is asked of the system through
    // DriveKind.
    if (path.size() <= 2)
        return u"unknown"_s;
    if (PathHelpers::StartsWithTwoSeparators(path))
        return u"network"_s;
    if (PathHelpers::StartsWithDrive(path))
        return u"nodirectory"_s; // drive letters name no root here
    return DriveKind(path);
}

bool CXFileUtilities::Accessible(QString path)
{
    // Network paths are judged by existence alone and never reach the drive kind tests.
    if (PathHelpers::StartsWithTwoSeparators(path))
        return PathEntryExists(path);
    if (!PathEntryExists(path))
        return false;
    const QString kind = GetDriveType(path);
    // Off unless the preference is set; it affects only removable media and optical discs below.
    const bool removableCounts
        = GetNamedPreference(u"Include files on removable media in File.accessible() test"_s, false);
    if (kind == u"fixed"_s || kind == u"network"_s || kind == u"ramdisk"_s)
        return true;
    if (kind == u"removable"_s) {
        // Cuts a path down to its medium: /media/user/usb/a.txt splits into "", "media", "user",
        // "usb" and "a.txt", and the first four parts join to /media/user/usb.
        const auto mount = [](const QString& of) {
            const QStringList parts = QFileInfo(of).absoluteFilePath().split(u'/');
            return parts.mid(0, 4).join(u'/'); // /media/<user>/<medium>
        };
        // Even with the preference off, files on the medium the program itself runs from count as
        // accessible.
        return removableCounts || mount(path) == mount(GetProgramFolder());
    }
    if (kind == u"cdrom"_s)
        return removableCounts;
    // Any other kind, including "unknown" and "nodirectory", counts as not accessible.
    return false;
}

Variant CXFileUtilities::Open(QString path, bool readOnly)
{
    return CXFile(path).Open(Variant(readOnly));
}

Variant CXFileUtilities::OpenAs(QString path, QString fileType, bool readOnly, Variant flag)
{
    COpenAsRequest request;
    request.makeVisible = readOnly;
    request.activate = true;
    request.path = path;
    request.type = fileType;
    request.readOnly = VariantToBool(flag, false);
    Variant result;
    // The request lives on this stack frame and travels as a raw pointer, so the receiver must be
    // done with it when the send returns. A zero answer means no document, and the result stays
    // empty.
    if (const MessageResult document = SendMainFrameMessage(WM_IDE_OPEN_FILE_AS, 0, LParam(&request))) {
        // The first answer identifies the document; a second message turns it into the view whose
        // editor object is wanted.
        auto* view
            = reinterpret_cast<CDocumentView*>(SendMainFrameMessage(WM_IDE_GET_DOCUMENT_VIEW, 0, document));
        DispatchRef<CXEditor> editor;
        // The editor object is fetched on the user-interface thread, and the local is captured by
        // reference, so the call has to finish before the test below.
        RunOnUiThread([&] { editor = EditorObjectOfLiveView(view); });
        if (editor)
            result = Variant(DispatchPtr(editor));
    }
    // Sent whether or not the file opened.
    if (HasMainFrame())
        SendMainFrameMessage(WM_IDE_PUMP_MESSAGES);
    return result;
}

Variant CXFileUtilities::NewZip(QString path)
{
    // Only an existing file gets an archive object; a folder or a missing path answers an empty
    // value.
    if (!PathEntryExists(path) || IsFolderPath(path))
        return {};
    return Variant(DispatchPtr(new CXZip(path)));
}

// The three unnamed parameters are accepted so that calls passing them still fit, but their values
// are ignored.
bool CXFileUtilities::CreateShortcutFile(QString shortcut, QString target, QString, QString, QString)
{
    // A shortcut here is a symbolic link: it carries the target alone.
    if (shortcut.isEmpty() || target.isEmpty())
        return false;
    return Report(CreateSymbolicLink(shortcut, target));
}

Variant CXFileUtilities::NewDocument(QString path)
{
    DispatchRef<CXDocument> document(new CXDocument);
    document->SetPathAndWindowState(path);
    return Variant(DispatchPtr(document));
}

QString CXFileUtilities::GetFullPath(QString base, QString path)
{
    QString folder;
    // The folder taken from the base is what a relative path is resolved against.
    GetFolderPath(base, folder);
    QString result;
    // If resolving fails, the caller gets the path back as it was given.
    return ResolvePathOrUrl(path, result, folder) ? result : path;
}

QString CXFileUtilities::GetUNCPath(Variant pathValue)
{
    const QString path = VariantToString(pathValue);
    if (path.isEmpty())
        return {};
    // A path already starting with two backslashes is returned as it is; others are converted.
    if (path.startsWith(u"\\\\"_s))
        return path;
    return CPathParts(path).GetUniversalPath();
}

QString CXFileUtilities::ExpandNamedDirectoryPath(QString path)
{
    return ExpandFolderAlias(path, false);
}

QString CXFileUtilities::CreateNamedDirectoryPath(QString path)
{
    return ToFolderAliasPath(path);
}
