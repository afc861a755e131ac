/*
 * Keeps an edited line as a sorted table of pieces, each showing either a stretch of an unchanging
 * base text or a block of its own with a movable gap. Replace removes, then inserts, then drops
 * the base once no piece shows it; the first small edit inside a base stretch copies the units
 * around it to a block. Starts must adjoin without holes between edits, and a block's units plus
 * its gap must equal its capacity, since its size is worked out from them. Adding pieces can move
 * the table, so piece pointers are fetched again afterwards. Gather turns the pieces back into one
 * flat text.
 */
#include "text/TextPieces.h"

#include <QVarLengthArray>
#include <algorithm>
#include <cstring>
#include <new>

using namespace Qt::StringLiterals;

namespace {

// A stretch of the base as large as this goes to a block whole on its first
// edit; from a larger one the edit takes a window of this size around itself.
constexpr int Window = CPieceText::BlockUnits / 2;
// An insertion up to this size goes into a block with room; a larger one gets
// blocks of its own, of this size at most.
constexpr int SmallInsert = CPieceText::BlockUnits / 4;
// Smaller than a block, so that NewBlock can still add a gap for later typing.
constexpr int InsertChunk = CPieceText::BlockUnits * 3 / 4;
// The slot of a table is aligned to 2 bytes; its head is placed at the next 8.
constexpr std::size_t AlignRoom = 6;
// Enough for the first edit in the middle of a base, which makes three pieces: base, block, base.
constexpr quint32 FirstCapacity = 4;

// Room left in a new block: a sixteenth of its units, at least 512.
int Slack(int units) noexcept
{
    return std::max(units / 16, 512);
}

// Depends on the capacity alone, so a table is released with the very size it was allocated with.
std::size_t TableBytes(quint32 capacity) noexcept
{
    return sizeof(CTextPieces) + capacity * sizeof(CTextPiece) + AlignRoom;
}

// Rounds the slot's address up to a multiple of 8: an address ending in 2 moves on by 6, which
// AlignRoom covers, and an aligned one stays. The padding can differ from slot to slot, so a table
// is copied from head to head, not from slot to slot.
CTextPieces* HeadIn(TextRef table) noexcept
{
    const auto address = reinterpret_cast<std::uintptr_t>(CTextHeap::Instance().Data(table));
    return reinterpret_cast<CTextPieces*>((address + 7) & ~std::uintptr_t(7));
}

// Copied bytewise, so the slot need not be aligned for CTextGap.
CTextGap GapOf(TextRef block) noexcept
{
    CTextGap gap;
    std::memcpy(&gap, CTextHeap::Instance().Data(block), sizeof(gap));
    return gap;
}

void SetGap(TextRef block, CTextGap gap) noexcept
{
    std::memcpy(CTextHeap::Instance().Data(block), &gap, sizeof(gap));
}

} // namespace

// The table takes over the base, which ReleaseBaseIfUnused later gives back in the way that
// `baseLoaded` says. A text of 0 units gets no piece, because empty pieces are not allowed between
// edits.
TextRef CPieceText::Create(TextRef base, int units, bool baseLoaded, const CTextEditLog& log)
{
    const TextRef table = CTextHeap::Instance().Alloc(TableBytes(FirstCapacity));
    auto* head = new (HeadIn(table)) CTextPieces { base, quint32(units), 0, FirstCapacity, baseLoaded, log };
    if (units > 0) {
        head->count = 1;
        *reinterpret_cast<CTextPiece*>(head + 1) = { 0, quint32(units), 0, 0 };
    }
    return table;
}

CTextPieces* CPieceText::Head() const noexcept
{
    return HeadIn(m_table);
}

// The handle is given only for a loaded base and is 0 otherwise, while the byte count is filled in
// either way.
std::pair<TextRef, std::size_t> CPieceText::Base() const noexcept
{
    const CTextPieces* head = Head();
    return { head->baseLoaded ? head->base : 0, std::size_t(head->baseUnits) * std::size_t(m_width) };
}

// ---- the table ----

int CPieceText::IndexAt(int offset) const noexcept
{
    const CTextPiece* pieces = Pieces();
    // Finds the first piece that starts after the offset; the one before it holds the offset. With
    // starts 0, 10 and 25, offset 10 gives piece 1, and the end of the text gives the last piece.
    const CTextPiece* after = std::upper_bound(pieces, pieces + Count(), quint32(offset),
        [](quint32 value, const CTextPiece& piece) { return value < piece.start; });
    // An empty table gives 0, so callers must check the count before they read that piece.
    return std::max(int(after - pieces) - 1, 0);
}

// Opens `count` entries at `index`, whose contents the caller must fill in. Earlier piece pointers
// may be stale afterwards, as a full table moves to a larger slot.
CTextPiece* CPieceText::InsertPieces(int index, int count)
{
    CTextPieces* head = Head();
    if (head->count + quint32(count) > head->capacity) {
        CTextHeap& heap = CTextHeap::Instance();
        // A full table of 4 grows to 8 for one more piece, but to 14 for ten more.
        const quint32 capacity = std::max(2 * head->capacity, head->count + quint32(count));
        const TextRef table = heap.Alloc(TableBytes(capacity));
        CTextPieces* moved = HeadIn(table);
        std::memcpy(static_cast<void*>(moved), head, sizeof(CTextPieces) + head->count * sizeof(CTextPiece));
        // The copied head still carries the old capacity, which would later release the new slot
        // with the wrong size.
        moved->capacity = capacity;
        heap.Release(m_table, TableBytes(head->capacity));
        m_table = table;
        head = moved;
    }
    CTextPiece* pieces = Pieces();
    std::memmove(pieces + index + count, pieces + index, (head->count - quint32(index)) * sizeof(CTextPiece));
    head->count += quint32(count);
    return pieces + index;
}

// Only closes the hole in the table: a block must be released by the caller beforehand, and the
// later starts stay wrong until Restart.
void CPieceText::ErasePieces(int index, int count) noexcept
{
    CTextPieces* head = Head();
    CTextPiece* pieces = Pieces();
    std::memmove(
        pieces + index, pieces + index + count, (head->count - quint32(index + count)) * sizeof(CTextPiece));
    head->count -= quint32(count);
}

// The starts of the pieces from `index` on follow from the units before them.
void CPieceText::Restart(int index) noexcept
{
    // The piece before `index` must already be right. Units 10, 5 and 7 restarted from index 1 get
    // the starts 10 and 15.
    CTextPiece* pieces = Pieces();
    const int count = Count();
    quint32 start = index > 0 ? pieces[index - 1].start + pieces[index - 1].units : 0;
    for (int i = index; i < count; ++i) {
        pieces[i].start = start;
        start += pieces[i].units;
    }
}

// One piece without a block is enough to keep the whole base. Clearing the head's fields
// afterwards makes a second call do nothing.
void CPieceText::ReleaseBaseIfUnused() noexcept
{
    CTextPieces* head = Head();
    if (!head->base)
        return;
    const CTextPiece* pieces = Pieces();
    if (std::any_of(pieces, pieces + head->count, [](const CTextPiece& piece) { return piece.block == 0; }))
        return;
    CTextHeap& heap = CTextHeap::Instance();
    const std::size_t bytes = std::size_t(head->baseUnits) * std::size_t(m_width);
    if (head->baseLoaded)
        heap.ForgetStretchText(head->base, bytes); // the units go back with the stretch
    else
        heap.Release(head->base, bytes);
    head->base = 0;
    head->baseUnits = 0;
    head->baseLoaded = false;
}

void CPieceText::Release() noexcept
{
    CTextHeap& heap = CTextHeap::Instance();
    const CTextPiece* pieces = Pieces();
    for (int i = 0; i < Count(); ++i) {
        if (pieces[i].block)
            heap.Release(pieces[i].block, BlockBytes(pieces[i]));
    }
    // With no pieces counted, the call below finds the base unused and gives it back. The table
    // goes last, because its head is read until then.
    Head()->count = 0;
    ReleaseBaseIfUnused();
    heap.Release(m_table, TableBytes(Head()->capacity));
    m_table = 0;
}

// ---- blocks ----

TextRef CPieceText::NewBlock(int units, int room, quint32& capacity)
{
    // Room is cut so that the block stays within BlockUnits, but the units themselves are never
    // cut.
    const int wanted = std::max(units, std::min(units + room, BlockUnits));
    const std::size_t asked = sizeof(CTextGap) + std::size_t(wanted) * std::size_t(m_width);
    // The slot's own rounding goes to the gap too; the block is given back
    // with the size its units and gap then say.
    const std::size_t bytes = std::size_t(CTextHeap::SlotUnits(asked)) * CTextHeap::Unit;
    // May exceed what was asked for. The caller must set a gap of this capacity less the units it
    // stores, or BlockBytes gives a wrong size on release.
    capacity = quint32((bytes - sizeof(CTextGap)) / std::size_t(m_width));
    return CTextHeap::Instance().Alloc(bytes);
}

// Units and gap must change by opposite amounts: typing 3 units adds 3 to the piece and takes 3
// from the gap, so the sum still gives the slot's size.
std::size_t CPieceText::BlockBytes(const CTextPiece& piece) const noexcept
{
    return sizeof(CTextGap) + std::size_t(piece.units + GapOf(piece.block).units) * std::size_t(m_width);
}

char* CPieceText::BlockUnitsAt(TextRef block) const noexcept
{
    return CTextHeap::Instance().Data(block) + sizeof(CTextGap);
}

// Shifts only the units between the old and the new gap position. Moving a gap of 5 from 10 to 4
// puts units 4 to 9 at 9 to 14, leaving 4 to 8 free. The ranges may overlap, hence memmove.
void CPieceText::MoveBlockGap(TextRef block, int units, int to) const noexcept
{
    Q_ASSERT(to >= 0 && to <= units);
    const CTextGap gap = GapOf(block);
    const auto at = quint32(to);
    if (at == gap.start)
        return;
    const std::size_t width = std::size_t(m_width);
    char* data = BlockUnitsAt(block);
    if (at < gap.start)
        std::memmove(data + (at + gap.units) * width, data + at * width, (gap.start - at) * width);
    else
        std::memmove(
            data + gap.start * width, data + (gap.start + gap.units) * width, (at - gap.start) * width);
    SetGap(block, { at, gap.units });
}

// Copies `count` units of the piece's block from `from` on, across its gap.
void CPieceText::CopyBlock(const CTextPiece& piece, int from, int count, char* out) const noexcept
{
    const CTextGap gap = GapOf(piece.block);
    const char* data = BlockUnitsAt(piece.block);
    const std::size_t width = std::size_t(m_width);
    // The part of the range that lies before the gap: with the gap at 10, 9 units from 6 on split
    // into 4 before it and 5 after it.
    const int before = std::clamp(int(gap.start) - from, 0, count);
    std::memcpy(out, data + std::size_t(from) * width, std::size_t(before) * width);
    std::memcpy(out + std::size_t(before) * width, data + (std::size_t(from + before) + gap.units) * width,
        std::size_t(count - before) * width);
}

// At width 1 only the low byte of each unit is kept, so the text must already fit Latin-1.
void CPieceText::WriteUnits(char* at, QStringView text) const noexcept
{
    if (m_width == 1)
        std::transform(text.begin(), text.end(), at, [](QChar c) { return char(c.unicode()); });
    else
        std::memcpy(at, text.utf16(), std::size_t(text.size()) * 2);
}

// ---- reading ----

template <typename Visit> void CPieceText::VisitRuns(int position, int count, Visit&& visit) const
{
    // Hands out the stored stretches in order, up to two for a block whose gap falls inside the
    // range. The range must lie within the text, as the loop does not check for the end of the
    // table.
    if (count <= 0)
        return;
    const CTextPiece* pieces = Pieces();
    const char* base = CTextHeap::Instance().Data(Head()->base);
    const std::size_t width = std::size_t(m_width);
    for (int i = IndexAt(position); count > 0; ++i) {
        const CTextPiece& piece = pieces[i];
        const int local = position - int(piece.start);
        const int take = std::min(int(piece.units) - local, count);
        if (!piece.block) {
            visit(base + (std::size_t(piece.from) + std::size_t(local)) * width, take);
        } else {
            const CTextGap gap = GapOf(piece.block);
            const char* data = BlockUnitsAt(piece.block);
            // Comes out as 0 when the range starts past the gap and as `take` when it ends before
            // it, so one formula serves all cases.
            const int before = std::clamp(int(gap.start) - local, 0, take);
            if (before > 0)
                visit(data + std::size_t(local) * width, before);
            if (take > before)
                visit(data + (std::size_t(local + before) + gap.units) * width, take - before);
        }
        position += take;
        count -= take;
    }
}

// Gives the whole stored stretch around the offset, with `data` at the unit for `start`, so a
// caller can read on without a new search. It points into the heap, so it must not be kept across
// an edit. The table must not be empty.
CStoredRun CPieceText::RunAt(int offset) const noexcept
{
    const CTextPiece& piece = Pieces()[IndexAt(offset)];
    const std::size_t width = std::size_t(m_width);
    const int start = int(piece.start);
    const int end = start + int(piece.units);
    if (!piece.block) {
        const char* base = CTextHeap::Instance().Data(Head()->base) + std::size_t(piece.from) * width;
        return { base, start, end, m_width == 1 };
    }
    const CTextGap gap = GapOf(piece.block);
    const char* data = BlockUnitsAt(piece.block);
    const int gapAt = start + int(gap.start);
    // The unit at the gap's position is stored behind the gap: in a piece from 100 with its gap at
    // 20, offset 119 is in the first run and 120 in the second.
    if (offset < gapAt)
        return { data, start, gapAt, m_width == 1 };
    return { data + (std::size_t(gap.start) + gap.units) * width, gapAt, end, m_width == 1 };
}

char16_t CPieceText::At(int offset) const noexcept
{
    const CStoredRun run = RunAt(offset);
    const int at = offset - run.start;
    // The cast through uchar keeps bytes from 0x80 on positive: 0xE9 becomes U+00E9 even where
    // char is signed.
    return run.latin1 ? char16_t(uchar(run.data[at])) : reinterpret_cast<const char16_t*>(run.data)[at];
}

// `out` needs room for `count` 16-bit units, whatever the stored width.
void CPieceText::Copy(int position, int count, char16_t* out) const noexcept
{
    VisitRuns(position, count, [&](const char* data, int units) {
        if (m_width == 1)
            WidenLatin1(data, std::size_t(units), out);
        else
            std::memcpy(out, data, std::size_t(units) * 2);
        out += units;
    });
}

// Makes the text one stretch of the wanted width and returns its start. Narrow pieces can be
// widened but wide ones not narrowed, and there must be at least one piece.
const char* CPieceText::Gather(bool latin1)
{
    CTextPieces* head = Head();
    const CTextPiece& last = Pieces()[head->count - 1];
    const int length = int(last.start + last.units);
    Q_ASSERT(head->count > 0 && !(latin1 && m_width == 2));
    const std::size_t width = latin1 ? 1 : 2;
    // A single base piece of the right width is flat already; its first unit may lie inside the
    // base, hence the offset.
    if (head->count == 1 && !last.block && width == std::size_t(m_width))
        return CTextHeap::Instance().Data(head->base) + std::size_t(last.from) * width;
    CTextHeap& heap = CTextHeap::Instance();
    const TextRef gathered = heap.Alloc(std::size_t(length) * width);
    char* out = heap.Data(gathered);
    if (width == std::size_t(m_width)) {
        VisitRuns(0, length, [&](const char* data, int units) {
            std::memcpy(out, data, std::size_t(units) * width);
            out += std::size_t(units) * width;
        });
    } else {
        Copy(0, length, reinterpret_cast<char16_t*>(out));
    }
    // Copied out first, because Release gives back the table that holds it.
    const CTextEditLog log = head->log;
    Release();
    m_table = Create(gathered, length, false, log);
    // Changed only after Release, which works out the old block and base sizes from the old width.
    m_width = int(width);
    return heap.Data(gathered);
}

// ---- editing ----

void CPieceText::Replace(int offset, int removed, QStringView inserted)
{
    // Remove and Insert move and release heap units, so a text lying in the heap could change
    // while it is being read.
    Q_ASSERT(!CTextHeap::Instance().Holds(inserted.utf16()));
    if (removed > 0)
        Remove(offset, removed);
    if (!inserted.isEmpty())
        Insert(offset, inserted);
    // Waits until both steps are done, since the insertion may still copy a window from the base.
    ReleaseBaseIfUnused();
}

// Takes the range off piece by piece. Removing 20 units at 5 from three base pieces of 10 shortens
// the first to 5, erases the second and moves the front of the third on by 5.
void CPieceText::Remove(int offset, int count)
{
    // Offsets as they were before the removal; the starts follow at the end.
    const int first = IndexAt(offset);
    const int end = offset + count;
    int position = offset;
    for (int i = first; position < end;) {
        // Fetched anew in each round, because erasing slides the next piece to `i`.
        CTextPiece& piece = Pieces()[i];
        const int local = position - int(piece.start);
        const int take = std::min(int(piece.units) - local, end - position);
        position += take;
        if (take == int(piece.units)) {
            if (piece.block)
                CTextHeap::Instance().Release(piece.block, BlockBytes(piece));
            ErasePieces(i, 1);
        } else if (piece.block) {
            // With the gap at the start of the removed units, widening it swallows them without
            // copying them.
            MoveBlockGap(piece.block, int(piece.units), local);
            const CTextGap gap = GapOf(piece.block);
            SetGap(piece.block, { gap.start, gap.units + quint32(take) });
            piece.units -= quint32(take);
            ++i;
        } else if (local == 0) {
            // The base itself never changes; the piece just shows it from further on.
            piece.from += quint32(take);
            piece.units -= quint32(take);
            ++i;
        } else if (local + take == int(piece.units)) {
            piece.units = quint32(local);
            ++i;
        } else {
            // Built before the left part is shortened, as it needs the old unit count. Removing 3
            // units at 5 from a piece of 20 that shows the base from 100 leaves 5 units from 100
            // and 12 from 108.
            const CTextPiece right { 0, piece.units - quint32(local + take), 0,
                piece.from + quint32(local + take) };
            piece.units = quint32(local);
            *InsertPieces(i + 1, 1) = right;
            i += 2;
        }
    }
    Restart(first);
}

void CPieceText::Insert(int offset, QStringView text)
{
    const int count = int(text.size());
    // An empty table has no piece to borrow from or to extend, so even a short text gets a block
    // of its own there.
    if (Count() == 0 || count > SmallInsert)
        return InsertBlocks(offset, text);
    const auto [index, local] = BlockFor(offset, count);
    CTextPiece& piece = Pieces()[index];
    // The text fills the front of the gap, so typing on at the next offset finds the gap in place
    // and moves nothing.
    MoveBlockGap(piece.block, int(piece.units), local);
    WriteUnits(BlockUnitsAt(piece.block) + std::size_t(local) * std::size_t(m_width), text);
    const CTextGap gap = GapOf(piece.block);
    SetGap(piece.block, { gap.start + quint32(count), gap.units - quint32(count) });
    piece.units += quint32(count);
    Restart(index + 1);
}

// A block at the offset with room for `room` units: the index of its piece
// and the offset in it.
std::pair<int, int> CPieceText::BlockFor(int offset, int room)
{
    int index = IndexAt(offset);
    const CTextPiece* pieces = Pieces();
    // False for a piece of the base, so at a border a block on the left is preferred to a base
    // piece on the right, even when that block is full.
    auto hasRoom = [&](int i) { return pieces[i].block && int(GapOf(pieces[i].block).units) >= room; };
    // At the border of two pieces a block before it takes the key (typing
    // on after an insertion), or one after it when only that one has room.
    if (offset == int(pieces[index].start) && index > 0 && pieces[index - 1].block
        && (hasRoom(index - 1) || !hasRoom(index)))
        --index;
    // After the step back this is the end of the earlier piece: a block at 10 with 5 units gives 5
    // for offset 15.
    int local = offset - int(pieces[index].start);
    if (!pieces[index].block) {
        index = Borrow(index, local);
        local = offset - int(Pieces()[index].start);
    }
    return MakeRoom(index, local, room);
}

// The base stretch of the piece, or a window of it around `local`, goes to a
// block; the index of the block's piece.
int CPieceText::Borrow(int index, int local)
{
    // A copy, since InsertPieces below may move the table.
    const CTextPiece piece = Pieces()[index];
    const int units = int(piece.units);
    int from = 0;
    int to = units;
    // A stretch that fits a block together with its slack goes whole. Otherwise the window is
    // centred on the edit and pushed inward at either end of the stretch.
    if (units + Slack(units) > BlockUnits) {
        from = std::clamp(local - Window / 2, 0, units - Window);
        to = from + Window;
    }
    quint32 capacity = 0;
    const TextRef block = NewBlock(to - from, Slack(to - from), capacity);
    const std::size_t width = std::size_t(m_width);
    std::memcpy(BlockUnitsAt(block), CTextHeap::Instance().Data(Head()->base) + (piece.from + from) * width,
        std::size_t(to - from) * width);
    SetGap(block, { quint32(to - from), capacity - quint32(to - from) });
    // The base before the window, the block, and the base after it. An outer part without units is
    // left out, as no piece may be empty.
    const CTextPiece parts[] = {
        { piece.start, quint32(from), 0, piece.from },
        { piece.start + quint32(from), quint32(to - from), block, 0 },
        { piece.start + quint32(to), quint32(units - to), 0, piece.from + quint32(to) },
    };
    const int before = from > 0 ? 1 : 0;
    const int after = to < units ? 1 : 0;
    // One entry back is the old piece, which the first copied part overwrites. With both outer
    // parts, two entries are added and three written; with neither, only the old one is replaced.
    CTextPiece* at = InsertPieces(index + 1, before + after) - 1;
    std::copy(parts + 1 - before, parts + 2 + after, at);
    return index + before;
}

// Tries the cheapest way first: the gap as it is, then a larger block, then a split. The returned
// index and offset say where the text goes after that.
std::pair<int, int> CPieceText::MakeRoom(int index, int local, int room)
{
    const CTextPiece& piece = Pieces()[index];
    if (int(GapOf(piece.block).units) >= room)
        return { index, local };
    const int needed = int(piece.units) + room;
    if (needed <= BlockUnits) {
        Regrow(index, needed + Slack(needed));
        return { index, local };
    }
    // A full block: the smaller side of the key goes to a block of its own,
    // with room for the key beside it.
    if (local >= int(piece.units) / 2)
        return { SplitTailOff(index, local, room), 0 };
    // The new head block takes this index and ends at the key, so the position stays the same. At
    // offset 0 its piece is empty until Insert fills it.
    SplitHeadOff(index, local, room);
    return { index, local };
}

// The units of the block from `local` on go to a new block after it, with
// `room` free before them; the index of the new block's piece.
int CPieceText::SplitTailOff(int index, int local, int room)
{
    CTextPiece piece = Pieces()[index];
    const int tail = int(piece.units) - local;
    quint32 capacity = 0;
    const TextRef block = NewBlock(tail, std::max(room, Slack(tail)), capacity);
    // The tail goes to the end of the new block, leaving the gap in front of it, where the key
    // goes.
    CopyBlock(piece, local, tail, BlockUnitsAt(block) + (capacity - quint32(tail)) * std::size_t(m_width));
    SetGap(block, { 0, capacity - quint32(tail) });
    MoveBlockGap(piece.block, int(piece.units), local);
    const CTextGap gap = GapOf(piece.block);
    // The old block keeps its size: with 100 units and a gap of 20, a split at 70 leaves 70 units
    // and a gap of 50.
    SetGap(piece.block, { gap.start, gap.units + quint32(tail) });
    Pieces()[index].units = quint32(local);
    *InsertPieces(index + 1, 1) = { piece.start + quint32(local), quint32(tail), block, 0 };
    return index + 1;
}

// The units of the block before `local` go to a new block before it, with
// `room` free after them; the new block's piece takes `index`.
void CPieceText::SplitHeadOff(int index, int local, int room)
{
    CTextPiece piece = Pieces()[index];
    quint32 capacity = 0;
    const TextRef block = NewBlock(local, std::max(room, Slack(local)), capacity);
    CopyBlock(piece, 0, local, BlockUnitsAt(block));
    SetGap(block, { quint32(local), capacity - quint32(local) });
    MoveBlockGap(piece.block, int(piece.units), local);
    const CTextGap gap = GapOf(piece.block);
    // The gap, moved to `local`, is widened back to the block's start and swallows the units just
    // copied out. What remains starts right behind it.
    SetGap(piece.block, { 0, gap.units + quint32(local) });
    // Finished before InsertPieces, which may move the table and leave this reference stale.
    CTextPiece& rest = Pieces()[index];
    rest.start += quint32(local);
    rest.units -= quint32(local);
    *InsertPieces(index, 1) = { piece.start, quint32(local), block, 0 };
}

// The gap stays at the same unit, and the units behind it move to the end of the new block. With
// 10 units, the gap at 4 and a capacity of 30, the last 6 go to 24 to 29 and the gap grows to 20.
// Starts and units stay as they were.
void CPieceText::Regrow(int index, int capacity)
{
    CTextPiece& piece = Pieces()[index];
    const CTextGap gap = GapOf(piece.block);
    quint32 grown = 0;
    const int units = int(piece.units);
    const TextRef block = NewBlock(units, capacity - units, grown);
    const std::size_t width = std::size_t(m_width);
    const char* from = BlockUnitsAt(piece.block);
    char* to = BlockUnitsAt(block);
    const quint32 after = piece.units - gap.start;
    std::memcpy(to, from, gap.start * width);
    std::memcpy(to + (grown - after) * width, from + (gap.start + gap.units) * width, after * width);
    SetGap(block, { gap.start, grown - piece.units });
    // The old size is read from the old block's gap, so this must come before the piece takes the
    // new block.
    CTextHeap::Instance().Release(piece.block, BlockBytes(piece));
    piece.block = block;
}

// The piece that holds the offset is cut there; the index of the first piece
// after the cut.
int CPieceText::SplitAt(int offset)
{
    if (Count() == 0)
        return 0;
    const int index = IndexAt(offset);
    CTextPiece& piece = Pieces()[index];
    const int local = offset - int(piece.start);
    if (local == 0)
        return index;
    // Happens only at the end of the text; at any other border IndexAt already picks the following
    // piece.
    if (local == int(piece.units))
        return index + 1;
    // Two pieces cannot share a block, so its tail is copied out, while a base stretch is cut
    // below without copying.
    if (piece.block)
        return SplitTailOff(index, local, 0);
    const CTextPiece right { piece.start + quint32(local), piece.units - quint32(local), 0,
        piece.from + quint32(local) };
    piece.units = quint32(local);
    *InsertPieces(index + 1, 1) = right;
    return index + 1;
}

// A long insertion goes to blocks of its own at the offset.
void CPieceText::InsertBlocks(int offset, QStringView text)
{
    const int at = SplitAt(offset);
    // Rounded up: one unit more than two full chunks takes three blocks.
    const int blocks = int((text.size() + InsertChunk - 1) / InsertChunk);
    // All entries are opened at once, so the later pieces move only once; the loop fills each of
    // them.
    InsertPieces(at, blocks);
    for (int i = 0; i < blocks; ++i) {
        const QStringView chunk
            = text.sliced(qsizetype(i) * InsertChunk)
                  .first(std::min<qsizetype>(InsertChunk, text.size() - qsizetype(i) * InsertChunk));
        const int units = int(chunk.size());
        quint32 capacity = 0;
        const TextRef block = NewBlock(units, Slack(units), capacity);
        WriteUnits(BlockUnitsAt(block), chunk);
        SetGap(block, { quint32(units), capacity - quint32(units) });
        Pieces()[at + i] = { 0, quint32(units), block, 0 };
    }
    // Sets the starts of the new pieces, left at 0 in the loop, and moves on those of the pieces
    // behind them.
    Restart(at);
}

// ---- check ----

std::optional<QString> CPieceText::Check(int length) const
{
    // Gives a description of the first broken rule, or nothing when the table holds together.
    const CTextPieces* head = Head();
    if (head->count > head->capacity)
        return u"%1 pieces in a table for %2"_s.arg(head->count).arg(head->capacity);
    const CTextPiece* pieces = Pieces();
    quint32 start = 0;
    bool showsBase = false;
    for (int i = 0; i < Count(); ++i) {
        const CTextPiece& piece = pieces[i];
        // Each piece must start where the one before it ended and hold at least one unit, which
        // the search in IndexAt relies on.
        if (piece.start != start || piece.units == 0)
            return u"piece %1 starts at %2 with %3 units after %4"_s.arg(i)
                .arg(piece.start)
                .arg(piece.units)
                .arg(start);
        start += piece.units;
        if (!piece.block) {
            showsBase = true;
            if (!head->base || piece.from + piece.units > head->baseUnits)
                return u"piece %1 shows units %2 past its base of %3"_s.arg(i)
                    .arg(piece.from + piece.units)
                    .arg(head->baseUnits);
            continue;
        }
        const CTextGap gap = GapOf(piece.block);
        if (gap.start > piece.units)
            return u"block of piece %1: gap at %2 of %3 units"_s.arg(i).arg(gap.start).arg(gap.units);
        const std::size_t bytes = BlockBytes(piece);
        // Given back with the size its units and gap say, which must be the slot's.
        if (std::size_t(CTextHeap::SlotUnits(bytes)) * CTextHeap::Unit != bytes)
            return u"block of piece %1: %2 bytes, no slot size"_s.arg(i).arg(bytes);
    }
    if (int(start) != length)
        return u"pieces of %1 units in a line of %2"_s.arg(start).arg(length);
    // Holds after an edit has finished; inside Replace the base may outlive its last piece for a
    // moment.
    if (showsBase != (head->base != 0))
        return u"a base that no piece shows, or pieces without one"_s;
    return std::nullopt;
}
