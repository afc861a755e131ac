/*
 * Compares the file on disk with the read-only state and stamp the document recorded, and either
 * rereads it or keeps the text in memory. ReloadChangedFile decides, by force, script, setting or
 * question, and calls ReloadFromDisk, which swaps the text while carrying markers and folds across
 * by line number. The two share the document's busy flags, so a check that arrives during a
 * reload, save or close returns at once. The commands that change the file's state record a new
 * stamp where they touch the file, because the next check compares against it.
 */
#include "base/MainFrameRequests.h"
#include "base/NamedFolders.h"
#include "base/OutputWriter.h"
#include "documents/DocumentSettings.h"
#include "documents/DocumentTexts.h"
#include "documents/FileChangedDialog.h"
#include "documents/SourceDoc.h"
#include "documents/UndoHistory.h"
#include "platform/CodePages.h"
#include "platform/MessageBox.h"
#include "scripthost/EventScripts.h"
#include "scripthost/ScriptCache.h"
#include "text/ByteSource.h"
#include "text/FoldTreeWalker.h"
#include "text/LineMarker.h"
#include "text/TextLine.h"
#include "text/TextLinePool.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <climits>

using namespace Qt::StringLiterals;

// A file changed by another program: when the change counts, what the user
// (or the auto-reload settings) decides, and rereading the lines while the
// markers stay on their line numbers. Also the commands that change the
// file's state: editing allowed, lock, auto reload and read-only.

namespace {

// Ready is cleared and Reloading set for the whole check; both come back on
// every way out.
class CReloadScope {
public:
    explicit CReloadScope(
        CSourceDoc& document, void (CSourceDoc::*setReady)(bool), void (CSourceDoc::*setReloading)(bool))
        : m_document(document)
        , m_setReady(setReady)
        , m_setReloading(setReloading)
    {
        (m_document.*m_setReloading)(true);
        (m_document.*m_setReady)(false);
    }
    // Fixed values are enough to restore the flags: ReloadChangedFile builds the scope only after
    // finding the document ready and not reloading.
    ~CReloadScope()
    {
        (m_document.*m_setReady)(true);
        (m_document.*m_setReloading)(false);
    }
    // A copy would reset the flags when it died, while the check was still running.
    CReloadScope(const CReloadScope&) = delete;
    CReloadScope& operator=(const CReloadScope&) = delete;

private:
    CSourceDoc& m_document;
    void (CSourceDoc::*m_setReady)(bool);
    void (CSourceDoc::*m_setReloading)(bool);
};

QString ShortPath(const QString& path)
{
    QString shown = path;
    AbbreviatePath(shown, 72, true);
    return shown;
}

} // namespace

// True means an outside change was found and dealt with, even when the user kept the text; false
// means there was nothing to do or the check could not run. With `force`, unsaved changes, the
// settings and the stamp are not looked at and nobody is asked.
bool CSourceDoc::ReloadChangedFile(bool force)
{
    if (!IsReady() || IsReloading() || IsRereading() || IsSaving() || IsClosing())
        return false;
    if (!force && IsModified())
        return false;
    // Taken before SetReadOnlyFile overwrites it, so that `reload` can tell a file that has just
    // become read-only from one that already was.
    const bool wasReadOnly = IsReadOnlyFile();
    CReloadScope scope(*this, &CSourceDoc::SetReady, &CSourceDoc::SetReloading);
    const QString path = GetPathName();
    if (path.isEmpty() || !IsExistingFile(path))
        return false;
    const bool readOnlyNow = ::IsReadOnlyFile(path);
    // The undo steps go first: they were recorded against the text as it was before the change.
    auto refreshViews = [this] {
        m_text->History().Clear();
        for (CDocumentView* view : Views()) {
            if (view->IsSourceEditor())
                view->DocumentDidReload();
        }
    };
    // The backup copy follows the file's new state: it is deleted when the file turned from
    // writable to read-only, and made again from the new contents when the file is writable.
    auto reload = [&] {
        SetEditingAllowed(!readOnlyNow);
        ReloadFromDisk();
        MarkTextSaved();
        if (!wasReadOnly && readOnlyNow)
            DeleteBackupFile();
        if (!readOnlyNow)
            MakeBackupCopy();
    };
    if (force) {
        SetReadOnlyFile(readOnlyNow);
        reload();
        refreshViews();
        return true;
    }
    const CDocumentSettings& settings = DocumentSettings();
    if (!settings.checkChangedFiles && !settings.checkOnActivate)
        return false;
    const bool automatic = settings.reloadAutomatically || AutoReload();
    // A changed read-only state is handled before the stamps are compared, and counts as a change
    // even if time and size are the same.
    if (readOnlyNow != IsReadOnlyFile()) {
        // Recorded before anything is asked, so the stamp comparison further down does not report
        // this same change again at the next check.
        if (const auto stamp = ReadFileStamp(path))
            SetRecordedStamp(*stamp);
        SetReadOnlyFile(readOnlyNow);
        CDocumentView* view = FirstView();
        const platform::DispatchPtr editor = view ? view->GetEditorDispatch(false) : nullptr;
        // A script that returns true has taken over the decision: no question follows and the file
        // is not reread here.
        if (editor && FireOnReadOnlyStatusChanged(editor)) {
            refreshViews();
            return true;
        }
        const int choice = automatic
            ? 1
            : CFileChangedDialog::Ask(doctext::ModifiedOutsideReadOnly.toString().arg(ShortPath(path)));
        // 1 rereads the file; 2 keeps the text, allows editing and marks it modified; 3 and the
        // default only let editing follow the file's state, and 3 also leaves the views and the
        // undo history alone.
        switch (choice) {
        case 1:
            reload();
            break;
        case 2:
            SetEditingAllowed(true);
            SetModifiedFlag(true);
            break;
        case 3:
            SetEditingAllowed(!readOnlyNow);
            return true;
        default:
            SetEditingAllowed(!readOnlyNow);
            break;
        }
        refreshViews();
        return true;
    }
    // The full time and the size are compared, so a change made exactly hours
    // later (or one that restored an older time) is still noticed.
    const std::optional<CFileStamp> now = ReadFileStamp(path);
    // Without a recorded stamp there is nothing to compare with, and paths listed as auto-saved
    // are not reported as changed from outside.
    if (!RecordedStamp().IsKnown() || !now || *now == RecordedStamp() || AutoSavedPaths().contains(path))
        return false;
    // Recorded before the question, so each outside change is asked about once, whatever the
    // answer.
    SetRecordedStamp(*now);
    const int choice
        = automatic ? 1 : CFileChangedDialog::Ask(doctext::ModifiedOutside.toString().arg(ShortPath(path)));
    if (choice == 1) {
        reload();
        refreshViews();
    } else if (choice == 2) {
        // The text kept now differs from the file, so it has to count as unsaved.
        SetModifiedFlag(true);
    }
    return true;
}

// The file is opened and read whole before the old text is dropped, so each return of false leaves
// the text as it was.
bool CSourceDoc::ReloadFromDisk()
{
    if (IsRereading() || IsSaving() || IsClosing())
        return false;
    const QString path = GetPathName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    SetRereading(true);
    // Taken before the read: if the file is written in between, the recorded stamp is the older
    // one and the next check notices the difference.
    const std::optional<CFileStamp> stamp = ReadFileStamp(path);
    QByteArray bytes;
    try {
        bytes = file.readAll();
    } catch (const std::bad_alloc&) {
        SetRereading(false);
        return false;
    }
    // The markers and the fold shape of the text as it stands now go back
    // onto the same line numbers of the new text.
    std::vector<CLineMarker> markers;
    // The markers are copied by value, with the line number they stand on now, because
    // DeleteContents drops the lines that hold them.
    for (const auto* map : { &m_text->PersistentMarkers(), &m_text->OtherMarkers() }) {
        for (const auto& [name, line] : *map) {
            if (const CLineMarker* marker = line->FindMarker(name)) {
                markers.push_back(*marker);
                markers.back().m_line = line->LineNumber();
                // The block list counts itself in again.
                if (marker->m_kind == CLineMarker::BlockStartKind && marker->m_active > INT_MIN)
                    --markers.back().m_active;
            }
        }
    }
    CLineFoldStream shape;
    if (CTextLine* first = TextModel().GetLine(0)) {
        CFoldTreeWalker walker = CFoldTreeWalker::StartAtLine(first);
        CTextLine* previous = nullptr;
        while (CTextLine* line = walker.Next()) {
            shape.AppendLine(line, previous);
            previous = line;
        }
    }
    // From here the old text is gone; markers and fold shape live on only in the local copies. The
    // fold stream is set after this call and before the lines are built.
    DeleteContents();
    m_text->FoldStream() = shape.HasFolds() ? shape : CLineFoldStream();
    CMemoryByteSource source(bytes);
    BuildFromBytes(path, source, true, true);
    if (m_text->LineIndex().LastLine() < 0)
        m_text->LineIndex().AppendLine(CTextLinePool::Instance().Alloc(nullptr));
    for (const CLineMarker& record : markers) {
        CTextLine* line = TextModel().GetLine(record.m_line);
        if (!line || line->FindMarker(record.m_name))
            continue;
        auto marker = std::make_unique<CLineMarker>(record);
        // The plain pointer is kept because AttachMarker may take the marker out of `marker`; it
        // is used only if attaching succeeded.
        CLineMarker* attached = marker.get();
        if (line->AttachMarker(marker))
            TextModel().EnterMarker(attached, line);
    }
    if (stamp)
        SetRecordedStamp(*stamp);
    MainFrameRequests().SetStatusText(doctext::Reloaded.toString().arg(path));
    InvalidateCachedScript(path);
    SetRereading(false);
    return true;
}

void CSourceDoc::SetCodePage(int codePage)
{
    if (codePage == m_codePage)
        return;
    m_codePage = codePage;
    const platform::TextFormat before = m_textFormat;
    // A code page with no format of its own leaves m_textFormat as it was, and then answering No
    // does not mark the document modified.
    if (const std::optional<platform::TextFormat> chosen = platform::FormatOfCodePage(codePage))
        m_textFormat = platform::SaveFormatUnder(*chosen, m_textFormat);
    // The reload reads the file over the text: with unsaved changes, Enter keeps them.
    const unsigned defaultButton = IsModified() ? platform::MB_DEFBUTTON2 : 0;
    if (platform::DoMessageBox(doctext::ReloadCodePage.toString(), platform::MB_YESNO | defaultButton)
        == platform::IDYES)
        ReloadChangedFile(true);
    else if (m_textFormat != before)
        SetModifiedFlag(true); // the file is still in the old code page: saving it converts it
}

// ---- file-state commands ----

bool CSourceDoc::OnCommand(int id)
{
    switch (id) {
    case EditFileCommand:
        OnEditFile();
        return true;
    case LockFileCommand:
        OnLockFile();
        return true;
    case AutoReloadCommand:
        OnAutoReload();
        return true;
    case ReadOnlyCommand:
        OnReadOnly();
        return true;
    case SendMailCommand:
        OnSendMail();
        return true;
    default:
        return CEditorsDoc::OnCommand(id);
    }
}

std::optional<CCommandState> CSourceDoc::UpdateCommand(int id)
{
    switch (id) {
    case EditFileCommand:
        return CCommandState { true, IsEditingAllowed() };
    case LockFileCommand:
        // Without a path there is no file to lock.
        return CCommandState { IsLockCommandEnabled().value_or(false), HasOpenLock() };
    case AutoReloadCommand:
        return CCommandState { true, m_autoReload };
    case ReadOnlyCommand:
        return CCommandState { true, IsReadOnlyFile() };
    case SendMailCommand:
        return CCommandState { IsMailAvailable(), false };
    default:
        return CEditorsDoc::UpdateCommand(id);
    }
}

// Switches only whether the text may be edited here; the file's read-only attribute stays, unlike
// in OnReadOnly.
void CSourceDoc::OnEditFile()
{
    SetEditingAllowed(!IsEditingAllowed());
}

// Gives up a held lock or takes a new one. Before unlocking, Cancel or a failed save keeps the
// lock, while No unlocks and leaves the changes unsaved in the text.
void CSourceDoc::OnLockFile()
{
    if (HasOpenLock()) {
        if (IsModified()) {
            const int answer = platform::DoMessageBox(
                doctext::SaveChangesTo.toString().arg(GetPathName()), platform::MB_YESNOCANCEL);
            if (answer == platform::IDCANCEL)
                return;
            if (answer == platform::IDYES && !Save(SaveKind::As))
                return;
        }
        UnlockFile();
        return;
    }
    if (IsReadOnlyFile()) {
        WriteOutputText(doctext::LockReadOnlyWarning.toString(), OUTPUT_APPEND_TEXT);
        return;
    }
    LockFile();
}

// True while the lock is held, as it can then be released; nothing without a path; otherwise
// whether the file can be opened exclusively at this moment.
std::optional<bool> CSourceDoc::IsLockCommandEnabled() const
{
    if (HasOpenLock())
        return true;
    if (GetPathName().isEmpty())
        return std::nullopt;
    return CFileLock::CanOpenExclusively(GetPathName());
}

void CSourceDoc::OnAutoReload()
{
    m_autoReload = !m_autoReload;
}

void CSourceDoc::OnReadOnly()
{
    const QString path = GetPathName();
    if (!IsExistingFile(path)) {
        WriteOutputText(doctext::ReadOnlyInvalidPath.toString().arg(path), OUTPUT_APPEND_TEXT);
        return;
    }
    // Unsaved changes are written while the file can still be written to. Here No stops the
    // command just as Cancel does.
    if (!IsReadOnlyFile() && IsModified()) {
        const int answer
            = platform::DoMessageBox(doctext::SaveChangesTo.toString().arg(path), platform::MB_YESNOCANCEL);
        if (answer != platform::IDYES)
            return;
        if (!Save(SaveKind::As))
            return;
        if (PlaceholderPaths().contains(GetPathName()))
            PlaceholderPaths()[GetPathName()] = 1;
    }
    const bool readOnly = !IsReadOnlyFile();
    QString error;
    // The attribute on disk changes first; if that fails, the document's own flags and stamp stay
    // as they were.
    if (!SetReadOnlyAttribute(GetPathName(), readOnly, &error)) {
        WriteOutputText(
            doctext::ReadOnlyChangeFailed.toString().arg(GetPathName(), error), OUTPUT_APPEND_TEXT);
        return;
    }
    SetReadOnlyFile(readOnly);
    SetEditingAllowed(!readOnly);
    if (const auto stamp = ReadFileStamp(GetPathName()))
        SetRecordedStamp(*stamp);
    MainFrameRequests().ShowReadOnly(readOnly, this);
}

bool CSourceDoc::IsMailAvailable()
{
    // Looked up once: the answer does not change while the program runs.
    static const bool available = !QStandardPaths::findExecutable(u"xdg-email"_s).isEmpty();
    return available;
}

void CSourceDoc::OnSendMail()
{
    if (!IsMailAvailable() || GetPathName().isEmpty())
        return;
    // The document's file as it is on disk, after the user's changes are saved.
    if (IsModified() && !SaveModified())
        return;
    // The path is passed as an argument of its own, so spaces in it need no quoting, and the
    // program does not wait for the mailer.
    QProcess::startDetached(u"xdg-email"_s, { u"--attach"_s, GetPathName() });
}
