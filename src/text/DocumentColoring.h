#pragma once

#include "text/LineEditSite.h"
#include "text/LineRescan.h"
#include "text/ScanSite.h"
#include "text/SyntaxTag.h"

#include <memory>

class CLineIndex;

// The colouring state of one document: the tag inserted last and the pending
// scan range (the lines whose colours must be redone before they are shown),
// with the rescans that keep them up to date. Lines are scanned lazily and in
// order: a line is rescanned only after every pending line before it. It is
// the edit site of the document's lines, so edits made through it rescan and
// mark lines as the editor does. Runs headless (tests, tools, benchmarks); an
// editor view does the same over its document. The root tag belongs to the
// line index, the other tags to their lines. UI thread only.
class CDocumentColoring : public CScanSite, public CLineEditSite {
public:
    explicit CDocumentColoring(CLineIndex& lines);
    CDocumentColoring(const CDocumentColoring&) = delete;
    CDocumentColoring& operator=(const CDocumentColoring&) = delete;
    ~CDocumentColoring() override;

    // Makes the tag the document's root in the line index (null: the document
    // is not coloured) and marks every line for scanning.
    void SetRootTag(std::unique_ptr<CSyntaxTag> root);
    void SetTabSettings(const CTabSettings& settings) { m_tabSettings = settings; }
    void SetEscapeChar(QChar escape) { m_escapeChar = escape; }
    void SetForcesFullRescan(bool forces) { m_forcesFullRescan = forces; }
    // The root colours each line on its own (nothing it opens reaches the
    // next line), so lines need not be scanned in order: a line is scanned
    // when it is shown, without the pending lines above it, and a line an
    // edit changes only becomes pending (with the lines after it, which
    // cost nothing until they are shown). For a text that grows far faster
    // than anyone reads it: a command's output.
    void SetScansLinesAlone(bool alone) { m_scansLinesAlone = alone; }
    bool ScansLinesAlone() const noexcept { return m_scansLinesAlone; }

    // ---- the pending range ----
    bool IsPending(int lineNumber) const noexcept;
    int ScannedTo() const noexcept { return m_scannedTo; }
    // The range's bounds; 2147483646 and -1 when it is empty.
    int ScanStart() const noexcept { return m_scanStart; }
    int ScanEnd() const noexcept { return m_scanEnd; }
    // Adds the line to the pending range (a line never scanned is pending
    // anyway); where lines are scanned alone, the scanned part ends before it.
    void WidenScanRange(int lineNumber);
    void MarkLineScanned(int lineNumber);

    // ---- rescans ----
    // Rescans the pending lines before the line, then the line from the column.
    void RecolorLine(CTextLine& line, int column) override { RecolorLineReach(line, column); }
    // As RecolorLine, answering the last line whose colours the change
    // reaches (those after the line are now pending), -1 when it stays on the line.
    int RecolorLineReach(CTextLine& line, int column);
    // Scans every pending line up to the line number (as painting does).
    void ScanPendingUpTo(int lastLine);
    void ScanAll();
    // Rescans the whole document from its first line.
    void RescanEverything();
    // The lines are about to go all at once (a reload, the document's end):
    // every tag goes and nothing counts as scanned; the root stays.
    void ForgetAllLines();

    // ---- edits of the line store ----
    // A line was inserted at the number: the range follows the lines and the
    // new line is pending.
    void LineInserted(int lineNumber);
    // Lines first..last are about to be removed: their tags go, and when they
    // held regions that reached further, the lines after them become pending.
    void LinesWillBeRemoved(int first, int last);

    // ---- CScanSite and CLineEditSite ----
    CLineIndex& Lines() override { return m_lines; }
    CSyntaxTag* FirstTag() override;
    CTagHandle& LastInsertRef() override { return m_lastInsert; }
    CTabSettings TabSettings() const override { return m_tabSettings; }
    void MarkLinesForRecolor(CTextLine& line, int lastLine) override;
    bool LinesAfterArePending(int lineNumber) const override;
    void LineNeedsScan(int lineNumber) override { WidenScanRange(lineNumber); }
    void LineLengthDidChange(int length) override;
    void LineNeedsRepaint(CTextLine&) override { }
    QChar EscapeChar() const override { return m_escapeChar; }
    bool ForcesFullRescan() const override { return m_forcesFullRescan; }

    // Lines rescanned since construction (tests and benchmarks read it).
    long long RescanCount() const noexcept { return m_rescans; }

private:
    static constexpr int EmptyStart = 2147483646;

    bool RangeIsEmpty() const noexcept { return m_scanStart > m_scanEnd; }
    void ClearRange() noexcept
    {
        m_scanStart = EmptyStart;
        m_scanEnd = -1;
    }
    int Rescan(CTextLine& line, int column, LineReach reach);
    // Scans the line and takes it out of the pending lines where the range,
    // which is one piece, allows; the other pending lines stay pending.
    int RescanAlone(CTextLine& line);
    // Every line up to the line number counts as scanned, as if each pending
    // one had been scanned in order.
    void MarkScannedUpTo(int lastLine) noexcept;
    void DestroyAllTags();

    CLineIndex& m_lines;
    CTagHandle m_lastInsert;
    CTabSettings m_tabSettings;
    QChar m_escapeChar;
    bool m_forcesFullRescan = false;
    bool m_scansLinesAlone = false;
    int m_scanStart = EmptyStart; // the pending range; empty when start > end
    int m_scanEnd = -1;
    int m_scannedTo = -1; // lines above it were never scanned
    long long m_rescans = 0;
};
