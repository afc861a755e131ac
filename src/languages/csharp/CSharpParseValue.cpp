/*
 * Turns the parser's small stack values into full listener records, and stores composed names in
 * blocks that never move.
 */
#include "languages/csharp/CSharpParseValue.h"

#include <cstring>

namespace {

// Must hold the longest name Join lets through, as Reserve never makes a larger block.
constexpr std::size_t BlockBytes = 16 * 1024;

void Put(char*& end, std::string_view text) noexcept
{
    // An empty view may hold a null pointer, which memcpy must not get even for zero bytes.
    if (!text.empty())
        std::memcpy(end, text.data(), text.size());
    end += text.size();
}

} // namespace

CParseToken CSharpParseRecord::Token() const noexcept
{
    CParseToken token;
    token.rawText = rawText;
    token.rawLength = rawLength;
    token.line = line;
    token.column = column;
    token.modifiers = modifiers;
    token.next = next;
    token.AppendText(Text());
    return token;
}

std::string_view CCSharpNameStore::Join(
    std::string_view text, std::string_view separator, std::string_view more)
{
    const std::size_t length = text.size() + separator.size() + more.size();
    if (length >= std::size_t(CParseToken::MaxTextBytes))
        return text;
    // A name that ends the last block grows where it stands.
    const std::size_t added = separator.size() + more.size();
    // With "a.b" last in the block, adding "." and "c" writes two bytes; older views of "a.b"
    // still read the same three.
    if (!text.empty() && text.data() >= m_blockStart && text.data() + text.size() == m_end
        && std::size_t(m_limit - m_end) >= added) {
        Put(m_end, separator);
        Put(m_end, more);
        return { text.data(), length };
    }
    Reserve(length);
    char* start = m_end;
    Put(m_end, text);
    Put(m_end, separator);
    Put(m_end, more);
    return { start, length };
}

void CCSharpNameStore::Reserve(std::size_t bytes)
{
    // m_end is null before the first block.
    if (m_end && std::size_t(m_limit - m_end) >= bytes)
        return;
    m_blocks.push_back(std::make_unique_for_overwrite<char[]>(BlockBytes));
    m_end = m_blocks.back().get();
    m_blockStart = m_end;
    m_limit = m_end + BlockBytes;
}
