/*
 * Keeps the records of a page-edited file in step with the disk while the first web view does the
 * actual writing and reloading. Save picks a target, lets the page write it through
 * OnSaveDocument, then updates path, marks, time and temporary copy, and tells the scripts.
 * CheckOutsideChange compares these records with the file; OnIdle queues it when the read-only
 * state differs. A page can call back into the program or ask for a close during such work, so
 * both hold a CInUse and OnCloseDocument retries until the document is free.
 */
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
    // A path left in this shared list would make CheckOutsideChange ignore outside changes once
    // the same file is opened again.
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
    RecordFileTime();
    // This is the state later looks compare with; left at its initial false, a file opened
    // read-only would be reported to the page as a change.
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
        // The title is built on the current one here, so without this test each call would add
        // another star.
        if (IsModified() && !title.contains(u'*'))
            title += u'*';
    } else {
        const int length = DocumentSettings().maxCaptionAbbreviatedNameLength;
        title = GetPathName();
        // Below 9 only the bare name is shown: "docs/page.v2.html" becomes "page.v2", or
        // "page.v2*" when modified.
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

bool CWebDoc::Save(SaveKind kind, const QString& path)
{
    // Held until the return: a close the page asks for during File_Save finds the count above 0
    // and waits in DefersClose.
    const CInUse inUse(*this);
    const bool automatic = kind == SaveKind::Automatic;
    const bool ownName = kind != SaveKind::As && kind != SaveKind::Copy;
    if (ownName && IsReadOnlyOnDisk()) {
        // An automatic save leaves the file alone; a manual one must not look
        // like a success that lets the edits go: it says why and offers a new name.
        if (automatic)
            return true;
        platform::DoMessageBox(doctext::ReadOnlySaveRefused.toString().arg(GetPathName()));
        return Save(SaveKind::As);
    }
    // An unnamed document goes on even when unmodified, to be given a name. After an automatic
    // save IsModified still holds, so the user's save is not skipped here.
    if (ownName && !GetPathName().isEmpty() && !IsModified())
        return true;
    // An empty path does not exist either, so an automatic save of an unnamed document ends here
    // and never opens the name dialog.
    if (automatic && !QFileInfo::exists(GetPathName()))
        return true;
    const std::optional<QString> target = SaveTarget(kind, path);
    if (!target)
        return false;
    // A copy written over the document's own path counts as its save; otherwise the new file time
    // would later look like a change from outside.
    const bool toOwnFile = kind != SaveKind::Copy || *target == GetPathName();
    // The program's own automatic write is no change from outside; the user's save ends that.
    if (automatic)
        CEditorsDoc::AutoSavedPaths().insert(GetPathName());
    else if (toOwnFile)
        CEditorsDoc::AutoSavedPaths().remove(GetPathName());
    // OnSaveDocument takes only a path, so the kind of save reaches the page's File_Save through
    // this member.
    m_autoSaving = automatic;
    const bool written = OnSaveDocument(*target);
    m_autoSaving = false;
    if (!written)
        return false;
    if (toOwnFile)
        NoteSavedOwnFile(*target, automatic);
    FirePostSave(*target, automatic);
    return true;
}

bool CWebDoc::OnSaveDocument(const QString& path)
{
    CWebEdit* view = FirstWebEdit();
    return view && !path.isEmpty() && view->SavePage(m_autoSaving, path);
}

std::optional<QString> CWebDoc::SaveTarget(SaveKind kind, const QString& path)
{
    const bool ownName = kind != SaveKind::As && kind != SaveKind::Copy;
    QString name = ownName ? GetPathName() : path;
    // "docs/page.html" is taken as it is; "page.html" has no folder and leads to the dialog, which
    // starts from the document's name and not from this one.
    if (!name.isEmpty() && name.contains(u'/'))
        return name;
    name = GetPathName();
    if (kind != SaveKind::Copy && name.isEmpty())
        name = ProposedSaveName(*this);
    CLanternDocManager* manager = CLanternDocManager::Instance();
    const auto title = kind == SaveKind::Copy ? CLanternDocManager::PromptTitle::SaveCopy
                                              : CLanternDocManager::PromptTitle::SaveAs;
    if (!manager || !manager->DoPromptFileName(name, title, false, GetDocTemplate()))
        return std::nullopt;
    return name;
}

void CWebDoc::NoteSavedOwnFile(const QString& path, bool automatic)
{
    // The base method is enough: the override would also replace the temporary copy and record the
    // time, which the steps below do after the marks are set.
    if (path != GetPathName()) {
        // The document is now the file under its new name, as saved.
        CDocument::SetPathName(path, true);
        m_readOnly = IsReadOnlyOnDisk();
    }
    // Set before SetModifiedFlag, which reads it: after an automatic save the path must stay among
    // the auto-saved ones, and the title keeps its star.
    m_autoSaved = automatic;
    m_savedOnce = true;
    SetModifiedFlag(false);
    RecordFileTime();
    if (automatic)
        return;
    MakeTemporaryCopy();
    MainFrameRequests().SetStatusText(doctext::Saved.toString().arg(path));
}

void CWebDoc::FirePostSave(const QString& path, bool automatic) const
{
    if (const auto& makeFileObject = DocumentLinks().makeFileObject)
        if (const platform::DispatchPtr file = makeFileObject(path))
            FireOnPostSaveFile(automatic, file);
}

void CWebDoc::MakeTemporaryCopy()
{
    // The old copy goes even when no new one is made, so m_temporaryCopy never names a copy from
    // an earlier state.
    DeleteTemporaryCopy();
    const QString& path = GetPathName();
    if (DocumentSettings().autoSaveFiles && !path.isEmpty() && !IsReadOnlyOnDisk() && IsExistingFile(path))
        m_temporaryCopy = CopyToTempFolder(path);
}

void CWebDoc::DeleteTemporaryCopy()
{
    // The member is emptied before the call, so the same copy is not handed on twice.
    DeleteOrHandOver(std::exchange(m_temporaryCopy, QString()));
}

void CWebDoc::RecordFileTime()
{
    const QString& path = GetPathName();
    // A missing file leaves the earlier time in place; with none recorded, CheckOutsideChange does
    // not go by time at all.
    if (!path.isEmpty() && QFileInfo::exists(path))
        m_fileTime = QFileInfo(path).lastModified();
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
    // Done after the page has loaded the file, so steps recorded during the reload go too.
    view.ClearUndo();
    // Cleared first, so that SetModifiedFlag also takes the path off the auto-saved list and the
    // title loses its star.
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
        // Time and state are recorded before the page is told, so a look nested in that call does
        // not report the same change again.
        RecordFileTime();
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
    // Only a strictly later time counts: recorded 10:00:00 and found 10:00:05 goes on, while an
    // equal or older time ends here.
    if (!m_fileTime.isValid() || written <= m_fileTime || CEditorsDoc::AutoSavedPaths().contains(path))
        return false;
    // Recorded before the question, so one write is offered once, even if the user declines or the
    // closing dialog's return of focus starts another look.
    m_fileTime = written;
    // Edits not saved yet are never thrown away without asking.
    if (DocumentSettings().reloadAutomatically && !IsModified()) {
        Reload(*view);
        return false;
    }
    QString shown = path;
    AbbreviatePath(shown, ChangedMessagePathLength, true);
    const int choice = CFileChangedDialog::Ask(u"File "_s + shown + u" has been modified."_s);
    // Marking the document modified lets the next save write its text over the outside version
    // instead of returning early. Any other answer changes nothing.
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
    // The first look happens at once, as the timer is not valid yet. With an interval of 1000, a
    // pass 400 ms after the last look returns here.
    if (m_lastPoll.isValid() && m_lastPoll.elapsed() < settings.readOnlyUpdateInterval)
        return;
    m_lastPoll.start();
    CWebEdit* view = FirstWebEdit();
    if (!view || !view->isVisible() || IsReadOnlyOnDisk() == m_readOnly)
        return;
    // Outside the idle pass: the page may take its time to answer.
    QTimer::singleShot(0, view, [view] {
        // The document is looked up again when the timer fires; a view destroyed by then drops the
        // call.
        if (CWebDoc* document = view->WebDocument())
            document->CheckOutsideChange(false);
    });
}

void CWebDoc::ClosePageOnce()
{
    CWebEdit* view = FirstWebEdit();
    if (!view || m_pageClosed)
        return;
    // Set before the call, so a close that starts inside File_Close does not run it a second time.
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
    // One timer waits at a time, however often a close is asked for; the flag is cleared before
    // the retry so that a document still busy can start the next.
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
    // Does nothing if PrepareToClose has already closed the page; otherwise the page gets its
    // File_Close while the document still has its view and path.
    ClosePageOnce();
    CEditorsDoc::AutoSavedPaths().remove(GetPathName());
    CDocument::OnCloseDocument();
}
