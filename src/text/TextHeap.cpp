#include "text/TextHeap.h"

#include <algorithm>
#include <cstring>
#include <new>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {
constexpr std::size_t MaxUnits = std::size_t(1) << 32;
constexpr std::size_t CommitStep = std::size_t(1) << 20;
} // namespace

CTextHeap& CTextHeap::Instance()
{
    // Never destroyed: a document released during program exit, after this
    // function's statics would go, must still find its records. The system
    // takes the address range back at exit.
    static CTextHeap& heap = *new CTextHeap;
    return heap;
}

CTextHeap::CTextHeap()
    : m_memory(MaxUnits * Unit, CReservedMemory::Pages::Large)
    // Units 0 and 1 are left out: 0 stands for the empty text, and every
    // slot and stretch starts on an even byte.
    , m_space(2, MaxUnits)
    , m_smallFree(SmallSlotUnits + 1, 0)
{
}

quint32 CTextHeap::SlotUnits(std::size_t bytes) noexcept
{
    // A free slot holds the link to the next one, so no slot is below 4 bytes;
    // slots take whole 2-byte steps, so that each starts where UTF-16 text may.
    const auto units = quint32(std::max<std::size_t>(WideStart(bytes), sizeof(TextRef)) / Unit);
    if (units <= SmallSlotUnits)
        return units;
    // Large slots round up to one eighth of their highest bit, so that a long
    // line that grows by a character usually finds a freed slot of its class.
    quint32 step = 1;
    while ((step << 4) <= units)
        step <<= 1;
    return (units + step - 1) / step * step;
}

TextRef& CTextHeap::FreeHead(quint32 units)
{
    if (units <= SmallSlotUnits)
        return m_smallFree[units];
    return m_largeFree[units];
}

TextRef CTextHeap::Alloc(std::size_t bytes)
{
    const quint32 units = SlotUnits(bytes);
    TextRef& head = FreeHead(units);
    if (head) {
        const TextRef ref = head;
        std::memcpy(&head, Data(ref), sizeof(TextRef));
        return ref;
    }
    const quint64 first = m_space.TakeAtEnd(units);
    const std::size_t endBytes = std::size_t(first + units) * Unit;
    m_memory.Reuse(std::size_t(first) * Unit, endBytes);
    if (endBytes > m_memory.Committed())
        m_memory.CommitUpTo(std::min(m_memory.MaxBytes(), endBytes + CommitStep));
    return TextRef(first);
}

void CTextHeap::Release(TextRef ref, std::size_t bytes) noexcept
{
    if (!ref)
        return;
    TextRef& head = FreeHead(SlotUnits(bytes));
    std::memcpy(Data(ref), &head, sizeof(TextRef));
    head = ref;
}

std::pair<TextRef, quint64> CTextHeap::BeginStretch(quint64 maxUnits, const CStretchPlace& place)
{
    const auto [first, granted] = TakeStretch(m_space, m_memory, maxUnits, place, Unit);
    return { TextRef(first), granted };
}

void CTextHeap::CommitStretch(quint64 endUnit)
{
    const std::size_t endBytes = std::size_t(endUnit) * Unit;
    m_memory.CommitUpTo(std::min(m_memory.MaxBytes(), endBytes + 16 * CommitStep));
}

void CTextHeap::EndStretch(TextRef first, quint64 used, quint64 reserved) noexcept
{
    if (used < reserved)
        m_space.Give(first + used, reserved - used);
}

void CTextHeap::ReleaseStretch(TextRef first, quint64 units) noexcept
{
    if (units == 0)
        return;
    m_space.Give(first, units);
    m_memory.Idle(std::size_t(first) * Unit, std::size_t(first + units) * Unit);
}

void WidenLatin1(const char* from, std::size_t count, char16_t* out) noexcept
{
    std::size_t done = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    for (; done + 16 <= count; done += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + done));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done + 8), _mm_unpackhi_epi8(bytes, zero));
    }
#endif
    for (; done < count; ++done)
        out[done] = char16_t(uchar(from[done]));
}
