#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>

// The MD5 message digest in its streaming form: a context record that the
// caller owns, fed by MD5Update and closed by MD5Final. The application's
// hash method uses it. A context starts in the initial state; it belongs to
// one thread at a time.
struct CMD5Context {
    std::array<std::uint32_t, 2> bitCount { 0, 0 }; // low word first
    std::array<std::uint32_t, 4> state { 0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u };
    std::array<unsigned char, 64> block {}; // input not yet transformed
    std::array<unsigned char, 16> digest {}; // written by MD5Final
};

void MD5Update(CMD5Context& context, const void* data, std::size_t length);
void MD5Final(CMD5Context& context);
// One compression step over a block of sixteen little-endian words.
void MD5Transform(const std::array<std::uint32_t, 16>& block, std::array<std::uint32_t, 4>& state);

// The digest of a whole buffer, the 16 bytes in standard order.
QByteArray MD5Digest(const QByteArray& data);
