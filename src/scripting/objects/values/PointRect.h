#pragma once

#include "platform/automation/AutomationObject.h"

#include <QPoint>
#include <QRect>
#include <atomic>
#include <cstdint>

// A point in pixels (mouse positions, scroll targets). Made by class with
// both values 0. It stores nothing in archives. Any thread.
class CXPoint final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXPoint;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXPoint; }
    const platform::MemberTable& DispatchMembers() const override;
    void Serialize(platform::Archive&) override { }

    CXPoint() = default;
    CXPoint(std::int32_t x, std::int32_t y)
        : m_x(x)
        , m_y(y)
    {
    }

    std::int32_t GetX() const noexcept { return m_x.load(std::memory_order_relaxed); }
    void SetX(std::int32_t value) noexcept { m_x.store(value, std::memory_order_relaxed); }
    std::int32_t GetY() const noexcept { return m_y.load(std::memory_order_relaxed); }
    void SetY(std::int32_t value) noexcept { m_y.store(value, std::memory_order_relaxed); }
    QPoint ToPoint() const noexcept { return { GetX(), GetY() }; }

private:
    std::atomic<std::int32_t> m_x { 0 };
    std::atomic<std::int32_t> m_y { 0 };
};

// A rectangle in pixels with Windows' edges: the right and bottom edges lie
// outside it, and nothing is normalised (width and height may be negative).
// Made by class with every side 0. Any thread.
class CXRect final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXRect;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXRect; }
    const platform::MemberTable& DispatchMembers() const override;

    CXRect() = default;
    CXRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
        : m_top(top)
        , m_left(left)
        , m_bottom(bottom)
        , m_right(right)
    {
    }

    std::int32_t GetTop() const noexcept { return m_top.load(std::memory_order_relaxed); }
    void SetTop(std::int32_t value) noexcept { m_top.store(value, std::memory_order_relaxed); }
    std::int32_t GetLeft() const noexcept { return m_left.load(std::memory_order_relaxed); }
    void SetLeft(std::int32_t value) noexcept { m_left.store(value, std::memory_order_relaxed); }
    std::int32_t GetBottom() const noexcept { return m_bottom.load(std::memory_order_relaxed); }
    void SetBottom(std::int32_t value) noexcept { m_bottom.store(value, std::memory_order_relaxed); }
    std::int32_t GetRight() const noexcept { return m_right.load(std::memory_order_relaxed); }
    void SetRight(std::int32_t value) noexcept { m_right.store(value, std::memory_order_relaxed); }
    std::int32_t Width() const noexcept { return GetRight() - GetLeft(); }
    std::int32_t Height() const noexcept { return GetBottom() - GetTop(); }
    platform::Variant TopLeft() const;
    platform::Variant BottomRight() const;
    // FALSE for anything but a Point.
    bool IsPointInRect(platform::Variant point) const;

private:
    std::atomic<std::int32_t> m_top { 0 };
    std::atomic<std::int32_t> m_left { 0 };
    std::atomic<std::int32_t> m_bottom { 0 };
    std::atomic<std::int32_t> m_right { 0 };
};

platform::Variant MakePointValue(QPoint point);
// From a Qt rectangle: right and bottom one past its last pixel, as Windows keeps them.
platform::Variant MakeRectValue(const QRect& rect);
