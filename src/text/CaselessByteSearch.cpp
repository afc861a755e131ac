#include "text/CaselessByteSearch.h"

#include <cstdint>
#include <cstring>

namespace {

using Lanes = unsigned char __attribute__((vector_size(16)));
constexpr std::size_t LaneCount = sizeof(Lanes);
// A short text is copied here so that its last places are tested at once
// too; a needle too long for it leaves them to the byte-wise test.
constexpr std::size_t ShortTextBytes = 64;

Lanes Load(const char* bytes) noexcept
{
    Lanes lanes;
    std::memcpy(&lanes, bytes, sizeof lanes);
    return lanes;
}

Lanes Splat(unsigned char byte) noexcept
{
    Lanes lanes;
    for (std::size_t i = 0; i < LaneCount; ++i)
        lanes[i] = byte;
    return lanes;
}

// The bit that tells the cases of a lower-case letter apart: setting it turns
// only the letter's upper case into it.
unsigned char FoldBit(unsigned char lower, ByteFolding folding) noexcept
{
    const bool ascii = lower >= 'a' && lower <= 'z';
    const bool latin1 = folding == ByteFolding::Latin1 && lower >= 0xE0 && lower <= 0xFE && lower != 0xF7;
    return ascii || latin1 ? 0x20 : 0;
}

// The lanes that hold one byte of the needle in either case.
struct LaneTest {
    LaneTest(unsigned char lower, unsigned char fold) noexcept
        : wanted(Splat(lower))
        , fold(Splat(fold))
    {
    }
    Lanes operator()(Lanes lanes) const noexcept { return Lanes((lanes | fold) == wanted); }
    Lanes wanted;
    Lanes fold;
};

// The candidate lanes [first, end) of a block as two 64-bit halves, one byte a lane.
void KeepLanes(std::uint64_t (&halves)[2], std::size_t first, std::size_t end) noexcept
{
    for (std::size_t half = 0; half < 2; ++half) {
        const std::size_t low = std::min(std::max(first, half * 8), half * 8 + 8) - half * 8;
        const std::size_t high = std::min(std::max(end, half * 8), half * 8 + 8) - half * 8;
        const std::uint64_t below = high == 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (high * 8)) - 1;
        const std::uint64_t under = low == 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (low * 8)) - 1;
        halves[half] &= below & ~under;
    }
}

} // namespace

CCaselessByteSearch::CCaselessByteSearch(std::string_view lowerNeedle, ByteFolding folding)
    : m_needle(lowerNeedle)
    , m_fold(lowerNeedle.size(), '\0')
{
    for (std::size_t i = 0; i < m_needle.size(); ++i)
        m_fold[i] = char(FoldBit(static_cast<unsigned char>(m_needle[i]), folding));
}

bool CCaselessByteSearch::MatchesAt(const char* at) const noexcept
{
    for (std::size_t i = 0; i < m_needle.size(); ++i) {
        if ((at[i] | m_fold[i]) != m_needle[i])
            return false;
    }
    return true;
}

std::size_t CCaselessByteSearch::Find(std::string_view haystack, std::size_t from) const noexcept
{
    const std::size_t size = m_needle.size();
    if (from > haystack.size() || haystack.size() - from < size)
        return std::string_view::npos;
    if (size == 0)
        return from;
    const std::size_t starts = haystack.size() - size + 1; // places a match may start, counted from 0
    const LaneTest first(
        static_cast<unsigned char>(m_needle.front()), static_cast<unsigned char>(m_fold.front()));
    const LaneTest last(
        static_cast<unsigned char>(m_needle.back()), static_cast<unsigned char>(m_fold.back()));
    // The first match among the lanes [firstLane, endLane) of the block whose
    // lane 0 is place `base` of `data` (the text itself, or a copy of its end).
    const auto matchInBlock
        = [&](const char* data, std::size_t base, std::size_t firstLane, std::size_t endLane) -> std::size_t {
        const Lanes candidates = first(Load(data + base)) & last(Load(data + base + size - 1));
        std::uint64_t halves[2];
        std::memcpy(halves, &candidates, sizeof halves);
        if (firstLane != 0 || endLane != LaneCount)
            KeepLanes(halves, firstLane, endLane);
        for (std::size_t half = 0; half < 2; ++half) {
            for (std::uint64_t lanes = halves[half]; lanes != 0;) {
                const std::size_t lane = std::size_t(__builtin_ctzll(lanes)) / 8;
                const std::size_t start = base + half * 8 + lane;
                if (MatchesAt(data + start))
                    return start;
                lanes &= ~(std::uint64_t(0xFF) << (lane * 8));
            }
        }
        return std::string_view::npos;
    };
    const char* data = haystack.data();
    std::size_t at = from;
    for (; at + LaneCount <= starts; at += LaneCount) {
        if (const std::size_t found = matchInBlock(data, at, 0, LaneCount); found != std::string_view::npos)
            return found;
    }
    if (at == starts)
        return std::string_view::npos;
    // Fewer than sixteen places are left: a block ending at the last place,
    // of which the places already tested are left out.
    if (starts >= LaneCount) {
        const std::size_t base = starts - LaneCount;
        return matchInBlock(data, base, at - base, LaneCount);
    }
    const std::size_t rest = haystack.size() - at;
    if (rest + LaneCount <= ShortTextBytes) {
        char copy[ShortTextBytes] = {};
        std::memcpy(copy, data + at, rest);
        const std::size_t found = matchInBlock(copy, 0, 0, starts - at);
        return found == std::string_view::npos ? found : at + found;
    }
    for (; at < starts; ++at) {
        if (MatchesAt(data + at))
            return at;
    }
    return std::string_view::npos;
}

std::size_t FindBytesFoldingCase(
    std::string_view haystack, std::size_t from, std::string_view lowerNeedle) noexcept
{
    return CCaselessByteSearch(lowerNeedle, ByteFolding::Ascii).Find(haystack, from);
}
