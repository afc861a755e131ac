/*
 * Presents a file path to scripts as an object: reading a property asks the file system at that
 * moment, and setting a part of the path renames the file on disk. The setters for name, folder,
 * title, type and path each build a full new path and pass it to RenameTo, which does the move and
 * restores the old path on failure. m_mutex guards only the path text; methods copy it and then
 * make their file and window calls without the lock. The free functions at the end open files in
 * editors, find open documents and convert paths to and from quoted script text.
 */
#include "scripting/objects/documents/File.h"

#include "base/DocumentRequestRecords.h"
#include "base/FileNames.h"
#include "base/FileOperations.h"
#include "base/FileUtilities.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/NamedFolders.h"
#include "base/OutputWriter.h"
#include "base/PathResolution.h"
#include "base/ScriptArguments.h"
#include "documents/EditorsDoc.h"
#include "platform/Archive.h"
#include "platform/PathHelpers.h"
#include "scripting/objects/editor/Editor.h"
#include "scripting/objects/links/HostWindowMessages.h"

#include <QDateTime>

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXFile::classCXFile { "CXFile", 1, &AutomationObject::classAutomationObject,
    &CreateRuntimeObject<CXFile> };
static const RegisterRuntimeClass registerFile(CXFile::classCXFile);

namespace {

// The separator the program writes into paths it makes.
constexpr QChar Separator = u'/';

// The separator stays on the folder: "a/b/c.txt" gives "a/b/", so FolderPart followed by NamePart
// is the whole path again. A bare name gives an empty folder.
QString FolderPart(const QString& path)
{
    const qsizetype separator = PathHelpers::FindLastSeparator(path);
    return separator < 0 ? QString() : path.left(separator + 1);
}

// For a bare name this counts on FindLastSeparator answering exactly -1, so that the name starts
// at 0.
QString NamePart(const QString& path)
{
    return path.mid(PathHelpers::FindLastSeparator(path) + 1);
}

// Milliseconds since 1970 read as the clock time of their UTC fields.
Variant UtcFieldsDate(std::int64_t milliseconds)
{
    // The UTC clock fields are relabelled, not converted: a file time of 12:00 UTC reads as 12:00
    // in any time zone. SetLastModified does the reverse for dates.
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
    return Variant::FromDateTime(QDateTime(utc.date(), utc.time()));
}

void WriteWarning(const QString& text)
{
    WriteOutputText(text, OUTPUT_APPEND_TEXT);
}

} // namespace

CXFile::CXFile(QString path)
    : m_path(std::move(path))
{
}

const MemberTable& CXFile::DispatchMembers() const
{
    using F = CXFile;
    static const MemberTable table {
        ReadOnlyProperty<&F::GetType>(u"type"), // 1
        ReadOnlyProperty<&F::GetCreated>(u"created"), // 2
        Property<&F::GetName, &F::SetName>(u"name"), // 3
        Property<&F::GetDirectory, &F::SetDirectory>(u"directory"), // 4
        Property<&F::GetTitle, &F::SetTitle>(u"title"), // 5
        ReadOnlyProperty<&F::GetUrlPath>(u"urlpath"), // 6
        Property<&F::GetFileType, &F::SetFileType>(u"fileType"), // 7
        Property<&F::GetPath, &F::SetPath>(u"path"), // 8
        Property<&F::GetReadOnly, &F::SetReadOnly>(u"readOnly"), // 9
        Property<&F::GetHidden, &F::SetHidden>(u"hidden"), // 10
        Property<&F::GetLastModified, &F::SetLastModified>(u"lastModified"), // 11
        Method<&F::Open>(u"open"), // 12
        Method<&F::Exists>(u"exists"), // 13
        Method<&F::NewType>(u"newType"), // 14
        Method<&F::SetPathFromQuotedPath>(u"setPathFromQuotedPath"), // 15
        Method<&F::GetQuotedPath>(u"getQuotedPath"), // 16
        Method<&F::GetRelativePath>(u"getRelativePath"), // 17
        Method<&F::IsDirectory>(u"isDirectory"), // 18
        Method<&F::Create>(u"create"), // 19
        Method<&F::CopyTo>(u"copyTo"), // 20
        Method<&F::Touch>(u"touch"), // 21
        Method<&F::ToString>(u"toString"), // 22
    };
    return table;
}

void CXFile::Serialize(Archive& archive)
{
    std::lock_guard lock(m_mutex);
    if (archive.IsStoring())
        archive.WriteString(m_path);
    else
        m_path = archive.ReadString();
}

QString CXFile::GetPath() const
{
    std::lock_guard lock(m_mutex);
    return m_path;
}

Variant CXFile::GetCreated() const
{
    const std::optional<std::int64_t> time = CreationTime(GetPath());
    return time ? UtcFieldsDate(*time) : Variant();
}

QString CXFile::GetName() const
{
    return NamePart(GetPath());
}

void CXFile::SetName(QString name)
{
    RenameTo(FolderPart(GetPath()) + name, u" in call to SetName to "_s);
}

QString CXFile::GetDirectory() const
{
    QString folder;
    GetFolderPath(GetPath(), folder);
    return folder;
}

void CXFile::SetDirectory(QString folder)
{
    const QString path = GetPath();
    // A bare name has no folder part to replace, so it stays as it is.
    if (PathHelpers::FindLastSeparator(path) < 0)
        return;
    if (PathHelpers::FindLastSeparator(folder) < 0) {
        RenameTo(folder, u" in call to SetDirectory to "_s);
        return;
    }
    // For "a/x.txt", the folders "b/c" and "b/c/" both give "b/c/x.txt".
    const bool ends = !folder.isEmpty() && PathHelpers::IsSeparator(folder.back());
    RenameTo(
        folder + (ends ? QString() : QString(Separator)) + NamePart(path), u" in call to SetDirectory to "_s);
}

QString CXFile::GetTitle() const
{
    const QString name = GetName();
    // The result is the index of the dot: in "notes.txt" it is 5, so the title is "notes" and
    // GetFileType starts at 6 with "txt". A name without an extension is all title.
    const qsizetype dot = FindFileExtension(name);
    return dot < 0 ? name : name.left(dot);
}

void CXFile::SetTitle(QString title)
{
    const QString path = GetPath();
    const QString name = NamePart(path);
    const qsizetype dot = FindFileExtension(name);
    // The extension is carried over with its dot: "a/notes.txt" with the title "old" becomes
    // "a/old.txt".
    RenameTo(FolderPart(path) + title + (dot < 0 ? QString() : name.mid(dot)), u" in call to SetTitle to "_s);
}

QString CXFile::GetUrlPath() const
{
    // Works on a copy; the stored path keeps its backslashes.
    QString path = GetPath();
    return path.replace(u'\\', u'/');
}

QString CXFile::GetFileType() const
{
    const QString name = GetName();
    const qsizetype dot = FindFileExtension(name);
    return dot < 0 ? QString() : name.mid(dot + 1);
}

void CXFile::SetFileType(QString extension)
{
    const QString path = GetPath();
    // A file without an extension is left alone here, whereas NewType would add one.
    if (FindFileExtension(NamePart(path)) < 0)
        return;
    RenameTo(ReplaceExtension(path, extension), u" in call to SetPath to "_s);
}

void CXFile::SetPath(QString path)
{
    // Of the setters only this one expands a leading '@', and it does so before storing, so m_path
    // gets the expanded text.
    if (path.startsWith(u'@'))
        path = ExpandFolderAlias(path, false);
    RenameTo(path, u" in call to SetPath to "_s);
}

void CXFile::RenameTo(const QString& newPath, const QString& call)
{
    QString oldPath;
    {
        std::lock_guard lock(m_mutex);
        // The new path is stored before the file is moved, and the exchange yields the old one in
        // the same locked step. Other threads can therefore read the new path while the move is
        // still running.
        oldPath = std::exchange(m_path, newPath);
    }
    // In these cases only the stored text changes, so a script can point an object at a path
    // without a file being there.
    if (oldPath == newPath || oldPath.isEmpty() || !PathEntryExists(oldPath))
        return;
    // A failed move puts the old path back before the error is raised, so a script that catches it
    // still holds the path of the file that exists. The lock is not held during the move.
    if (const FileResult moved = MovePath(oldPath, newPath); !moved) {
        {
            std::lock_guard lock(m_mutex);
            m_path = oldPath;
        }
        ThrowScriptError(u"Cannot rename file "_s + oldPath + call + newPath);
    }
}

QString CXFile::ReplaceExtension(const QString& path, const QString& extension)
{
    // The extension is sought in the name alone, so a dot in a folder name does not count.
    const QString name = NamePart(path);
    const qsizetype dot = FindFileExtension(name);
    const QString bare = extension.startsWith(u'.') ? extension.mid(1) : extension;
    // For "a/b.txt" the sizes are 7 and 5 and the dot is at 1, so left(3) keeps "a/b"; "cpp" and
    // ".cpp" then both give "a/b.cpp". A path without an extension is kept whole and the new one
    // is added to it.
    const QString stem = dot < 0 ? path : path.left(path.size() - name.size() + dot);
    return stem + u'.' + bare;
}

bool CXFile::GetReadOnly() const
{
    // A path whose attribute cannot be read counts as writable.
    return IsReadOnlyPath(GetPath()).value_or(false);
}

void CXFile::SetReadOnly(bool readOnly)
{
    const QString path = GetPath();
    if (!PathEntryExists(path)) {
        WriteWarning(
            u"Warning: the read only status for file \"%1\" can not be set for an invalid path.\r\n"_s.arg(
                path));
        return;
    }
    bool refused = false;
    bool open = false;
    // The document is found and used within one call on the user-interface thread, so the pointer
    // does not leave it. For an open file the disk attribute, the document's editing state and its
    // views are changed together.
    RunOnUiThread([&] {
        CEditorsDoc* document = FindOpenEditorsDocument(path);
        if (!document)
            return;
        open = true;
        // A document with unsaved changes keeps its status. refused carries this out of the
        // lambda, and the warning is written after the call.
        if (document->IsModified()) {
            refused = true;
            return;
        }
        SetReadOnlyPath(path, readOnly);
        document->SetEditingAllowed(!readOnly);
        SendMainFrameMessage(WM_IDE_SET_READ_ONLY_VIEWS, readOnly ? 1 : 0, LParam(document));
    });
    if (refused)
        WriteWarning(
            u"Warning: the read only status of the modified file \"%1\" can not be changed.\r\n"_s.arg(path));
    else if (!open)
        SetReadOnlyPath(path, readOnly);
}

bool CXFile::GetHidden() const
{
    return IsHiddenPath(GetPath()).value_or(false);
}

void CXFile::SetHidden(bool hidden)
{
    const QString path = GetPath();
    if (!PathEntryExists(path)) {
        WriteWarning(
            u"Warning: the hidden status for file \"%1\" can not be set for an invalid path.\r\n"_s.arg(
                path));
        return;
    }
    // Unlike the read-only status, this touches just the disk attribute and no open document.
    SetHiddenPath(path, hidden);
}

Variant CXFile::GetLastModified() const
{
    // A known time comes back as a date, but the fallback is a plain number of milliseconds: in a
    // zone one hour ahead of UTC it is -3600000.
    if (const std::optional<std::int64_t> time = LastWriteTime(GetPath()))
        return UtcFieldsDate(*time);
    // Local midnight of 1 January 1970, as scripts have always read for a missing file.
    return Variant(double(QDateTime(QDate(1970, 1, 1), QTime(0, 0)).toMSecsSinceEpoch()));
}

void CXFile::SetLastModified(Variant time)
{
    const Variant& value = time.Resolved();
    double milliseconds = 0;
    // A date showing 12:00 sets 12:00 UTC whatever the local zone, so a date read from one file
    // can be assigned to another without a shift.
    if (value.Type() == VT_DATE) {
        // A date as this member reads it: the clock time of the UTC fields.
        const QDateTime fields = DateTimeFromOleDate(value.DoubleValue());
        if (!fields.isValid())
            return;
        milliseconds = double(QDateTime(fields.date(), fields.time(), Qt::UTC).toMSecsSinceEpoch());
    } else {
        // Any other value is taken as milliseconds since the start of 1970 UTC; one that does not
        // convert to a number is ignored without an error.
        const Converted<double> number = value.ToDouble();
        if (!number)
            return;
        milliseconds = number.value;
    }
    const QString path = GetPath();
    // Folders and missing paths are passed over silently. The cast below drops fractions, so
    // 1500.7 sets 1500 milliseconds.
    if (IsFolderPath(path) || !PathEntryExists(path))
        return;
    SetLastWriteTime(path, std::int64_t(milliseconds));
}

Variant CXFile::Open(Variant readOnly)
{
    const QString path = GetPath();
    Variant result;
    // PathEntryExists accepts folders as well, hence the separate folder test.
    if (!path.isEmpty() && PathEntryExists(path) && !IsFolderPath(path)) {
        COpenOptions options;
        options.makeVisible = VariantToBool(readOnly, false);
        options.activate = true;
        result = OpenFileInEditor(path, options);
    }
    SendMainFrameMessage(WM_IDE_PUMP_MESSAGES);
    return result;
}

bool CXFile::Exists() const
{
    return PathEntryExists(GetPath());
}

Variant CXFile::NewType(QString extension) const
{
    // Only a new path object is made; nothing on disk is renamed or created, and this object keeps
    // its path.
    return Variant(DispatchPtr(new CXFile(ReplaceExtension(GetPath(), extension))));
}

bool CXFile::SetPathFromQuotedPath(QString quoted)
{
    // Unlike SetPath, this never renames the old file. The new path is stored even when the result
    // is false, which only says that nothing exists there.
    const QString path = PathFromQuotedText(quoted);
    {
        std::lock_guard lock(m_mutex);
        m_path = path;
    }
    return PathEntryExists(path);
}

QString CXFile::GetQuotedPath(Variant base) const
{
    QString path = GetPath();
    const QString baseText = VariantToString(base);
    QString relative;
    // Without a base, or when no relative path can be made, the full path is quoted.
    if (!baseText.isEmpty() && MakeRelativePath(baseText, path, relative) && !relative.isEmpty()) {
        // A leading separator is removed so that the text reads as relative; a lone separator
        // stays, so the result is not emptied.
        if (relative.size() > 1 && PathHelpers::IsSeparator(relative.front()))
            relative.remove(0, 1);
        path = relative;
    }
    return QuotedPathText(path);
}

QString CXFile::GetRelativePath(QString base) const
{
    const QString path = GetPath();
    QString folder = base;
    // A base with an extension is taken as a file, and the path is made relative to the folder
    // that holds it.
    if (FindFileExtension(base) >= 0)
        GetParentPath(folder, base);
    QString relative;
    if (!MakeRelativePath(folder, path, relative) || relative.isEmpty())
        return path;
    if (PathHelpers::IsSeparator(relative.front()))
        relative.remove(0, 1);
    return relative;
}

bool CXFile::IsDirectory() const
{
    return IsFolderPath(GetPath());
}

bool CXFile::Create()
{
    const QString path = GetPath();
    if (path.isEmpty())
        return false;
    // An existing file or folder counts as success and is left untouched.
    if (PathEntryExists(path))
        return true;
    // Missing parent folders come first, since the file or folder itself is created inside them.
    const QString parent = FolderPart(path);
    if (!parent.isEmpty() && !IsFolderPath(parent) && !CreateDirectoryPath(parent))
        return false;
    // The name decides what is made: "out/build" becomes a folder, "out/build.txt" an empty file.
    if (FindFileExtension(NamePart(path)) < 0)
        return CreateDirectoryPath(path);
    return bool(CreateEmptyFile(path));
}

Variant CXFile::CopyTo(QString newPath, Variant failIfExists)
{
    const QString path = GetPath();
    if (newPath.isEmpty() || !PathEntryExists(path) || IsFolderPath(path))
        return {};
    QString parent;
    GetParentPath(parent, newPath);
    // The result is not tested here; if the folder is still missing, the copy below fails and the
    // script gets an empty value.
    if (!parent.isEmpty() && !IsFolderPath(parent))
        CreateDirectoryPath(parent);
    // Without the second argument an existing target is refused; a script must pass false to
    // replace it.
    const ExistingTarget existing
        = VariantToBool(failIfExists, true) ? ExistingTarget::Refuse : ExistingTarget::Replace;
    if (!CopyPath(path, newPath, existing))
        return {};
    return Variant(DispatchPtr(new CXFile(newPath)));
}

bool CXFile::Touch()
{
    return TouchFile(GetPath());
}

int CXFile::ListCompare(const AutomationObject& other) const
{
    // The cast is unchecked, so the caller must pass another CXFile. Paths that differ only in
    // case compare as equal.
    return GetPath().compare(static_cast<const CXFile&>(other).GetPath(), Qt::CaseInsensitive);
}

Variant OpenFileInEditor(const QString& path, const COpenOptions& options)
{
    // Callers on any thread can use this: the open goes through main window messages, and the
    // editor object is made in a user-interface call. A zero answer means no document was opened
    // and gives an empty value.
    const MessageResult document = SendMainFrameMessage(WM_IDE_OPEN_FILE, WParam(&options), LParam(&path));
    if (!document)
        return {};
    auto* view
        = reinterpret_cast<CDocumentView*>(SendMainFrameMessage(WM_IDE_GET_DOCUMENT_VIEW, 0, document));
    DispatchRef<CXEditor> editor;
    RunOnUiThread([&] { editor = EditorObjectOfLiveView(view); });
    return editor ? Variant(DispatchPtr(editor)) : Variant();
}

CEditorsDoc* FindOpenEditorsDocument(const QString& path)
{
    if (path.isEmpty())
        return nullptr;
    // The cast turns an open document of another kind into null, so callers see only editor
    // documents.
    auto* document = dynamic_cast<CEditorsDoc*>(
        reinterpret_cast<CDocument*>(SendMainFrameMessage(WM_IDE_FIND_DOCUMENT, 0, LParam(&path))));
    return CEditorsDoc::IsLive(document) ? document : nullptr;
}

bool IsOpenAsDocument(const QString& path)
{
    bool open = false;
    // The pointer is reduced to a yes or no inside the call, so it never leaves the user-interface
    // thread.
    RunOnUiThread([&] { open = FindOpenEditorsDocument(path) != nullptr; });
    return open;
}

QString PathOfArgument(const Variant& value)
{
    // Text is tried first; a file object is looked for only when the value gives no text.
    const QString text = VariantToString(value);
    if (!text.isEmpty())
        return text;
    if (const auto* file = VariantToObjectOf<CXFile>(value, CXFile::classCXFile))
        return file->GetPath();
    return {};
}

QString QuotedPathText(const QString& path)
{
    QString text;
    // Room for the path and its two quotes; each escape makes the text one longer and may grow it
    // further.
    text.reserve(path.size() + 2);
    text += u'"';
    for (const QChar c : path) {
        // Every character that ends or bends a script string is escaped.
        if (c == u'\\' || c == u'"')
            text += u'\\';
        // Line breaks are written as a backslash and a letter, so the result stays on one line and
        // PathFromQuotedText can restore them.
        if (c == u'\n')
            text += u"\\n"_s;
        else if (c == u'\r')
            text += u"\\r"_s;
        else
            text += c;
    }
    text += u'"';
    return text;
}

QString PathFromQuotedText(const QString& quoted)
{
    QString text = quoted;
    // The opening quote is optional, so plain unquoted text is accepted too.
    if (text.startsWith(u'"'))
        text.remove(0, 1);
    QString path;
    path.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Only a quote at the very end closes the text; one in the middle is copied as part of the
        // path.
        if (c == u'"' && i + 1 == text.size())
            break;
        if (c == u'\\' && i + 1 < text.size()) {
            const QChar next = text[i + 1];
            // Just the four escapes that QuotedPathText writes are decoded. In C:\temp the
            // backslash is kept because \t is not one of them, while C:\\temp gives a single
            // backslash. A backslash at the very end is kept as well.
            if (next == u'\\' || next == u'"' || next == u'n' || next == u'r') {
                path += next == u'n' ? QChar(u'\n') : next == u'r' ? QChar(u'\r') : next;
                // Steps over the second character of the pair, so an escaped quote at the end is
                // not taken for the closing one.
                ++i;
                continue;
            }
        }
        path += c;
    }
    return path;
}
