#pragma once

#include "platform/automation/Variant.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform {

// One dimension of an array: its lowest index and how many indexes it has.
struct ArrayBound {
    std::int32_t lowerBound = 0;
    std::uint32_t count = 0;

    friend bool operator==(const ArrayBound&, const ArrayBound&) = default;
};

// A multi-dimensional array of Variants with per-dimension bounds, as script
// engines hand arrays (VT_ARRAY | VT_VARIANT) to the program and back. The
// first dimension's index varies fastest in the element order, so a
// one-dimensional array is a plain vector. Owned by value by its Variant;
// used by one thread at a time.
class SafeArray {
public:
    SafeArray() = default; // no dimensions, no elements
    explicit SafeArray(std::vector<ArrayBound> bounds);
    // A one-dimensional array of these items, indexed from lowerBound.
    static SafeArray FromVector(std::vector<Variant> items, std::int32_t lowerBound = 0);

    // None when the dimensions would hold more than MaxElements elements or
    // an index past the 32-bit range (refused, never truncated). The
    // constructor asserts the same; sizes from scripts or files come here.
    static std::optional<SafeArray> Create(std::vector<ArrayBound> bounds);

    int Dimensions() const noexcept { return static_cast<int>(m_bounds.size()); }
    // Dimension 0 is the first (leftmost) index.
    const ArrayBound& Bound(int dimension) const noexcept;
    const std::vector<ArrayBound>& Bounds() const noexcept { return m_bounds; }
    std::size_t ElementCount() const noexcept { return m_elements.size(); }

    // The element at these indexes (one per dimension), or null when the
    // number of indexes is wrong or one is out of its bounds.
    Variant* At(std::span<const std::int32_t> indexes) noexcept;
    const Variant* At(std::span<const std::int32_t> indexes) const noexcept;

    // All elements in storage order.
    std::span<Variant> Elements() noexcept { return m_elements; }
    std::span<const Variant> Elements() const noexcept { return m_elements; }

    // Changes the count of the last dimension, keeping the elements whose
    // indexes stay valid; new elements are empty. False (nothing changed) when
    // the array has no dimension or the size would be refused.
    bool ResizeLastDimension(std::uint32_t count);

    // Most elements one array may hold: guards against a size from a script
    // or a file that would exhaust memory.
    static constexpr std::size_t MaxElements = std::size_t(1) << 27;

private:
    std::optional<std::size_t> Offset(std::span<const std::int32_t> indexes) const noexcept;
    static std::optional<std::size_t> CountOf(const std::vector<ArrayBound>& bounds) noexcept;

    std::vector<ArrayBound> m_bounds;
    // size() == the product of the bound counts; 0 without dimensions.
    std::vector<Variant> m_elements;
};

} // namespace platform
