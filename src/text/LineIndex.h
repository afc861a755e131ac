#pragma once

#include "platform/TextCodec.h"
#include "text/LinesPromotedList.h"
#include "text/ReservedMemory.h"
#include "text/RowSlots.h"
#include "text/TextHeap.h"
#include "text/TextLine.h"

#include <QString>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

class CByteSource;
class CLineEditSite;
class CSyntaxTag;
class CLineFoldStream;

// How CLineIndex::LoadText reads the bytes of a file.
struct CLineLoadOptions {
    // As platform::TextCodec::Detect found it; without one the load finds it
    // by the same rules in the same pass (the result tells which).
    std::optional<platform::TextFormat> format;
    // Fold shape, one pair read per line in order as CTextLinePool::Alloc
    // reads it (null, or a stream without values: every line expanded, step 0).
    CLineFoldStream* foldStream = nullptr;
    int tabWidth = 4;
    // Only openConversion and convertEntireLine are read: spaces become tabs
    // as CTextLine::SetText turns them on load.
    CTabSettings tabs;
};

// What the lines that CLineIndex::AppendLines adds hold besides their text:
// nothing, or their lengths as their client values (output marks where its
// text ends in a line, so that what is typed after it can be told apart).
enum class AppendedLineValue { None, Length };

// What CLineIndex::LoadText found.
struct CLineLoadResult {
    int lineCount = 0;
    platform::TextFormat format;
    // The text ended right after a line break (which made no empty last line).
    bool endsWithLineEnd = false;
    // The breaks as the loader split them: `first` is the kind of the first
    // one (the document's line-end mode). LF CR counts as one LF break.
    platform::LineEndInfo lineEnds;
};

// The rows of one document over its fold tree: a row is a line whose
// ancestors are all expanded. Answers which line has number n and at which
// row a line shows, inserts, appends and deletes lines, folds and unfolds rows
// and relinks fold shape from a CLineFoldStream. Embedded in the document;
// owns the document's lines (it releases them to the pool). UI thread only.
//
// Invariants (Check() tests all of them): rows are in document order; the line
// in slot i has row i; there are m_lastRow + 1 slots; m_lastRow equals
// m_lastLine exactly when nothing is hidden, and then row i shows line i; line 0
// is row 0; line numbers follow the pre-order walk of the tree; siblings lead
// back to each other; a record stores links only when its neighbouring records
// do not give them, and a fold step or long length only under its flag; loaded
// records and text lie in this index's stretches.
class CLineIndex {
public:
    CLineIndex();
    ~CLineIndex();
    CLineIndex(const CLineIndex&) = delete;
    CLineIndex& operator=(const CLineIndex&) = delete;

    // ---- loading (LineIndexLoad.cpp) ----
    // Fills the index from the bytes of a file, replacing whatever it held
    // (FreeAllLines first), the way a document builds its lines on load:
    //  - The bytes are text in `options.format`, or in the format that
    //    platform::TextCodec::Detect would find, found while loading (a text
    //    that turns out not to be UTF-8 is loaded again as Windows-1252). A
    //    byte-order mark of the format at the start is skipped. UTF-8 and
    //    Windows-1252 are read in place; UTF-16 is decoded whole first.
    //  - Lines end at CR LF and LF CR (one break of two), or at any other CR or
    //    LF. Text that ends right after a break has no empty last line
    //    (endsWithLineEnd is set); an empty text gives one empty line. NUL is
    //    text here: a caller that ends the text at the first NUL passes the
    //    bytes before it.
    //  - Every line is stored as CTextLine::SetText stores it (with the open
    //    conversion when the options ask for it), with no colour runs and its
    //    fold state read from the stream; lines with fold steps are linked and
    //    folded as AppendLine would link them. MaxLineLength follows every line
    //    as UpdateMaxLineLength would. Nothing is reported to an editor: the
    //    caller marks the lines for scanning (all of them) itself.
    // One pass over the bytes finds the breaks and whether a line is ASCII or
    // Latin-1; the records come as one stretch of the line pool and the text as
    // one stretch of the text heap, with no allocation per line (except for
    // lines the open conversion changes and Windows-1252 lines with characters
    // beyond Latin-1). Both stretches go back whole when the lines are freed.
    // The row array is sized to the line count; no Reserve is needed before.
    // Throws std::bad_alloc when the pools are full (the index is then empty).
    CLineLoadResult LoadText(QByteArrayView bytes, const CLineLoadOptions& options);
    // The same from the pieces of a source, none of them kept past its
    // lines: only a line that runs over the end of a piece is copied (and a
    // UTF-16 text, which is decoded whole).
    CLineLoadResult LoadText(CByteSource& source, const CLineLoadOptions& options);

    // ---- appending as loaded (LineIndexLoad.cpp) ----
    // Whether AppendLines may add lines: the last line is a top-level line.
    bool AppendsAsLoaded() const;
    // Adds the pieces of `text` between its breaks (split as LoadText splits
    // text) as new top-level lines after the last line: every piece is a
    // line, so a text that ends with a break ends with an empty line and an
    // empty text adds one. The lines are built as a load builds them (their
    // text as it stands, no runs, expanded, step 0), their records in one
    // stretch of the line pool and their text in one stretch of the text
    // heap, which go back when all lines are freed; MaxLineLength follows.
    // For a text that grows at its end by large pieces (a command's output):
    // a piece costs about what loading it would. Throws std::bad_alloc when
    // the pools are full, the index then as it was. Answers the lines added.
    int AppendLines(QStringView text, AppendedLineValue value = AppendedLineValue::None);

    // ---- the document's root syntax tag ----
    // The index owns the root of the document's tag chain (the tags of the
    // lines belong to the lines); it is destroyed with the index, after the lines.
    void SetFirstTag(std::unique_ptr<CSyntaxTag> tag);
    CSyntaxTag* FirstTag() const noexcept { return m_firstTag.get(); }

    // ---- lifetime ----
    void Reserve(int growStep, int capacity);
    void Grow();
    void FreeAllLines();

    // ---- lookups (LineIndex.cpp) ----
    CTextLine* GetLine(int lineNumber) const;
    CTextLine* LineAtRow(int row) const noexcept
    {
        return row >= 0 && row <= m_lastRow ? CTextLine::FromRef(m_rows[row]) : nullptr;
    }
    int RowToLine(int row) const;
    int LineToRow(int lineNumber) const;
    int LineToNearestRow(int lineNumber) const;
    int VisibleRowOf(const CTextLine* line) const;
    int VisitAllLines() const;
    int CountShownDescendants(const CTextLine* line) const;

    // ---- building and editing (LineIndexEdit.cpp) ----
    int AppendLine(CTextLine* line, CTextLine* previous = nullptr);
    void InsertLineAt(int lineNumber, CTextLine* line);
    void InsertLineAtRow(CTextLine* line, int row);
    // Inserts the lines, in order, before the line that has the number now
    // (at the end for the line count): each is linked after the one before it
    // by its own fold step, the last one (with `lastDepth`) by the step that
    // gives it that depth. Numbers and rows are made once for the whole run,
    // so a run of many lines costs one walk of the document.
    void InsertLinesAt(int lineNumber, const std::vector<CTextLine*>& lines, std::optional<int> lastDepth);
    // Deletes lines first..last; the records of the removed lines that had
    // children, or null. Lines that become visible are reported to the site.
    std::unique_ptr<CLinesPromotedList> PromoteRange(int first, int last, CLineEditSite* site);
    void CollectLines(CTextLine* line, CTextLine* last);
    void ApplyFoldStream(CTextLine* first, CTextLine* last, CLineFoldStream& stream);
    // Gives every line its number and every shown line its row again from the tree.
    void RebuildRows();

    static void LinkAfter(CTextLine* previous, int step, CTextLine* line);
    static void LinkIntoTree(CTextLine* previous, CTextLine* line, CTextLine* next, int step);

    // ---- folding (LineIndexFold.cpp) ----
    int CollapseRow(int row);
    int ExpandRow(int row);
    void ExpandAll();
    bool RemoveFolding();

    // The first violated invariant, or nothing when the index is consistent.
    std::optional<QString> Check() const;

    int LastRow() const noexcept { return m_lastRow; }
    int LastLine() const noexcept { return m_lastLine; }
    int LastSlot() const noexcept { return int(m_rows.Capacity()) - 1; }
    // Whether rows are still the records in the order they were made (a
    // loaded document before its first change of lines), with no row array written.
    bool RowsInRecordOrder() const noexcept { return m_rows.InRecordOrder(); }
    int GrowBy() const noexcept { return m_growBy; }
    int MaxLineLength() const noexcept { return m_maxLineLength; }
    void UpdateMaxLineLength(int length) noexcept
    {
        if (length > m_maxLineLength)
            m_maxLineLength = length + 100;
    }

private:
    friend class CLineLoader;
    struct CStretch {
        quint32 first;
        quint64 count;
    };
    void SetSlot(int row, CTextLine* line) noexcept;
    // A stretch that continues the last one joins it.
    static void AddStretch(std::vector<CStretch>& stretches, quint32 first, quint64 count);
    void ReleaseStretches() noexcept;
    std::optional<CLineLoadResult> LoadBytes(
        CByteSource& source, platform::TextFormat format, const CLineLoadOptions& options, bool confirmUtf8);
    void EnsureSlots(int lastRowNeeded);
    void InsertRows(int row, int count);
    // Room for `count` new shown lines at `row`, already numbered and
    // counted in m_lastLine: the rows after them move on by `count`.
    void OpenRowsFor(int row, int count);
    void OpenRowsWhileNothingHidden(int row, int count);
    // Closes the rows of `count` removed shown lines at `row`, already
    // renumbered but not yet taken off m_lastLine.
    void CloseRowsFor(int row, int count);
    void RemoveRows(int row, int count);
    int FindRow(int lineNumber, bool* found) const;
    void PlaceLinkedLine(CTextLine* line);
    // A run of lines just linked in after one another: when none adopted
    // lines and all of them show, they take the numbers and rows after the
    // line before them and the lines after them move on by the run's length
    // (true). Otherwise nothing is placed and the rows must be rebuilt.
    bool PlaceLinkedRun(const std::vector<CTextLine*>& lines);

    // ---- numbering blocks (LineIndexBlocks.cpp) ----
    // Numbers a line that follows every numbered line.
    void NumberAtEnd(CTextLine* line);
    // The same for `count` records in a row from `first` on, in their order.
    void NumberRecordsAtEnd(CTextLine* first, int count);
    // Numbers lines just linked in one after another after `previous` (null:
    // at the start); the lines after them move on by their count.
    void NumberInsertedRun(CTextLine* previous, std::span<CTextLine* const> lines);
    // `count` lines numbered on from `firstPlace` are gone; `after` is the
    // line that followed them (null: they were the last). The lines from
    // `after` on move back by `count`.
    void NumberAfterRemoval(quint32 firstPlace, int count, CTextLine* after);
    // Joins the block of the line (or the last line) with a neighbour while
    // both fit in one; rows must be in place.
    void JoinBlocksAround(int lineNumber);
    bool JoinNextBlock(std::size_t index);
    std::size_t BlockIndexOf(quint32 block) const noexcept;
    void ShiftBlocksFrom(std::size_t index, int delta) noexcept;
    void ReleaseBlocks() noexcept;
    CTextLine* FirstLineFrom(CTextLine* anyLine) const noexcept;
    void RebuildRowsFrom(CTextLine* first);
    using CShownLines = std::unordered_map<const CTextLine*, bool>;
    struct CPlaceWalk {
        std::size_t block = 0; // index in m_blocks
        int position = 0;
    };
    std::optional<QString> CheckLine(
        const CTextLine* line, int number, int& row, CShownLines& shownLines) const;
    std::optional<QString> CheckPlace(const CTextLine* line, int number, CPlaceWalk& walk) const;
    std::optional<QString> CheckRecord(const CTextLine& line, int number) const;

    CRowSlots m_rows; // one slot per row: m_lastRow + 1 of them
    int m_growBy = 100;
    int m_lastRow = -1; // -1 when the document has no lines
    int m_maxLineLength = 500;
    int m_lastLine = -1;
    // The blocks that number the lines, in document order: each holds the
    // lines numbered from its first number on, none is empty.
    std::vector<quint32> m_blocks;
    std::unique_ptr<CSyntaxTag> m_firstTag;
    // The stretches of the line pool and text heap that this index's loads
    // took; they go back when all lines are freed.
    std::vector<CStretch> m_recordStretches;
    std::vector<CStretch> m_textStretches;
    // The counted reference to the document's first syntax tag joins here with the structure-tag layer.
};
