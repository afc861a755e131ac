#pragma once

#include "text/ReservedMemory.h"

#include <QtGlobal>

// The blocks that number the lines of every document. A line's record keeps
// its place, a block and its position in that block, instead of its number;
// the block keeps the number of its first line. Lines in one block follow
// one another in document order, so an inserted or removed line renumbers
// the lines after it in its own block and moves the first numbers of the
// blocks after it, instead of writing every record to the end of the
// document: an Enter in the middle of millions of lines costs a few
// thousand writes.
//
// The table is one for all documents so that a line finds its number from
// its record alone; each CLineIndex keeps the order of its own blocks. Block
// 0 stands for "not placed" and numbers its line -1. UI thread only.
class CLineBlocks {
public:
    static constexpr int PlaceBits = 10;
    static constexpr int Capacity = 1 << PlaceBits; // lines a block holds at most
    static constexpr quint32 PositionMask = Capacity - 1;

    struct CBlock {
        qint32 first; // number of the block's first line
        qint32 count; // lines in the block, 1..Capacity while the block is in use
    };

    static CLineBlocks& Instance();

    // A block for lines numbered from `first`, empty; throws std::bad_alloc
    // when every block number is taken.
    quint32 Allocate(int first);
    void Release(quint32 block) noexcept;
    CBlock& operator[](quint32 block) noexcept { return m_blocks[block]; }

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
    quint32 m_end = 1; // blocks below this have been handed out at least once
    quint32 m_freeHead = 0; // a released block keeps the next one in `first`; 0 ends the list
};
