/*
 * Turns bytes, numbers, Latin-1 and UTF-16 into bytes in a fixed buffer. Each appending method
 * ends in Put, which stores one byte and calls WriteOut when the buffer is full. A high surrogate
 * that ends one Utf16 call is held for the next; other output, Flush and CString first turn it
 * into U+FFFD. Once a write fails or text does not fit, m_ok stays false.
 */
#include "platform/SignalSafeText.h"

#include <cerrno>
#include <unistd.h>

namespace platform {

namespace {

constexpr char32_t Replacement = 0xFFFD;

bool IsHighSurrogate(char16_t unit) noexcept
{
    return unit >= 0xD800 && unit < 0xDC00;
}

bool IsLowSurrogate(char16_t unit) noexcept
{
    return unit >= 0xDC00 && unit < 0xE000;
}

} // namespace

SignalSafeText::SignalSafeText(char* buffer, std::size_t capacity, int fd) noexcept
    : m_buffer(buffer)
    , m_capacity(capacity - 1)
    , m_fd(fd)
{
}

void SignalSafeText::Put(char byte) noexcept
{
    if (m_used == m_capacity && !WriteOut())
        return;
    m_buffer[m_used++] = byte;
}

bool SignalSafeText::WriteOut() noexcept
{
    if (m_fd < 0) {
        m_ok = false;
        return false;
    }
    // write may take only part of the data, so the loop goes on from `done`, and a call
    // interrupted by a signal is repeated. After another failure the unwritten rest is dropped.
    std::size_t done = 0;
    while (done < m_used) {
        const ssize_t written = ::write(m_fd, m_buffer + done, m_used - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            m_ok = false;
            break;
        }
        done += std::size_t(written);
    }
    m_used = 0;
    return m_ok;
}

// Encodes as UTF-8, the lead byte giving the length: U+20AC takes the three-byte branch and
// becomes E2 82 AC.
void SignalSafeText::PutCodePoint(char32_t codePoint) noexcept
{
    if (codePoint < 0x80) {
        Put(char(codePoint));
    } else if (codePoint < 0x800) {
        Put(char(0xC0 | (codePoint >> 6)));
        Put(char(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        Put(char(0xE0 | (codePoint >> 12)));
        Put(char(0x80 | ((codePoint >> 6) & 0x3F)));
        Put(char(0x80 | (codePoint & 0x3F)));
    } else {
        Put(char(0xF0 | (codePoint >> 18)));
        Put(char(0x80 | ((codePoint >> 12) & 0x3F)));
        Put(char(0x80 | ((codePoint >> 6) & 0x3F)));
        Put(char(0x80 | (codePoint & 0x3F)));
    }
}

void SignalSafeText::EndPendingSurrogate() noexcept
{
    if (m_highSurrogate) {
        m_highSurrogate = 0;
        PutCodePoint(Replacement);
    }
}

SignalSafeText& SignalSafeText::Bytes(const char* data, std::size_t size) noexcept
{
    EndPendingSurrogate();
    for (std::size_t i = 0; i < size; ++i)
        Put(data[i]);
    return *this;
}

SignalSafeText& SignalSafeText::Text(const char* text) noexcept
{
    std::size_t size = 0;
    while (text[size])
        ++size;
    return Bytes(text, size);
}

SignalSafeText& SignalSafeText::Decimal(std::uint64_t value, int minimumDigits) noexcept
{
    // Digits are produced last first and put out in reverse. The largest 64-bit value has 20
    // digits, so 24 suffice, and padding stops there too: value 7 with minimumDigits 2 gives "07".
    char digits[24];
    int count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0 && count < int(sizeof digits));
    while (count < minimumDigits && count < int(sizeof digits))
        digits[count++] = '0';
    EndPendingSurrogate();
    while (count > 0)
        Put(digits[--count]);
    return *this;
}

SignalSafeText& SignalSafeText::Hex(std::uintptr_t value) noexcept
{
    // One byte takes two hexadecimal digits; the do loop makes zero come out as "0x0".
    char digits[2 * sizeof value];
    int count = 0;
    do {
        digits[count++] = "0123456789abcdef"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    Text("0x");
    while (count > 0)
        Put(digits[--count]);
    return *this;
}

SignalSafeText& SignalSafeText::Latin1(const char* data, std::size_t count) noexcept
{
    EndPendingSurrogate();
    // Without the unsigned cast, a byte from 0x80 up would turn into a huge code point where char
    // is signed.
    for (std::size_t i = 0; i < count; ++i)
        PutCodePoint(static_cast<unsigned char>(data[i]));
    return *this;
}

SignalSafeText& SignalSafeText::Utf16(const char16_t* data, std::size_t count) noexcept
{
    for (std::size_t i = 0; i < count; ++i) {
        const char16_t unit = data[i];
        // D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. If no low half follows,
        // U+FFFD stands for the held one and the current unit is still handled below.
        if (m_highSurrogate) {
            const char16_t high = m_highSurrogate;
            m_highSurrogate = 0;
            if (IsLowSurrogate(unit)) {
                PutCodePoint(0x10000 + ((char32_t(high) - 0xD800) << 10) + (unit - 0xDC00));
                continue;
            }
            PutCodePoint(Replacement);
        }
        if (IsHighSurrogate(unit))
            m_highSurrogate = unit;
        else
            PutCodePoint(IsLowSurrogate(unit) ? Replacement : char32_t(unit));
    }
    return *this;
}

bool SignalSafeText::Flush() noexcept
{
    // A held high surrogate is given up here, so a pair split around a Flush is not joined.
    EndPendingSurrogate();
    if (m_fd >= 0 && m_used > 0)
        WriteOut();
    return m_ok;
}

const char* SignalSafeText::CString() noexcept
{
    EndPendingSurrogate();
    m_buffer[m_used] = '\0';
    return m_buffer;
}

void SignalSafeText::Truncate(std::size_t size) noexcept
{
    // Only shortens: a larger size changes nothing, and an overflow already recorded in m_ok
    // remains.
    if (m_fd < 0 && size < m_used)
        m_used = size;
}

} // namespace platform
