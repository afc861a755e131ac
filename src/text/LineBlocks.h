#pragma once

#include "text/ReservedMemory.h"

#include <QtGlobal>

class CTextLine;

// The blocks that number the lines of every document. A line has a place, a
// block and its position in that block, instead of its number; the block
// keeps the number of its first line. Lines in one block follow
// one another in document order, so an inserted or removed line renumbers
// the lines after it in its own block and moves the first numbers of the
// blocks after it, instead of writing every record to the end of the
// document: an Enter in the middle of millions of lines costs a few
// thousand writes.
//
// The table is one for all documents so that a line finds its number from
// its record alone; each CLineIndex keeps the order of its own blocks. Block
// 0 stands for "not placed" and numbers its line -1.
//
// Most lines never keep their place themselves: the pool's records are
// divided into pages of PageRecords, and a page's entry names a block and
// how the positions of its records follow from their order in the page. A
// loaded document, or lines appended in record order, are numbered by those
// entries alone; a line whose place the entry does not give (an Enter moved
// it, or its record lies out of order) keeps it in its rare entry. An entry,
// once set, holds until no record of its page can use it any more, so a
// record that takes its place from the entry never sees it change. UI thread
// only.
class CLineBlocks {
public:
    static constexpr int PlaceBits = 10;
    static constexpr int Capacity = 1 << PlaceBits; // lines a block holds at most
    static constexpr quint32 PositionMask = Capacity - 1;
    static constexpr int PageBits = PlaceBits;
    static constexpr int PageRecords = 1 << PageBits;

    struct CBlock {
        qint32 first; // number of the block's first line
        qint32 count; // lines in the block, 1..Capacity while the block is in use; 0 when released
    };
    // The records of a page that take their place from it lie in `block`, at
    // their offset in the page plus `delta`. Block 0: no entry yet.
    struct CPage {
        quint32 block;
        qint32 delta;
    };

    static CLineBlocks& Instance();

    // A block for lines numbered from `first`, empty; throws std::bad_alloc
    // when every block number is taken.
    quint32 Allocate(int first);
    void Release(quint32 block) noexcept;
    CBlock& operator[](quint32 block) noexcept { return m_blocks[block]; }

    // Numbers the `count` records from `first` on, which lie in one page, at
    // the positions of `block` from `position` on: through the page's entry
    // when it gives them those places (an entry not set yet is set so),
    // else each in its own rare entry.
    void PlaceRun(CTextLine* first, int count, quint32 block, int position) noexcept;
    // The records from `first` on were given back, or their document let its
    // blocks go: the entries of the pages wholly among them, and those that
    // name a block no longer in use, are free for the next records.
    void ForgetPages(quint32 first, quint64 count) noexcept;

    static int PageOffsetOf(quint32 ref) noexcept { return int(ref & (PageRecords - 1)); }
    static quint32 Place(quint32 block, int position) noexcept
    {
        return (block << PlaceBits) | quint32(position);
    }
    static quint32 BlockOf(quint32 place) noexcept { return place >> PlaceBits; }
    static int PositionOf(quint32 place) noexcept { return int(place & PositionMask); }

private:
    CLineBlocks();

    CReservedMemory m_memory;
    CBlock* m_blocks = nullptr;
    CReservedMemory m_pageMemory;
    CPage* m_pages = nullptr;
    quint32 m_end = 1; // blocks below this have been handed out at least once
    quint32 m_freeHead = 0; // a released block keeps the next one in `first`; 0 ends the list
};
