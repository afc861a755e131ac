/*
 * Keeps a token's composed text within its fixed buffer, with a NUL after it. Assign cuts a source
 * text that is too long at a character boundary, while the append methods add a piece whole or not
 * at all. Both appends from another token take its position even when its text did not fit.
 * CopyUsed serves the parser's value stack and copies no more of the buffer than the text fills.
 */
#include "platform/grammar/ParseToken.h"

#include <algorithm>
#include <cstring>

namespace {

bool Fits(int length, std::size_t more) noexcept
{
    return std::size_t(length) + more < std::size_t(CParseToken::MaxTextBytes);
}

bool IsContinuationByte(char byte) noexcept
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// How many of a text's first `room` bytes make whole UTF-8 characters: a
// character the cut would split is left out whole. Bytes that are no UTF-8
// are kept as they stand.
int WholeCharacterBytes(const char* bytes, int length, int room) noexcept
{
    // With room 259, a byte 259 that starts a character means the cut falls between two
    // characters, so all 259 bytes stay.
    if (length <= room || !IsContinuationByte(bytes[room]))
        return std::min(length, room);
    // A UTF-8 character has at most three continuation bytes, so its first byte is at most three
    // before the last one kept. If that is byte 257, the result is 257; an ASCII byte there means
    // broken UTF-8, and room stands.
    for (int start = room - 1; start >= 0 && start >= room - 3; --start) {
        if (!IsContinuationByte(bytes[start]))
            return static_cast<unsigned char>(bytes[start]) >= 0xC0 ? start : room;
    }
    return room;
}

} // namespace

void CParseToken::Assign(const CParseToken& from) noexcept
{
    // One byte stays reserved for the NUL, and a negative length counts as 0.
    textLength
        = from.rawText ? WholeCharacterBytes(from.rawText, std::max(from.rawLength, 0), MaxTextBytes - 1) : 0;
    if (textLength > 0)
        std::memcpy(text, from.rawText, std::size_t(textLength));
    text[textLength] = '\0';
    line = from.line;
    column = from.column;
}

void CParseToken::CopyTo(CParseToken& to) const noexcept
{
    std::memcpy(to.text, text, std::size_t(textLength) + 1);
    to.textLength = textLength;
    to.line = line;
    to.column = column;
}

void CParseToken::AppendText(std::string_view more) noexcept
{
    // An empty view may have no bytes at all, and memcpy wants an address.
    if (more.empty() || !Fits(textLength, more.size()))
        return;
    std::memcpy(text + textLength, more.data(), more.size());
    textLength += int32_t(more.size());
    text[textLength] = '\0';
}

void CParseToken::Append(const CParseToken& other) noexcept
{
    AppendText(other.Text());
    line = other.line;
    column = other.column;
}

void CParseToken::AppendJoined(std::string_view separator, const CParseToken& other) noexcept
{
    // Both parts are measured together, so a name never ends in a lone separator.
    if (Fits(textLength, separator.size() + std::size_t(other.textLength))) {
        AppendText(separator);
        AppendText(other.Text());
    }
    line = other.line;
    column = other.column;
}

void CParseToken::ClearText() noexcept
{
    textLength = 0;
    text[0] = '\0';
}

void CParseStackValue::CopyUsed(const CParseToken& from) noexcept
{
    // memcpy may not be given overlapping ranges, which self-assignment would do.
    if (&from == this)
        return;
    rawText = from.rawText;
    rawLength = from.rawLength;
    line = from.line;
    column = from.column;
    modifiers = from.modifiers;
    next = from.next;
    textLength = from.textLength >= 0 && from.textLength < MaxTextBytes ? from.textLength : 0;
    std::memcpy(text, from.text, std::size_t(textLength));
    text[textLength] = '\0';
}
