#pragma once

#include "engines/vbscript/Value.h"

#include <memory>
#include <vector>

namespace engines::vbscript {

// The local variables of every running procedure, allocated last-in first-out
// from chunks that never move: a by-reference parameter points straight at its
// caller's slot, so slots must keep their address while the callee runs. Owned
// by one interpreter and used on its thread.
class SlotStack {
public:
    SlotStack() = default;
    SlotStack(const SlotStack&) = delete;
    SlotStack& operator=(const SlotStack&) = delete;

    // `count` Empty values, contiguous.
    Value* Push(int count)
    {
        if (m_current >= 0) {
            Chunk& chunk = m_chunks[static_cast<std::size_t>(m_current)];
            if (chunk.size - chunk.used >= count) {
                Value* base = chunk.values.get() + chunk.used;
                chunk.used += count;
                return base;
            }
        }
        return PushOnNewChunk(count);
    }
    // Releases the most recent Push of `count` values, clearing them.
    void Pop(Value* base, int count) noexcept
    {
        for (int i = 0; i < count; ++i) {
            std::destroy_at(base + i);
            std::construct_at(base + i);
        }
        Chunk& chunk = m_chunks[static_cast<std::size_t>(m_current)];
        chunk.used -= count;
        if (chunk.used == 0 && m_current > 0)
            --m_current;
    }

private:
    Value* PushOnNewChunk(int count);

    struct Chunk {
        std::unique_ptr<Value[]> values;
        int size = 0;
        int used = 0;
    };
    std::vector<Chunk> m_chunks;
    // Index of the chunk the newest frame lives in; chunks after it are empty.
    int m_current = -1;
};

// Pushes slots for the lifetime of a scope.
class SlotFrame {
public:
    SlotFrame(SlotStack& stack, int count)
        : m_stack(stack)
        , m_count(count)
        , m_base(stack.Push(count))
    {
    }
    ~SlotFrame() { m_stack.Pop(m_base, m_count); }
    SlotFrame(const SlotFrame&) = delete;
    SlotFrame& operator=(const SlotFrame&) = delete;
    Value* Base() const noexcept { return m_base; }

private:
    SlotStack& m_stack;
    int m_count;
    Value* m_base;
};

} // namespace engines::vbscript
