#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Text built in a buffer the caller owns, for code that runs inside a fatal
// signal's handler, where nothing may allocate, lock or call anything but
// async-signal-safe functions. Bound to a file descriptor, a full buffer is
// written out with write(2) and the text goes on; without one (fd -1) the
// buffer is all there is, and text that does not fit marks it overflowed
// (a path too long to be named, say). UTF-16 comes out as UTF-8; a surrogate
// pair split between two calls is joined, a lone surrogate becomes U+FFFD.
class SignalSafeText {
public:
    // `capacity` is at least 1.
    SignalSafeText(char* buffer, std::size_t capacity, int fd = -1) noexcept;
    ~SignalSafeText() { Flush(); }
    SignalSafeText(const SignalSafeText&) = delete;
    SignalSafeText& operator=(const SignalSafeText&) = delete;

    SignalSafeText& Bytes(const char* data, std::size_t size) noexcept;
    SignalSafeText& Text(const char* text) noexcept; // up to its NUL
    SignalSafeText& Decimal(std::uint64_t value, int minimumDigits = 1) noexcept;
    SignalSafeText& Hex(std::uintptr_t value) noexcept; // "0x…"
    SignalSafeText& Latin1(const char* data, std::size_t count) noexcept;
    SignalSafeText& Utf16(const char16_t* data, std::size_t count) noexcept;

    // Writes out what the buffer holds (with a file descriptor); false once
    // anything failed to be written or to fit.
    bool Flush() noexcept;
    bool Ok() const noexcept { return m_ok; }
    // Without a file descriptor: the text so far, NUL-terminated.
    const char* CString() noexcept;
    std::size_t Size() const noexcept { return m_used; }
    // Without a file descriptor: cuts the text back to `size` bytes.
    void Truncate(std::size_t size) noexcept;

private:
    void Put(char byte) noexcept;
    void PutCodePoint(char32_t codePoint) noexcept;
    void EndPendingSurrogate() noexcept;
    bool WriteOut() noexcept;

    char* m_buffer;
    std::size_t m_capacity; // one byte is kept for the NUL of CString
    std::size_t m_used = 0;
    int m_fd;
    char16_t m_highSurrogate = 0; // the first half of a pair whose second half may come next
    bool m_ok = true;
};

} // namespace platform
