#pragma once

#include "platform/grammar/ParseToken.h"

#include <bitset>
#include <memory>

namespace platform::grammar {

// The fixed pool of records a generated parser links into chains (parameter
// lists, declarator chains). Its storage is the thread's: a pool takes the
// records the last pool on its thread left and leaves them for the next, so
// a class view that parses thousands of files in a row allocates once per
// thread. Records are handed out from the front, and a record never taken
// since the pool began is not touched, so starting a parse costs nothing for
// the hundreds of records a small file never uses. One pool per parse, on
// the parsing thread.
class ParseTokenPool {
public:
    static constexpr int Size = 1000;

    ParseTokenPool();
    ~ParseTokenPool();
    ParseTokenPool(const ParseTokenPool&) = delete;
    ParseTokenPool& operator=(const ParseTokenPool&) = delete;

    // A free record, or null when every record is taken. Its fields are as
    // the last user left them; the caller writes those it needs.
    CParseToken* Take() noexcept;
    // Gives the record back; false (and nothing done) when it is not one of
    // this pool's or is already free.
    bool Release(CParseToken* record) noexcept;
    // Every record free again.
    void Reset() noexcept;
    int FreeCount() const noexcept { return Size - int(m_taken.count()); }

private:
    int IndexOf(const CParseToken* record) const noexcept;

    std::unique_ptr<CParseToken[]> m_records; // Size records
    CParseToken* m_released = nullptr; // records given back, linked through next
    int m_untouched = 0; // records from this index on were never taken since the reset
    std::bitset<Size> m_taken; // which records are out
};

} // namespace platform::grammar
