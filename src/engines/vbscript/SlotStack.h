#pragma once

#include "engines/runtime/SlotStack.h"
#include "engines/vbscript/Value.h"

namespace engines::vbscript {

// The local variables of every running procedure.
using SlotStack = engines::SlotStack<Value>;

// Pushes slots for the lifetime of a scope.
class SlotFrame {
public:
    SlotFrame(SlotStack& stack, int count)
        : m_stack(stack)
        , m_count(static_cast<std::uint32_t>(count))
        , m_base(stack.Push(m_count))
    {
    }
    ~SlotFrame() { m_stack.Pop(m_base, m_count); }
    SlotFrame(const SlotFrame&) = delete;
    SlotFrame& operator=(const SlotFrame&) = delete;
    Value* Base() const noexcept { return m_base; }

private:
    SlotStack& m_stack;
    std::uint32_t m_count;
    Value* m_base;
};

} // namespace engines::vbscript
