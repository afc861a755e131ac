/*
 * Stores a parsed script's syntax tree and the tables its nodes point into. The arena carves nodes
 * out of large blocks and never frees one singly, so they all go with the Script that owns it.
 * Scanning the source once on construction records where lines start, which Locate and LineText
 * then use to turn offsets into positions and text. Keys, strings and function codes are handed
 * out as pointers that stay valid as the tables grow.
 */
#include "engines/jscript/Ast.h"

#include <QStringList>
#include <algorithm>

namespace engines::jscript {

namespace {

constexpr std::size_t BlockSize = 64 * 1024;

} // namespace

void* AstArena::Allocate(std::size_t size, std::size_t align)
{
    // The outer remainder turns a full `align` into 0 for an aligned pointer. With align 8, an
    // address ending in 5 gives 8 - 5 = 3 bytes of padding.
    std::size_t padding = (align - reinterpret_cast<std::uintptr_t>(m_next) % align) % align;
    if (!m_next || padding + size > m_left) {
        // Adding `align` leaves room for padding even when one request exceeds BlockSize. What was
        // left of the previous block is abandoned.
        const std::size_t block = std::max(BlockSize, size + align);
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(block));
        m_next = m_blocks.back().get();
        m_left = block;
        padding = (align - reinterpret_cast<std::uintptr_t>(m_next) % align) % align;
    }
    char* at = m_next + padding;
    m_next = at + size;
    m_left -= padding + size;
    return at;
}

Script::Script(Text source, std::uintptr_t cookie, std::uint32_t startingLine)
    : m_source(std::move(source))
    , m_cookie(cookie)
    , m_startingLine(startingLine)
{
    m_lineStarts.push_back(0);
    const QStringView text = m_source.view();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // In a CR LF pair only the LF counts, so the pair ends one line, not two.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue;
        if (c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029)
            m_lineStarts.push_back(static_cast<std::int32_t>(i + 1));
    }
}

void Script::Locate(std::int32_t offset, int& line, int& column) const
{
    const auto it = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset);
    line = static_cast<int>(it - m_lineStarts.begin()) - 1;
    column = offset - m_lineStarts[static_cast<std::size_t>(line)];
}

QString Script::LineText(int line) const
{
    if (line < 0 || static_cast<std::size_t>(line) >= m_lineStarts.size())
        return {};
    const std::int32_t start = m_lineStarts[static_cast<std::size_t>(line)];
    std::int32_t end = static_cast<std::size_t>(line) + 1 < m_lineStarts.size()
        ? m_lineStarts[static_cast<std::size_t>(line) + 1]
        : static_cast<std::int32_t>(m_source.size());
    const QStringView text = m_source.view();
    while (end > start
        && (text[end - 1] == u'\n' || text[end - 1] == u'\r' || text[end - 1] == QChar(0x2028)
            || text[end - 1] == QChar(0x2029)))
        --end;
    return text.sliced(start, end - start).toString();
}

const PropertyKey* Script::Key(const QString& name)
{
    const auto it = m_keyIndex.constFind(name);
    if (it != m_keyIndex.constEnd())
        return *it;
    // A deque doesn't move its elements when it grows at the end, so the index and the nodes can
    // keep this address.
    const PropertyKey* key = &m_keys.emplace_back(name);
    m_keyIndex.insert(name, key);
    return key;
}

const Text* Script::String(const QString& text)
{
    return &m_strings.emplace_back(text);
}

FunctionCode* Script::NewFunction()
{
    m_functions.push_back(std::make_unique<FunctionCode>());
    m_functions.back()->script = this;
    return m_functions.back().get();
}

} // namespace engines::jscript
