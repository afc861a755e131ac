#pragma once

#include "platform/FileResult.h"
#include "platform/automation/DispatchRef.h"
#include "platform/automation/Variant.h"
#include "workspace/project/ProjectRecords.h"
#include "workspace/project/WorkspaceLinks.h"

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

class CWorkspaceDoc;
class CXPackage;

namespace platform {
class Archive;
}

// Who shows the open project (the workspace bar): told when a project opens
// or closes and when packages join or leave it. Registered by the panel that
// implements it; null while there is none, and then nobody is told.
class IProjectListener {
public:
    virtual ~IProjectListener() = default;
    virtual void OnProjectOpened(CWorkspaceDoc& project) = 0;
    virtual void OnProjectClosing(CWorkspaceDoc& project) = 0;
    virtual void OnPackageAdded(CXPackage& package) = 0;
    virtual void OnPackageRemoved(CXPackage& package) = 0;
};
void SetProjectListener(IProjectListener* listener);
IProjectListener* ProjectListener();

// The open project: one `.pxv` file listing the build packages, the editors
// that were open with their window states, named script properties and the
// source-control system in use. At most one exists (g_currentProject points
// at it from construction to destruction). While its file is read-only on
// disk every change is refused and it is never saved. It is saved without
// asking: on close, on opening another project, whenever asked. A save goes
// to a temporary file renamed over the old one, so a failed save (a full
// disk) keeps the old file whole. User-interface thread; scripts reach it
// through the Project and Package objects on their own thread, unlocked.
class CWorkspaceDoc {
public:
    static constexpr qint32 FileVersion = 7;
    static constexpr int WindowStateSize = 64;

    CWorkspaceDoc();
    ~CWorkspaceDoc();
    CWorkspaceDoc(const CWorkspaceDoc&) = delete;
    CWorkspaceDoc& operator=(const CWorkspaceDoc&) = delete;

    const QString& GetPathName() const noexcept { return m_pathName; }
    const QString& GetTitle() const noexcept { return m_title; }
    bool IsModified() const noexcept { return m_modified; }
    void SetModifiedFlag(bool modified) noexcept { m_modified = modified; }
    // The full path; the title becomes the file's name without its extension.
    void SetPathName(const QString& path);
    void SetTitle(const QString& title);
    // The project file exists and may not be written.
    bool IsReadOnlyFile() const;

    // Packages, in the order of the file and of addition; the project holds
    // one reference on each.
    const std::vector<platform::DispatchRef<CXPackage>>& Packages() const noexcept { return m_packages; }
    bool AddPackage(CXPackage* package);
    bool RemovePackage(CXPackage* package);
    bool HasPackage(const CXPackage* package) const;
    // Whether one of the packages holds the file: one of its sources, or a
    // file its project views show.
    bool HoldsFile(const QString& path) const;
    // Empties the package list without marking the project modified.
    void RemoveAllPackages();
    // Tells the listener that a package's display changed (removed, then added).
    void NotifyPackageChanged(CXPackage& package);

    // Named properties. Set and Clear are refused while read-only; Get leaves
    // `value` (the caller's default) alone for an absent, empty or error value.
    bool SetProperty(const QString& name, const platform::Variant& value);
    bool GetProperty(const QString& name, platform::Variant& value) const;
    bool ClearProperty(const QString& name, platform::Variant& value);
    const CPropertyMap& Properties() const noexcept { return m_properties; }

    const QString& SourceControl() const noexcept { return m_sourceControl; }
    void SetSourceControl(const QString& name);
    // Asks the source-control system's "inDatabase.script"; true without one.
    bool IsFileInSourceControl(const QString& path) const;

    // Reads or writes the whole project file.
    void Serialize(platform::Archive& archive);
    // The file's bytes as a save would write them.
    QByteArray StoredBytes();

    // Reads a project file's bytes (none: an empty project); on failure the
    // project is left empty.
    platform::FileResult LoadFromBytes(const QByteArray& bytes);
    // Opens the project file at `path` (a zero-length file is an empty project).
    platform::FileResult OnOpenDocument(const QString& path);
    // Saves to `path`; false while read-only or when the file could not be written.
    platform::FileResult OnSaveDocument(const QString& path);
    // Saves a modified, writable project to its own path.
    platform::FileResult SaveModified();
    // Makes a new project file at a path that does not exist yet.
    platform::FileResult CreateProjectFile(const QString& path);
    // Closes: saves editors, then (when writable) the project itself.
    bool OnCloseDocument();
    // Closes without saving the project itself.
    bool CloseProject();

private:
    void LoadProject(platform::Archive& archive);
    void StoreProject(platform::Archive& archive);
    void LoadPackages(platform::Archive& archive, qint32 version);
    void LoadEditors(platform::Archive& archive, qint32 version);
    void StoreEditors(platform::Archive& archive);
    bool Close(bool saveProject);
    void RestoreEditors();

    QString m_pathName;
    QString m_title;
    std::vector<platform::DispatchRef<CXPackage>> m_packages; // each held once
    CPropertyMap m_properties;
    QString m_sourceControl;
    bool m_modified = false;
    bool m_maximized = false; // the editors of the file are restored maximized
    bool m_scriptRestoresWindows = false;
    // Editors read by the last load, restored after it succeeds, each with
    // its place in the file's list (the kinds are kept by place).
    std::vector<std::pair<qsizetype, CProjectEditorState>> m_editors;
};

extern CWorkspaceDoc* g_currentProject;

// Whether a project is open and its file may be written.
bool ProjectAcceptsChanges();
// A project file that exists and may not be written.
bool IsProjectFileReadOnly(const QString& path);

// The last project path: the project reopened at the next start.
QString LastProjectPath();
void SetLastProjectPath(const QString& path);
