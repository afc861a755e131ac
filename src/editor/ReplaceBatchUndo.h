#pragma once

#include "documents/SourceDocClient.h"
#include "documents/UndoRecord.h"
#include "text/LoadTextPacker.h"
#include "text/TextLine.h"
#include "text/TextPos.h"

#include <QString>
#include <deque>
#include <optional>
#include <vector>

class CUndoGroup;

// Replacements inside lines made by one Replace All, kept as one undo
// record: for each line rebuilt, the line and, for each replacement, where
// its new text stands once the line was changed and the numbers of the
// texts it took out and put in. The texts lie in one buffer, each kept once
// when it equals the one kept before it on its side; the rebuilds are coded
// as small differences from the one before (a line number, a distance from
// the previous replacement's end, a flag for "the same texts again"), so
// that a million replacements of one word cost about two bytes each.
// Lines never split or join here, and undo and redo rebuild each line once,
// whatever number of replacements it holds. The caller makes the changes
// through ReplaceInLine; Do only says whether there were any. UI thread
// only; owned by the Replace All group.
class CReplaceBatchUndo final : public CUndoRecord {
public:
    // Replaces the ranges of the line (ascending, apart, offsets as the line
    // is now; the texts become what the line took) and keeps what undo
    // needs; false when the document may not be edited (nothing changed).
    bool ReplaceInLine(CTextModel& model, int lineNumber, std::vector<CLineReplacement>& ranges,
        CLoadTextPacker* packer = nullptr);
    // The lines the record changed; first > last when none.
    int FirstLine() const noexcept { return m_firstLine; }
    int LastLine() const noexcept { return m_lastLine; }

    QString MenuWord() const override { return QStringLiteral("Replace"); }
    bool Do(CTextModel&) override { return m_rebuilds > 0; }
    void Undo(CTextModel& model) override;
    void Redo(CTextModel& model) override;

private:
    static constexpr quint32 NoText = ~quint32(0);
    // A mark every this many rebuilds.
    static constexpr std::size_t MarkEvery = 256;

    struct CEntry {
        int start; // of the new text, in the line as its replacements left it
        quint32 removed; // numbers in m_texts
        quint32 inserted;
    };
    struct CKeptText {
        qsizetype at; // in m_units
        qsizetype length;
    };
    // What a rebuild's code is read against: the rebuild before it. Starts
    // afresh at each mark, so that reading can begin there.
    struct CCodeState {
        int line = 0;
        quint32 removed = NoText;
        quint32 inserted = NoText;
    };
    struct CRebuild {
        int line = 0;
        std::vector<CEntry> entries;
    };
    enum class Direction { Back, Again };

    // The number of the text just appended to m_units, or of the last text
    // kept on its side when that is the same (the units are then dropped).
    quint32 KeepAppended(qsizetype at, std::optional<quint32>& lastOnSide);
    // A view of a kept text that a CLineReplacement can hold without a copy.
    QString TextOf(quint32 number) const;
    void AppendRebuild(const CRebuild& rebuild);
    // Reads the rebuild coded at `at` (state: as the rebuild before left it);
    // where the next one starts.
    std::size_t ReadRebuild(std::size_t at, CCodeState& state, CRebuild& rebuild) const;
    // Puts back (or replaces again) the replacements of one rebuild.
    void ReplayLine(
        CTextModel& model, const CRebuild& rebuild, Direction direction, CLoadTextPacker* packer) const;
    // Replays every rebuild in the order made, the texts placed by one packer.
    void ReplayForward(CTextModel& model, Direction direction) const;

    // The rebuilds in the order they were made; in small blocks, so that
    // growing never copies it (a vector's old buffers of a few megabytes
    // would stay with the allocator).
    std::deque<quint8> m_code;
    std::vector<std::size_t> m_marks; // where rebuilds 0, MarkEvery, 2 * MarkEvery ... start
    std::size_t m_rebuilds = 0;
    // Every rebuild's line comes after the one before: no line twice, so
    // undo may go forward as well (rebuilds of different lines commute).
    bool m_ascending = true;
    int m_lastRebuilt = 0;
    CCodeState m_written; // as the last rebuild coded left it
    CRebuild m_scratch; // the rebuild being made, kept for its storage
    std::vector<CKeptText> m_texts;
    QString m_units;
    std::optional<quint32> m_lastRemoved;
    std::optional<quint32> m_lastInserted;
    int m_firstLine = 0;
    int m_lastLine = -1;
};

// The replacements a Replace All found in the line it searches, held until
// the search leaves that line and then made in one rebuild of the line, so
// that the search goes on over the line as it was. They go into batch
// records appended to the group; a record of another kind appended in
// between (CloseBatch) makes the next ones start a new batch, so the group
// undoes everything in the reverse order it was done. UI thread only.
class CPendingLineReplacements {
public:
    // `dropRedo`: the records waiting for redo go at the first change, as
    // they are stale from then on (only for a Replace All that cannot be
    // taken back part way, which must leave them as they were).
    CPendingLineReplacements(CTextModel& model, CUndoGroup& group, bool dropRedo);

    // The line the held replacements are in; -1 when none are held.
    int Line() const noexcept { return m_line; }
    // Holds the replacement of a match inside one line: the line held, or
    // any once none are held (Apply makes those of another line first).
    void Add(CTextRange match, QString text);
    // Makes the held replacements: how far they moved the end of their line
    // (0 when none were held); nothing when the document refused them.
    std::optional<int> Apply();
    // The next replacements go into a new batch; lines may have come or gone.
    void CloseBatch() noexcept
    {
        m_batch = nullptr;
        m_packer = {};
    }
    // Replacements made so far.
    int Count() const noexcept { return m_count; }
    // Tells the document's clients which lines the batches changed.
    void ReportChangedLines() const;

private:
    CTextModel& m_model;
    CUndoGroup& m_group;
    bool m_dropRedo;
    CReplaceBatchUndo* m_batch = nullptr; // owned by the group
    // Places the rebuilt lines' texts, which come in document order (it
    // starts again where they do not: a wrap, a selection).
    CLoadTextPacker m_packer;
    std::vector<CLineReplacement> m_held;
    int m_line = -1;
    int m_count = 0;
    int m_firstChanged = 0;
    int m_lastChanged = -1;
};
