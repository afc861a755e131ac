/*
 * Hashes the UTF-16 bytes of a string by mixing eight at a time, then the remainder, then
 * scrambling the result once more.
 */
#include "workspace/tree/PathHash.h"

#include <cstdint>
#include <cstring>

std::size_t CPathHash::operator()(QStringView path) const noexcept
{
    constexpr std::uint64_t Multiplier = 0x9E3779B97F4A7C15ULL;
    const auto* bytes = reinterpret_cast<const unsigned char*>(path.utf16());
    std::size_t left = std::size_t(path.size()) * sizeof(char16_t);
    // Starting from the length keeps apart strings that the zero padding of the last word would
    // make alike.
    std::uint64_t hash = left * Multiplier;
    const auto mix = [&hash](std::uint64_t word) {
        hash = (hash ^ word) * Multiplier;
        hash ^= hash >> 29;
    };
    for (; left >= sizeof(std::uint64_t); bytes += sizeof(std::uint64_t), left -= sizeof(std::uint64_t)) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes, sizeof word);
        mix(word);
    }
    if (left > 0) {
        std::uint64_t word = 0;
        // Five characters are 10 bytes: one full word, then 2 bytes padded with zeros.
        std::memcpy(&word, bytes, left);
        mix(word);
    }
    hash *= 0xBF58476D1CE4E5B9ULL;
    return std::size_t(hash ^ (hash >> 31));
}
