/*
 * Moves the slot stack on to its next chunk, reusing one already in the list if it is large enough
 * and otherwise allocating one.
 */
#include "engines/vbscript/SlotStack.h"

#include <algorithm>

namespace engines::vbscript {

namespace {
constexpr int ChunkSize = 4096;
}

Value* SlotStack::PushOnNewChunk(int count)
{
    ++m_current;
    if (m_current == static_cast<int>(m_chunks.size())
        || m_chunks[static_cast<std::size_t>(m_current)].size < count) {
        Chunk chunk;
        // A request for 10 slots allocates 4096, while one for 5000 gets exactly 5000, so a
        // request always fits in one chunk.
        chunk.size = std::max(ChunkSize, count);
        chunk.values = std::make_unique<Value[]>(static_cast<std::size_t>(chunk.size));
        if (m_current == static_cast<int>(m_chunks.size()))
            m_chunks.push_back(std::move(chunk));
        else
            m_chunks[static_cast<std::size_t>(m_current)] = std::move(chunk);
    }
    Chunk& chunk = m_chunks[static_cast<std::size_t>(m_current)];
    chunk.used = count;
    return chunk.values.get();
}

} // namespace engines::vbscript
