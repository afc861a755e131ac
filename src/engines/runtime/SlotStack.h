#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace engines {

// The variables of every running call, allocated last-in first-out from
// chunks that never move: a by-reference parameter, an arguments object or
// an eval view points straight at its frame's slots, so slots keep their
// address while the calls they make run. Push and Pop are inline where the
// current chunk has room, as it has for all but the first call to reach a
// new depth. Owned by one interpreter and used on its thread.
template <class T> class SlotStack {
public:
    SlotStack() = default;
    SlotStack(const SlotStack&) = delete;
    SlotStack& operator=(const SlotStack&) = delete;

    // `count` default values, contiguous; null for none.
    T* Push(std::uint32_t count)
    {
        if (count == 0)
            return nullptr;
        if (m_current >= 0) {
            Chunk& chunk = m_chunks[static_cast<std::size_t>(m_current)];
            if (chunk.size - chunk.used >= count) {
                T* base = chunk.values.get() + chunk.used;
                chunk.used += count;
                return base;
            }
        }
        return PushOnNewChunk(count);
    }
    // Releases the most recent Push of `count` values, clearing them.
    void Pop(T* base, std::uint32_t count) noexcept
    {
        if (count == 0)
            return;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::destroy_at(base + i);
            std::construct_at(base + i);
        }
        Chunk& chunk = m_chunks[static_cast<std::size_t>(m_current)];
        chunk.used -= count;
        if (chunk.used == 0 && m_current > 0)
            --m_current;
    }

private:
    static constexpr std::uint32_t ChunkSize = 4096;

    // The next chunk, or a new one large enough.
    T* PushOnNewChunk(std::uint32_t count)
    {
        ++m_current;
        const auto index = static_cast<std::size_t>(m_current);
        if (index == m_chunks.size() || m_chunks[index].size < count) {
            Chunk chunk;
            chunk.size = std::max(ChunkSize, count);
            chunk.values = std::make_unique<T[]>(chunk.size);
            if (index == m_chunks.size())
                m_chunks.push_back(std::move(chunk));
            else
                m_chunks[index] = std::move(chunk);
        }
        Chunk& chunk = m_chunks[index];
        chunk.used = count;
        return chunk.values.get();
    }

    struct Chunk {
        std::unique_ptr<T[]> values;
        std::uint32_t size = 0;
        std::uint32_t used = 0;
    };
    std::vector<Chunk> m_chunks;
    // Index of the chunk the newest frame lives in; chunks after it are empty.
    int m_current = -1;
};

// Pushes `count` slots for the lifetime of a scope and gives them back at
// its end, also when an error leaves the scope.
template <class T> class SlotFrame {
public:
    SlotFrame(SlotStack<T>& stack, std::uint32_t count)
        : m_stack(stack)
        , m_count(count)
        , m_base(stack.Push(count))
    {
    }
    ~SlotFrame() { m_stack.Pop(m_base, m_count); }
    SlotFrame(const SlotFrame&) = delete;
    SlotFrame& operator=(const SlotFrame&) = delete;
    T* Base() const noexcept { return m_base; }

private:
    SlotStack<T>& m_stack;
    std::uint32_t m_count;
    T* m_base;
};

} // namespace engines
