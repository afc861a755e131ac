#include "text/CaselessByteSearch.h"

#include <cstdint>
#include <cstring>

namespace {

using Lanes = unsigned char __attribute__((vector_size(16)));
constexpr std::size_t LaneCount = sizeof(Lanes);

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

constexpr bool IsLowerLetter(unsigned char byte) noexcept
{
    return byte >= 'a' && byte <= 'z';
}

constexpr unsigned char Lower(unsigned char byte) noexcept
{
    return byte >= 'A' && byte <= 'Z' ? byte | 0x20 : byte;
}

// The lanes that hold one byte of a needle: a lower-case letter in either
// case (setting bit 5 turns only its upper case into it), anything else as is.
struct LaneTest {
    explicit LaneTest(unsigned char lower) noexcept
        : wanted(Splat(lower))
        , fold(Splat(IsLowerLetter(lower) ? 0x20 : 0))
    {
    }
    Lanes operator()(Lanes lanes) const noexcept { return Lanes((lanes | fold) == wanted); }
    Lanes wanted;
    Lanes fold;
};

bool MatchesAt(const char* at, std::string_view lowerNeedle) noexcept
{
    for (std::size_t i = 0; i < lowerNeedle.size(); ++i) {
        if (Lower(static_cast<unsigned char>(at[i])) != static_cast<unsigned char>(lowerNeedle[i]))
            return false;
    }
    return true;
}

} // namespace

std::size_t FindBytesFoldingCase(
    std::string_view haystack, std::size_t from, std::string_view lowerNeedle) noexcept
{
    const std::size_t size = lowerNeedle.size();
    if (from > haystack.size() || haystack.size() - from < size)
        return std::string_view::npos;
    if (size == 0)
        return from;
    const char* data = haystack.data();
    const std::size_t starts = haystack.size() - size + 1; // places a match may start, counted from 0
    const LaneTest first(static_cast<unsigned char>(lowerNeedle.front()));
    const LaneTest last(static_cast<unsigned char>(lowerNeedle.back()));
    std::size_t at = from;
    for (; at + LaneCount <= starts; at += LaneCount) {
        const Lanes candidates = first(Load(data + at)) & last(Load(data + at + size - 1));
        std::uint64_t halves[2];
        std::memcpy(halves, &candidates, sizeof halves);
        for (std::size_t half = 0; half < 2; ++half) {
            for (std::uint64_t lanes = halves[half]; lanes != 0;) {
                const std::size_t lane = std::size_t(__builtin_ctzll(lanes)) / 8;
                const std::size_t start = at + half * 8 + lane;
                if (MatchesAt(data + start, lowerNeedle))
                    return start;
                lanes &= ~(std::uint64_t(0xFF) << (lane * 8));
            }
        }
    }
    for (; at < starts; ++at) {
        if (MatchesAt(data + at, lowerNeedle))
            return at;
    }
    return std::string_view::npos;
}
