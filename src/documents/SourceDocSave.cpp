#include "base/BaseLinks.h"
#include "base/FolderLayout.h"
#include "base/MainFrameRequests.h"
#include "documents/DocumentSettings.h"
#include "documents/DocumentTexts.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/FrameTitles.h"
#include "documents/HeldKeys.h"
#include "documents/SafeSaveFile.h"
#include "documents/SessionBackups.h"
#include "documents/SideFiles.h"
#include "documents/SourceDoc.h"
#include "documents/SourceDocActions.h"
#include "documents/SwapCopies.h"
#include "documents/TextWriter.h"
#include "documents/UndoHistory.h"
#include "documents/WaitCursor.h"
#include "platform/MessageBox.h"
#include "platform/SaveWholeFile.h"
#include "platform/TextCodec.h"
#include "scripthost/EventScripts.h"
#include "scripthost/ScriptCache.h"
#include "text/FoldTreeWalker.h"
#include "text/TabConversion.h"
#include "text/TextLine.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <cerrno>
#include <span>
#include <string>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Writing the text back: the line breaks of the document's line-end mode,
// tabs expanded when the save conversion asks for it, the document's
// encoding, all through a safe save.

namespace {

// The document's format when the text reads back unchanged in it, else the
// one the user chose to hold it in; nothing when the user chose no save.
std::optional<platform::TextFormat> FormatForSave(
    const platform::TextFormat& current, const CTextWriter& writer, const QString& path)
{
    const platform::TextFormat faithful = writer.FaithfulFormat(current);
    if (faithful == current)
        return current;
    // Nothing is silently re-encoded: the user chooses the encoding that
    // holds the text, or no save.
    const QStringView question = writer.CanStoreEveryCharacter(current.encoding)
        ? doctext::ReadsBackDifferently
        : doctext::CannotEncode;
    const int answer
        = platform::DoMessageBox(question.toString().arg(path, EncodingName(current), EncodingName(faithful)),
            platform::MB_YESNO | platform::MB_ICONQUESTION);
    if (answer != platform::IDYES)
        return std::nullopt;
    return faithful;
}

bool ConfirmOverwriteOfOutsideChange(const CSourceDoc& document, const QString& path, SaveKind kind)
{
    if (path != document.GetPathName() || !document.RecordedStamp().IsKnown())
        return true;
    const std::optional<CFileStamp> now = ReadFileStamp(path);
    if (!now || *now == document.RecordedStamp())
        return true;
    // Someone else wrote the file after we read it: never overwrite that
    // without asking, and never from an automatic save.
    if (kind == SaveKind::Automatic)
        return false;
    return platform::DoMessageBox(doctext::ChangedSinceRead.toString().arg(path),
               platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2)
        == platform::IDYES;
}

bool ProbeWriteAccess(CSourceDoc& document, const QString& path)
{
    if (document.HasOpenLock() && path == document.GetPathName())
        document.UnlockFile(); // the lock is ours; the save renews it
    const std::optional<QString> real = ResolveLinkTarget(path);
    if (!real)
        return false;
    const QByteArray native = QFile::encodeName(*real);
    if (QFileInfo::exists(*real))
        return ::access(native.constData(), W_OK) == 0;
    const QByteArray folder = QFile::encodeName(QFileInfo(*real).absolutePath());
    return ::access(folder.constData(), W_OK | X_OK) == 0;
}

void WriteSideFilesAfterSave(CSourceDoc& document)
{
    // Side files follow the text; their trouble never fails the save.
    if (CSideFileIndex::Exists() && !document.GetPathName().isEmpty()) {
        WriteMarksFile(document);
        WritePropFile(document);
    }
}

void RunSaveEventScript(
    const CSourceDoc& document, const QString& name, const platform::DispatchPtr& editor, bool automatic)
{
    auto* docTemplate = dynamic_cast<CEditorMultiDocTemplate*>(document.GetDocTemplate());
    const QString script = docTemplate ? docTemplate->EventScript(name) : QString();
    if (script.isEmpty())
        return;
    const platform::Variant editorArgument(editor);
    const platform::Variant autoSaveArgument(automatic);
    NotifyScriptFileArgs(script, &editorArgument, &autoSaveArgument);
}

void RunFoldScriptBeforeSave(CSourceDoc& document)
{
    CDocumentView* view = document.FirstView();
    const CDocumentSettings& settings = DocumentSettings();
    if (!view || !view->IsViewVisible() || !view->IsSourceEditor() || !view->GetEditorDispatch(false)
        || !settings.codeFolding || !settings.autoFoldOnSave)
        return;
    // The folds the save brings are no step of the user's.
    RunFoldCodeScriptWithLastEdit(document, view);
}

void RunPreSaveScripts(CSourceDoc& document, bool automatic)
{
    CDocumentView* view = document.FirstView();
    if (!view || !view->IsViewVisible() || !view->IsSourceEditor())
        return;
    const platform::DispatchPtr editor = view->GetEditorDispatch(false);
    if (!editor)
        return;
    FireOnSaveFile(automatic, editor);
    RunSaveEventScript(document, u"onPreSaveFile.script"_s, editor, automatic);
}

void RunPostSaveScripts(CSourceDoc& document, bool automatic)
{
    CDocumentView* view = document.FirstView();
    if (view && view->IsViewVisible() && view->IsSourceEditor()) {
        if (const platform::DispatchPtr editor = view->GetEditorDispatch(false))
            RunSaveEventScript(document, u"onSaveFile.script"_s, editor, automatic);
    }
    document.Preprocess();
    if (view && view->IsViewVisible()) {
        if (const platform::DispatchPtr editor = view->GetEditorDispatch(false))
            FireOnPostSaveFile(automatic, editor);
    }
}

} // namespace

namespace {

// The document is saving (and not ready for a close or a reload) while this lives.
class CSavingScope {
public:
    CSavingScope(
        CEditorsDoc& document, void (CEditorsDoc::*setSaving)(bool), void (CEditorsDoc::*setReady)(bool))
        : m_document(document)
        , m_setSaving(setSaving)
        , m_setReady(setReady)
    {
        (m_document.*m_setSaving)(true);
        (m_document.*m_setReady)(false);
    }
    ~CSavingScope()
    {
        (m_document.*m_setReady)(true);
        (m_document.*m_setSaving)(false);
    }
    CSavingScope(const CSavingScope&) = delete;
    CSavingScope& operator=(const CSavingScope&) = delete;

private:
    CEditorsDoc& m_document;
    void (CEditorsDoc::*m_setSaving)(bool);
    void (CEditorsDoc::*m_setReady)(bool);
};

// Before the name is asked for, so that the user knows why the file keeps
// its old text. A file deleted from its folder needs no word.
void SayWhyNotUnderOwnName(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!::IsExistingFolder(folder))
        platform::DoMessageBox(doctext::FolderGoneSave.toString().arg(path, folder));
    else if (IsExistingFile(path))
        platform::DoMessageBox(doctext::ReadOnlySaveRefused.toString().arg(path));
}

bool SavesUnderOwnName(SaveKind kind) noexcept
{
    return kind == SaveKind::User || kind == SaveKind::Automatic || kind == SaveKind::BeforeRun;
}

} // namespace

// One save, whatever its kind: the steps below run at most once each, in
// this order, and a failed step ends the save with the document as it was.
bool CSourceDoc::Save(SaveKind kind, const QString& path)
{
    const bool automatic = kind == SaveKind::Automatic;
    if (IsReloading() || IsRereading() || IsSaving() || IsClosing())
        return kind == SaveKind::User || automatic;
    if (SavesUnderOwnName(kind) && LeavesUnchanged(kind))
        return true;
    // The views' own edits go into the text first; when a view cannot hand
    // them in the save fails, so that no "saved" stands for a file without
    // them. Save As and Save Copy As ask only when a view is known to hold
    // some: asking every view has a preview page save its derived file, which
    // a save under the document's own name does, but not one under another.
    if ((SavesUnderOwnName(kind) || ViewsHoldUnstoredEdits()) && !CollectViewEdits())
        return false;
    if (SavesUnderOwnName(kind) && !NeedsSaveUnderOwnName(kind))
        return true;
    const CSavingScope saving(*this, &CSourceDoc::SetSaving, &CSourceDoc::SetReady);
    const CBackupState before = BackupState();
    const bool changedSinceBackup = ChangedSinceBackup();
    if (!automatic)
        RunFoldScriptBeforeSave(*this);
    const std::optional<QString> target = SaveTarget(kind, path);
    if (!target)
        return false;
    const bool toOwnFile = kind != SaveKind::Copy || *target == GetPathName();
    RunPreSaveScripts(*this, automatic);
    const std::optional<platform::TextFormat> format = WriteFile(*target, kind);
    if (!format)
        return false;
    m_textFormat = *format;
    if (toOwnFile) {
        const bool renamed = *target != GetPathName();
        if (renamed)
            SetPathName(*target, true);
        if (renamed || kind == SaveKind::As) {
            // The text is now the file under its new name, which may be written.
            SetEditingAllowed(true);
            SetReadOnlyFile(false);
        }
        NoteSavedUnderOwnName(kind, changedSinceBackup);
        RecordFileStamp();
        WriteSideFilesAfterSave(*this);
        if (kind != SaveKind::Automatic && kind != SaveKind::Copy)
            RenewBackupAfterSave(before);
        MainFrameRequests().SetStatusText(doctext::Saved.toString().arg(GetPathName()));
        InvalidateCachedScript(GetPathName());
    }
    if (!automatic)
        TellProgramOfSavedFile(*target);
    ShowLineEndMode(*this, true);
    RunPostSaveScripts(*this, automatic);
    return true;
}

void CSourceDoc::TellProgramOfSavedFile(const QString& path)
{
    // What the program does with a file the user saved (the upload of a
    // remote file's copy) runs once per save.
    if (const CBaseLinks links = BaseLinks(); links.fileSaved)
        links.fileSaved(path);
}

bool CSourceDoc::LeavesUnchanged(SaveKind kind) const
{
    // Switching editing off does not take back the edits made before: a user's
    // save still writes them. An automatic save leaves such a document alone.
    return IsEditingDisabled() && (kind == SaveKind::Automatic || !IsModified());
}

bool CSourceDoc::NeedsSaveUnderOwnName(SaveKind kind)
{
    const bool automatic = kind == SaveKind::Automatic;
    if (automatic && !IsExistingFile(GetPathName()))
        return false;
    if (kind == SaveKind::User)
        PostAppEventDispatch(platform::DispatchPtr(), u"editor.saved"_s);
    return GetPathName().isEmpty() || IsModified();
}

std::optional<QString> CSourceDoc::SaveTarget(SaveKind kind, const QString& path)
{
    switch (kind) {
    case SaveKind::Automatic:
        return GetPathName();
    case SaveKind::User:
    case SaveKind::BeforeRun:
        // A file never saved, or made read-only or deleted since it was read, asks for a name.
        if (GetPathName().isEmpty())
            return AskSaveName(QString(), SaveKind::As);
        if (::IsReadOnlyFile(GetPathName())) {
            SayWhyNotUnderOwnName(GetPathName());
            return AskSaveName(QString(), SaveKind::As);
        }
        return GetPathName();
    case SaveKind::As:
    case SaveKind::Copy:
        return AskSaveName(path, kind);
    }
    return std::nullopt;
}

std::optional<platform::TextFormat> CSourceDoc::WriteFile(const QString& path, SaveKind kind)
{
    const bool automatic = kind == SaveKind::Automatic;
    if (IsExistingFile(path) && ::IsReadOnlyFile(path)) {
        platform::DoMessageBox(doctext::ReadOnlySaveRefused.toString().arg(path));
        return std::nullopt;
    }
    if (::IsExistingFolder(path)) {
        platform::DoMessageBox(doctext::IsAFolder.toString().arg(path));
        return std::nullopt;
    }
    CWaitCursor waitCursor(m_text->LineIndex().LastLine() > 500);
    const CTextWriter writer = Writer(path);
    // The probe gives up our own lock on the file so that the save may
    // replace it; every way out of the save takes the lock back.
    const bool relock = HasOpenLock() && path == GetPathName();
    auto takeLockBack = [&] {
        if (relock && IsLockingInUse())
            AcquireLock(path);
    };
    if (!ProbeWriteAccess(*this, path)) {
        if (!automatic)
            platform::DoMessageBox(doctext::CannotOpenForWriting.toString().arg(path));
        takeLockBack();
        return std::nullopt;
    }
    const std::optional<platform::TextFormat> format = ConfirmOverwriteOfOutsideChange(*this, path, kind)
        ? FormatForSave(m_textFormat, writer, path)
        : std::nullopt;
    if (!format) {
        takeLockBack();
        return std::nullopt;
    }
    const CSafeSaveFile::Mode mode
        = DocumentSettings().useSafeSave ? CSafeSaveFile::Mode::Safe : CSafeSaveFile::Mode::Direct;
    const platform::FileResult result = writer.WriteFile(*format, mode);
    takeLockBack();
    if (!result) {
        if (!automatic || !result.message.isEmpty())
            platform::DoMessageBox(doctext::FailedToSave.toString() + u"\n\n"_s + result.message);
        return std::nullopt;
    }
    return format;
}

void CSourceDoc::NoteSavedUnderOwnName(SaveKind kind, bool changedSinceBackup)
{
    const QString& path = GetPathName();
    if (kind == SaveKind::Automatic) {
        // The file holds text the user has not confirmed: the backup copy
        // stays, and the changes still wait for the backup folder.
        SetPendingSave(true);
        MarkTextSaved();
        AutoSavedPaths().insert(path);
        SetChangedSinceBackup(changedSinceBackup);
    } else {
        SetPendingSave(false);
        MarkTextSaved();
        if (PlaceholderPaths().contains(path))
            PlaceholderPaths()[path] = 1;
        // The file now holds what the user chose: older copies of unsaved changes to it go.
        CSessionBackups::OfDataFolder().ForgetCopiesOf(path);
    }
    CSwapCopies::DocumentWasSaved();
    for (CDocumentView* view : Views())
        view->DocumentDidSave();
}

bool CSourceDoc::SaveModified()
{
    // Edits a view could not hand in would be lost by any answer but Cancel.
    if (!CollectViewEdits())
        return false;
    if (!IsModified() && !IsPendingSave())
        return true;
    if (CEditorsDoc* linked = GetLinkedDocument())
        return linked->SaveModified();
    const bool untitled = GetPathName().isEmpty();
    // Ctrl held alone saves without asking; the Ctrl of a close key (Ctrl+F4,
    // Ctrl+W, a script's hot key) does not, or every close by key would save.
    if (!untitled && (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier)
        && !CHeldKeys::IsCtrlChordDown())
        return Save(SaveKind::User);
    // The question names the document, not its modified mark.
    const QString name
        = (untitled ? WithoutModifiedMark(GetTitle()) : QFileInfo(GetPathName()).fileName()) + TitleSuffix();
    const int answer
        = platform::DoMessageBox(doctext::SaveChangesTo.toString().arg(name), platform::MB_YESNOCANCEL);
    if (answer == platform::IDCANCEL)
        return false;
    if (answer == platform::IDYES)
        return Save(untitled ? SaveKind::As : SaveKind::User);
    if (!untitled && DocumentSettings().autoSaveFiles)
        RestoreBackup();
    return true;
}

bool CSourceDoc::WriteCopy(const QString& path)
{
    if (QFileInfo::exists(path))
        SetReadOnlyAttribute(path, false);
    // A copy holds the text whatever its encoding can store: it is never
    // refused for a character, and never asks. Edits a view holds (the
    // visual editor's page) are unsaved text too, which the copy keeps.
    const CTextWriter writer = Writer(path);
    const platform::FileResult result = ViewsHoldUnstoredEdits()
        ? platform::SaveWholeFile(
            path, platform::TextCodec::EncodeFileFaithfully(TextWithViewEdits(), m_textFormat).bytes)
        : writer.WriteFile(writer.FaithfulFormat(m_textFormat), CSafeSaveFile::Mode::Safe);
    return result && SetReadOnlyAttribute(path, true);
}

CTextWriter CSourceDoc::Writer(const QString& path) const
{
    return CTextWriter(*m_text, path, LineEndBytes(), m_endsWithLineEnd, ViewTabWidth());
}

QString CSourceDoc::Text() const
{
    return Writer(GetPathName()).Text();
}

QString CSourceDoc::TextWithViewEdits() const
{
    for (const CDocumentView* view : Views()) {
        if (const std::optional<QString> text = view->UnstoredText())
            return Writer(GetPathName()).Text(*text);
    }
    return Text();
}
