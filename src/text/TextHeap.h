#pragma once

#include "text/ReservedMemory.h"

#include <QtGlobal>
#include <unordered_map>
#include <vector>

using TextRef = quint32; // the byte where a text starts in the heap; 0 is the empty text

// Storage for the text of every line: slots rounded to 2 bytes (UTF-16 text
// needs no more alignment) in one reserved range, with a free list per slot
// size. A general allocator would spend 16 to 24 bytes of header and rounding
// on each 30-byte line; here a line costs its text rounded up to 2 bytes. Slots are reused, never returned to
// the system before exit. A document's load instead takes one stretch of the
// heap for the text of all its lines, Latin-1 texts packed byte to byte and
// UTF-16 ones on even bytes, and gives it back whole (its pages return to the
// system) when the document lets its lines go. One global instance; UI
// thread only.
class CTextHeap {
public:
    static CTextHeap& Instance();

    // A slot that holds at least `bytes` bytes (bytes > 0). Throws
    // std::bad_alloc when the 4 GiB of text address space are used up.
    TextRef Alloc(std::size_t bytes);
    // Gives back a slot taken with the same byte count.
    void Release(TextRef ref, std::size_t bytes) noexcept;

    char* Data(TextRef ref) const noexcept { return m_memory.Base() + std::size_t(ref) * Unit; }
    // Whether the address lies in the heap's range (a view of a line's text may).
    bool Holds(const void* address) const noexcept
    {
        const auto* at = static_cast<const char*>(address);
        return at >= m_memory.Base() && at < m_memory.Base() + m_memory.MaxBytes();
    }

    // Room for up to `maxUnits` units in a row for a load, placed as `place`
    // says: the first unit and how many the heap could give. The load makes
    // them usable with MakeStretchUsable as it fills them; EndStretch gives
    // back the space of the part left unused and leaves its pages as they
    // are, for the next stretch, which usually begins there (a load that
    // failed gives its whole stretch back with ReleaseStretch). Throws
    // std::bad_alloc when the heap is full.
    std::pair<TextRef, quint64> BeginStretch(quint64 maxUnits, const CStretchPlace& place = {});
    void MakeStretchUsable(quint64 endUnit)
    {
        if (std::size_t(endUnit) * Unit > m_memory.Committed())
            CommitStretch(endUnit);
    }
    void EndStretch(TextRef first, quint64 used, quint64 reserved) noexcept;
    // The text of a loaded line moved out of its stretch: the pages that held
    // only that text go back to the system now (a long line's would otherwise
    // be kept twice), the units with the stretch.
    void ForgetStretchText(TextRef ref, std::size_t bytes) noexcept
    {
        m_memory.Discard(std::size_t(ref) * Unit, std::size_t(ref) * Unit + bytes);
    }
    void ReleaseStretch(TextRef first, quint64 units) noexcept;
    // The end of the units handed out: stretches given back are handed out
    // again before the end moves on.
    quint64 HandedOutEnd() const noexcept { return m_space.End(); }
    // The units a slot of this many bytes takes, as Alloc hands them out.
    static quint32 SlotUnits(std::size_t bytes) noexcept;
    // The units that hold this many bytes, as a load's stretch packs them.
    static constexpr quint32 UnitsFor(std::size_t bytes) noexcept
    {
        return quint32((bytes + Unit - 1) / Unit);
    }
    // The first unit from `unit` on where UTF-16 text may start.
    static constexpr quint64 WideStart(quint64 unit) noexcept { return (unit + 1) & ~quint64(1); }
    // The units a load's stretch may need for `characters` UTF-16 units of
    // text: two bytes each, and a byte to start each UTF-16 line evenly.
    static constexpr quint64 StretchUnitsFor(quint64 characters) noexcept
    {
        return WideStart(3 * characters);
    }

    static constexpr std::size_t Unit = 1;

private:
    CTextHeap();
    TextRef& FreeHead(quint32 units);
    void CommitStretch(quint64 endUnit);

    static constexpr quint32 SmallSlotUnits = 4096; // slots up to 4 KiB have a list each

    CReservedMemory m_memory;
    CPoolSpace m_space; // unit 0 stands for the empty text
    std::vector<TextRef> m_smallFree; // head of the free list per slot size in units
    std::unordered_map<quint32, TextRef> m_largeFree;
};

// Latin-1 bytes to UTF-16 units: every line a scan reads is widened so before
// it is scanned, sixteen bytes a step where the processor allows.
void WidenLatin1(const char* from, std::size_t count, char16_t* out) noexcept;
