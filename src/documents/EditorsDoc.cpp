/*
 * Carries a document's file through its life, from the open through lock, title and idle checks to
 * the close, and leaves the text itself to overrides. A load decides write access first, then
 * empties the document, reads through ReadContents, stores the path and last makes the backup and
 * runs scripts. Modified state, title and lock depend on each other, so the path must be stored
 * before a title is built or a file locked. A shared list of live documents guards pointers that
 * may outlive their target: linked documents and queued checks consult it before touching a
 * document. Closing takes the document off that list before its scripts run.
 */
#include "documents/EditorsDoc.h"

#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/NamedFolders.h"
#include "documents/DocumentArea.h"
#include "documents/DocumentSettings.h"
#include "documents/DocumentTexts.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/FolderTrust.h"
#include "documents/FrameTitles.h"
#include "documents/TextLoader.h"
#include "documents/WaitCursor.h"
#include "platform/MessageBox.h"
#include "scripthost/EventScripts.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <new>

using namespace Qt::StringLiterals;

const platform::RuntimeClass CEditorsDoc::classCEditorsDoc { "CEditorsDoc",
    platform::RuntimeClass::NotSerializable, &CDocument::classCDocument, nullptr };

namespace {

// The list is built on the first call, so it exists whichever static object asks for it first.
std::vector<CEditorsDoc*>& LiveList()
{
    static std::vector<CEditorsDoc*> list;
    return list;
}

// Only one folder configuration script runs at a time.
bool g_configurationScriptRunning = false;

} // namespace

const std::vector<CEditorsDoc*>& CEditorsDoc::LiveDocuments()
{
    return LiveList();
}

// Compares addresses and never follows the pointer, so a pointer to a deleted document may be
// passed. Null is not live.
bool CEditorsDoc::IsLive(const CEditorsDoc* document)
{
    const auto& list = LiveList();
    return document && std::find(list.begin(), list.end(), document) != list.end();
}

// Afterwards links to this document count as absent, and a queued outside-change check returns
// without doing anything.
void CEditorsDoc::LeaveLiveDocuments()
{
    std::erase(LiveList(), this);
}

// Keyed by path rather than by document, like PlaceholderPaths, so OnCloseDocument can still clean
// up after the document object is gone.
QSet<QString>& CEditorsDoc::AutoSavedPaths()
{
    static QSet<QString> paths;
    return paths;
}

QHash<QString, int>& CEditorsDoc::PlaceholderPaths()
{
    static QHash<QString, int> paths;
    return paths;
}

CEditorsDoc::CEditorsDoc()
{
    LiveList().push_back(this);
}

CEditorsDoc::~CEditorsDoc()
{
    // Closing or LeaveLiveDocuments may have removed the entry already; erasing an absent one does
    // nothing.
    std::erase(LiveList(), this);
    // The derived part is already destroyed here, so this virtual call runs this class's own
    // version.
    DeleteBackupFile();
    m_lockFile.reset();
}

// ---- title and path ----

QString CEditorsDoc::DisplayName(const QString& path) const
{
    const int maxLength = DocumentSettings().maxCaptionAbbreviatedNameLength;
    // A limit below 9 shows just the base name: with 8, "/work/notes.txt" becomes "notes". From 9
    // on the path itself is abbreviated to the limit.
    if (maxLength < 9)
        return QFileInfo(path).completeBaseName();
    QString shown = path;
    AbbreviatePath(shown, maxLength, true);
    return shown;
}

QString CEditorsDoc::BuildTitle() const
{
    // The document's own path wins over a linked one's, though IsModified, and so the mark, still
    // follows the linked document.
    if (!GetPathName().isEmpty())
        return DisplayName(GetPathName()) + (IsModified() ? u"*"_s : QString());
    if (CEditorsDoc* linked = GetLinkedDocument(); linked && !linked->GetPathName().isEmpty())
        return DisplayName(linked->GetPathName()) + (linked->IsModified() ? u"*"_s : QString());
    // A document without a file keeps its mark in its title: it goes again
    // once the document is back at its save point.
    const QString title = WithoutModifiedMark(GetTitle());
    return IsModified() ? title + u'*' : title;
}

void CEditorsDoc::SetTitle(const QString& title)
{
    if (title == GetTitle())
        return;
    CDocument::SetTitle(title);
}

// Moves the document to a new path: the old lock is released first, and the new one is taken last,
// once path and title are in place.
void CEditorsDoc::SetPathName(const QString& path, bool)
{
    bool renewLock = false;
    if (m_lockFile && m_lockFile->Path() != path) {
        UnlockFile();
        renewLock = true;
    } else if (!m_lockFile) {
        // With no lock object yet, a lock is tried only if the settings ask for one. A lock object
        // already on this path is left alone.
        renewLock = IsLockingInUse();
    }
    if (CDocumentView* view = FirstView(); view && view->IsSourceEditor()) {
        // The first path given to a new document is announced as "editor.new"; later calls
        // announce "editor.rename", provided there was a path before.
        if (m_newDocument) {
            m_newDocument = false;
            PostAppEventDispatch(view->GetEditorDispatch(true), u"editor.new"_s);
        } else {
            // Must be read before SetPathDirect below replaces the path.
            m_previousPath = GetPathName();
            if (!m_previousPath.isEmpty())
                PostAppEventDispatch(view->GetEditorDispatch(true), u"editor.rename"_s);
        }
    }
    // The path goes in before BuildTitle, which reads it.
    SetPathDirect(QFileInfo(path).absoluteFilePath());
    SetEmbedded(false);
    SetTitle(BuildTitle());
    // A save that renames the document notes the stamp of what it wrote itself.
    if (!m_saving)
        RecordFileStamp();
    if (renewLock && IsExistingFile(GetPathName()) && !::IsReadOnlyFile(GetPathName()))
        AcquireLock(GetPathName());
}

bool CEditorsDoc::IsModified() const
{
    // A live link decides alone and this document's own flags are ignored. Links must not form a
    // ring, since GetLinkedDocument filters out only a document linked to itself.
    if (CEditorsDoc* linked = GetLinkedDocument())
        return linked->IsModified();
    return ModifiedFlag() || m_pendingSave || ViewsHoldUnstoredEdits();
}

void CEditorsDoc::SetModifiedFlag(bool modified)
{
    // While editing is disabled the flag cannot change this way; loads and MarkTextSaved therefore
    // use StoreModified directly.
    if (IsEditingDisabled())
        return;
    // Stored first, because ModifiedStateDidChange reads the flag back for the title and the
    // automatic-save list.
    StoreModified(modified);
    ModifiedStateDidChange();
}

CEditorsDoc* CEditorsDoc::GetLinkedDocument() const
{
    return m_linkedDocument != this && IsLive(m_linkedDocument) ? m_linkedDocument : nullptr;
}

void CEditorsDoc::SetEditingAllowed(bool allowed)
{
    if (allowed == m_editingAllowed)
        return;
    // Views holding edits of their own hand them in while the document still
    // takes them; while one cannot, editing stays on, or its words would
    // count for nothing.
    if (!allowed && !CollectViewEdits())
        return;
    // Set before the views are told, so that a view asking during the notification gets the new
    // permission.
    m_editingAllowed = allowed;
    for (CDocumentView* view : Views())
        view->EditingPermissionChanged();
}

bool CEditorsDoc::IsViewVisible() const
{
    // A window whose view class is not there yet stands for its view.
    if (CDocumentView* view = FirstView())
        return view->IsViewVisible();
    CDocumentFrame* frame = FirstFrame();
    return frame && frame->IsFrameVisible();
}

// OnCloseDocument relies on this: a close requested during a load, save or reload that set its
// flag is dropped, not postponed.
bool CEditorsDoc::IsIdle() const
{
    return m_ready && !m_reloading && !m_rereading && !m_saving && !m_closing;
}

bool CEditorsDoc::CheckOutsideChange(bool)
{
    return false;
}

// ---- locking ----

bool CEditorsDoc::IsLockingInUse() const
{
    if (!DocumentSettings().lockOpenFiles)
        return false;
    // A template can switch locking off for its documents; a document without an editor template
    // follows the general setting alone.
    auto* docTemplate = dynamic_cast<CEditorMultiDocTemplate*>(GetDocTemplate());
    return !docTemplate || docTemplate->lockOpenFiles;
}

// False also means that locking is not in use, so a caller that treats false as a conflict must
// ask IsLockingInUse first, as LoadFile does.
bool CEditorsDoc::AcquireLock(const QString& path)
{
    if (!IsLockingInUse())
        return false;
    if (!m_lockFile)
        m_lockFile = std::make_unique<CFileLock>();
    if (m_lockFile->IsOpen() && m_lockFile->Path() == path)
        return true;
    m_lockHeld = m_lockFile->Open(path, CFileLock::Access::ReadWriteDenyWrite);
    return m_lockHeld;
}

bool CEditorsDoc::LockFile()
{
    if (m_lockFile && m_lockFile->IsOpen())
        return true;
    if (!m_lockFile)
        m_lockFile = std::make_unique<CFileLock>();
    m_lockHeld = m_lockFile->Open(GetPathName(), CFileLock::Access::ReadWriteDenyWrite);
    return false;
}

// True only when an open lock was closed. The lock object stays, ready to be opened again.
bool CEditorsDoc::UnlockFile()
{
    if (!m_lockFile || !m_lockFile->IsOpen())
        return false;
    m_lockHeld = false;
    m_lockFile->Close();
    return true;
}

// ---- loading ----

void CEditorsDoc::ReportLoadFailure(const QString& path, const QString& reason)
{
    platform::DoMessageBox(doctext::CannotOpenFile.toString().arg(path, reason));
}

bool CEditorsDoc::OnOpenDocument(const QString& path)
{
    return LoadFile(path, LoadMode::Interactive);
}

bool CEditorsDoc::OnNewDocument()
{
    return CDocument::OnNewDocument();
}

// Failures before DeleteContents leave the present text in place; later ones leave an empty,
// unmodified document.
bool CEditorsDoc::LoadFile(const QString& path, LoadMode mode)
{
    const bool interactive = mode == LoadMode::Interactive;
    if (::IsExistingFolder(path)) {
        platform::DoMessageBox(doctext::IsAFolder.toString().arg(path));
        return false;
    }
    // A pipe would block the open until another program writes to it, and a
    // device may never end: only regular files are read.
    if (QFileInfo::exists(path) && !IsExistingFile(path)) {
        ReportLoadFailure(path, doctext::NotARegularFile.toString());
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ReportLoadFailure(path, file.errorString());
        return false;
    }
    // Shown for the rest of the load, and only above 10000 bytes: a file of exactly 10000 gets
    // none.
    CWaitCursor waitCursor(interactive && file.size() > 10000);
    m_readOnlyFile = ::IsReadOnlyFile(path);
    if (m_readOnlyFile) {
        m_editingAllowed = false;
    } else {
        m_editingAllowed = true;
        // Another instance holding the file opens it for reading only.
        if (IsLockingInUse() && !AcquireLock(path) && (errno == EWOULDBLOCK || errno == EACCES)) {
            // Other lock failures leave editing on. The condition reads errno straight after
            // AcquireLock, as a call in between could overwrite it.
            FireOnWarning(doctext::OpenedDisabled.toString().arg(path));
            m_editingAllowed = false;
        }
    }
    DeleteContents();
    StoreModified(true);
    // The file as it is read: a change made while it loads counts as an outside change.
    const std::optional<CFileStamp> stamp = ReadFileStamp(path);
    m_repairOnLoad = interactive;
    bool read = true;
    try {
        // Read in pieces as the lines are built: the file is never held
        // whole beside them. An empty file still has its side files
        // (properties, markers).
        CFileByteSource bytes(file);
        read = ReadContents(path, bytes);
        // Asked even when ReadContents succeeded, since a read error can look to it like an early
        // end of the file.
        if (bytes.Error()) {
            ReportLoadFailure(path, *bytes.Error());
            read = false;
        }
    } catch (const std::bad_alloc&) {
        ReportLoadFailure(path, u"the file is too large to hold in memory"_s);
        read = false;
    }
    m_repairOnLoad = false;
    if (!read) {
        DeleteContents();
        StoreModified(false);
        return false;
    }
    StoreModified(false);
    m_changedSinceBackup = false;
    if (stamp)
        m_recordedStamp = *stamp;
    // Stores the path without SetPathName's title, lock and event work. MakeBackupCopy and the
    // scripts below need it.
    SetPathDirect(QFileInfo(path).absoluteFilePath());
    if (CDocumentView* view = FirstView()) {
        const platform::DispatchPtr editor = view->GetEditorDispatch(false);
        if (view->ReformatOnLoad() && editor && view->ViewWidget() && interactive) {
            view->ReformatFile();
            // Reformatting is part of the load, so it must not leave the document modified.
            StoreModified(false);
        }
        // Copies the file on disk, so the backup holds the text as it was before any reformatting.
        if (interactive)
            MakeBackupCopy();
        if (interactive && editor && view->ViewWidget()) {
            FireOnOpenFile(editor);
            RunFolderConfigurationScript(GetPathName(), editor);
        }
    } else if (interactive) {
        MakeBackupCopy();
    }
    return true;
}

bool CEditorsDoc::ReadContents(const QString&, CByteSource&)
{
    return true;
}

void CEditorsDoc::RunFolderConfigurationScript(const QString& path, const platform::DispatchPtr& editor)
{
    // Files opened by a running configuration script start no second one, and neither does a
    // configuration script opened as a document.
    if (g_configurationScriptRunning || path.contains(u"$OnConfigureFiles"_s))
        return;
    const QString folder = QFileInfo(path).absolutePath();
    const QString script = folder + u"/$OnConfigureFiles.script"_s;
    if (!QFileInfo(script).isFile())
        return;
    // A script beside an opened file runs with the whole object model: only
    // from the program's own and named folders, or where the user agreed.
    if (!CFolderTrust::MayRunScriptsFrom(folder, CFolderTrust::Ask::Yes))
        return;
    g_configurationScriptRunning = true;
    RunScriptFileWithArg(script, platform::Variant(editor));
    g_configurationScriptRunning = false;
}

// ---- properties ----

void CEditorsDoc::SetProperty(const QString& name, const platform::Variant& value)
{
    m_properties[name] = value;
    // The property is stored even while editing is disabled; only the modified flag then stays as
    // it was.
    SetModifiedFlag(true);
}

std::optional<platform::Variant> CEditorsDoc::GetProperty(const QString& name) const
{
    const auto it = m_properties.find(name);
    // A stored empty value reads as absent here, yet its entry remains and RemoveProperty still
    // returns it.
    if (it == m_properties.end() || it->second.Type() == platform::VT_EMPTY)
        return std::nullopt;
    return it->second;
}

std::optional<platform::Variant> CEditorsDoc::RemoveProperty(const QString& name)
{
    const auto it = m_properties.find(name);
    if (it == m_properties.end())
        return std::nullopt;
    // Moved out before the erase, which destroys the entry.
    platform::Variant value = std::move(it->second);
    m_properties.erase(it);
    SetModifiedFlag(true);
    return value;
}

// ---- idle and closing ----

void CEditorsDoc::OnIdle()
{
    const CDocumentSettings& settings = DocumentSettings();
    if (settings.monitorReadOnly && !GetPathName().isEmpty() && m_editingAllowed) {
        // The first pass is always due; after that, with an interval of 1000, the next comes once
        // more than 1000 ms have passed.
        if (!m_readOnlyPoll.isValid() || m_readOnlyPoll.elapsed() > settings.readOnlyUpdateInterval) {
            m_readOnlyPoll.start();
            if (IsViewVisible() && ::IsReadOnlyFile(GetPathName()) != IsEditingDisabled()) {
                QueueOutsideChangeCheck();
                return;
            }
        }
    }
    // The document of the active window looks at its file on every idle pass.
    if (CDocumentFrame* active = ActiveDocumentFrame(); active && active->FrameDocument() == this)
        QueueOutsideChangeCheck();
}

void CEditorsDoc::QueueOutsideChangeCheck()
{
    if (m_checkQueued)
        return;
    m_checkQueued = true;
    // Runs from the event loop, not inside the idle pass. The timer belongs to the application, so
    // it can fire after the document is deleted; IsLive must come before any member is used.
    QTimer::singleShot(0, QCoreApplication::instance(), [this] {
        if (!IsLive(this))
            return;
        // Cleared before the check, so that a new one can be queued while it runs.
        m_checkQueued = false;
        CheckOutsideChange(false);
    });
}

void CEditorsDoc::RunFileCloseScripts()
{
    CDocumentView* view = FirstView();
    const platform::DispatchPtr editor = view ? view->GetEditorDispatch(true) : platform::DispatchPtr();
    if (!editor)
        return;
    FireOnCloseFile(editor);
    if (auto* docTemplate = dynamic_cast<CEditorMultiDocTemplate*>(GetDocTemplate())) {
        const QString script = docTemplate->EventScript(u"onCloseFile.script"_s);
        if (!script.isEmpty()) {
            const platform::Variant argument(editor);
            NotifyScriptFileArgs(script, &argument, nullptr);
        }
    }
}

// Runs the close-time work without closing. Unlike OnCloseDocument it does not ask whether the
// view is visible, and this version never refuses.
bool CEditorsDoc::RunCloseScripts()
{
    for (CDocumentView* view : Views())
        view->SaveDerivedFile();
    if (FirstView() && FirstView()->ViewWidget())
        RunFileCloseScripts();
    return true;
}

void CEditorsDoc::OnCloseDocument()
{
    if (!IsIdle())
        return;
    for (CDocumentView* view : Views())
        view->SaveDerivedFile();
    m_closing = true;
    std::erase(LiveList(), this);
    // A copy, because the path is needed after the document may have been deleted; scriptsRun
    // likewise keeps the visibility answer.
    const QString path = GetPathName();
    bool scriptsRun = false;
    if (!path.isEmpty() && IsViewVisible()) {
        RunFileCloseScripts();
        scriptsRun = true;
    }
    CDocument::OnCloseDocument(); // may delete this document: nothing of it is used below
    if (!path.isEmpty() && scriptsRun) {
        PostMainFrameMessage(WM_IDE_SIGNAL_WAIT_EVENT);
        if (auto placeholder = PlaceholderPaths().find(path); placeholder != PlaceholderPaths().end()) {
            // Read before the erase invalidates the iterator. The file goes only if nothing was
            // saved and it is still empty: with 1 and 0 bytes it stays, as it does with 0 and 12
            // bytes.
            const int saved = placeholder.value();
            PlaceholderPaths().erase(placeholder);
            if (saved == 0 && QFileInfo(path).isFile() && QFileInfo(path).size() == 0)
                QFile::remove(path);
        }
    }
    AutoSavedPaths().remove(path);
}
