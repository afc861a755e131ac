#pragma once

#include "documents/CommandState.h"
#include "documents/Document.h"
#include "documents/FileLock.h"
#include "documents/FileState.h"
#include "documents/SaveKind.h"
#include "platform/automation/Variant.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class CByteSource;

// How a file is read: for the user (wait cursor, repair prompts, reformatting
// and folding as set) or quietly, for tools and tests.
enum class LoadMode { Interactive, Quiet };

// The base of every document that edits a file in an editor window. It owns
// everything about the file as a file: opening it with or without write
// access, the lock that keeps other instances from writing it, saving in
// place, Save As and Save Copy As, automatic saving, the backup copy that lets
// the user discard automatic saves, copies into a backup folder, the title
// with its modified mark, the read-only watch, the close-time scripts and the
// named properties that scripts attach. The text itself is the derived
// class's (CSourceDoc). UI thread only.
class CEditorsDoc : public CDocument {
public:
    static const platform::RuntimeClass classCEditorsDoc;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCEditorsDoc; }

    CEditorsDoc();
    ~CEditorsDoc() override;

    // ---- program-wide state ----
    // Every CEditorsDoc in existence, in creation order; a pointer is alive
    // exactly while it is listed.
    static const std::vector<CEditorsDoc*>& LiveDocuments();
    static bool IsLive(const CEditorsDoc* document);
    // A document inside a panel (an output tab's) is none of the user's
    // documents: the lists of live documents leave it out.
    void LeaveLiveDocuments();
    // Paths written by an automatic save while their document stays modified.
    static QSet<QString>& AutoSavedPaths();
    // Files the program created empty for a new document: 0 until something
    // was saved into them, 1 afterwards.
    static QHash<QString, int>& PlaceholderPaths();

    // ---- the operations of the base document ----
    // The one save of the document's text: false when it did not happen
    // (refused, failed, cancelled). A save with nothing to write (a named,
    // unmodified document) is done.
    virtual bool Save(SaveKind kind, const QString& path = QString()) = 0;
    // The generic document's entry points, all through Save.
    bool DoFileSave() final { return Save(SaveKind::User); }
    bool DoSave(const QString& path, bool replace) final
    {
        return Save(replace ? SaveKind::As : SaveKind::Copy, path);
    }
    bool OnSaveDocument(const QString& path) final;
    virtual bool LoadFile(const QString& path, LoadMode mode);
    virtual bool RunCloseScripts();
    // Neither reloaded, emptied, loaded, saved nor closed just now.
    bool IsIdle() const override;
    virtual void BackupTo(const QString& folder);
    // Where BackupTo copies the document in a folder (the path made relative,
    // "Unsaved Files/<title>" for a document never saved); empty for a file
    // that lies inside the folder itself.
    QString BackupTarget(const QString& folder) const;
    // The name a save offers a document never saved: the file given to
    // ProposeSaveFile, else its title with the kind's extension.
    QString DefaultSaveName() const;
    // For a document that holds the text of a file it may not write: a save
    // starts at that file (a path), as the user knows the text by it.
    void ProposeSaveFile(const QString& path) { m_proposedSaveFile = path; }
    const QString& ProposedSaveFile() const noexcept { return m_proposedSaveFile; }
    // Writes the unsaved text, the edits a view holds of its own included,
    // to a read-only copy at the path; false when it could not.
    virtual bool WriteCopy(const QString& path);
    virtual int GetLineEndMode() const { return 0; }
    virtual void SetLineEndMode(int) { }
    virtual bool RestoreBackup();
    virtual void DeleteBackupFile();
    virtual void MakeBackupCopy();
    virtual bool IsEditingDisabled() const { return !m_editingAllowed; }
    virtual bool LockFile();
    virtual bool UnlockFile();
    virtual void Preprocess() { }
    // Tells the views when the permission changes; before it is withdrawn,
    // views holding edits of their own store them (SaveDerivedFile), and it
    // stays while one cannot.
    virtual void SetEditingAllowed(bool allowed);
    virtual bool IsEditingAllowed() const { return m_editingAllowed; }
    virtual bool IsReadOnlyFile() const { return m_readOnlyFile; }
    virtual bool IsViewVisible() const;

    // ---- CDocument ----
    void SetTitle(const QString& title) override;
    void SetPathName(const QString& path, bool addToRecent) override;
    // The text is not what the file holds (or only an automatic save wrote
    // it), or a view holds edits not yet stored into it.
    bool IsModified() const override;
    bool ChangedSinceBackup() const noexcept { return m_changedSinceBackup; }
    void SetModifiedFlag(bool modified) override;
    bool OnNewDocument() override;
    bool OnOpenDocument(const QString& path) override;
    void OnCloseDocument() override;
    void OnIdle() override;
    // Compares the file with what was read and reloads or asks (CSourceDoc).
    virtual bool CheckOutsideChange(bool force);

    // ---- commands of the document, offered after its view's own ----
    static constexpr int SaveCommand = 57603;
    static constexpr int SaveAsCommand = 57604;
    static constexpr int SaveCopyAsCommand = 57611;
    static constexpr int OpenAboveCommand = 40289;
    void OnFileSave();
    bool IsSaveEnabled() const;
    void OnFileSaveAs();
    void OnFileSaveCopyAs();
    // The Open dialog in this file's folder (WM_IDE_OPEN_FILE_IN), for files of
    // its own kind when `ownKindOnly` (Ctrl held); a linked document forwards it.
    void OnOpenAbove(bool ownKindOnly);
    bool IsOpenAboveEnabled() const;
    // A document kind adds its own commands after these.
    virtual bool OnCommand(int id);
    virtual std::optional<CCommandState> UpdateCommand(int id);

    // ---- named properties (WM_IDE_SET/GET/REMOVE_PROPERTY) ----
    using PropertyMap = std::map<QString, platform::Variant>;
    void SetProperty(const QString& name, const platform::Variant& value);
    // Nothing for an absent name or an empty value.
    std::optional<platform::Variant> GetProperty(const QString& name) const;
    std::optional<platform::Variant> RemoveProperty(const QString& name);
    const PropertyMap& Properties() const noexcept { return m_properties; }
    PropertyMap& PropertiesForLoad() noexcept { return m_properties; }

    // ---- state read by other parts ----
    CEditorsDoc* GetLinkedDocument() const;
    // The path the document had before its last change of path ("editor.rename").
    const QString& PreviousPath() const noexcept { return m_previousPath; }
    void SetLinkedDocument(CEditorsDoc* document) noexcept { m_linkedDocument = document; }
    bool IsReady() const noexcept { return m_ready; }
    bool IsReloading() const noexcept { return m_reloading; }
    bool IsRereading() const noexcept { return m_rereading; }
    bool IsSaving() const noexcept { return m_saving; }
    bool IsClosing() const noexcept { return m_closing; }
    bool IsPendingSave() const noexcept { return m_pendingSave; }
    bool IsNewDocument() const noexcept { return m_newDocument; }
    void SetNewDocument(bool isNew) noexcept { m_newDocument = isNew; }
    bool IsLockHeld() const noexcept { return m_lockHeld; }
    bool HasOpenLock() const noexcept { return m_lockFile && m_lockFile->IsOpen(); }
    const QString& BackupPath() const noexcept { return m_backupPath; }
    const CFileStamp& RecordedStamp() const noexcept { return m_recordedStamp; }
    void SetRecordedStamp(const CFileStamp& stamp) noexcept { m_recordedStamp = stamp; }
    const QString& TitleSuffix() const noexcept { return m_titleSuffix; }
    void SetTitleSuffix(const QString& suffix) { m_titleSuffix = suffix; }
    // The bracketed kind text of a document opened as a given type ("[txt]").
    const QString& TypeTag() const noexcept { return m_typeTag; }
    void SetTypeTag(const QString& tag) { m_typeTag = tag; }
    // The title with the modified mark, as SetModifiedFlag builds it.
    QString BuildTitle() const;

protected:
    // Reads the file's bytes (perhaps none) into the document (the archive
    // load). False (with a message already given) when it cannot.
    virtual bool ReadContents(const QString& path, CByteSource& bytes);
    bool RepairOnLoad() const noexcept { return m_repairOnLoad; }
    void SetReady(bool ready) noexcept { m_ready = ready; }
    void SetReloading(bool on) noexcept { m_reloading = on; }
    void SetRereading(bool on) noexcept { m_rereading = on; }
    void SetSaving(bool on) noexcept { m_saving = on; }
    void SetPendingSave(bool on) noexcept { m_pendingSave = on; }
    void SetChangedSinceBackup(bool changed) noexcept { m_changedSinceBackup = changed; }
    // The text as it stands is what the file holds (a save or a load): not
    // modified, whether or not editing is allowed.
    void MarkTextSaved();
    // The title, the backup flag and the automatic-save list follow the
    // modified state.
    void ModifiedStateDidChange();
    // Notes the file's time and size as ours and tells whoever waits for the file.
    void RecordFileStamp();
    // The name a save under a new name writes: `path` when it names a file in
    // a folder, else the one the user chooses (nothing on Cancel).
    std::optional<QString> AskSaveName(const QString& path, SaveKind kind);
    // What the backup copy of the file was before a save that may rename it.
    struct CBackupState {
        QString path;
        QString backup;
        CFileStamp stamp;
        bool autoSaved = false;
    };
    CBackupState BackupState() const;
    // After a save the user asked for: the old file of a renamed document gets
    // back its last confirmed text when only our automatic saves wrote it, and
    // the backup copy is made anew from the saved file.
    void RenewBackupAfterSave(const CBackupState& before);
    void SetReadOnlyFile(bool readOnly) noexcept { m_readOnlyFile = readOnly; }
    bool IsLockingInUse() const;
    // Opens the lock on `path` for reading and writing (when locking is in
    // use), moving it from another path; the lock stays open.
    bool AcquireLock(const QString& path);
    // Runs the save-state and close scripts for the first view.
    void RunFileCloseScripts();
    void ReportLoadFailure(const QString& path, const QString& reason);
    // Folder configuration script beside an opened file, with the user's consent.
    void RunFolderConfigurationScript(const QString& path, const platform::DispatchPtr& editor);

private:
    void QueueOutsideChangeCheck();
    QString DisplayName(const QString& path) const;

    std::unique_ptr<CFileLock> m_lockFile; // the open handle while locked; kept closed for LockFile
    bool m_lockHeld = false;
    bool m_editingAllowed = true;
    bool m_newDocument = false;
    QString m_previousPath;
    PropertyMap m_properties;
    bool m_reloading = false;
    bool m_rereading = false;
    bool m_saving = false;
    bool m_closing = false;
    CEditorsDoc* m_linkedDocument = nullptr; // not owned; used only while listed live
    CFileStamp m_recordedStamp; // unknown until the first load or save
    bool m_ready = true;
    QElapsedTimer m_readOnlyPoll;
    bool m_readOnlyFile = false;
    QString m_titleSuffix;
    QString m_typeTag;
    bool m_changedSinceBackup = false;
    bool m_pendingSave = false;
    bool m_repairOnLoad = false;
    bool m_checkQueued = false; // an outside-change check waits in the event queue
    QString m_backupPath;
    QString m_proposedSaveFile; // empty: the title's name
};
