/*
 * Keeps the text of a source editor as a document: it turns a file's bytes into lines, settles the
 * text format and line ends, replaces bad control characters and runs the scripts tied to opening.
 * The lines, undo history and modified state belong to the text model, which calls back through a
 * small host object to reach the views and the document's settings. ReadContents reads the side
 * data around BuildFromBytes, and LoadFile does the work that needs a finished text, such as
 * automatic folding and the caret report. Closing writes side files before the base class gets
 * control, because the document may not outlive that call.
 */
#include "documents/SourceDoc.h"

#include "base/MainFrameRequests.h"
#include "base/OutputWriter.h"
#include "documents/ControlCheckingSource.h"
#include "documents/DocumentArea.h"
#include "documents/DocumentSettings.h"
#include "documents/DocumentTexts.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/HeldKeys.h"
#include "documents/SideFiles.h"
#include "documents/SourceDocActions.h"
#include "documents/SwapCopies.h"
#include "documents/TextLoader.h"
#include "documents/UndoHistory.h"
#include "platform/CodePages.h"
#include "platform/MessageBox.h"
#include "platform/TextCodec.h"
#include "scripthost/EventScripts.h"
#include "scripthost/ScriptCache.h"
#include "text/FoldTreeWalker.h"
#include "text/LineMarker.h"
#include "text/TextLine.h"
#include "text/TextLinePool.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

const platform::RuntimeClass CSourceDoc::classCSourceDoc { "CSourceDoc",
    platform::RuntimeClass::NotSerializable, &CEditorsDoc::classCEditorsDoc,
    platform::CreateRuntimeObject<CSourceDoc> };
// Static objects in one source file are initialised in the order they are defined, so this
// registration has to stay below the runtime class it takes.
static const platform::RegisterRuntimeClass registerSourceDoc(CSourceDoc::classCSourceDoc);

// What the text asks of the document: the views are its clients, the
// document's editing switch and modified state answer for it.
class CSourceDoc::CTextHost final : public CTextModelHost {
public:
    explicit CTextHost(CSourceDoc& document)
        : m_document(document)
    {
    }
    std::vector<CSourceDocClient*> TextClients() const override
    {
        // The list is built afresh on each call, so it follows views being added or removed; views
        // that are not text clients are left out.
        std::vector<CSourceDocClient*> clients;
        for (CDocumentView* view : m_document.Views()) {
            if (auto* client = dynamic_cast<CSourceDocClient*>(view))
                clients.push_back(client);
        }
        return clients;
    }
    bool RefusesEdits() const override { return m_document.IsEditingDisabled(); }
    CTabSettings DefaultTabSettings(const CTabSettings& coloring) const override
    {
        // The tab width comes from the colouring, while the two conversion switches come from the
        // user's settings. LoadTabSettings differs in taking the width from ViewTabWidth.
        CTabSettings settings = coloring;
        settings.openConversion = DocumentSettings().openConversion;
        settings.convertEntireLine = DocumentSettings().convertEntireLine;
        return settings;
    }
    CTabSettings LoadTabSettings() const override
    {
        const CDocumentSettings& settings = DocumentSettings();
        CTabSettings tabs;
        tabs.tabWidth = m_document.ViewTabWidth();
        tabs.openConversion = settings.openConversion;
        tabs.convertEntireLine = settings.convertEntireLine;
        return tabs;
    }
    void TextWasEdited() override { CSwapCopies::NoteEdited(m_document); }
    void TextDidChange(bool wasModified) override
    {
        // The state is announced on the first change and again when nothing has changed since the
        // backup. With wasModified true and ChangedSinceBackup also true, further typing announces
        // nothing.
        if (!wasModified || !m_document.ChangedSinceBackup())
            m_document.ModifiedStateDidChange();
    }
    // Undo and redo can cross the saved point in either direction, so there is no condition here.
    void HistoryDidMove() override { m_document.ModifiedStateDidChange(); }
    void LinesNeedRepaint(int firstLine, int lastLine) override
    {
        for (CDocumentView* view : m_document.Views()) {
            if (view->IsSourceEditor())
                view->LinesNeedRepaint(firstLine, lastLine);
        }
    }
    void TextNeedsLayout() override
    {
        for (CDocumentView* view : m_document.Views()) {
            if (view->IsSourceEditor())
                view->DocumentNeedsLayout();
        }
    }
    bool ExpandFoldInView(int line) override
    {
        // Only the first source editor view is asked to expand the fold; false tells the caller
        // that there was none.
        for (CDocumentView* view : m_document.Views()) {
            if (view->IsSourceEditor()) {
                view->ExpandFold(line);
                return true;
            }
        }
        return false;
    }

private:
    CSourceDoc& m_document;
};

namespace {

struct RepairCount {
    qsizetype replaced = 0;
    bool hadNull = false;
};

// A line's text with every bad control character replaced, or nothing when
// it has none. Runs over every character of an interactive load, so the
// stored form is read directly.
template <class View>
std::optional<QString> RepairedText(View text, bool allControls, QChar replacement, RepairCount& count)
{
    // The copy is made at the first bad character, so a line without one costs no allocation.
    std::optional<QString> repaired;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = char16_t(text[i].unicode());
        // The range test comes first to spare the call for ordinary characters: 0x41 passes at
        // once, while 0x09 and 0x7F are put to IsBadControl.
        if ((c >= 0x20 && c != 0x7F) || !IsBadControl(c, allControls))
            continue;
        if (!repaired)
            repaired = text.toString();
        count.hadNull |= c == 0;
        (*repaired)[i] = replacement;
        // One character replaces one character, so the line keeps its length and the offsets into
        // it still hold.
        ++count.replaced;
    }
    return repaired;
}

std::optional<QString> Repaired(
    const CTextLine& line, bool allControls, QChar replacement, RepairCount& count)
{
    if (line.Length() == 0)
        return std::nullopt;
    return line.IsLatin1() ? RepairedText(line.Latin1View(), allControls, replacement, count)
                           : RepairedText(line.Utf16View(), allControls, replacement, count);
}

// The load's tab settings without the open conversion, which the first
// setting of the text has already applied.
class CRepairSite : public CLineEditSite {
public:
    explicit CRepairSite(CLineEditSite& site)
        : m_site(site)
    {
    }
    CTabSettings TabSettings() const override
    {
        CTabSettings tabs = m_site.TabSettings();
        tabs.openConversion = false;
        return tabs;
    }
    void RecolorLine(CTextLine& line, int offset) override { m_site.RecolorLine(line, offset); }
    void LineNeedsScan(int lineNumber) override { m_site.LineNeedsScan(lineNumber); }
    void LineLengthDidChange(int length) override { m_site.LineLengthDidChange(length); }
    void LineNeedsRepaint(CTextLine& line) override { m_site.LineNeedsRepaint(line); }

private:
    CLineEditSite& m_site;
};

// The text the configure-editor script is given: the file's first characters,
// at most 128 and none from the first NUL on.
QString OpeningCharacters(CByteSource& bytes, const platform::TextFormat& format)
{
    constexpr qsizetype Characters = 128;
    // A mark of at most three bytes and 128 UTF-16 units, which never take
    // more than 512 bytes in any of the formats read.
    constexpr qsizetype Bytes = 3 + 4 * Characters + 1;
    // Only the first piece is looked at, cut to 516 bytes. A character split by that cut lies
    // beyond the 128 units kept, so it cannot damage the result.
    bytes.Rewind();
    const QByteArrayView piece = bytes.Next();
    QString text = platform::TextCodec::Decode(piece.first(std::min(piece.size(), Bytes)), format);
    // The source goes back to its start, so a later reader gets the whole file again.
    bytes.Rewind();
    if (const qsizetype nul = text.indexOf(QChar(0)); nul >= 0)
        text.truncate(nul);
    if (text.size() > Characters)
        text.truncate(text.at(Characters - 1).isHighSurrogate() ? Characters - 1 : Characters);
    return text;
}

// The format the source's bytes are read in under a chosen code page; the
// source is rewound.
platform::TextFormat ReadFormatOf(CByteSource& bytes, const platform::TextFormat& chosen)
{
    // The first piece is enough to settle the format; the caller then has to read from the start
    // again, hence the rewind.
    const platform::TextFormat format = platform::ReadFormatUnder(chosen, bytes.Next());
    bytes.Rewind();
    return format;
}

} // namespace

// The model is given a reference to the host, so m_textHost has to be declared ahead of m_text in
// the class: members are initialised in declaration order.
CSourceDoc::CSourceDoc()
    : m_textHost(std::make_unique<CTextHost>(*this))
    , m_text(std::make_unique<CTextModel>(*m_textHost))
{
    // The save question needs to know whether Ctrl is held as part of a key chord.
    CHeldKeys::Watch();
    m_lineEndMode = DocumentSettings().defaultLineEndMode;
}

CSourceDoc::CSourceDoc(bool readOnly)
    : CSourceDoc()
{
    SetReadOnlyFile(readOnly);
    SetEditingAllowed(!readOnly);
}

// Defaulted here and not in the class, because destroying the host needs the complete CTextHost
// type, which is defined in this source file.
CSourceDoc::~CSourceDoc() = default;

int CSourceDoc::ViewTabWidth() const
{
    // The first view's width counts only when it is above zero; otherwise the template's width is
    // used, and the general setting when the template is not an editor one.
    if (CDocumentView* view = FirstView(); view && view->TabWidth() > 0)
        return view->TabWidth();
    if (auto* docTemplate = dynamic_cast<CEditorMultiDocTemplate*>(GetDocTemplate()))
        return docTemplate->TabSettings().tabWidth;
    return DocumentSettings().tabSize;
}

const char* CSourceDoc::LineEndBytes() const noexcept
{
    switch (m_lineEndMode) {
    case 0:
        return "\r\n";
    case 2:
        return "\r";
    default:
        return "\n";
    }
}

// ---- life ----

void CSourceDoc::DeleteContents()
{
    m_text->FreeAllLines();
}

bool CSourceDoc::OnNewDocument()
{
    if (!CEditorsDoc::OnNewDocument())
        return false;
    // A default code page that names no known format falls back to the default TextFormat.
    m_textFormat
        = platform::FormatOfCodePage(DocumentSettings().defaultCodePage).value_or(platform::TextFormat());
    m_endsWithLineEnd = false;
    // LastLine() is -1 for an index without lines. A new document needs one line to edit, and it
    // is added only if there is none yet.
    if (m_text->LineIndex().LastLine() < 0)
        m_text->LineIndex().AppendLine(CTextLinePool::Instance().Alloc(nullptr));
    return true;
}

bool CSourceDoc::InitNewDocument()
{
    SetNewDocument(true);
    return OnNewDocument();
}

bool CSourceDoc::OnOpenDocument(const QString& path)
{
    return LoadFile(path, LoadMode::Interactive);
}

int CSourceDoc::EffectiveCodePage() const noexcept
{
    // A chosen code page counts only if it names a known format; otherwise the answer is derived
    // from the format the text has now.
    return platform::FormatOfCodePage(m_codePage) ? m_codePage : platform::CodePageOfFormat(m_textFormat);
}

bool CSourceDoc::LoadFile(const QString& path, LoadMode mode)
{
    const bool loaded = CEditorsDoc::LoadFile(path, mode);
    if (loaded && m_text->LineIndex().LastLine() < 0) {
        // An empty file: one empty line, written back as 0 bytes.
        m_textFormat = {};
        m_endsWithLineEnd = false;
        m_text->LineIndex().AppendLine(CTextLinePool::Instance().Alloc(nullptr));
    }
    // Loads in other modes stop here and leave folding, the line end display and the caret report
    // alone.
    if (loaded && mode == LoadMode::Interactive) {
        CDocumentView* view = FirstView();
        const CDocumentSettings& settings = DocumentSettings();
        // The view's script object is made on first use, which may be this one.
        if (view && view->IsSourceEditor() && view->ViewWidget() && settings.codeFolding
            && settings.autoFoldOnOpen)
            RunFoldCodeScriptAsNoEdit(*this, view);
        ShowLineEndMode(*this, false);
        // The active view reports its caret if it shows this document; otherwise the first view
        // does, if there is one.
        CDocumentView* active = ActiveDocumentView();
        if (active && active->GetDocument() == this)
            active->CaretDidMove();
        else if (view)
            view->CaretDidMove();
    }
    return loaded;
}

bool CSourceDoc::ReadContents(const QString& path, CByteSource& bytes)
{
    // Side files are keyed by the full path, which the document takes only after the load.
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    // Folding has to be read before the text is built, since BuildFromBytes hands the fold stream
    // to the loader and checks afterwards that it was used up.
    if (DocumentSettings().codeFolding)
        ReadLinesFile(*this, fullPath);
    ReadPropFile(*this, fullPath);
    if (!BuildFromBytes(path, bytes, RepairOnLoad(), false))
        return false;
    // Marks belong to lines, so they are read once the lines exist.
    ReadMarksFile(*this, fullPath);
    // The paths agree when the document rereads its own file. On a first open the document has not
    // taken the path yet, and no stamp is recorded here.
    if (fullPath == GetPathName())
        RecordFileStamp();
    return true;
}

bool CSourceDoc::BuildFromBytes(const QString& path, CByteSource& bytes, bool repair, bool reread)
{
    const CDocumentSettings& settings = DocumentSettings();
    CLineFoldStream& foldStream = m_text->FoldStream();
    // A stream that is not flat is replaced by an empty one. hadShape is then false, so the
    // mismatch check below does not apply.
    if (!foldStream.IsFlat())
        foldStream = CLineFoldStream();
    const bool hadShape = foldStream.Count() > 0;
    m_text->Coloring().ForgetAllLines();
    // Empty when m_codePage names no known format; the loader is then given no format, and
    // result.format is used unchanged for saving.
    const std::optional<platform::TextFormat> chosen = platform::FormatOfCodePage(m_codePage);
    // The bytes tell whether any line can need repairing, for much less than
    // reading every line again.
    CControlCheckingSource checked(bytes);
    // The checking source sees bytes only as they are read through it, so the loader must read
    // from it whenever repair is wanted.
    CByteSource& source = repair ? static_cast<CByteSource&>(checked) : bytes;
    const CTextLoadResult result = LoadFileText(m_text->LineIndex(), source, foldStream, m_text->LoadSite(),
        ViewTabWidth(), chosen ? std::optional(ReadFormatOf(source, *chosen)) : std::nullopt);
    // Entries left over after the last line show that the stored folding was made for a different
    // text.
    if (hadShape && !foldStream.AtEnd())
        DropFoldingAfterMismatch(path, reread);
    // When the load reports no line end mode, the document keeps the one it has.
    if (result.lineEndMode)
        m_lineEndMode = *result.lineEndMode;
    m_endsWithLineEnd = result.endsWithLineEnd;
    m_textFormat = chosen ? platform::SaveFormatUnder(*chosen, result.format) : result.format;
    // Bad control characters are replaced in memory, every one of them: a
    // file's text after a NUL is never lost.
    RepairCount repaired;
    // This test is valid only after the load, when all the bytes read have passed the checker. The
    // second pass over the lines is skipped when it saw nothing bad.
    if (repair && checked.SawBadControl(settings.checkControlChars)) {
        CRepairSite site(m_text->LoadSite());
        CFoldTreeWalker walker = CFoldTreeWalker::StartAtLine(m_text->LineIndex().GetLine(0));
        while (CTextLine* line = walker.Next()) {
            // Each line is set with its colouring put off, and through a site that does not
            // convert tabs a second time.
            if (const std::optional<QString> text
                = Repaired(*line, settings.checkControlChars, settings.badCharacterCode, repaired))
                line->SetText(QStringView(*text), ViewTabWidth(), site, Recolor::Later);
        }
    }
    if (repaired.replaced > 0) {
        const QStringView tail
            = settings.checkControlChars ? doctext::RepairControlTail : doctext::RepairNullTail;
        QString warning = doctext::RepairWarningStart.toString() + path + tail.toString()
            + settings.badCharacterCode + doctext::RepairWarningEnd.toString();
        // A file with NUL bytes is no text file (or one in an encoding we did
        // not recognise): saving the repaired text would change its other
        // bytes too, so editing starts switched off.
        if (repaired.hadNull) {
            warning += doctext::RepairReadOnlyNote.toString();
            SetEditingAllowed(false);
        }
        WriteOutputText(warning, OUTPUT_APPEND_TEXT);
    }
    for (CDocumentView* view : Views())
        view->DocumentNeedsLayout();
    // The script's text is decoded with result.format, because m_textFormat may already have been
    // turned into the format for saving.
    RunConfigureEditorScript(bytes, result.format);
    return true;
}

void CSourceDoc::RunConfigureEditorScript(CByteSource& bytes, const platform::TextFormat& format)
{
    const QString script = GetFileEventScriptPath(this, u"onConfigureEditor.script"_s);
    CDocumentView* view = FirstView();
    if (script.isEmpty() || !view || !view->IsSourceEditor())
        return;
    // Both variants are locals passed by address, so they have to live until the script call
    // returns.
    const platform::Variant editor(view->GetEditorDispatch(true));
    const platform::Variant text(OpeningCharacters(bytes, format));
    NotifyScriptFileArgs(script, &editor, &text);
}

void CSourceDoc::DropFoldingAfterMismatch(const QString& path, bool reread)
{
    m_text->FoldStream() = CLineFoldStream();
    // The message goes out only if folding was in fact removed from the lines; a reread uses the
    // notice text, a first read the warning.
    if (m_text->LineIndex().RemoveFolding()) {
        const QStringView text = reread ? doctext::InvalidFoldingNotice : doctext::InvalidFoldingWarning;
        FireOnWarning(text.toString().arg(path));
    }
}

void CSourceDoc::OnCloseDocument()
{
    // A close request is dropped while the document is busy.
    if (!IsIdle())
        return;
    // Side files are keyed by path, so an unnamed document has none to write. They are written
    // before the base class call because they need the document's lines.
    if (!GetPathName().isEmpty() && CSideFileIndex::Exists()) {
        WriteLinesFile(*this);
        WriteMarksFile(*this);
    }
    CEditorsDoc::OnCloseDocument(); // may delete this document
    // Members must not be read from here on. The status pane is emptied only when no document
    // frame is active.
    if (!ActiveDocumentFrame())
        MainFrameRequests().SetStatusPane2(QString());
}

void CSourceDoc::SetLineEndMode(int mode)
{
    m_lineEndMode = mode;
    ShowLineEndMode(*this, true);
}

void CSourceDoc::Preprocess()
{
    auto* docTemplate = dynamic_cast<CEditorMultiDocTemplate*>(GetDocTemplate());
    CDocumentView* view = FirstView();
    if (!docTemplate || !view || !view->IsSourceEditor())
        return;
    const QString script = docTemplate->EventScript(u"onPreprocess.script"_s);
    // Without a script or an editor object nothing runs. The script's result is received but not
    // used.
    const platform::DispatchPtr editor = view->GetEditorDispatch(false);
    if (script.isEmpty() || !editor)
        return;
    const platform::Variant argument(editor);
    platform::Variant result;
    InvokeOnEvent(script, &result, &argument);
}

// The modified state is kept by the text model, not in a flag here; without a model the document
// counts as unmodified.
bool CSourceDoc::ModifiedFlag() const noexcept
{
    return m_text && m_text->IsModified();
}

void CSourceDoc::StoreModified(bool modified)
{
    if (!m_text)
        return;
    // Setting the state works through the undo history: true records a change that no undo record
    // covers, false makes the current point the saved one.
    if (modified)
        m_text->History().ChangedOutsideRecords(false);
    else
        m_text->History().MarkSaved();
}

void CSourceDoc::ViewEditsDidChange()
{
    // The edit is noted for the swap copies, as TextWasEdited does for edits in the text model,
    // and the title is then rebuilt to match.
    CSwapCopies::NoteEdited(*this);
    SetTitle(BuildTitle());
}
