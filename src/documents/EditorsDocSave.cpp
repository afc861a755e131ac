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
#include "platform/MessageHub.h"
#include "platform/PathHelpers.h"
#include "scripthost/EventScripts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

// Saving, Save As and Save Copy As, automatic saves, the backup copy that
// lets the user discard automatic saves, and copies into a backup folder.

QString CEditorsDoc::DefaultSaveName() const
{
    return m_proposedSaveFile.isEmpty() ? ProposedSaveName(*this) : m_proposedSaveFile;
}

bool CEditorsDoc::OnSaveDocument(const QString& path)
{
    // The text to exactly this path, asking no name; under the document's own
    // name it is a save of the document's file.
    return Save(SaveKind::Copy, path);
}

void CEditorsDoc::MarkTextSaved()
{
    StoreModified(false);
    ModifiedStateDidChange();
}

void CEditorsDoc::ModifiedStateDidChange()
{
    const bool modified = ModifiedFlag();
    m_changedSinceBackup = modified;
    SetTitle(BuildTitle());
    if (!m_pendingSave && !modified)
        AutoSavedPaths().remove(GetPathName());
}

void CEditorsDoc::RecordFileStamp()
{
    if (const auto stamp = ReadFileStamp(GetPathName())) {
        m_recordedStamp = *stamp;
        PostMainFrameMessage(WM_IDE_SIGNAL_WAIT_EVENT);
    }
}

std::optional<QString> CEditorsDoc::AskSaveName(const QString& path, SaveKind kind)
{
    QString newName = path;
    QString folder;
    GetFolderPath(newName, folder);
    if (!newName.isEmpty() && !folder.isEmpty() && !::IsExistingFolder(newName))
        return newName;
    newName = GetPathName();
    if (kind != SaveKind::Copy && newName.isEmpty())
        newName = DefaultSaveName();
    CLanternDocManager* manager = CLanternDocManager::Instance();
    if (!manager)
        return std::nullopt;
    CDocumentSettings& settings = DocumentSettings();
    const int lineEndMode = GetLineEndMode();
    settings.lineEndFormat = lineEndMode;
    const auto title = kind == SaveKind::Copy ? CLanternDocManager::PromptTitle::SaveCopy
                                              : CLanternDocManager::PromptTitle::SaveAs;
    if (!manager->DoPromptFileName(newName, title, false, GetDocTemplate()))
        return std::nullopt;
    if (settings.lineEndFormat != lineEndMode)
        SetLineEndMode(settings.lineEndFormat);
    return newName;
}

CEditorsDoc::CBackupState CEditorsDoc::BackupState() const
{
    return CBackupState { GetPathName(), m_backupPath, m_recordedStamp,
        AutoSavedPaths().contains(GetPathName()) };
}

void CEditorsDoc::RenewBackupAfterSave(const CBackupState& before)
{
    if (GetPathName() != before.path) {
        // The old file took automatic saves that the user never confirmed:
        // put its last confirmed text back, unless someone else wrote it since.
        if (before.autoSaved && QFileInfo::exists(before.backup)
            && ReadFileStamp(before.path) == before.stamp) {
            QFile backup(before.backup);
            CSafeSaveFile restore;
            if (backup.open(QIODevice::ReadOnly)
                && restore.OpenForSave(before.path, backup.size(), CSafeSaveFile::Mode::Safe)) {
                if (!restore.Write(backup.readAll()) || !restore.Close())
                    restore.Abort();
            }
        }
        AutoSavedPaths().remove(before.path);
    }
    if (m_backupPath == before.backup)
        m_backupPath.clear();
    DeleteOrHandOver(before.backup);
    MakeBackupCopy();
}

bool CEditorsDoc::IsSaveEnabled() const
{
    // A changed read-only file may be saved too: Save then says why the
    // file keeps its text and asks for another name.
    if (GetLinkedDocument())
        return false;
    return IsModified() || m_pendingSave;
}

void CEditorsDoc::OnFileSave()
{
    // A file read-only on disk is the save's own concern: it says why and
    // asks for another name.
    if (!GetLinkedDocument())
        Save(SaveKind::User);
}

void CEditorsDoc::OnFileSaveAs()
{
    if (GetLinkedDocument())
        return;
    Save(SaveKind::As);
}

void CEditorsDoc::OnFileSaveCopyAs()
{
    Save(SaveKind::Copy);
}

bool CEditorsDoc::OnCommand(int id)
{
    switch (id) {
    case SaveCommand:
        OnFileSave();
        return true;
    case SaveAsCommand:
        OnFileSaveAs();
        return true;
    case SaveCopyAsCommand:
        OnFileSaveCopyAs();
        return true;
    case OpenAboveCommand:
        OnOpenAbove(QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
        return true;
    default:
        return false;
    }
}

std::optional<CCommandState> CEditorsDoc::UpdateCommand(int id)
{
    switch (id) {
    case SaveCommand:
        return CCommandState { IsSaveEnabled(), false };
    case SaveAsCommand:
        return CCommandState { GetLinkedDocument() == nullptr, false };
    case SaveCopyAsCommand:
        return CCommandState { true, false };
    case OpenAboveCommand:
        return CCommandState { IsOpenAboveEnabled(), false };
    default:
        return std::nullopt;
    }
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
    // The copy of the file as it was before goes first: a document keeps one
    // copy, and the one it no longer names would stay in Temp for good.
    DeleteBackupFile();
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
