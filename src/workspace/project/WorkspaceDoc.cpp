/*
 * Loads, changes, saves and closes the open project, and keeps the panel and the event scripts
 * informed. Opening runs from OnOpenDocument through LoadFromBytes to LoadProject, and only then
 * reopens editors and tells the listener; saving runs from OnSaveDocument through StoredBytes to
 * StoreProject, and then writes the bytes in one go. The load and store methods must keep the same
 * record order, with the file's version deciding which parts are present. Package list changes run
 * on the user-interface thread, and m_modified tells SaveModified whether there is anything to
 * write.
 */
#include "workspace/project/WorkspaceDoc.h"

#include "base/FileNames.h"
#include "base/FileUtilities.h"
#include "base/FolderLayout.h"
#include "base/MainFrameLink.h"
#include "base/MainFrameRequests.h"
#include "base/ScriptArguments.h"
#include "documents/FileState.h"
#include "platform/Archive.h"
#include "platform/MessageBox.h"
#include "platform/MessageHub.h"
#include "platform/PathHelpers.h"
#include "platform/SaveWholeFile.h"
#include "scripthost/EventScripts.h"
#include "workspace/project/Package.h"
#include "workspace/project/WorkspaceLinks.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;
using namespace platform;

CWorkspaceDoc* g_currentProject = nullptr;

namespace {

IProjectListener* g_projectListener = nullptr;
// Outlives the document: closing or destroying a project leaves it set.
QString g_lastProjectPath;

const QString OnSaveProject = u"\\EventHandlers\\Project\\onSaveProject.script"_s;
const QString OnCloseProject = u"\\EventHandlers\\Project\\onCloseProject.script"_s;
const QString OnProjectClosed = u"\\EventHandlers\\Project\\onProjectClosed.script"_s;
const QString OnNewProject = u"\\EventHandlers\\Project\\onNewProject.script"_s;
const QString OnSaveWindows = u"\\EventHandlers\\Project\\onSaveWindows.script"_s;
const QString OnLoadWindows = u"\\EventHandlers\\Project\\onLoadWindows.script"_s;

QString NewerProjectText()
{
    return u"This project file was created by a newer version of this program. "
           "It cannot be opened by this version."_s;
}

// The listener is the workspace panel, whose trees are widgets: a script
// on its own thread that changes the packages has the panel told on the
// user-interface thread, and waits for it meanwhile.
void TellListener(const std::function<void(IProjectListener&)>& tell)
{
    // The pointer is tested inside the call, on the thread that then uses it. Capturing by
    // reference relies on the call not returning before the function has run.
    MessageHub::Instance().RunOnUiThread([&] {
        if (g_projectListener)
            tell(*g_projectListener);
    });
}

void PostProjectChanged()
{
    PostAppEventDispatch(DispatchPtr(), u"project.changed"_s);
}

// A source-control name from the project file names a folder under the
// Tools folder's "Source Control"; anything that could lead elsewhere counts
// as none.
bool IsPlainFolderName(const QString& name)
{
    // Names such as "..", "a/b" or "C:x" are refused, because the name is joined into a script
    // path by IsFileInSourceControl.
    return !name.isEmpty() && name != u"."_s && name != u".."_s && !name.contains(u'/')
        && !name.contains(u'\\') && !name.contains(u':');
}

// The editor list of the file has no place for the kind a file was open
// in, so the kinds that differ from the extension's live in a property, one
// line per entry of the list; none when every entry opens by its extension.
// Older files and readers keep working: they open such a file by its extension.
const QString EditorKindsProperty = u"Open Editor Kinds"_s;

QStringList StoredEditorKinds(const CPropertyMap& properties)
{
    // Without the property the list is empty, and looking up a place in it gives an empty kind.
    const Variant* stored = properties.Find(EditorKindsProperty);
    return stored ? stored->ToText().ValueOr(QString()).split(u'\n') : QStringList();
}

void StoreEditorKinds(CPropertyMap& properties, QStringList kinds)
{
    // A kind name with a line end cannot be kept; its file opens by its extension.
    for (QString& kind : kinds)
        if (kind.contains(u'\n'))
            kind.clear();
    // This also holds for an empty list, so saving without editors removes an old property. Three
    // editors of which only the second has the kind "Form" are stored as "\nForm\n", which splits
    // back into three entries.
    if (std::all_of(kinds.cbegin(), kinds.cend(), [](const QString& kind) { return kind.isEmpty(); }))
        properties.Remove(EditorKindsProperty);
    else
        properties.Set(EditorKindsProperty, Variant(kinds.join(u'\n')));
}

} // namespace

void SetProjectListener(IProjectListener* listener)
{
    g_projectListener = listener;
}

IProjectListener* ProjectListener()
{
    return g_projectListener;
}

bool ProjectAcceptsChanges()
{
    return g_currentProject && !g_currentProject->IsReadOnlyFile();
}

bool IsProjectFileReadOnly(const QString& path)
{
    // A file that does not exist yet counts as writable, so a first save to a new path is not
    // refused.
    return QFileInfo::exists(path) && IsReadOnlyFile(path);
}

QString LastProjectPath()
{
    return g_lastProjectPath;
}

void SetLastProjectPath(const QString& path)
{
    g_lastProjectPath = path;
}

CWorkspaceDoc::CWorkspaceDoc()
{
    g_currentProject = this;
}

CWorkspaceDoc::~CWorkspaceDoc()
{
    m_properties.Clear();
    m_packages.clear();
    // Another document may have been constructed meanwhile and taken over the pointer; it must not
    // be cleared then.
    if (g_currentProject == this)
        g_currentProject = nullptr;
    // Posted after the pointer is reset, so that a handler does not find this dying project
    // through it.
    PostProjectChanged();
}

void CWorkspaceDoc::SetPathName(const QString& path)
{
    QString full;
    // A path that cannot be resolved is kept as given.
    m_pathName = GetFullLongPathName(full, path) ? full : path;
    QString base;
    QString extension;
    SplitFileName(m_pathName, base, extension);
    SetTitle(base);
    g_lastProjectPath = m_pathName;
}

void CWorkspaceDoc::SetTitle(const QString& title)
{
    m_title = title;
    MainFrameRequests().SetTitleText(2, u" - "_s + title);
}

bool CWorkspaceDoc::IsReadOnlyFile() const
{
    return !m_pathName.isEmpty() && IsProjectFileReadOnly(m_pathName);
}

// The list changes on the user-interface thread, where the panel reads it
// while it fills its trees; a script on its own thread waits meanwhile.
bool CWorkspaceDoc::AddPackage(CXPackage* package)
{
    bool added = false;
    MessageHub::Instance().RunOnUiThread([&] {
        // Tested in the same user-interface call as the insertion, so two scripts adding the same
        // package at once cannot both succeed.
        if (!package || IsReadOnlyFile() || HasPackage(package))
            return;
        m_packages.emplace_back(package);
        m_modified = true;
        TellListener([package](IProjectListener& listener) { listener.OnPackageAdded(*package); });
        added = true;
    });
    return added;
}

bool CWorkspaceDoc::RemovePackage(CXPackage* package)
{
    bool removed = false;
    MessageHub::Instance().RunOnUiThread([&] {
        if (IsReadOnlyFile())
            return;
        const auto it = std::find_if(m_packages.begin(), m_packages.end(),
            [package](const auto& held) { return held.get() == package; });
        if (it == m_packages.end())
            return;
        // Kept alive until the listener has let it go.
        const DispatchRef<CXPackage> kept = *it;
        // Erased before the listener is told, so a listener that reads Packages() sees the list
        // without it.
        m_packages.erase(it);
        m_modified = true;
        TellListener([package](IProjectListener& listener) { listener.OnPackageRemoved(*package); });
        removed = true;
    });
    return removed;
}

bool CWorkspaceDoc::HasPackage(const CXPackage* package) const
{
    return std::any_of(
        m_packages.begin(), m_packages.end(), [package](const auto& held) { return held.get() == package; });
}

bool CWorkspaceDoc::HoldsFile(const QString& path) const
{
    return std::any_of(m_packages.begin(), m_packages.end(),
        [&path](const auto& package) { return package->ContainsFile(path) || package->IsShownFile(path); });
}

void CWorkspaceDoc::RemoveAllPackages()
{
    MessageHub::Instance().RunOnUiThread([this] {
        // The swap empties the list first, while the local vector keeps the packages alive until
        // the listener has heard of each one.
        std::vector<DispatchRef<CXPackage>> removed;
        removed.swap(m_packages);
        TellListener([&removed](IProjectListener& listener) {
            for (const auto& package : removed)
                listener.OnPackageRemoved(*package);
        });
    });
}

void CWorkspaceDoc::NotifyPackageChanged(CXPackage& package)
{
    TellListener([&package](IProjectListener& listener) {
        // The package stays in m_packages throughout; only the listener sees it go and come back.
        listener.OnPackageRemoved(package);
        listener.OnPackageAdded(package);
    });
}

bool CWorkspaceDoc::SetProperty(const QString& name, const Variant& value)
{
    if (IsReadOnlyFile() || name.isEmpty())
        return false;
    m_properties.Set(name, value);
    m_modified = true;
    return true;
}

bool CWorkspaceDoc::GetProperty(const QString& name, Variant& value) const
{
    const Variant* stored = m_properties.Find(name);
    // VT_ERROR is how automation marks an omitted argument, so such a stored value counts as
    // absent.
    if (!stored || stored->IsEmpty() || stored->BaseType() == VT_ERROR)
        return false;
    value = *stored;
    return true;
}

bool CWorkspaceDoc::ClearProperty(const QString& name, Variant& value)
{
    if (IsReadOnlyFile())
        return false;
    std::optional<Variant> removed = m_properties.Remove(name);
    if (!removed)
        return false;
    // Reached only when an entry was removed; otherwise the caller's value stays as it was.
    value = std::move(*removed);
    return true;
}

void CWorkspaceDoc::SetSourceControl(const QString& name)
{
    // Setting the name already in use posts no event.
    if (name == m_sourceControl)
        return;
    m_sourceControl = name;
    PostProjectChanged();
}

bool CWorkspaceDoc::IsFileInSourceControl(const QString& path) const
{
    if (!IsPlainFolderName(m_sourceControl))
        return true;
    const QString script = PathHelpers::Join(
        GetToolsFolder(), u"Source Control/"_s + m_sourceControl + u"/inDatabase.script"_s);
    Variant answer;
    const Variant argument(path);
    // A script that does not run counts as "in source control", like having no system at all; one
    // that runs but answers with something that is no boolean counts as "not in it".
    if (!RunScriptOnEvent(script, &answer, &argument))
        return true;
    return answer.ToBool().ValueOr(false);
}

void CWorkspaceDoc::Serialize(Archive& archive)
{
    if (archive.IsLoading())
        LoadProject(archive);
    else
        StoreProject(archive);
}

QByteArray CWorkspaceDoc::StoredBytes()
{
    // Not a pure read: storing runs the onSaveWindows script, rewrites the editor kinds property
    // and clears m_modified. A caller that does not get the bytes to disk has to put the flag
    // back, as OnSaveDocument does.
    QByteArray bytes;
    Archive archive(ArchiveMode::Store, &bytes);
    Serialize(archive);
    return bytes;
}

void CWorkspaceDoc::LoadProject(Archive& archive)
{
    const qint32 version = archive.ReadLong();
    if (version > FileVersion || version < 0)
        archive.Fail(NewerProjectText());
    // Each version only adds parts: a version 3 file holds packages and editors, version 6 adds
    // the properties and version 7 the source-control name. Parts missing from an older file keep
    // the values the document already has.
    if (version >= 1)
        LoadPackages(archive, version);
    if (version >= 2)
        LoadEditors(archive, version);
    if (version >= 6)
        m_properties.Load(archive);
    if (version >= 7)
        m_sourceControl = archive.ReadString();
}

void CWorkspaceDoc::LoadPackages(Archive& archive, qint32 version)
{
    // Each entry holds at least its record's version.
    const qint32 count = archive.ReadLong();
    // With 100 bytes left, a count above 25 is refused before any package is made.
    if (count < 0 || count > archive.BytesLeft() / 4)
        archive.Fail(u"The project file is damaged: it lists %1 packages."_s.arg(count));
    for (qint32 i = 0; i < count; ++i) {
        // Records carry a class tag from version 4 on, and the class it names changed with version
        // 5. Older records start without one, so reading a tag there would consume package data.
        if (version >= 5)
            archive.ReadClassTag(&CXPackage::classCXPackage);
        else if (version == 4)
            archive.ReadClassTag(&CPackage::classCPackage);
        // Whatever class the tag named, the record is read into a CXPackage. The package gets the
        // project's path before it reads its record, and joins the list only after its paths are
        // checked.
        DispatchRef<CXPackage> package(new CXPackage);
        package->SetProjectPath(m_pathName);
        package->Serialize(archive);
        package->CheckPaths();
        m_packages.push_back(std::move(package));
    }
}

void CWorkspaceDoc::LoadEditors(Archive& archive, qint32 version)
{
    // The version test must come first: files before version 4 have no such number, and reading
    // one would eat into the first path.
    m_maximized = version >= 4 && archive.ReadLong() != 0;
    m_scriptRestoresWindows = RunScriptOnEventBool(OnLoadWindows);
    m_editors.clear();
    // The place counts skipped entries too, because the stored kinds are looked up by it. If the
    // second of three files is gone, the other two keep places 0 and 2.
    for (qsizetype place = 0;; ++place) {
        const QString path = archive.ReadString();
        if (path.isEmpty())
            break;
        // Read even for an entry that is then skipped; otherwise the next path would be read from
        // inside this window state.
        const QByteArray state = archive.ReadRaw(WindowStateSize);
        if (m_scriptRestoresWindows || !QFileInfo::exists(path))
            continue;
        // The kind stays empty for now, since the properties that hold it come later in the file.
        // RestoreEditors fills it in.
        m_editors.push_back({ place, { path, state, QString() } });
    }
}

// Editors open only once the whole file has read well, so a damaged file
// leaves no windows behind.
void CWorkspaceDoc::RestoreEditors()
{
    const QStringList kinds = StoredEditorKinds(m_properties);
    const auto& restore = WorkspaceLinks().restoreEditor;
    for (auto& [place, editor] : m_editors) {
        if (!restore)
            break;
        // A place beyond the stored list gives an empty kind, which opens the file by its
        // extension.
        editor.kind = kinds.value(place);
        restore(editor, m_maximized);
    }
    m_editors.clear();
}

void CWorkspaceDoc::StoreProject(Archive& archive)
{
    archive.WriteLong(FileVersion);
    archive.WriteLong(qint32(m_packages.size()));
    for (const auto& package : m_packages) {
        package->SetProjectPath(m_pathName);
        archive.WriteClassTag(CXPackage::classCXPackage);
        package->Serialize(archive);
    }
    StoreEditors(archive);
    // Must follow StoreEditors, which updates the editor kinds inside these properties; stored
    // earlier, they would describe the editors of the previous save.
    m_properties.Store(archive);
    archive.WriteString(m_sourceControl);
    // Cleared when the bytes are made, before they are on disk; OnSaveDocument restores it if
    // writing fails.
    m_modified = false;
}

void CWorkspaceDoc::StoreEditors(Archive& archive)
{
    const auto& openEditors = WorkspaceLinks().openEditors;
    bool maximized = true;
    std::vector<CProjectEditorState> editors;
    // The script runs whether or not the link is set. When it answers true it has taken over the
    // windows, and an empty editor list is written.
    if (!RunScriptOnEventBool(OnSaveWindows) && openEditors)
        editors = openEditors(maximized);
    archive.WriteLong(maximized ? 1 : 0);
    QStringList kinds;
    for (const CProjectEditorState& editor : editors) {
        // An empty path would end the list on reading, and a state of another size would shift
        // everything after it. Skipped entries add no kind either, so kinds and places stay in
        // step.
        if (editor.path.isEmpty() || editor.windowState.size() != WindowStateSize)
            continue;
        archive.WriteString(editor.path);
        archive.WriteRaw(editor.windowState);
        kinds.append(editor.kind);
    }
    // The empty path that LoadEditors takes as the end of the list.
    archive.WriteString(QString());
    StoreEditorKinds(m_properties, kinds);
}

FileResult CWorkspaceDoc::LoadFromBytes(const QByteArray& bytes)
{
    // A file fresh from CreateProjectFile has no bytes, not even a version, and must open as an
    // empty project. Nothing held before is cleared here and packages are appended, so loading
    // expects a new document.
    if (bytes.isEmpty())
        return FileResult::Success();
    const FileResult result = Archive::Load(bytes, [this](Archive& archive) {
        AllowStoredValueClasses(archive,
            { &CXPackage::classCXPackage, &CPackage::classCPackage,
                &CJavaApplicationPackage::classCJavaApplicationPackage,
                &CJavaAppletPackage::classCJavaAppletPackage });
        LoadProject(archive);
    });
    // The load may fail after some packages were already added, so these partial contents are
    // dropped.
    if (!result) {
        m_packages.clear();
        m_properties.Clear();
        m_sourceControl.clear();
        m_editors.clear();
    }
    return result;
}

FileResult CWorkspaceDoc::OnOpenDocument(const QString& path)
{
    // Set before loading, because LoadPackages hands m_pathName to every package it reads.
    SetPathName(path);
    QFile file(m_pathName);
    if (!file.open(QIODevice::ReadOnly))
        return FileResult::Failure(
            u"The project \"%1\" could not be opened: %2"_s.arg(path, file.errorString()));
    const FileResult result = LoadFromBytes(file.readAll());
    if (!result)
        return result;
    m_modified = false;
    RestoreEditors();
    PostProjectChanged();
    // Called directly and not through TellListener, so this method has to run on the
    // user-interface thread. It comes after the load because the packages read from the file were
    // not announced one by one.
    if (g_projectListener)
        g_projectListener->OnProjectOpened(*this);
    g_lastProjectPath = m_pathName;
    return FileResult::Success();
}

FileResult CWorkspaceDoc::OnSaveDocument(const QString& path)
{
    if (IsProjectFileReadOnly(path))
        return FileResult::Failure(u"The project file is read-only."_s);
    // Runs before the bytes are made, so what the script changes in the project is part of this
    // save.
    NotifyScriptFile(OnSaveProject);
    // Taken after the script, whose changes count, and before StoredBytes, which clears the flag.
    const bool wasModified = m_modified;
    const QByteArray bytes = StoredBytes();
    FileResult result = SaveWholeFile(path, bytes);
    if (!result) {
        m_modified = wasModified;
        result.message = u"The project could not be saved to \"%1\": %2"_s.arg(path, result.message);
    }
    return result;
}

FileResult CWorkspaceDoc::SaveModified()
{
    if (IsReadOnlyFile() || !m_modified)
        return FileResult::Success();
    return OnSaveDocument(m_pathName);
}

FileResult CWorkspaceDoc::CreateProjectFile(const QString& path)
{
    const QString folder = PathHelpers::Directory(path);
    // A bare file name such as "demo.pxv" has no separator and is refused.
    if (PathHelpers::FindLastSeparator(path) < 0)
        return FileResult::Failure(u"The project path \"%1\" names no folder."_s.arg(path));
    if (!QFileInfo(folder).isDir() && !CreateDirectoryPath(folder))
        return FileResult::Failure(u"The folder \"%1\" could not be created."_s.arg(folder));
    SetPathName(path);
    SetTitle(PathHelpers::FileName(m_pathName));
    QFile file(m_pathName);
    // An existing file is left untouched. NewOnly makes the open fail, and not truncate, if a file
    // appears between the test and the open.
    if (!file.exists() && !file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return FileResult::Failure(
            u"The project file \"%1\" could not be created: %2"_s.arg(m_pathName, file.errorString()));
    file.close();
    // The file on disk is still empty, so the flag makes the next SaveModified write real
    // contents.
    m_modified = true;
    NotifyScriptFile(OnNewProject);
    g_lastProjectPath = m_pathName;
    return FileResult::Success();
}

bool CWorkspaceDoc::OnCloseDocument()
{
    return Close(true);
}

bool CWorkspaceDoc::CloseProject()
{
    return Close(false);
}

bool CWorkspaceDoc::Close(bool saveProject)
{
    // While the program shuts down the editors were asked already.
    const auto& saveEditors = WorkspaceLinks().saveModifiedEditors;
    // A refusal stops the close before the project is saved or the listener told, so the caller
    // must keep the project open when this returns false.
    if (saveEditors && !IsMainFrameShuttingDown() && !saveEditors())
        return false;
    // Saves even an unmodified project, since open editors and their window states do not set the
    // flag. A failed save is shown to the user but does not stop the close.
    if (saveProject && !IsReadOnlyFile())
        if (const FileResult saved = OnSaveDocument(m_pathName); !saved)
            DoMessageBox(saved.message, MB_OK | MB_ICONEXCLAMATION);
    if (g_projectListener) {
        // The script runs while the listener still shows the project, and only if there is a
        // listener. The document itself is not destroyed here.
        NotifyScriptFile(OnCloseProject);
        g_projectListener->OnProjectClosing(*this);
    }
    return true;
}
