#pragma once

#include "platform/automation/AutomationObject.h"
#include "text/TextPos.h"

#include <QString>
#include <atomic>
#include <cstdint>

// A text range of an editor by line and character, as scripts pass it
// between members: the selection, a match, the text a member inserted. The
// four values are kept as given, neither ordered nor clamped; a member that
// uses a range clamps it itself. Its archive form is the four values in the
// order start line, start character, end line, end character. Any thread:
// each value is read and written on its own.
class CXRange final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXRange;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXRange; }
    const platform::MemberTable& DispatchMembers() const override;
    void Serialize(platform::Archive& archive) override;

    CXRange() = default;
    CXRange(std::int32_t startLine, std::int32_t startChar, std::int32_t endLine, std::int32_t endChar);
    CXRange(CTextPos start, CTextPos end)
        : CXRange(start.m_line, start.m_char, end.m_line, end.m_char)
    {
    }

    // Script members.
    std::int32_t GetStartCharIndex() const noexcept { return m_startChar.load(std::memory_order_relaxed); }
    void SetStartCharIndex(std::int32_t value) noexcept
    {
        m_startChar.store(value, std::memory_order_relaxed);
    }
    std::int32_t GetEndCharIndex() const noexcept { return m_endChar.load(std::memory_order_relaxed); }
    void SetEndCharIndex(std::int32_t value) noexcept { m_endChar.store(value, std::memory_order_relaxed); }
    std::int32_t GetStartLineIndex() const noexcept { return m_startLine.load(std::memory_order_relaxed); }
    void SetStartLineIndex(std::int32_t value) noexcept
    {
        m_startLine.store(value, std::memory_order_relaxed);
    }
    std::int32_t GetEndLineIndex() const noexcept { return m_endLine.load(std::memory_order_relaxed); }
    void SetEndLineIndex(std::int32_t value) noexcept { m_endLine.store(value, std::memory_order_relaxed); }
    // -1 when this range ends before the other starts, 1 when the other ends
    // before this one starts, 0 when they overlap or touch.
    std::int32_t Compare(platform::Variant other);
    bool Empty() const noexcept;
    platform::Variant Clone() const;

    CTextPos Start() const noexcept { return { GetStartLineIndex(), GetStartCharIndex() }; }
    CTextPos End() const noexcept { return { GetEndLineIndex(), GetEndCharIndex() }; }
    void Set(CTextPos start, CTextPos end) noexcept;

private:
    std::atomic<std::int32_t> m_startChar { 0 };
    std::atomic<std::int32_t> m_endChar { 0 };
    std::atomic<std::int32_t> m_startLine { 0 };
    std::atomic<std::int32_t> m_endLine { 0 };
};

// A new Range object as a script value.
platform::Variant MakeRangeValue(CTextPos start, CTextPos end);
