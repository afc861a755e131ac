#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Whether the narrow (byte) expression engines may read these bytes in place
// of the Unicode one and find the same matches: ASCII without the characters
// on which the engines' classes disagree. The Unicode engine takes the
// information separators U+001C-U+001F for blanks, the narrow one does not;
// the automaton that finds candidate lines takes the vertical tab for no
// blank. A line or text that holds one of them is left to the Unicode engine.
// Eight bytes at a time: this runs on every line a search tries.
inline bool IsNarrowEngineText(const char* bytes, std::size_t size) noexcept
{
    constexpr std::uint64_t Ones = 0x0101010101010101ULL;
    constexpr std::uint64_t Highs = 0x8080808080808080ULL;
    // Whether a byte of the word is zero (exact as a yes or no).
    const auto hasZeroByte = [](std::uint64_t word) { return ((word - Ones) & ~word & Highs) != 0; };
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        if ((word & Highs) || hasZeroByte(word ^ (Ones * 0x0B))
            || hasZeroByte((word & (Ones * 0xFC)) ^ (Ones * 0x1C)))
            return false;
    }
    for (; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x80 || byte == 0x0B || (byte & 0xFC) == 0x1C)
            return false;
    }
    return true;
}
