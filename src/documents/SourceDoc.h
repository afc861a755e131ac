#pragma once

#include "documents/EditorsDoc.h"
#include "documents/SourceDocClient.h"
#include "platform/FileResult.h"
#include "platform/TextCodec.h"
#include "text/DocumentColoring.h"
#include "text/LineEditSite.h"
#include "text/LineFoldStream.h"
#include "text/LineIndex.h"
#include "text/LinesPromotedList.h"
#include "text/TextPos.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

class CLineMarker;
class CLoadTextPacker;
class CSafeSaveFile;
class CUndoHistory;
class CTextLine;
struct CLineReplacement;

// The document of every text file that opens in a source editor: the text as
// lines in a CLineIndex, turned from the file's bytes on load (encoding and
// line ends detected, control characters repaired) and written back on save
// through a safe save, with the state the editor view and the side files
// need: line-end mode, fold shape, line markers and blocks, the pending
// colour-scan range and the code page. Loading and saving are here
// (SourceDoc.cpp), markers in SourceDocMarkers.cpp, text access in
// SourceDocText.cpp, the edits of the text in SourceDocEdit.cpp, reloading
// and the file-state commands in SourceDocReload.cpp. The text changes only
// through the edit functions here (and the undo records that call them);
// they need no view, and every view follows through CSourceDocClient. UI
// thread only.
class CSourceDoc : public CEditorsDoc {
public:
    static const platform::RuntimeClass classCSourceDoc;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCSourceDoc; }

    // The empty scan range.
    static constexpr int NoScanStart = 2147483646;
    static constexpr int NoScanEnd = -1;

    CSourceDoc();
    // Output documents: the file's read-only flag, editing the opposite.
    explicit CSourceDoc(bool readOnly);
    ~CSourceDoc() override;

    CLineIndex& LineIndex() noexcept { return m_lineIndex; }
    const CLineIndex& LineIndex() const noexcept { return m_lineIndex; }
    CLineFoldStream& FoldStream() noexcept { return m_foldStream; }
    int LineCount() const noexcept { return m_lineIndex.LastLine() + 1; }
    // The whole text with the document's line breaks, as a save would write it
    // (before encoding).
    QString Text() const;

    // ---- CDocument and CEditorsDoc ----
    void DeleteContents() override;
    bool OnNewDocument() override;
    bool OnOpenDocument(const QString& path) override;
    void OnCloseDocument() override;
    bool SaveModified() override;
    bool Save(SaveKind kind, const QString& path = QString()) override;
    bool LoadFile(const QString& path, LoadMode mode) override;
    bool WriteCopy(const QString& path) override;
    int GetLineEndMode() const override { return m_lineEndMode; }
    void SetLineEndMode(int mode) override;
    void Preprocess() override;
    bool CheckOutsideChange(bool force) override { return ReloadChangedFile(force); }

    // A new document not loaded from a file (templates, output, popups).
    bool InitNewDocument();
    CTextLine* GetLine(int lineNumber) const { return m_lineIndex.GetLine(lineNumber); }
    CTextLine* GetLineChecked(int row) const { return m_lineIndex.LineAtRow(row); }
    // Saves the document before a tool runs on it; its path (empty when an
    // untitled document was not saved).
    static QString SaveDocumentBeforeRun(CSourceDoc& document, bool saveAll);
    static void ShowLineEndMode(CSourceDoc& document, bool activeOnly);
    static void RunFoldCodeScript(CSourceDoc& document, CDocumentView* view);

    // ---- how the file was stored ----
    const platform::TextFormat& TextFormat() const noexcept { return m_textFormat; }
    void SetTextFormat(const platform::TextFormat& format) noexcept { m_textFormat = format; }
    bool EndsWithLineEnd() const noexcept { return m_endsWithLineEnd; }
    void SetEndsWithLineEnd(bool on) noexcept { m_endsWithLineEnd = on; }
    // The line break of the line-end mode, as the ASCII it is.
    const char* LineEndBytes() const noexcept;
    int CodePage() const noexcept { return m_codePage; }

    // ---- line markers and blocks (SourceDocMarkers.cpp) ----
    // Takes the marker (it becomes null) when it was attached.
    bool AddLineMarker(std::unique_ptr<CLineMarker>& marker);
    void AddLineMarkerRef(const QString& name, int line, int kind);
    void RemoveLineMarker(const QString& name, bool repaint);
    bool GetLineMarker(CLineMarker& record, const QString& name) const;
    int GetMarkerLine(const QString& name) const;
    int GetLineMarkerCount() const;
    bool AddBlockMarker(CTextPos start, CTextPos end);
    void RemoveAllBlockMarkers();
    CLineMarker* FindBlockMarkerAt(int line, int character) const;
    int GetMarkerLineIndex(const CLineMarker& marker) const;
    const std::map<QString, CTextLine*>& PersistentMarkers() const noexcept { return m_markers; }
    const std::map<QString, CTextLine*>& OtherMarkers() const noexcept { return m_otherMarkers; }
    const std::vector<CLineMarker*>& Blocks() const noexcept { return m_blocks; }
    bool MarkersChanged() const noexcept { return m_markersChanged; }
    void SetMarkersChanged(bool changed) noexcept { m_markersChanged = changed; }
    static bool IsPersistentKind(int kind) noexcept { return kind < 0 || kind == 6 || kind == 8; }
    // Enters an attached marker in the maps (and the blocks); used by the side-file reader.
    void EnterMarker(CLineMarker* marker, CTextLine* line);

    // ---- text access and line operations (SourceDocText.cpp) ----
    qint64 GetTextLength(CTextPos from, CTextPos to) const;
    QString GetText(CTextPos from, CTextPos to, CLineFoldStream* stream = nullptr) const;
    QString GetBlankedText(CTextPos from, CTextPos to, CLineFoldStream* stream = nullptr) const;
    // Rows instead of line numbers; the hidden lines below a folded row come after it.
    qint64 GetTextLengthDirect(CTextPos fromRow, CTextPos toRow) const;
    QString GetTextDirect(CTextPos fromRow, CTextPos toRow, CLineFoldStream* stream = nullptr) const;
    void GetFoldShape(int firstLine, int lastLine, CLineFoldStream& stream) const;
    void InsertLineAt(int lineNumber, CTextLine* line);
    void InsertLineAtRow(int row, CTextLine* line);
    // A run of lines at once (CLineIndex::InsertLinesAt), all of them pending.
    void InsertLinesAt(int lineNumber, const std::vector<CTextLine*>& lines, std::optional<int> lastDepth);
    std::unique_ptr<CLinesPromotedList> RemoveLines(int firstLine, int lastLine);
    int RevealLine(int line);
    bool HasFolds() const;
    bool UpdateMaxLineLength(int length);
    void ResetContents();
    quint32 ComputeTextCrc() const;
    QStringList& RelatedFiles() noexcept { return m_relatedFiles; }

    // ---- colouring and the pending colour scan ----
    // The document's scanners and pending range; the root tag is set by the
    // first editor view that configures the language.
    CDocumentColoring& Coloring() noexcept { return *m_coloring; }
    const CDocumentColoring& Coloring() const noexcept { return *m_coloring; }
    bool IsLinePending(int line) const noexcept { return m_coloring->IsPending(line); }
    void WidenScanRange(int line) noexcept { m_coloring->WidenScanRange(line); }
    void MarkLineScanned(int line) noexcept { m_coloring->MarkLineScanned(line); }
    int ScanStart() const noexcept { return m_coloring->ScanStart(); }
    int ScanEnd() const noexcept { return m_coloring->ScanEnd(); }
    int ScannedTo() const noexcept { return m_coloring->ScannedTo(); }

    // ---- views ----
    static CDocumentView* GetActiveEditorView();
    void ShowLine(int oneBasedLine, int activation, bool activate);
    void ShowColumns(CTextPos from, CTextPos to, int activation, bool activate);
    void ShowRange(CTextPos from, CTextPos to, int activation, bool activate);

    // ---- the clients and the one the document edits for ----
    // While it lives, the document edits for `client` (null: for none): that
    // client takes the caret hints and the refusal notice and supplies the
    // tab settings; the one before comes back after.
    class CEditingFor {
    public:
        CEditingFor(CSourceDoc& document, CSourceDocClient* client) noexcept
            : m_document(document)
            , m_previous(std::exchange(document.m_editingFor, client))
        {
        }
        ~CEditingFor() { m_document.m_editingFor = m_previous; }
        CEditingFor(const CEditingFor&) = delete;
        CEditingFor& operator=(const CEditingFor&) = delete;

    private:
        CSourceDoc& m_document;
        CSourceDocClient* m_previous;
    };
    CSourceDocClient* EditingFor() const noexcept { return m_editingFor; }
    // Sets the client edited for; the one before. CEditingFor is the usual way.
    CSourceDocClient* ExchangeEditingFor(CSourceDocClient* client) noexcept
    {
        return std::exchange(m_editingFor, client);
    }
    // The views that follow the document, in the order they were added.
    std::vector<CSourceDocClient*> Clients() const;
    // Caret hints for the client edited for (none: nothing happens).
    void HintCaret(CTextPos pos, CaretHint hint = CaretHint::Reveal);
    void HintSelection(CTextPos start, CTextPos end, CaretHint hint = CaretHint::Reveal);
    // The selection of the client edited for; nothing without one.
    std::optional<CTextRange> EditSelection() const;

    // ---- undo ----
    // The document's undo and redo stacks (editor/DocumentUndo.h runs them).
    CUndoHistory& History() noexcept { return *m_history; }
    // The modified flag is the history's: modified exactly when the text is
    // not the text last saved.
    bool ModifiedFlag() const noexcept override;
    // An undo step finished: its edits are the history's, and the title follows.
    void SyncModifiedFlag();

    // ---- edits of the text (SourceDocEdit.cpp) ----
    // Every change of the text goes through these. They keep lines, runs,
    // tags, markers, folds and the pending scan range in step, mark the
    // document modified and tell the clients, and refuse (changing nothing,
    // answering the unchanged position or null) when the document may not be
    // edited. The caret is the client's business: the undo records give hints.
    //
    // Inserts text that may hold line breaks (CR LF, LF CR, CR or LF) at the
    // position (a missing line is the last one, the offset is clamped); the
    // lines after the first take their fold shape from `shape`, and `folds`
    // folds restored lines again. Answers the end of the inserted text.
    CTextPos InsertText(QStringView text, CTextPos at, CLineFoldStream* shape = nullptr,
        const CLinesPromotedList* folds = nullptr, Repaint repaint = Repaint::Yes,
        InsertedTabs tabs = InsertedTabs::AsSettingsSay);
    CTextPos InsertInLine(CTextPos at, QStringView text, Repaint repaint = Repaint::Yes,
        InsertedTabs tabs = InsertedTabs::AsSettingsSay);
    // Text that was in the document before, at the end of the text: its tabs stay. The lines after the first
    // one go in as one run built the way a load builds lines when the last
    // line is a top-level line (CLineIndex::AppendLines): a command's output
    // of a million lines then costs about what loading them would. The lines
    // after the first hold `value` as their client values.
    CTextPos AppendRemovedText(QStringView text, AppendedLineValue value = AppendedLineValue::None);
    // Replaces ranges of one line at once (ascending, apart, offsets as the
    // line is now), rebuilding it once: a Replace All's edits. Tabs in the
    // texts follow `tabs` as InsertText's do, and the texts are changed to
    // what the line took; false when the document may not be edited. A
    // packer given places the new texts of a run of lines rewritten in order.
    bool ReplaceInLine(int lineNumber, std::span<CLineReplacement> ranges, Repaint repaint = Repaint::Yes,
        CLoadTextPacker* packer = nullptr, InsertedTabs tabs = InsertedTabs::AsSettingsSay);
    // The fold records of lines that went with their children, or null.
    std::unique_ptr<CLinesPromotedList> DeleteRange(
        CTextPos from, CTextPos to, Repaint repaint = Repaint::Yes);
    std::unique_ptr<CLinesPromotedList> DeleteLines(
        int firstLine, int lastLine, Repaint repaint = Repaint::Yes);
    // One empty line at the line number (the line there moves down).
    CTextLine* InsertEmptyLine(
        int lineNumber, CLineFoldStream* shape = nullptr, Repaint repaint = Repaint::Yes);
    // A tab character, or blanks to the next indent or tab stop; the number inserted.
    int InsertTab(CTextPos at, Repaint repaint = Repaint::Yes);
    // Replaces the line's leading white space by the level (blanks or tabs as
    // IndentsWithSpaces says); the old white space, or nothing when the line did not change.
    std::optional<QString> SetLineIndentLevel(int lineNumber, int level);
    // Whether a line's indentation is made of blanks: as the nearest indented
    // line above when that is all blanks or all tabs, else as the settings say.
    bool IndentsWithSpaces(int lineNumber) const;
    // Puts the old white space back.
    void SetLineIndentText(int lineNumber, QStringView indent);
    int IndentLevelOf(int lineNumber, bool* exact = nullptr) const;
    // The tab settings of the client edited for (else the first client's, else the colouring's).
    CTabSettings EditTabSettings() const;
    // Rescans the line's colours now (what the change reaches below is
    // marked and reported) or leaves it pending.
    void LineTextDidChange(CTextLine& line, int offset, Recolor recolor);
    // Lines first..last are coloured again before they show, and repainted.
    void RecolorLines(int firstLine, int lastLine);
    // Tells every client that the text, or only the colours, of lines first..last changed.
    void ReportChangedLines(int firstLine, int lastLine);
    void ReportRecoloredLines(int firstLine, int lastLine);
    // Folds or unfolds the row and tells every client; the row answered by CLineIndex.
    int CollapseRow(int row);
    int ExpandRow(int row);

    // ---- the fold shape (SourceDocFolds.cpp) ----
    // Each keeps the clients' selections on their lines.
    // Folds lines first + 1..last under line first; the range's former fold
    // shape, or null when the lines cannot fold so. `collapse` folds it too
    // when the line had no children before.
    std::unique_ptr<CLineFoldStream> CreateFold(int firstLine, int lastLine, bool collapse);
    // The line's children become its siblings; its last child's number (the
    // line's own when it had none).
    int RemoveFold(int lineNumber);
    // Every fold goes; the former shape.
    std::unique_ptr<CLineFoldStream> RemoveAllFolds();
    // Lines first..last take the shape (as kept by GetFoldShape).
    void SetFoldShape(int firstLine, int lastLine, const CLineFoldStream& shape);
    // Marks the document modified (again, for the backup, when it was).
    void MarkModified();

    // ---- reload and file-state commands (SourceDocReload.cpp) ----
    static constexpr int ReadOnlyCommand = 346;
    static constexpr int EditFileCommand = 40339;
    static constexpr int LockFileCommand = 40340;
    static constexpr int AutoReloadCommand = 40341;
    static constexpr int SendMailCommand = 57612;
    // The file-state commands, as the views pass them on.
    bool OnCommand(int id) override;
    std::optional<CCommandState> UpdateCommand(int id) override;
    bool ReloadChangedFile(bool force);
    bool ReloadFromDisk();
    void SetCodePage(int codePage);
    bool AutoReload() const noexcept { return m_autoReload; }
    void OnEditFile(); // 40339
    void OnLockFile(); // 40340
    std::optional<bool> IsLockCommandEnabled() const;
    void OnAutoReload(); // 40341
    void OnReadOnly(); // 346
    // The file as a mail attachment, through the desktop's mail program.
    void OnSendMail(); // 57612
    static bool IsMailAvailable();

protected:
    bool ReadContents(const QString& path, CByteSource& bytes) override;
    void StoreModified(bool modified) override;

private:
    class LoadSite;
    friend class LoadSite;
    // The document's own edit site (lengths, pending scans) for lines built or
    // removed without a view.
    CLineEditSite* EditSite() const;

    // Turns decoded bytes into lines (one load, no side files); false with the
    // reason when the text cannot be held.
    bool BuildFromBytes(const QString& path, CByteSource& bytes, bool repair, bool reread);
    // The bytes a save writes: the text with the line breaks of the line-end
    // mode, tabs expanded when asked, in the document's encoding.
    platform::FileResult WriteText(CSafeSaveFile& file, const platform::TextFormat& format) const;
    // The same bytes, a chunk at a time, to `sink`; its first failure ends it.
    using ByteSink = std::function<platform::FileResult(QByteArrayView)>;
    platform::FileResult EncodeText(const platform::TextFormat& format, const ByteSink& sink) const;
    // Whether the file these bytes make opens again as this very text: every
    // character stored, and the bytes read back in the same encoding.
    bool ReadsBackUnchanged(const platform::TextFormat& format) const;
    // The document's format when the text reads back unchanged in it, else
    // the first fallback that holds it.
    platform::TextFormat FaithfulFormat() const;
    bool CanStoreEveryCharacter(platform::TextEncoding encoding) const;
    qint64 EncodedSize(const platform::TextFormat& format) const;
    void AppendSavedLine(QString& out, QStringView utf16, QLatin1StringView latin1, bool last, bool convert,
        const QString& lineEnd) const;
    std::optional<platform::TextFormat> FormatForSave(const QString& path);
    // ---- the steps of a save (SourceDocSave.cpp) ----
    // Hands in the views' own edits; whether a save under the document's own
    // name has anything to write.
    bool NeedsSaveUnderOwnName(SaveKind kind);
    std::optional<QString> SaveTarget(SaveKind kind, const QString& path);
    // Probe, format and safe write; the format written, or nothing (the user
    // was told, unless the save is automatic).
    std::optional<platform::TextFormat> WriteFile(const QString& path, SaveKind kind);
    bool ConfirmOverwriteOfOutsideChange(const QString& path, SaveKind kind);
    bool ProbeWriteAccess(const QString& path);
    void NoteSavedUnderOwnName(SaveKind kind, bool changedSinceBackup);
    void WriteSideFilesAfterSave();
    void TellProgramOfSavedFile(const QString& path);
    void RunFoldScriptBeforeSave();
    void RunPreSaveScripts(bool automatic);
    void RunPostSaveScripts(bool automatic);
    void RunSaveEventScript(const QString& name, const platform::DispatchPtr& editor, bool automatic);
    void DropFoldingAfterMismatch(const QString& path, bool reread);
    QString LineEndText() const;
    int ViewTabWidth() const;
    void RepaintLineInViews(int line);
    void ForgetMarkersOfLine(CTextLine* line);
    // ---- edits (SourceDocEdit.cpp) ----
    class CEditSite;
    CLineEditSite& QuietSite();
    bool RefuseEdit();
    void EditLineInsert(CTextLine& line, int offset, QStringView text, Recolor recolor, InsertedTabs tabs);
    void EditLineDelete(CTextLine& line, int start, int end, Recolor recolor);
    CTextPos InsertPieces(QStringView text, CTextPos at, CLineFoldStream* shape, InsertedTabs tabs);
    // After lines at.m_line..end.m_line took inserted text (`added` new
    // lines from `firstNew` on): they wait for colouring, the clients hear of
    // the new lines, and with a repaint the end line is coloured now.
    void ReportInsertedText(
        CTextPos at, CTextPos end, int firstNew, int added, int lastRowBefore, Repaint repaint);
    // Lines first.. first + count - 1 came into the text: the colouring moves on.
    void NoteInsertedLines(int first, int count);
    // The widest line changed: the editor views lay their rows out again.
    void ReportLayoutChange();
    void RestoreFolds(const CLinesPromotedList& folds);
    // The rows the lines from `firstLine` on take, measured before and after they come or go.
    CLinesChange LinesChangeAt(int firstLine, int lineCount, int lastRowBefore) const;
    void ReportInsertedLines(int firstLine, int lineCount, int lastRowBefore);
    CTextLine* ClampedLine(CTextPos& pos) const;
    void ReportReshapedFolds(int row);
    // Tells the clients before and after the change, which answers the first row it reshaped.
    void ReshapeFolds(const std::function<int()>& change);

    CLineIndex m_lineIndex;
    // After the index: its tags live on the index's lines and go before them.
    std::unique_ptr<CDocumentColoring> m_coloring;
    std::map<QString, CTextLine*> m_markers; // kinds below 0, 6 and 8: the ones ".marks" keeps
    std::map<QString, CTextLine*> m_otherMarkers;
    CLineFoldStream m_foldStream;
    bool m_autoReload = false;
    bool m_endsWithLineEnd = false;
    int m_lineEndMode = 1; // 0 CR LF, 1 LF, 2 CR
    int m_codePage = 0;
    QStringList m_relatedFiles;
    std::vector<CLineMarker*> m_blocks; // block starts in (line, character) order; owned by their lines
    bool m_markersChanged = false;
    platform::TextFormat m_textFormat;
    std::unique_ptr<LoadSite> m_loadSite;
    std::unique_ptr<CEditSite> m_editSite;
    std::unique_ptr<CUndoHistory> m_history;
    CSourceDocClient* m_editingFor = nullptr;
};
