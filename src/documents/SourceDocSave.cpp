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
#include "documents/SwapCopies.h"
#include "documents/UndoHistory.h"
#include "documents/WaitCursor.h"
#include "platform/MessageBox.h"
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

constexpr qsizetype ChunkUnits = 1 << 20;

// Calls `visit` with each line's text in document order (folded lines
// included) as it would be written.
template <class Visit> void ForEachLineText(const CLineIndex& index, Visit&& visit)
{
    const CDocumentSettings& settings = DocumentSettings();
    CTextLine* first = index.GetLine(0);
    if (!first)
        return;
    CFoldTreeWalker walker = CFoldTreeWalker::StartAtLine(first);
    while (CTextLine* line = walker.Next()) {
        const bool last = line->LineNumber() == index.LastLine();
        if (settings.saveConversion && line->Length() > 0 && line->Mid(0).contains(u'\t')) {
            const QString text = line->Text();
            visit(QStringView(text), QLatin1StringView(), last, true);
        } else if (line->IsLatin1()) {
            visit(QStringView(), line->Latin1View(), last, false);
        } else {
            visit(line->Utf16View(), QLatin1StringView(), last, false);
        }
    }
}

// Tabs to spaces up to the next stop; with "ConvertEntireLine" off only the
// tabs of the leading white space.
QString ConvertTabs(QStringView text, int tabWidth)
{
    if (DocumentSettings().convertEntireLine)
        return ExpandTabs(text, tabWidth);
    const int leading = LeadingWhiteSpaceLength(text);
    return ExpandTabs(text.first(leading), tabWidth) + text.sliced(leading).toString();
}

qint64 Utf8Size(QStringView text) noexcept
{
    qint64 size = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80)
            size += 1;
        else if (c < 0x800)
            size += 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < text.size()
            && QChar::isLowSurrogate(text[i + 1].unicode())) {
            size += 4;
            ++i;
        } else
            size += 3;
    }
    return size;
}

qint64 Utf8Size(QLatin1StringView text) noexcept
{
    qint64 size = text.size();
    for (const char c : text)
        size += uchar(c) >= 0x80 ? 1 : 0;
    return size;
}

bool IsAsciiText(QLatin1StringView text) noexcept
{
    for (const char c : text) {
        if (uchar(c) >= 0x80)
            return false;
    }
    return true;
}

qint64 UnitsSize(qsizetype units, platform::TextEncoding encoding) noexcept
{
    return encoding == platform::TextEncoding::Windows1252 ? units : units * 2;
}

QString EncodingName(const platform::TextFormat& format)
{
    switch (format.encoding) {
    case platform::TextEncoding::Windows1252:
        return u"Windows-1252"_s;
    case platform::TextEncoding::Utf8:
        return format.bom == platform::ByteOrderMark::Present ? u"UTF-8 with a byte-order mark"_s
                                                              : u"UTF-8"_s;
    case platform::TextEncoding::Utf16LE:
        return u"UTF-16LE"_s;
    case platform::TextEncoding::Utf16BE:
        return u"UTF-16BE"_s;
    }
    return QString();
}

} // namespace

// One line as a save writes it, with its break unless it is the last line of
// a text that did not end with one.
void CSourceDoc::AppendSavedLine(QString& out, QStringView utf16, QLatin1StringView latin1, bool last,
    bool convert, const QString& lineEnd) const
{
    if (convert)
        out += ConvertTabs(utf16, ViewTabWidth());
    else if (!latin1.isNull())
        out += latin1;
    else
        out += utf16;
    if (!last || m_endsWithLineEnd)
        out += lineEnd;
}

QString CSourceDoc::Text() const
{
    QString text;
    const QString lineEnd = LineEndText();
    ForEachLineText(m_lineIndex, [&](QStringView utf16, QLatin1StringView latin1, bool last, bool convert) {
        AppendSavedLine(text, utf16, latin1, last, convert, lineEnd);
    });
    return text;
}

qint64 CSourceDoc::EncodedSize(const platform::TextFormat& format) const
{
    const QString lineEnd = LineEndText();
    const bool utf8 = format.encoding == platform::TextEncoding::Utf8;
    qint64 size = 0;
    if (format.bom == platform::ByteOrderMark::Present)
        size += utf8 ? 3 : 2;
    ForEachLineText(m_lineIndex, [&](QStringView utf16, QLatin1StringView latin1, bool last, bool convert) {
        if (convert) {
            const QString converted = ConvertTabs(utf16, ViewTabWidth());
            size += utf8 ? Utf8Size(QStringView(converted)) : UnitsSize(converted.size(), format.encoding);
        } else if (!latin1.isNull()) {
            size += utf8 ? Utf8Size(latin1) : UnitsSize(latin1.size(), format.encoding);
        } else {
            size += utf8 ? Utf8Size(utf16) : UnitsSize(utf16.size(), format.encoding);
        }
        if (!last || m_endsWithLineEnd)
            size += utf8 ? lineEnd.size() : UnitsSize(lineEnd.size(), format.encoding);
    });
    return size;
}

platform::FileResult CSourceDoc::WriteText(CSafeSaveFile& file, const platform::TextFormat& format) const
{
    return EncodeText(format, [&file](QByteArrayView bytes) { return file.Write(bytes); });
}

platform::FileResult CSourceDoc::EncodeText(const platform::TextFormat& format, const ByteSink& sink) const
{
    platform::TextFormat body = format;
    body.bom = platform::ByteOrderMark::Absent;
    if (format.bom == platform::ByteOrderMark::Present) {
        const std::optional<QByteArray> mark = platform::TextCodec::Encode(QStringView(), format);
        if (platform::FileResult written = sink(mark.value_or(QByteArray())); !written)
            return written;
    }
    const QString lineEnd = LineEndText();
    // The text is encoded a chunk at a time: ASCII lines, which every encoding
    // but UTF-16 writes as they are, go straight into the bytes; any other line
    // is encoded on its own. Line breaks never split a character.
    const bool asciiAsIs = body.encoding != platform::TextEncoding::Utf16LE
        && body.encoding != platform::TextEncoding::Utf16BE;
    const std::optional<QByteArray> encodedBreak = platform::TextCodec::Encode(lineEnd, body);
    // A plain buffer whose room survives each flush (a cleared QByteArray gives its room back).
    std::string chunk;
    chunk.reserve(std::size_t(ChunkUnits) + 4096);
    QString line;
    platform::FileResult result;
    ForEachLineText(m_lineIndex, [&](QStringView utf16, QLatin1StringView latin1, bool last, bool convert) {
        if (!result)
            return;
        if (asciiAsIs && !convert && !latin1.isNull() && IsAsciiText(latin1)) {
            chunk.append(latin1.data(), std::size_t(latin1.size()));
            if (!last || m_endsWithLineEnd)
                chunk.append(encodedBreak->constData(), std::size_t(encodedBreak->size()));
        } else {
            line.clear();
            AppendSavedLine(line, utf16, latin1, last, convert, lineEnd);
            const std::optional<QByteArray> bytes = platform::TextCodec::Encode(line, body);
            if (!bytes) {
                result = platform::FileResult::Failure(
                    doctext::CannotStore.toString().arg(GetPathName(), EncodingName(format)));
                return;
            }
            chunk.append(bytes->constData(), std::size_t(bytes->size()));
        }
        if (chunk.size() >= std::size_t(ChunkUnits)) {
            result = sink(QByteArrayView(chunk.data(), qsizetype(chunk.size())));
            chunk.clear();
        }
    });
    if (result && !chunk.empty())
        result = sink(QByteArrayView(chunk.data(), qsizetype(chunk.size())));
    return result;
}

bool CSourceDoc::ReadsBackUnchanged(const platform::TextFormat& format) const
{
    // UTF-16 with its mark stores every text and is always read as itself.
    if (format.bom == platform::ByteOrderMark::Present
        && (format.encoding == platform::TextEncoding::Utf16LE
            || format.encoding == platform::TextEncoding::Utf16BE))
        return true;
    // The whole file is checked, not each line: bytes that are fine line by
    // line can still make the file read as another encoding (Windows-1252 text
    // whose bytes happen to be valid UTF-8, or that starts like a mark).
    platform::FileBytesCheck check(format);
    const platform::FileResult encoded = EncodeText(format, [&check](QByteArrayView bytes) {
        check.Add(bytes);
        return platform::FileResult::Success();
    });
    return encoded && check.LoadsBackAsWritten();
}

platform::TextFormat CSourceDoc::FaithfulFormat() const
{
    if (ReadsBackUnchanged(m_textFormat))
        return m_textFormat;
    const std::span<const platform::TextFormat> fallbacks = platform::TextCodec::FaithfulFallbacks();
    for (const platform::TextFormat& candidate : fallbacks) {
        if (candidate != m_textFormat && ReadsBackUnchanged(candidate))
            return candidate;
    }
    return fallbacks.back();
}

bool CSourceDoc::CanStoreEveryCharacter(platform::TextEncoding encoding) const
{
    bool encodable = true;
    ForEachLineText(m_lineIndex, [&](QStringView utf16, QLatin1StringView latin1, bool, bool) {
        if (encodable)
            encodable = latin1.isNull() ? platform::TextCodec::CanEncode(utf16, encoding)
                                        : platform::TextCodec::CanEncode(QString(latin1), encoding);
    });
    return encodable;
}

std::optional<platform::TextFormat> CSourceDoc::FormatForSave(const QString& path)
{
    const platform::TextFormat faithful = FaithfulFormat();
    if (faithful == m_textFormat)
        return m_textFormat;
    // Nothing is silently re-encoded: the user chooses the encoding that
    // holds the text, or no save.
    const QStringView question = CanStoreEveryCharacter(m_textFormat.encoding) ? doctext::ReadsBackDifferently
                                                                               : doctext::CannotEncode;
    const int answer = platform::DoMessageBox(
        question.toString().arg(path, EncodingName(m_textFormat), EncodingName(faithful)),
        platform::MB_YESNO | platform::MB_ICONQUESTION);
    if (answer != platform::IDYES)
        return std::nullopt;
    return faithful;
}

bool CSourceDoc::ConfirmOverwriteOfOutsideChange(const QString& path, SaveKind kind)
{
    if (path != GetPathName() || !RecordedStamp().IsKnown())
        return true;
    const std::optional<CFileStamp> now = ReadFileStamp(path);
    if (!now || *now == RecordedStamp())
        return true;
    // Someone else wrote the file after we read it: never overwrite that
    // without asking, and never from an automatic save.
    if (kind == SaveKind::Automatic)
        return false;
    return platform::DoMessageBox(doctext::ChangedSinceRead.toString().arg(path),
               platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2)
        == platform::IDYES;
}

bool CSourceDoc::ProbeWriteAccess(const QString& path)
{
    if (HasOpenLock() && path == GetPathName())
        UnlockFile(); // the lock is ours; the save renews it
    const std::optional<QString> real = ResolveLinkTarget(path);
    if (!real)
        return false;
    const QByteArray native = QFile::encodeName(*real);
    if (QFileInfo::exists(*real))
        return ::access(native.constData(), W_OK) == 0;
    const QByteArray folder = QFile::encodeName(QFileInfo(*real).absolutePath());
    return ::access(folder.constData(), W_OK | X_OK) == 0;
}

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
    if (SavesUnderOwnName(kind) && !NeedsSaveUnderOwnName(kind))
        return true;
    const CSavingScope saving(*this, &CSourceDoc::SetSaving, &CSourceDoc::SetReady);
    const CBackupState before = BackupState();
    const bool changedSinceBackup = ChangedSinceBackup();
    if (!automatic)
        RunFoldScriptBeforeSave();
    const std::optional<QString> target = SaveTarget(kind, path);
    if (!target)
        return false;
    const bool toOwnFile = kind != SaveKind::Copy || *target == GetPathName();
    RunPreSaveScripts(automatic);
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
        WriteSideFilesAfterSave();
        if (kind != SaveKind::Automatic && kind != SaveKind::Copy)
            RenewBackupAfterSave(before);
        MainFrameRequests().SetStatusText(doctext::Saved.toString().arg(GetPathName()));
        InvalidateCachedScript(GetPathName());
    }
    if (!automatic)
        TellProgramOfSavedFile(*target);
    ShowLineEndMode(*this, true);
    RunPostSaveScripts(automatic);
    return true;
}

void CSourceDoc::TellProgramOfSavedFile(const QString& path)
{
    // What the program does with a file the user saved (the upload of a
    // remote file's copy) runs once per save.
    if (const CBaseLinks links = BaseLinks(); links.fileSaved)
        links.fileSaved(path);
}

bool CSourceDoc::NeedsSaveUnderOwnName(SaveKind kind)
{
    const bool automatic = kind == SaveKind::Automatic;
    // Switching editing off does not take back the edits made before: a user's
    // save still writes them. An automatic save leaves such a document alone.
    if (IsEditingDisabled() && (automatic || !IsModified()))
        return false;
    for (CDocumentView* view : Views())
        view->SaveDerivedFile();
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
        if (GetPathName().isEmpty() || ::IsReadOnlyFile(GetPathName()))
            return AskSaveName(QString(), SaveKind::As);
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
    CWaitCursor waitCursor(m_lineIndex.LastLine() > 500);
    // The probe gives up our own lock on the file so that the save may
    // replace it; every way out of the save takes the lock back.
    const bool relock = HasOpenLock() && path == GetPathName();
    auto takeLockBack = [&] {
        if (relock && IsLockingInUse())
            AcquireLock(path);
    };
    if (!ProbeWriteAccess(path)) {
        if (!automatic)
            platform::DoMessageBox(doctext::CannotOpenForWriting.toString().arg(path));
        takeLockBack();
        return std::nullopt;
    }
    const std::optional<platform::TextFormat> format
        = ConfirmOverwriteOfOutsideChange(path, kind) ? FormatForSave(path) : std::nullopt;
    if (!format) {
        takeLockBack();
        return std::nullopt;
    }
    CSafeSaveFile file;
    const CSafeSaveFile::Mode mode
        = DocumentSettings().useSafeSave ? CSafeSaveFile::Mode::Safe : CSafeSaveFile::Mode::Direct;
    platform::FileResult result = file.OpenForSave(path, EncodedSize(*format), mode);
    if (result) {
        result = WriteText(file, *format);
        if (result)
            result = file.Close();
        else
            file.Abort();
    }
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

void CSourceDoc::WriteSideFilesAfterSave()
{
    // Side files follow the text; their trouble never fails the save.
    if (CSideFileIndex::Exists() && !GetPathName().isEmpty()) {
        WriteMarksFile(*this);
        WritePropFile(*this);
    }
}

void CSourceDoc::RunFoldScriptBeforeSave()
{
    CDocumentView* view = FirstView();
    const CDocumentSettings& settings = DocumentSettings();
    if (view && view->IsViewVisible() && view->IsSourceEditor() && view->GetEditorDispatch(false)
        && settings.codeFolding && settings.autoFoldOnSave)
        RunFoldCodeScript(*this, view);
}

void CSourceDoc::RunPreSaveScripts(bool automatic)
{
    CDocumentView* view = FirstView();
    if (!view || !view->IsViewVisible() || !view->IsSourceEditor())
        return;
    const platform::DispatchPtr editor = view->GetEditorDispatch(false);
    if (!editor)
        return;
    FireOnSaveFile(automatic, editor);
    RunSaveEventScript(u"onPreSaveFile.script"_s, editor, automatic);
}

void CSourceDoc::RunPostSaveScripts(bool automatic)
{
    CDocumentView* view = FirstView();
    if (view && view->IsViewVisible() && view->IsSourceEditor()) {
        if (const platform::DispatchPtr editor = view->GetEditorDispatch(false))
            RunSaveEventScript(u"onSaveFile.script"_s, editor, automatic);
    }
    Preprocess();
    if (view && view->IsViewVisible()) {
        if (const platform::DispatchPtr editor = view->GetEditorDispatch(false))
            FireOnPostSaveFile(automatic, editor);
    }
}

void CSourceDoc::RunSaveEventScript(const QString& name, const platform::DispatchPtr& editor, bool automatic)
{
    auto* docTemplate = dynamic_cast<CEditorMultiDocTemplate*>(GetDocTemplate());
    const QString script = docTemplate ? docTemplate->EventScript(name) : QString();
    if (script.isEmpty())
        return;
    const platform::Variant editorArgument(editor);
    const platform::Variant autoSaveArgument(automatic);
    NotifyScriptFileArgs(script, &editorArgument, &autoSaveArgument);
}

bool CSourceDoc::SaveModified()
{
    CollectViewEdits();
    if (!IsModified() && !IsPendingSave())
        return true;
    if (CEditorsDoc* linked = GetLinkedDocument())
        return linked->SaveModified();
    const bool untitled = GetPathName().isEmpty();
    // Ctrl held (but not as part of Ctrl+F4, the close key) saves without asking.
    if (!untitled && (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier)
        && !CHeldKeys::IsF4Down())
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
    // refused for a character, and never asks.
    const platform::TextFormat format = FaithfulFormat();
    CSafeSaveFile file;
    platform::FileResult result = file.OpenForSave(path, EncodedSize(format), CSafeSaveFile::Mode::Safe);
    if (result) {
        result = WriteText(file, format);
        if (result)
            result = file.Close();
        else
            file.Abort();
    }
    return result && SetReadOnlyAttribute(path, true);
}
