#pragma once

#include "platform/grammar/ParseToken.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// A token or built value as the C# parser's stack holds it. The parser
// copies its value at every shift and reduction, so the record is small and
// plain: its text is a view, a single name's bytes in the source or a
// composed name's in the parse's name store, and Token() makes the full
// record a listener takes. The text never reaches CParseToken::MaxTextBytes.
struct CSharpParseRecord {
    const char* rawText = nullptr; // the token's first byte in the source, or null
    int32_t rawLength = 0; // the token's length in the source, in bytes
    int32_t line = 0; // 1-based
    int32_t column = 0; // 0-based, in bytes
    uint32_t modifiers = 0; // modifier bits, on modifier values only
    CParseToken* next = nullptr; // a parameter chain from the parse's pool, or null
    const char* text = nullptr; // `textLength` bytes, not NUL-terminated
    int32_t textLength = 0;

    std::string_view Text() const noexcept { return { text, std::size_t(textLength) }; }
    // The token with its text copied, for a listener.
    CParseToken Token() const noexcept;
};

// One value of the C# parser's stack: a token or built record, the brace
// depth its token stood at, where its list's later entries begin in a
// queue, and whether an error production made it.
struct CSharpParseValue {
    CSharpParseValue() = default;
    CSharpParseValue(const CSharpParseValue& from) noexcept { *this = from; }
    // Field by field: the parser keeps the value it reduces to in registers,
    // and a copy of the whole from there stalled on its reassembly.
    CSharpParseValue& operator=(const CSharpParseValue& from) noexcept
    {
        record.rawText = from.record.rawText;
        record.rawLength = from.record.rawLength;
        record.line = from.record.line;
        record.column = from.record.column;
        record.modifiers = from.record.modifiers;
        record.next = from.record.next;
        record.text = from.record.text;
        record.textLength = from.record.textLength;
        depth = from.depth;
        listStart = from.listStart;
        failed = from.failed;
        return *this;
    }

    CSharpParseRecord record;
    int depth = 0; // '{' open before the token
    int listStart = 0; // declarator or base-name queue index of the list's second entry
    bool failed = false;
};

// The composed names of one parse (dotted names, "a.b.c"). A name stays
// where it was written until the parse ends, so the views of values on the
// stack and in queues stay valid; a name that ends the store grows in place.
class CCSharpNameStore {
public:
    // `text`, then `separator` and `more` when the whole stays below
    // CParseToken::MaxTextBytes; else `text` as it is.
    std::string_view Join(std::string_view text, std::string_view separator, std::string_view more);

private:
    // Room for `bytes` more at the end, in a new block when the last is full.
    void Reserve(std::size_t bytes);

    std::vector<std::unique_ptr<char[]>> m_blocks;
    const char* m_blockStart = nullptr;
    char* m_end = nullptr;
    const char* m_limit = nullptr;
};
