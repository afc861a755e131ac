#pragma once

#include "text/TextHeap.h"

#include <QString>
#include <QStringView>
#include <optional>

// The last changes of the text of a long edited line, so that a reader that
// measured the line learns which part of what it measured still stands: the
// stamp each change gave the text, newest first (0 for none), the first
// offset it touched, and the stamp the text had before the oldest change kept.
struct CTextEditLog {
    static constexpr int Kept = 4;
    quint64 stamps[Kept];
    qint32 offsets[Kept];
    quint64 before;
};

// Units of a line that lie in a row where the line stores them: those from
// `start` up to `end`, the first at `data` (Latin-1 bytes or UTF-16 units).
struct CStoredRun {
    const char* data = nullptr;
    int start = 0;
    int end = 0;
    bool latin1 = true;
};

// The head of a block, a heap slot that one piece has to itself: the units
// before `start` lie at their offsets after the head, the units from `start`
// on `units` further along. Read and written through memcpy, since a slot is
// aligned to 2 bytes only.
struct CTextGap {
    quint32 start;
    quint32 units;
};

// `units` units of a line from `start` on: the units of its own block, or a
// stretch of the line's base text from offset `from` on.
struct CTextPiece {
    quint32 start;
    quint32 units;
    TextRef block; // 0 for a stretch of the base text
    quint32 from; // in the base text; 0 for a block
};

// The table at the head of the slot of a long edited line, followed by
// `capacity` pieces of which the first `count` are in use.
struct CTextPieces {
    TextRef base; // the text the line had when it was first edited; 0 once no piece shows it
    quint32 baseUnits;
    quint32 count;
    quint32 capacity;
    bool baseLoaded; // the base lies in a document's load stretch and goes back with it
    CTextEditLog log;
};

// The text of a long line once it is edited, as pieces in document order: an
// edit copies no more than a block (BlockUnits units) wherever it lands, so
// that the first key in a loaded line of 50 MB, and a key after a jump to
// its other end, cost what a key costs in a short line. The line's text as
// it was before its first edit stays where it lay (the load's stretch) as the
// base, and the pieces that no edit touched show it in place; the first edit
// near a stretch of it copies a window of the stretch into a block with room
// to spare (a gap, CTextGap), and keys there then move no more than the
// distance from the last key. A block that fills up gives the part beyond
// the key to a new block. Readers that need the text in a row gather it
// into one base again (Gather).
// A value naming a line's table; operations that may move the table
// (Replace, Gather) give its new reference through Table(). All pieces hold
// units of one width, the line's: 1 for Latin-1, 2 for UTF-16. UI thread.
class CPieceText {
public:
    CPieceText(TextRef table, bool latin1) noexcept
        : m_table(table)
        , m_width(latin1 ? 1 : 2)
    {
    }

    // A table whose one piece shows `units` units of `base` (none when 0).
    static TextRef Create(TextRef base, int units, bool baseLoaded, const CTextEditLog& log);
    TextRef Table() const noexcept { return m_table; }
    CTextEditLog& Log() const noexcept { return Head()->log; }

    // Replaces `removed` units at `offset` with `inserted`, which must fit
    // the width and must not lie in the heap.
    void Replace(int offset, int removed, QStringView inserted);
    // Puts the text in one base slot of its own, widened to UTF-16 unless
    // `latin1`, and gives its units in a row.
    const char* Gather(bool latin1);
    void Release() noexcept;

    char16_t At(int offset) const noexcept;
    CStoredRun RunAt(int offset) const noexcept; // 0 <= offset < length
    void Copy(int position, int count, char16_t* out) const noexcept;
    std::optional<QString> Check(int length) const;
    // Where the base lies, for the check of a document's stretches.
    std::pair<TextRef, std::size_t> Base() const noexcept;

    // The most units a block holds.
    static constexpr int BlockUnits = 16384;

private:
    CTextPieces* Head() const noexcept;
    CTextPiece* Pieces() const noexcept { return reinterpret_cast<CTextPiece*>(Head() + 1); }
    int Count() const noexcept { return int(Head()->count); }
    int IndexAt(int offset) const noexcept;
    CTextPiece* InsertPieces(int index, int count);
    void ErasePieces(int index, int count) noexcept;
    void Restart(int index) noexcept;
    void ReleaseBaseIfUnused() noexcept;
    template <typename Visit> void VisitRuns(int position, int count, Visit&& visit) const;

    void Remove(int offset, int count);
    void Insert(int offset, QStringView text);
    void InsertBlocks(int offset, QStringView text);
    std::pair<int, int> BlockFor(int offset, int room);
    int Borrow(int index, int local);
    std::pair<int, int> MakeRoom(int index, int local, int room);
    int SplitTailOff(int index, int local, int room);
    void SplitHeadOff(int index, int local, int room);
    void Regrow(int index, int capacity);
    int SplitAt(int offset);

    TextRef NewBlock(int units, int room, quint32& capacity);
    std::size_t BlockBytes(const CTextPiece& piece) const noexcept;
    char* BlockUnitsAt(TextRef block) const noexcept;
    void MoveBlockGap(TextRef block, int units, int to) const noexcept;
    void CopyBlock(const CTextPiece& piece, int from, int count, char* out) const noexcept;
    void WriteUnits(char* at, QStringView text) const noexcept;

    TextRef m_table;
    int m_width;
};
