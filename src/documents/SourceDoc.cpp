#include "documents/SourceDoc.h"

#include "base/MainFrameRequests.h"
#include "base/OutputWriter.h"
#include "documents/DocumentArea.h"
#include "documents/DocumentSettings.h"
#include "documents/DocumentTexts.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/HeldKeys.h"
#include "documents/SideFiles.h"
#include "documents/TextLoader.h"
#include "documents/UndoHistory.h"
#include "platform/MessageBox.h"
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
static const platform::RegisterRuntimeClass registerSourceDoc(CSourceDoc::classCSourceDoc);

// What the line store tells the document while lines are built and edited
// without a view: lengths widen the index, new text waits in the scan range.
class CSourceDoc::LoadSite : public CLineEditSite {
public:
    explicit LoadSite(CSourceDoc& document)
        : m_document(document)
    {
    }
    CTabSettings TabSettings() const override
    {
        const CDocumentSettings& settings = DocumentSettings();
        CTabSettings tabs;
        tabs.tabWidth = m_document.ViewTabWidth();
        tabs.openConversion = settings.openConversion;
        tabs.convertEntireLine = settings.convertEntireLine;
        return tabs;
    }
    // There is no scanner here: the line waits for the view's.
    void RecolorLine(CTextLine& line, int) override { m_document.WidenScanRange(line.LineNumber()); }
    void LineNeedsScan(int lineNumber) override { m_document.WidenScanRange(lineNumber); }
    void LineLengthDidChange(int length) override { m_document.m_lineIndex.UpdateMaxLineLength(length); }
    void LineNeedsRepaint(CTextLine&) override { }

private:
    CSourceDoc& m_document;
};

// What the line store tells the document while the edit functions change
// lines (SourceDocEdit.cpp): the edits decide themselves when a line is
// rescanned and what the clients hear.
class CSourceDoc::CEditSite final : public CLineEditSite {
public:
    explicit CEditSite(CSourceDoc& document)
        : m_document(document)
    {
    }
    CTabSettings TabSettings() const override
    {
        // Edits never convert blanks to tabs; that is for loading a file. The
        // edit functions expand inserted tabs themselves, as their caller says.
        CTabSettings settings = m_document.EditTabSettings();
        settings.openConversion = false;
        settings.tabsAsSpaces = false;
        return settings;
    }
    void RecolorLine(CTextLine&, int) override { }
    void LineNeedsScan(int) override { }
    void LineLengthDidChange(int length) override { m_document.UpdateMaxLineLength(length); }
    void LineNeedsRepaint(CTextLine&) override { }
    // Tags an edit moved or removed may have coloured later lines.
    void MarkLinesForRecolor(CTextLine& line, int lastLine) override
    {
        m_document.Coloring().MarkLinesForRecolor(line, lastLine);
    }

private:
    CSourceDoc& m_document;
};

CLineEditSite& CSourceDoc::QuietSite()
{
    if (!m_editSite)
        m_editSite = std::make_unique<CEditSite>(*this);
    return *m_editSite;
}

namespace {

bool IsBadControl(char16_t c, bool allControls) noexcept
{
    if (c == 0)
        return true;
    if (!allControls)
        return false;
    // TAB, LF, VT, FF, CR and the old end-of-file mark stay.
    if (c == 0x09 || c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x1A)
        return false;
    return c < 0x20 || c == 0x7F;
}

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
    std::optional<QString> repaired;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = char16_t(text[i].unicode());
        if ((c >= 0x20 && c != 0x7F) || !IsBadControl(c, allControls))
            continue;
        if (!repaired)
            repaired = text.toString();
        count.hadNull |= c == 0;
        (*repaired)[i] = replacement;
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

} // namespace

CSourceDoc::CSourceDoc()
    : m_coloring(std::make_unique<CDocumentColoring>(m_lineIndex))
    , m_loadSite(std::make_unique<LoadSite>(*this))
    , m_history(std::make_unique<CUndoHistory>())
{
    // The save question needs to know whether F4 is down when it is asked.
    CHeldKeys::Watch();
    m_lineEndMode = DocumentSettings().defaultLineEndMode;
}

CSourceDoc::CSourceDoc(bool readOnly)
    : CSourceDoc()
{
    SetReadOnlyFile(readOnly);
    SetEditingAllowed(!readOnly);
}

CSourceDoc::~CSourceDoc()
{
    m_history.reset();
    m_coloring.reset();
    m_blocks.clear();
    m_markers.clear();
    m_otherMarkers.clear();
    m_lineIndex.FreeAllLines();
}

CLineEditSite* CSourceDoc::EditSite() const
{
    return m_loadSite.get();
}

int CSourceDoc::ViewTabWidth() const
{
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

QString CSourceDoc::LineEndText() const
{
    return QString::fromLatin1(LineEndBytes());
}

// ---- life ----

void CSourceDoc::DeleteContents()
{
    m_coloring->ForgetAllLines();
    // The blocks and maps point at markers that their lines own.
    m_blocks.clear();
    m_markers.clear();
    m_otherMarkers.clear();
    m_lineIndex.FreeAllLines();
}

bool CSourceDoc::OnNewDocument()
{
    if (!CEditorsDoc::OnNewDocument())
        return false;
    m_textFormat = {};
    m_endsWithLineEnd = false;
    if (m_lineIndex.LastLine() < 0)
        m_lineIndex.AppendLine(CTextLinePool::Instance().Alloc(nullptr));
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

bool CSourceDoc::LoadFile(const QString& path, LoadMode mode)
{
    const bool loaded = CEditorsDoc::LoadFile(path, mode);
    if (loaded && m_lineIndex.LastLine() < 0) {
        // An empty file: one empty line, written back as 0 bytes.
        m_textFormat = {};
        m_endsWithLineEnd = false;
        m_lineIndex.AppendLine(CTextLinePool::Instance().Alloc(nullptr));
    }
    if (loaded && mode == LoadMode::Interactive) {
        CDocumentView* view = FirstView();
        const CDocumentSettings& settings = DocumentSettings();
        // The view's script object is made on first use, which may be this one.
        if (view && view->IsSourceEditor() && view->ViewWidget() && settings.codeFolding
            && settings.autoFoldOnOpen)
            RunFoldCodeScript(*this, view);
        ShowLineEndMode(*this, false);
        CDocumentView* active = GetActiveEditorView();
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
    if (DocumentSettings().codeFolding)
        ReadLinesFile(*this, fullPath);
    ReadPropFile(*this, fullPath);
    if (!BuildFromBytes(path, bytes, RepairOnLoad(), false))
        return false;
    ReadMarksFile(*this, fullPath);
    if (fullPath == GetPathName())
        RecordFileStamp();
    return true;
}

bool CSourceDoc::BuildFromBytes(const QString& path, CByteSource& bytes, bool repair, bool reread)
{
    const CDocumentSettings& settings = DocumentSettings();
    if (!m_foldStream.IsFlat())
        m_foldStream = CLineFoldStream();
    const bool hadShape = m_foldStream.Count() > 0;
    m_coloring->ForgetAllLines();
    const CTextLoadResult result
        = LoadFileText(m_lineIndex, bytes, m_foldStream, *m_loadSite, ViewTabWidth());
    if (hadShape && !m_foldStream.AtEnd())
        DropFoldingAfterMismatch(path, reread);
    if (result.lineEndMode)
        m_lineEndMode = *result.lineEndMode;
    m_endsWithLineEnd = result.endsWithLineEnd;
    m_textFormat = result.format;
    // Bad control characters are replaced in memory, every one of them: a
    // file's text after a NUL is never lost.
    RepairCount repaired;
    if (repair) {
        CRepairSite site(*m_loadSite);
        CFoldTreeWalker walker = CFoldTreeWalker::StartAtLine(m_lineIndex.GetLine(0));
        while (CTextLine* line = walker.Next()) {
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
    return true;
}

void CSourceDoc::DropFoldingAfterMismatch(const QString& path, bool reread)
{
    m_foldStream = CLineFoldStream();
    if (m_lineIndex.RemoveFolding()) {
        const QStringView text = reread ? doctext::InvalidFoldingNotice : doctext::InvalidFoldingWarning;
        FireOnWarning(text.toString().arg(path));
    }
}

void CSourceDoc::OnCloseDocument()
{
    if (!CanCloseDocument())
        return;
    if (!GetPathName().isEmpty() && CSideFileIndex::Exists()) {
        WriteLinesFile(*this);
        WriteMarksFile(*this);
    }
    CEditorsDoc::OnCloseDocument(); // may delete this document
    if (!ActiveDocumentFrame())
        MainFrameRequests().SetStatusPane2(QString());
}

void CSourceDoc::SetLineEndMode(int mode)
{
    m_lineEndMode = mode;
    ShowLineEndMode(*this, true);
}

void CSourceDoc::ShowLineEndMode(CSourceDoc& document, bool activeOnly)
{
    if (activeOnly) {
        CDocumentView* view = document.FirstView();
        CDocumentView* active = GetActiveEditorView();
        if (!view || !view->IsViewVisible() || !active || active->GetDocument() != &document)
            return;
    }
    static const QString modes[] = { u"WIN"_s, u"UNIX"_s, u"MAC"_s };
    const int mode = document.m_lineEndMode;
    const QString text = mode >= 0 && mode <= 2 ? modes[mode] : QString();
    MainFrameRequests().SetStatusPane2(text);
}

void CSourceDoc::RunFoldCodeScript(CSourceDoc& document, CDocumentView* view)
{
    auto* docTemplate = dynamic_cast<CEditorMultiDocTemplate*>(document.GetDocTemplate());
    if (!docTemplate || !view)
        return;
    const QString script = docTemplate->EventScript(u"onFoldcode.script"_s);
    if (const platform::DispatchPtr editor = view->GetEditorDispatch(true); editor && !script.isEmpty())
        RunScriptFileWithArg(script, platform::Variant(editor));
}

void CSourceDoc::Preprocess()
{
    auto* docTemplate = dynamic_cast<CEditorMultiDocTemplate*>(GetDocTemplate());
    CDocumentView* view = FirstView();
    if (!docTemplate || !view || !view->IsSourceEditor())
        return;
    const QString script = docTemplate->EventScript(u"onPreprocess.script"_s);
    const platform::DispatchPtr editor = view->GetEditorDispatch(false);
    if (script.isEmpty() || !editor)
        return;
    const platform::Variant argument(editor);
    platform::Variant result;
    InvokeOnEvent(script, &result, &argument);
}

CDocumentView* CSourceDoc::GetActiveEditorView()
{
    return ActiveDocumentView();
}

QString CSourceDoc::SaveDocumentBeforeRun(CSourceDoc& document, bool saveAll)
{
    // A document that stays unsaved runs from its file as it is, if it has one.
    if (!document.Save(SaveKind::BeforeRun))
        return document.GetPathName();
    if (saveAll) {
        for (CEditorsDoc* other : LiveDocuments()) {
            if (other != &document && other->IsModified() && !other->SaveModified())
                break;
        }
    }
    return document.GetPathName();
}
