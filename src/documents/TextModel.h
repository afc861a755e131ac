#pragma once

#include "documents/SourceDocClient.h"
#include "documents/TextModelHost.h"
#include "text/DocumentColoring.h"
#include "text/LineEditSite.h"
#include "text/LineFoldStream.h"
#include "text/LineIndex.h"
#include "text/LinesPromotedList.h"
#include "text/TextPos.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

class CLineMarker;
class CLoadTextPacker;
class CTextLine;
class CUndoHistory;
struct CLineReplacement;

// The text of a source document: its lines in a CLineIndex with their
// colouring, the line markers and blocks, the fold shape, the undo history
// and the clients (views) that follow the text, and the edit functions
// through which every change of the text goes. It knows no file, path,
// message box, script or widget: the document that owns it (its host) loads
// and saves it. Views, undo records, the output panel and searches work on
// it. UI thread only.
class CTextModel {
public:
    explicit CTextModel(CTextModelHost& host);
    ~CTextModel();
    CTextModel(const CTextModel&) = delete;
    CTextModel& operator=(const CTextModel&) = delete;

    CLineIndex& LineIndex() noexcept { return m_lineIndex; }
    const CLineIndex& LineIndex() const noexcept { return m_lineIndex; }
    CLineFoldStream& FoldStream() noexcept { return m_foldStream; }
    int LineCount() const noexcept { return m_lineIndex.LastLine() + 1; }
    CTextLine* GetLine(int lineNumber) const { return m_lineIndex.GetLine(lineNumber); }
    CTextLine* GetLineChecked(int row) const { return m_lineIndex.LineAtRow(row); }
    // Every line, marker and pending scan goes; the model holds no line.
    void FreeAllLines();
    // One empty line and nothing else (no marker, no fold shape).
    void ResetToOneEmptyLine();
    // The edit site lines built or removed without an edit report to
    // (lengths, pending scans): a load's.
    CLineEditSite& LoadSite() noexcept;

    // ---- line markers and blocks (TextModelMarkers.cpp) ----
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

    // ---- text access and line operations (TextModelText.cpp) ----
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

    // ---- colouring and the pending colour scan ----
    // The scanners and pending range; the root tag is set by the first
    // editor view that configures the language.
    CDocumentColoring& Coloring() noexcept { return *m_coloring; }
    const CDocumentColoring& Coloring() const noexcept { return *m_coloring; }
    bool IsLinePending(int line) const noexcept { return m_coloring->IsPending(line); }
    void WidenScanRange(int line) noexcept { m_coloring->WidenScanRange(line); }
    void MarkLineScanned(int line) noexcept { m_coloring->MarkLineScanned(line); }
    int ScanStart() const noexcept { return m_coloring->ScanStart(); }
    int ScanEnd() const noexcept { return m_coloring->ScanEnd(); }
    int ScannedTo() const noexcept { return m_coloring->ScannedTo(); }

    // ---- the clients and the one the model edits for ----
    // While it lives, the model edits for `client` (null: for none): that
    // client takes the caret hints and the refusal notice and supplies the
    // tab settings; the one before comes back after.
    class CEditingFor {
    public:
        CEditingFor(CTextModel& model, CSourceDocClient* client) noexcept
            : m_model(model)
            , m_previous(std::exchange(model.m_editingFor, client))
        {
        }
        ~CEditingFor() { m_model.m_editingFor = m_previous; }
        CEditingFor(const CEditingFor&) = delete;
        CEditingFor& operator=(const CEditingFor&) = delete;

    private:
        CTextModel& m_model;
        CSourceDocClient* m_previous;
    };
    CSourceDocClient* EditingFor() const noexcept { return m_editingFor; }
    // Sets the client edited for; the one before. CEditingFor is the usual way.
    CSourceDocClient* ExchangeEditingFor(CSourceDocClient* client) noexcept
    {
        return std::exchange(m_editingFor, client);
    }
    std::vector<CSourceDocClient*> Clients() const { return m_host.TextClients(); }
    // Caret hints for the client edited for (none: nothing happens).
    void HintCaret(CTextPos pos, CaretHint hint = CaretHint::Reveal);
    void HintSelection(CTextPos start, CTextPos end, CaretHint hint = CaretHint::Reveal);
    // The selection of the client edited for; nothing without one.
    std::optional<CTextRange> EditSelection() const;

    // ---- undo and the modified state ----
    // The undo and redo stacks (editor/DocumentUndo.h runs them).
    CUndoHistory& History() noexcept { return *m_history; }
    // Modified exactly when the text is not the text last saved: the
    // history's save point is the document's one modified flag.
    bool IsModified() const noexcept;
    // An undo step finished: its edits are the history's.
    void SyncModifiedFlag();
    // The text changed outside the edit functions' own marking.
    void MarkModified();

    // ---- edits of the text (TextModelEdit.cpp) ----
    // The owner does not allow edits now (a read-only file, a locked one).
    bool RefusesEdits() const { return m_host.RefusesEdits(); }
    // Every change of the text goes through these. They keep lines, runs,
    // tags, markers, folds and the pending scan range in step, mark the text
    // modified and tell the clients, and refuse (changing nothing, answering
    // the unchanged position or null) when the host refuses edits. The caret
    // is the client's business: the undo records give hints.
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
    // Text that was in the document before, at the end of the text: its tabs
    // stay. The lines after the first one go in as one run built the way a
    // load builds lines when the last line is a top-level line
    // (CLineIndex::AppendLines): a command's output of a million lines then
    // costs about what loading them would. The lines after the first hold
    // `value` as their client values.
    CTextPos AppendRemovedText(QStringView text, AppendedLineValue value = AppendedLineValue::None);
    // Replaces ranges of one line at once (ascending, apart, offsets as the
    // line is now), rebuilding it once: a Replace All's edits. Tabs in the
    // texts follow `tabs` as InsertText's do, and the texts are changed to
    // what the line took; false when the text may not be edited. A packer
    // given places the new texts of a run of lines rewritten in order.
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
    // The tab settings of the client edited for (else the first client's, else the host's).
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

    // ---- the fold shape (TextModelFolds.cpp) ----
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

private:
    class CLoadSite;
    class CEditSite;
    void ForgetMarkersOfLine(CTextLine* line);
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
    void RestoreFolds(const CLinesPromotedList& folds);
    // The rows the lines from `firstLine` on take, measured before and after they come or go.
    CLinesChange LinesChangeAt(int firstLine, int lineCount, int lastRowBefore) const;
    void ReportInsertedLines(int firstLine, int lineCount, int lastRowBefore);
    CTextLine* ClampedLine(CTextPos& pos) const;
    void ReportReshapedFolds(int row);
    // Tells the clients before and after the change, which answers the first row it reshaped.
    void ReshapeFolds(const std::function<int()>& change);

    CTextModelHost& m_host;
    CLineIndex m_lineIndex;
    // After the index: its tags live on the index's lines and go before them.
    std::unique_ptr<CDocumentColoring> m_coloring;
    std::map<QString, CTextLine*> m_markers; // kinds below 0, 6 and 8: the ones ".marks" keeps
    std::map<QString, CTextLine*> m_otherMarkers;
    std::vector<CLineMarker*> m_blocks; // block starts in (line, character) order; owned by their lines
    bool m_markersChanged = false;
    CLineFoldStream m_foldStream;
    std::unique_ptr<CLoadSite> m_loadSite;
    std::unique_ptr<CEditSite> m_editSite;
    std::unique_ptr<CUndoHistory> m_history;
    CSourceDocClient* m_editingFor = nullptr;
};
