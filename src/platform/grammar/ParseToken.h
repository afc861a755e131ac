#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// One token or built value of a generated parser over a byte text (the C#
// and Java parsers): where the token stands in the source, and a short copy
// of its text that grammar actions compose (dotted names, parameter types).
// Scanners fill only the position; the text is copied when an action needs
// it. The text never reaches MaxTextBytes: an append that would reach it is
// not done at all, so a composed name is cut at the last part that fitted.
// A plain record: parsers copy it freely and keep it on their value stacks.
struct CParseToken {
    static constexpr int MaxTextBytes = 260;

    // Copies `from`'s source bytes into the text (a longer token keeps the
    // whole characters that fit) and takes its line and column.
    void Assign(const CParseToken& from) noexcept;
    // Copies text, text length, line and column into `to`.
    void CopyTo(CParseToken& to) const noexcept;
    // Appends `text` when the total stays below MaxTextBytes; else nothing.
    void AppendText(std::string_view text) noexcept;
    // Appends `other`'s text under the same rule, then takes its line and column.
    void Append(const CParseToken& other) noexcept;
    // Appends `separator` and `other`'s text when both fit, then takes its
    // line and column.
    void AppendJoined(std::string_view separator, const CParseToken& other) noexcept;
    // Empties the text.
    void ClearText() noexcept;

    std::string_view Text() const noexcept { return { text, std::size_t(textLength) }; }

    const char* rawText = nullptr; // the token's first byte in the source, or null
    int32_t rawLength = 0; // the token's length in the source, in bytes
    int32_t textLength = 0; // bytes in `text`, below MaxTextBytes
    int32_t line = 0; // 1-based
    int32_t column = 0; // 0-based, in bytes
    uint32_t modifiers = 0; // modifier bits, on modifier values only
    char text[MaxTextBytes] = {}; // NUL-terminated
    CParseToken* next = nullptr; // the next record of a chain, or null
};

// A token as a generated parser's value. The parser copies its value at every
// shift and every reduction, and most of a whole record is unused text
// buffer; these copies take the fields and the text up to its end only,
// which made the copies the larger part of a Java parse's time before.
struct CParseStackValue : CParseToken {
    CParseStackValue() = default;
    CParseStackValue(const CParseStackValue& from) noexcept { CopyUsed(from); }
    CParseStackValue& operator=(const CParseStackValue& from) noexcept
    {
        CopyUsed(from);
        return *this;
    }
    CParseStackValue& operator=(const CParseToken& from) noexcept
    {
        CopyUsed(from);
        return *this;
    }

private:
    // A text length out of range (a slot the parser never filled) copies an
    // empty text.
    void CopyUsed(const CParseToken& from) noexcept;
};
