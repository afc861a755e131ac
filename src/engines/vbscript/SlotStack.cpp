#include "engines/vbscript/SlotStack.h"

#include <algorithm>

namespace engines::vbscript {

namespace {
constexpr int ChunkSize = 4096;
}

Value* SlotStack::Push(int count)
{
    if (m_current >= 0) {
        Chunk& chunk = m_chunks[static_cast<std::size_t>(m_current)];
        if (chunk.size - chunk.used >= count) {
            Value* base = chunk.values.get() + chunk.used;
            chunk.used += count;
            return base;
        }
    }
    ++m_current;
    if (m_current == static_cast<int>(m_chunks.size())
        || m_chunks[static_cast<std::size_t>(m_current)].size < count) {
        Chunk chunk;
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

void SlotStack::Pop(Value* base, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        base[i] = Value();
    Chunk& chunk = m_chunks[static_cast<std::size_t>(m_current)];
    chunk.used -= count;
    if (chunk.used == 0 && m_current > 0)
        --m_current;
}

} // namespace engines::vbscript
