/*
 * Computes MD5 digests incrementally. Input collects in the context's 64-byte block, and each time
 * that fills, it is decoded into sixteen words and mixed into the four state words. Closing the
 * context feeds padding and the message length through the same update path, then writes the state
 * out as the digest. Bytes are assembled and stored by shifts, so the result doesn't depend on the
 * machine's byte order.
 */
#include "base/Md5.h"

#include <cstring>

namespace {

// n must lie between 1 and 31, since 0 would shift right by the full 32 bits, which is undefined.
// The Shifts table keeps to 4 through 23.
constexpr std::uint32_t RotateLeft(std::uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

// Per-step additive constants: floor(abs(sin(i + 1)) × 2^32).
constexpr std::uint32_t SineTable[64] = {
    0xd76aa478,
    0xe8c7b756,
    0x242070db,
    0xc1bdceee,
    0xf57c0faf,
    0x4787c62a,
    0xa8304613,
    0xfd469501,
    0x698098d8,
    0x8b44f7af,
    0xffff5bb1,
    0x895cd7be,
    0x6b901122,
    0xfd987193,
    0xa679438e,
    0x49b40821,
    0xf61e2562,
    0xc040b340,
    0x265e5a51,
    0xe9b6c7aa,
    0xd62f105d,
    0x02441453,
    0xd8a1e681,
    0xe7d3fbc8,
    0x21e1cde6,
    0xc33707d6,
    0xf4d50d87,
    0x455a14ed,
    0xa9e3e905,
    0xfcefa3f8,
    0x676f02d9,
    0x8d2a4c8a,
    0xfffa3942,
    0x8771f681,
    0x6d9d6122,
    0xfde5380c,
    0xa4beea44,
    0x4bdecfa9,
    0xf6bb4b60,
    0xbebfbc70,
    0x289b7ec6,
    0xeaa127fa,
    0xd4ef3085,
    0x04881d05,
    0xd9d4d039,
    0xe6db99e5,
    0x1fa27cf8,
    0xc4ac5665,
    0xf4292244,
    0x432aff97,
    0xab9423a7,
    0xfc93a039,
    0x655b59c3,
    0x8f0ccc92,
    0xffeff47d,
    0x85845dd1,
    0x6fa87e4f,
    0xfe2ce6e0,
    0xa3014314,
    0x4e0811a1,
    0xf7537e82,
    0xbd3af235,
    0x2ad7d2bb,
    0xeb86d391,
};

// One row per round of sixteen steps; within a round the four amounts repeat, picked by i % 4.
constexpr int Shifts[4][4] = { { 7, 12, 17, 22 }, { 5, 9, 14, 20 }, { 4, 11, 16, 23 }, { 6, 10, 15, 21 } };

std::array<std::uint32_t, 16> BlockWords(const unsigned char* bytes)
{
    std::array<std::uint32_t, 16> words {};
    for (int i = 0; i < 16; ++i)
        words[i] = std::uint32_t(bytes[4 * i]) | (std::uint32_t(bytes[4 * i + 1]) << 8)
            | (std::uint32_t(bytes[4 * i + 2]) << 16) | (std::uint32_t(bytes[4 * i + 3]) << 24);
    return words;
}

void StoreLittleEndian(std::uint32_t value, unsigned char* out)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

} // namespace

void MD5Transform(const std::array<std::uint32_t, 16>& block, std::array<std::uint32_t, 4>& state)
{
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        // Each round changes the mixing function and the order in which block words are read. The
        // index formulas visit all sixteen words once per round: round 1 starts at word 1 (5 * 16
        // + 1 = 81, 81 % 16), then takes 6, 11, 0.
        const int round = i / 16;
        std::uint32_t f = 0;
        int index = 0;
        switch (round) {
        case 0:
            f = (b & c) | (~b & d);
            index = i;
            break;
        case 1:
            f = (d & b) | (~d & c);
            index = (5 * i + 1) % 16;
            break;
        case 2:
            f = b ^ c ^ d;
            index = (3 * i + 5) % 16;
            break;
        default:
            f = c ^ (b | ~d);
            index = (7 * i) % 16;
            break;
        }
        const std::uint32_t next = b + RotateLeft(a + f + SineTable[i] + block[index], Shifts[round][i % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // Adding to the incoming state, rather than replacing it, chains each block to those before
    // it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void MD5Update(CMD5Context& context, const void* data, std::size_t length)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    // The fill level isn't stored but derived from the bit count, so it must be read before the
    // count is advanced. The count wraps modulo 2^64.
    std::size_t used = (context.bitCount[0] >> 3) & 63u;
    const std::uint64_t bits
        = (std::uint64_t(context.bitCount[1]) << 32 | context.bitCount[0]) + 8ull * length;
    context.bitCount[0] = static_cast<std::uint32_t>(bits);
    context.bitCount[1] = static_cast<std::uint32_t>(bits >> 32);
    while (length > 0) {
        const std::size_t take = std::min<std::size_t>(64 - used, length);
        std::memcpy(context.block.data() + used, bytes, take);
        used += take;
        bytes += take;
        length -= take;
        if (used == 64) {
            MD5Transform(BlockWords(context.block.data()), context.state);
            used = 0;
        }
    }
}

void MD5Final(CMD5Context& context)
{
    unsigned char lengthBytes[8];
    // The length must be saved before padding, because MD5Update counts the padding too.
    StoreLittleEndian(context.bitCount[0], lengthBytes);
    StoreLittleEndian(context.bitCount[1], lengthBytes + 4);
    const std::size_t used = (context.bitCount[0] >> 3) & 63u;
    // Padding brings the fill to 56, leaving 8 bytes for the length. With 3 bytes used it is 53;
    // with 56 used it is 64, spilling into another block.
    const std::size_t padding = used < 56 ? 56 - used : 120 - used;
    static constexpr unsigned char Pad[64] = { 0x80 };
    MD5Update(context, Pad, padding);
    MD5Update(context, lengthBytes, 8);
    for (int i = 0; i < 4; ++i)
        StoreLittleEndian(context.state[i], context.digest.data() + 4 * i);
}

QByteArray MD5Digest(const QByteArray& data)
{
    CMD5Context context;
    MD5Update(context, data.constData(), static_cast<std::size_t>(data.size()));
    MD5Final(context);
    return QByteArray(reinterpret_cast<const char*>(context.digest.data()), 16);
}
