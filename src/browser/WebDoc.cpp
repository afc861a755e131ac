#include "browser/WebDoc.h"

#include "base/MainFrameRequests.h"
#include "base/NamedFolders.h"
#include "browser/BrowserControlSite.h"
#include "browser/BrowserView.h"
#include "browser/WebEdit.h"
#include "documents/DocManager.h"
#include "documents/DocumentLinks.h"
#include "documents/DocumentSettings.h"
#include "documents/DocumentTexts.h"
#include "documents/EditorsDoc.h"
#include "documents/FileChangedDialog.h"
#include "documents/FileState.h"
#include "documents/SaveNames.h"
#include "documents/TempCopies.h"
#include "platform/MessageBox.h"
#include "scripthost/EventScripts.h"

#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

const platform::RuntimeClass CWebDoc::classCWebDoc { "CWebDoc", platform::RuntimeClass::NotSerializable,
    &CDocument::classCDocument, platform::CreateRuntimeObject<CWebDoc> };
static const platform::RegisterRuntimeClass registerWebDoc(CWebDoc::classCWebDoc);

namespace {

// The shortest form of the message's path the dialog shows.
constexpr int ChangedMessagePathLength = 72;

// How often a deferred close looks whether the document is still in use.
constexpr int DeferredCloseRetryMs = 20;

} // namespace

CWebDoc::~CWebDoc()
{
    // After automatic saves the user never confirmed, the copy is the file
    // as the user last had it: it stays for the user to go back to.
    if (!m_autoSaved)
        DeleteTemporaryCopy();
    CEditorsDoc::AutoSavedPaths().remove(GetPathName());
}

CWebEdit* CWebDoc::FirstWebEdit() const
{
    return dynamic_cast<CWebEdit*>(FirstView());
}

void CWebDoc::SetPathName(const QString& path, bool addToRecent)
{
    CDocument::SetPathName(path, addToRecent);
    UpdateTitle();
    RecordFileTime(path, false);
    m_readOnly = IsReadOnlyOnDisk();
    // Before any automatic save writes over the file.
    MakeTemporaryCopy();
}

void CWebDoc::SetModifiedFlag(bool modified)
{
    // Kept also for a file read-only on disk: closing must still ask about the edits.
    CDocument::SetModifiedFlag(modified);
    UpdateTitle();
    if (!m_autoSaved && !modified)
        CEditorsDoc::AutoSavedPaths().remove(GetPathName());
}

void CWebDoc::UpdateTitle()
{
    QString title;
    if (GetPathName().isEmpty()) {
        title = GetTitle();
        if (IsModified() && !title.contains(u'*'))
            title += u'*';
    } else {
        const int length = DocumentSettings().maxCaptionAbbreviatedNameLength;
        title = GetPathName();
        if (length < 9)
            title = QFileInfo(title).completeBaseName();
        else
            AbbreviatePath(title, length, true);
        if (IsModified())
            title += u'*';
    }
    if (title != GetTitle())
        SetTitle(title);
}

bool CWebDoc::Save(bool automatic, bool showStatus)
{
    const CInUse inUse(*this);
    if (IsReadOnlyOnDisk()) {
        // An automatic save leaves the file alone; a manual one must not look
        // like a success that lets the edits go: it says why and offers a new name.
        if (automatic)
            return true;
        platform::DoMessageBox(doctext::ReadOnlySaveRefused.toString().arg(GetPathName()));
        return DoSave(QString(), true);
    }
    const QString path = GetPathName();
    if (automatic) {
        if (!QFileInfo::exists(path))
            return true;
        CEditorsDoc::AutoSavedPaths().insert(path);
    } else {
        CEditorsDoc::AutoSavedPaths().remove(path);
    }
    m_autoSaving = automatic;
    bool saved = false;
    if (!path.isEmpty()) {
        if (IsModified()) {
            m_autoSaved = automatic;
            saved = CDocument::DoFileSave();
        }
    } else {
        m_autoSaved = automatic;
        saved = DoSave(QString(), true);
    }
    m_autoSaving = false;
    if (saved && !automatic)
        MakeTemporaryCopy();
    if (saved && !GetPathName().isEmpty())
        RecordFileTime(GetPathName(), showStatus && !automatic);
    return saved;
}

bool CWebDoc::OnSaveDocument(const QString& path)
{
    CWebEdit* view = FirstWebEdit();
    if (!view || path.isEmpty())
        return false;
    if (!view->SavePage(m_autoSaving, path))
        return false;
    if (path == GetPathName()) {
        if (!m_autoSaving)
            m_autoSaved = false;
        m_savedOnce = true;
        FirePostSave(path);
        SetModifiedFlag(false);
        RecordFileTime(path, false);
    }
    return true;
}

bool CWebDoc::DoSave(const QString& path, bool replace)
{
    QString name = path;
    if (name.isEmpty() || !name.contains(u'/')) {
        name = GetPathName();
        if (replace && name.isEmpty())
            name = ProposedSaveName(*this);
        CLanternDocManager* manager = CLanternDocManager::Instance();
        const auto title
            = replace ? CLanternDocManager::PromptTitle::SaveAs : CLanternDocManager::PromptTitle::SaveCopy;
        if (!manager || !manager->DoPromptFileName(name, title, false, GetDocTemplate()))
            return false;
    }
    if (!OnSaveDocument(name))
        return false;
    // A save under the document's own name has told the scripts already.
    if (name == GetPathName())
        return true;
    if (replace) {
        // The document is now the file under its new name, as saved.
        CEditorsDoc::AutoSavedPaths().remove(GetPathName());
        m_autoSaved = false;
        m_savedOnce = true;
        SetPathName(name, true);
        SetModifiedFlag(false);
    }
    FirePostSave(name);
    return true;
}

void CWebDoc::FirePostSave(const QString& path) const
{
    if (const auto& makeFileObject = DocumentLinks().makeFileObject)
        if (const platform::DispatchPtr file = makeFileObject(path))
            FireOnPostSaveFile(m_autoSaving, file);
}

void CWebDoc::MakeTemporaryCopy()
{
    DeleteTemporaryCopy();
    const QString& path = GetPathName();
    if (DocumentSettings().autoSaveFiles && !path.isEmpty() && !IsReadOnlyOnDisk() && IsExistingFile(path))
        m_temporaryCopy = CopyToTempFolder(path);
}

void CWebDoc::DeleteTemporaryCopy()
{
    DeleteOrHandOver(std::exchange(m_temporaryCopy, QString()));
}

void CWebDoc::RecordFileTime(const QString& path, bool showStatus)
{
    if (path.isEmpty() || path != GetPathName() || !QFileInfo::exists(path))
        return;
    m_fileTime = QFileInfo(path).lastModified();
    if (showStatus)
        MainFrameRequests().SetStatusText(path + u" saved"_s);
}

bool CWebDoc::IsReadOnlyOnDisk() const
{
    // A file that is not there (yet) is not read-only: saving creates it.
    const QString& path = GetPathName();
    return !path.isEmpty() && QFileInfo::exists(path) && ::IsReadOnlyFile(path);
}

void CWebDoc::Reload(CWebEdit& view)
{
    view.ReloadPage(GetPathName());
    view.ClearUndo();
    m_autoSaved = false;
    SetModifiedFlag(false);
    MakeTemporaryCopy();
}

bool CWebDoc::CheckOutsideChange(bool reloadNow)
{
    const CInUse inUse(*this);
    const QString path = GetPathName();
    CWebEdit* view = FirstWebEdit();
    if (path.isEmpty() || !view || !QFileInfo::exists(path))
        return false;
    if (reloadNow) {
        m_readOnly = IsReadOnlyOnDisk();
        Reload(*view);
        return true;
    }
    const bool readOnly = IsReadOnlyOnDisk();
    if (readOnly != m_readOnly) {
        RecordFileTime(path, false);
        m_readOnly = readOnly;
        if (view->NotifyReadOnlyChange(readOnly)) {
            view->ClearUndo();
            CDocument::SetModifiedFlag(false);
            m_autoSaved = false;
            UpdateTitle();
        }
        return false;
    }
    const QDateTime written = QFileInfo(path).lastModified();
    if (!m_fileTime.isValid() || written <= m_fileTime || CEditorsDoc::AutoSavedPaths().contains(path))
        return false;
    m_fileTime = written;
    // Edits not saved yet are never thrown away without asking.
    if (DocumentSettings().reloadAutomatically && !IsModified()) {
        Reload(*view);
        return false;
    }
    QString shown = path;
    AbbreviatePath(shown, ChangedMessagePathLength, true);
    const int choice = CFileChangedDialog::Ask(u"File "_s + shown + u" has been modified."_s);
    if (choice == CFileChangedDialog::Reload)
        Reload(*view);
    else if (choice == CFileChangedDialog::SetModified)
        SetModifiedFlag(true);
    return false;
}

void CWebDoc::OnIdle()
{
    const CDocumentSettings& settings = DocumentSettings();
    if (!settings.monitorReadOnly || GetPathName().isEmpty())
        return;
    if (m_lastPoll.isValid() && m_lastPoll.elapsed() < settings.readOnlyUpdateInterval)
        return;
    m_lastPoll.start();
    CWebEdit* view = FirstWebEdit();
    if (!view || !view->isVisible() || IsReadOnlyOnDisk() == m_readOnly)
        return;
    // Outside the idle pass: the page may take its time to answer.
    QTimer::singleShot(0, view, [view] {
        if (CWebDoc* document = view->WebDocument())
            document->CheckOutsideChange(false);
    });
}

void CWebDoc::ClosePageOnce()
{
    CWebEdit* view = FirstWebEdit();
    if (!view || m_pageClosed)
        return;
    m_pageClosed = true;
    view->ClosePage();
    // The page may have closed the view meanwhile.
    if ((view = FirstWebEdit())) {
        view->Browser().stop();
        view->Browser().hide();
    }
}

bool CWebDoc::PrepareToClose()
{
    ClosePageOnce();
    return true;
}

bool CWebDoc::AnyPageBusy() const
{
    return std::any_of(Views().begin(), Views().end(), [](CDocumentView* view) {
        const auto* edit = dynamic_cast<CWebEdit*>(view);
        return edit && edit->Browser().Site()->IsBusy();
    });
}

bool CWebDoc::DefersClose()
{
    CWebEdit* view = FirstWebEdit();
    if (!view || (m_inUse == 0 && !AnyPageBusy()))
        return false;
    if (!std::exchange(m_closePending, true)) {
        QTimer::singleShot(DeferredCloseRetryMs, view, [view] {
            if (CWebDoc* document = view->WebDocument()) {
                document->m_closePending = false;
                document->OnCloseDocument();
            }
        });
    }
    return true;
}

void CWebDoc::OnCloseDocument()
{
    if (DefersClose())
        return;
    ClosePageOnce();
    CEditorsDoc::AutoSavedPaths().remove(GetPathName());
    CDocument::OnCloseDocument();
}
