#include "base/FileNames.h"
#include "base/FileUtilities.h"
#include "base/FolderLayout.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/MainFrameRequests.h"
#include "documents/DocManager.h"
#include "documents/DocumentSettings.h"
#include "documents/DocumentTexts.h"
#include "documents/EditorsDoc.h"
#include "documents/MultiDocTemplate.h"
#include "documents/SafeSaveFile.h"
#include "documents/SaveNames.h"
#include "documents/TempCopies.h"
#include "platform/MessageBox.h"
#include "platform/MessageHub.h"
#include "platform/PathHelpers.h"
#include "scripthost/EventScripts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

// Saving, Save As and Save Copy As, automatic saves, the backup copy that
// lets the user discard automatic saves, and copies into a backup folder.

QString CEditorsDoc::DefaultSaveName() const
{
    return ProposedSaveName(*this);
}

bool CEditorsDoc::SaveFile(bool autoSave, bool report)
{
    if (m_reloading || m_rereading || m_saving || m_closing)
        return true;
    // Switching editing off does not take back the edits made before: a user's
    // save still writes them. An automatic save leaves such a document alone.
    if (IsEditingDisabled() && (autoSave || !IsModified()))
        return true;
    for (CDocumentView* view : Views())
        view->SaveDerivedFile();
    if (autoSave && !IsExistingFile(GetPathName()))
        return true;
    m_saving = true;
    if (autoSave && IsModified())
        AutoSavedPaths().insert(GetPathName());
    else
        AutoSavedPaths().remove(GetPathName());
    if (!autoSave)
        PostAppEventDispatch(platform::DispatchPtr(), u"editor.saved"_s);
    const bool changedSinceBackup = m_changedSinceBackup;
    const bool pendingBefore = m_pendingSave;
    m_autoSaveFlag = autoSave;
    bool result = true;
    if (!GetPathName().isEmpty()) {
        if (IsModified() || m_pendingSave) {
            m_pendingSave = autoSave;
            result = DoFileSave();
            if (result) {
                if (!autoSave) {
                    DeleteBackupFile();
                    MakeBackupCopy();
                }
                OnFileSaved(GetPathName(), report && !autoSave);
            } else {
                m_pendingSave = pendingBefore;
                if (autoSave)
                    AutoSavedPaths().remove(GetPathName());
            }
        }
    } else {
        m_pendingSave = autoSave;
        result = DoSave(QString(), true);
        if (result) {
            if (!autoSave) {
                DeleteBackupFile();
                MakeBackupCopy();
            }
            if (!GetPathName().isEmpty())
                OnFileSaved(GetPathName(), report && !autoSave);
        } else {
            m_pendingSave = pendingBefore;
        }
    }
    if (autoSave)
        m_changedSinceBackup = changedSinceBackup;
    m_saving = false;
    m_autoSaveFlag = false;
    return result;
}

void CEditorsDoc::OnFileSaved(const QString& path, bool report)
{
    if (path.isEmpty() || path != GetPathName())
        return;
    if (const auto stamp = ReadFileStamp(path)) {
        m_recordedStamp = *stamp;
        PostMainFrameMessage(WM_IDE_SIGNAL_WAIT_EVENT);
        if (report)
            MainFrameRequests().SetStatusText(doctext::Saved.toString().arg(path));
    }
}

bool CEditorsDoc::OnSaveDocument(const QString& path)
{
    return CDocument::OnSaveDocument(path);
}

bool CEditorsDoc::DoSave(const QString& path, bool replace)
{
    QString newName = path;
    QString folder;
    GetFolderPath(newName, folder);
    if (newName.isEmpty() || folder.isEmpty() || ::IsExistingFolder(newName)) {
        newName = GetPathName();
        if (replace && newName.isEmpty())
            newName = DefaultSaveName();
        CLanternDocManager* manager = CLanternDocManager::Instance();
        if (!manager)
            return false;
        CDocumentSettings& settings = DocumentSettings();
        const int lineEndMode = GetLineEndMode();
        settings.lineEndFormat = lineEndMode;
        const auto title
            = replace ? CLanternDocManager::PromptTitle::SaveAs : CLanternDocManager::PromptTitle::SaveCopy;
        if (!manager->DoPromptFileName(newName, title, false, GetDocTemplate()))
            return false;
        if (settings.lineEndFormat != lineEndMode)
            SetLineEndMode(settings.lineEndFormat);
    }
    if (!OnSaveDocument(newName))
        return false;
    if (replace) {
        SetPathName(newName, true);
        // The text is now the file under its new name: nothing is left unsaved.
        CDocument::SetModifiedFlag(false);
        SetModifiedFlag(false);
        SetTitle(BuildTitle());
        OnFileSaved(GetPathName(), false);
    }
    Preprocess();
    if (CDocumentView* view = FirstView(); view && view->IsViewVisible()) {
        if (const platform::DispatchPtr editor = view->GetEditorDispatch(false))
            FireOnPostSaveFile(m_autoSaveFlag, editor);
    }
    return true;
}

bool CEditorsDoc::IsSaveEnabled() const
{
    if (GetLinkedDocument())
        return false;
    return (IsModified() || m_pendingSave) && !m_readOnlyFile;
}

void CEditorsDoc::OnFileSave()
{
    if (GetLinkedDocument())
        return;
    if (m_readOnlyFile) {
        platform::DoMessageBox(doctext::ReadOnlySaveRefused.toString().arg(GetPathName()));
        return;
    }
    SaveFile(false, true);
}

void CEditorsDoc::OnFileSaveAs()
{
    if (GetLinkedDocument())
        return;
    const QString oldPath = GetPathName();
    const QString oldBackup = std::exchange(m_backupPath, QString());
    const CFileStamp oldStamp = m_recordedStamp;
    const bool oldWasAutoSaved = AutoSavedPaths().contains(oldPath);
    if (!DoSave(QString(), true)) {
        m_backupPath = oldBackup;
        return;
    }
    SetEditingAllowed(true);
    m_readOnlyFile = false;
    if (GetPathName() != oldPath) {
        // The old file took automatic saves that the user never confirmed:
        // put its last confirmed text back, unless someone else wrote it since.
        if (oldWasAutoSaved && QFileInfo::exists(oldBackup) && ReadFileStamp(oldPath) == oldStamp) {
            QFile backup(oldBackup);
            CSafeSaveFile restore;
            if (backup.open(QIODevice::ReadOnly)
                && restore.OpenForSave(oldPath, backup.size(), CSafeSaveFile::Mode::Safe)) {
                if (!restore.Write(backup.readAll()) || !restore.Close())
                    restore.Abort();
            }
        }
        AutoSavedPaths().remove(oldPath);
    }
    DeleteOrHandOver(oldBackup);
    MakeBackupCopy();
}

void CEditorsDoc::OnFileSaveCopyAs()
{
    DoSave(QString(), false);
}

bool CEditorsDoc::IsOpenAboveEnabled() const
{
    if (CEditorsDoc* linked = GetLinkedDocument())
        return linked->IsOpenAboveEnabled();
    return IsExistingFile(GetPathName());
}

void CEditorsDoc::OnOpenAbove(bool ownKindOnly)
{
    if (CEditorsDoc* linked = GetLinkedDocument()) {
        linked->OnOpenAbove(ownKindOnly);
        return;
    }
    const QFileInfo file(GetPathName());
    const QString extension = ownKindOnly && !file.suffix().isEmpty() ? u"."_s + file.suffix() : u".*"_s;
    MainFrameRequests().OpenFileIn(extension, file.absolutePath());
}

// ---- the backup copy ----

void CEditorsDoc::MakeBackupCopy()
{
    if (!DocumentSettings().autoSaveFiles || m_readOnlyFile || !IsExistingFile(GetPathName()))
        return;
    m_backupPath = CopyToTempFolder(GetPathName());
}

void CEditorsDoc::DeleteBackupFile()
{
    DeleteOrHandOver(std::exchange(m_backupPath, QString()));
}

bool CEditorsDoc::RestoreBackup()
{
    // Only over a file that our own automatic save wrote and nobody changed
    // since: anything else is the user's or another program's text.
    if (m_backupPath.isEmpty() || !QFileInfo::exists(m_backupPath) || GetPathName().isEmpty())
        return false;
    if (!m_pendingSave || !AutoSavedPaths().contains(GetPathName()))
        return false;
    if (ReadFileStamp(GetPathName()) != std::optional<CFileStamp>(m_recordedStamp))
        return false;
    QFile backup(m_backupPath);
    if (!backup.open(QIODevice::ReadOnly))
        return false;
    CSafeSaveFile restore;
    if (!restore.OpenForSave(GetPathName(), backup.size(), CSafeSaveFile::Mode::Safe))
        return false;
    if (!restore.Write(backup.readAll()) || !restore.Close()) {
        restore.Abort();
        return false;
    }
    AutoSavedPaths().remove(GetPathName());
    m_pendingSave = false;
    return true;
}

bool CEditorsDoc::WriteCopy(const QString&)
{
    return false;
}

QString CEditorsDoc::BackupTarget(const QString& folder) const
{
    QString name = GetPathName();
    if (name.isEmpty()) {
        const QString title = GetTitle().isEmpty() ? doctext::Untitled.toString() : GetTitle();
        name = u"Unsaved Files/"_s + CutAtAny(title, u"#%;*") + SaveExtension(GetDocTemplate());
    }
    const QString base = QDir::cleanPath(folder);
    // Files inside the backup folder are not copied into it.
    if (name == base || name.startsWith(base + u'/'))
        return {};
    return base + u'/' + MakeRelativeBackupPath(name);
}

void CEditorsDoc::BackupTo(const QString& folder)
{
    if (!m_changedSinceBackup || IsEditingDisabled() || folder.isEmpty())
        return;
    const QString target = BackupTarget(folder);
    // The changes wait for the next backup until a copy holds them.
    if (!target.isEmpty() && CreateDirectoryPath(QFileInfo(target).absolutePath()) && WriteCopy(target))
        m_changedSinceBackup = false;
}
