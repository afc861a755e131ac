#pragma once

#include "platform/automation/Variant.h"
#include "text/ReservedMemory.h"
#include "text/TextLine.h"

#include <memory>
#include <vector>

class CLineFoldStream;
class CLineMarker;

// What only some lines have: the attached markers (owned), the client value
// and the script value. Kept beside the pool so that the common line without
// them pays nothing.
struct CTextLineExtras {
    std::vector<std::unique_ptr<CLineMarker>> markers; // sorted by character index
    quint32 clientData = 0;
    std::unique_ptr<platform::Variant> metadata;

    bool IsEmpty() const noexcept;
};

// The pool of line records and of their side arrays (links and runs;
// row gaps and rare values; first tags), all indexed alike in reserved ranges, so that loading a large
// file does not call the general allocator per line. Single lines come from a
// free list (the record released last is handed out first); a document's load
// takes a stretch of records in a row, and the document gives that stretch
// back whole when it lets its lines go. A record released on its own inside
// such a stretch waits for the stretch. Pages of a stretch given back return
// to the system. One global instance; UI thread only.
class CTextLinePool {
public:
    static CTextLinePool& Instance();

    // A line with an empty text, one run in each list and its fold state read
    // from the stream (expanded and step 0 without one), not yet placed.
    CTextLine* Alloc(CLineFoldStream* stream);
    // FreeContents (which unlinks the line, promoting its children), then back
    // to the free list, or to its stretch when it belongs to one.
    void Release(CTextLine* line) noexcept;
    // For a line whose whole tree is being released: no links are mended.
    void ReleaseWithItsTree(CTextLine* line) noexcept;

    // Room for up to `maxCount` records in a row for a load, placed as `place`
    // says: the first record and how many the pool could give. The records
    // are made usable with MakeStretchUsable as the load reaches them, and
    // the part left unused goes back with EndStretch: its records were never
    // written, so they still read as zeros and nothing of them is cleared (a
    // load that failed gives its whole stretch back with ReleaseStretch).
    // Throws std::bad_alloc when the pool is full.
    std::pair<LineRef, quint64> BeginStretch(quint64 maxCount, const CStretchPlace& place = {});
    void MakeStretchUsable(LineRef end)
    {
        if (end > m_usable)
            CommitRecords(end);
    }
    void EndStretch(LineRef first, quint64 used, quint64 reserved) noexcept;
    // Gives back a stretch whose lines have all been released.
    void ReleaseStretch(LineRef first, quint64 count) noexcept;
    // The end of the records handed out: what is given back is handed out
    // again before the end moves on.
    quint64 HandedOutEnd() const noexcept { return m_space.End(); }

    CTextLineExtras* Extras(const CTextLine* line) const noexcept;
    CTextLineExtras& ExtrasFor(CTextLine* line);
    void DropExtrasIfEmpty(CTextLine* line) noexcept;
    void DropExtras(CTextLine* line) noexcept;

    // Records made usable at a time, at the least.
    static constexpr quint32 BlockRecords = 10000;
    // Extras entries made usable at a time.
    static constexpr quint32 ExtrasChunk = 4096;

private:
    CTextLinePool();
    void CommitRecords(quint64 end);
    void PutBack(CTextLine* line) noexcept;

    CReservedMemory m_records;
    CReservedMemory m_links;
    CReservedMemory m_runs;
    CReservedMemory m_rare;
    CReservedMemory m_firstTags;
    LineRef m_freeHead = 0; // single records, linked through their line number field
    CPoolSpace m_space; // record 0 stands for "none"
    quint64 m_usable = 1; // records [0, m_usable) and their side entries may be written
    // The extras of a line with ExtrasFlag: m_extrasOf holds, at the line's
    // record index, the number of its entry in m_extras (written only for
    // such lines); entries given back are reused first. Entries [0,
    // m_extrasUsed) are constructed, each when first handed out: output
    // gives every line an entry, and large pages that nobody zeroes twice
    // keep its first million lines from paying a page fault per 85 entries.
    CReservedMemory m_extrasOf;
    CReservedMemory m_extras;
    std::vector<quint32> m_freeExtras;
    quint32 m_extrasUsed = 0;
};
