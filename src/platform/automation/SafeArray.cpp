/*
 * Stores an array of any number of dimensions in one flat vector and maps index lists to positions
 * in it. CountOf decides which sizes are acceptable and is consulted for construction from bounds
 * and for resizing; Offset does the index arithmetic behind both forms of At. Bounds and elements
 * must change together, because Offset checks indexes against the bounds alone.
 */
#include "platform/automation/SafeArray.h"

#include <limits>

namespace platform {

SafeArray::SafeArray(std::vector<ArrayBound> bounds)
    : m_bounds(std::move(bounds))
{
    const std::optional<std::size_t> count = CountOf(m_bounds);
    Q_ASSERT(count); // callers with sizes from outside use Create()
    m_elements.resize(count.value_or(0));
}

std::optional<SafeArray> SafeArray::Create(std::vector<ArrayBound> bounds)
{
    if (!CountOf(bounds))
        return std::nullopt;
    return SafeArray(std::move(bounds));
}

SafeArray SafeArray::FromVector(std::vector<Variant> items, std::int32_t lowerBound)
{
    SafeArray array;
    // The size must be read before the next line moves the items away.
    array.m_bounds = { ArrayBound { lowerBound, static_cast<std::uint32_t>(items.size()) } };
    array.m_elements = std::move(items);
    return array;
}

std::optional<std::size_t> SafeArray::CountOf(const std::vector<ArrayBound>& bounds) noexcept
{
    if (bounds.empty())
        return 0;
    std::size_t count = 1;
    // A dimension with no indexes makes the product 0, and its lower bound is not checked.
    for (const ArrayBound& bound : bounds) {
        // The last index must not pass the largest 32-bit index.
        if (bound.count > 0
            && static_cast<std::int64_t>(bound.lowerBound) + bound.count - 1
                > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        // Dividing instead of multiplying keeps the test from overflowing. With 16384 by 16384,
        // the limit divided by 16384 is 8192, and 16384 is more, so the size is refused.
        if (bound.count != 0 && count > MaxElements / bound.count)
            return std::nullopt;
        count *= bound.count;
    }
    if (count > MaxElements)
        return std::nullopt;
    return count;
}

const ArrayBound& SafeArray::Bound(int dimension) const noexcept
{
    Q_ASSERT(dimension >= 0 && dimension < Dimensions());
    return m_bounds[static_cast<std::size_t>(dimension)];
}

std::optional<std::size_t> SafeArray::Offset(std::span<const std::int32_t> indexes) const noexcept
{
    // Without dimensions there is no element to find, even though an empty index list would match
    // in length.
    if (indexes.size() != m_bounds.size() || m_bounds.empty())
        return std::nullopt;
    std::size_t offset = 0;
    std::size_t stride = 1;
    for (std::size_t d = 0; d < m_bounds.size(); ++d) {
        // Computed in 64 bits, as a large index minus a negative lower bound can pass the 32-bit
        // range.
        const std::int64_t relative = static_cast<std::int64_t>(indexes[d]) - m_bounds[d].lowerBound;
        if (relative < 0 || relative >= static_cast<std::int64_t>(m_bounds[d].count))
            return std::nullopt;
        // With three indexes from 0 and two from 1, the indexes (2, 2) give 2 * 1 + 1 * 3 = 5, the
        // last of the six elements.
        offset += static_cast<std::size_t>(relative) * stride;
        stride *= m_bounds[d].count;
    }
    return offset;
}

// The pointer is good only until the storage changes; ResizeLastDimension may move or drop the
// element.
Variant* SafeArray::At(std::span<const std::int32_t> indexes) noexcept
{
    const std::optional<std::size_t> offset = Offset(indexes);
    return offset ? &m_elements[*offset] : nullptr;
}

const Variant* SafeArray::At(std::span<const std::int32_t> indexes) const noexcept
{
    const std::optional<std::size_t> offset = Offset(indexes);
    return offset ? &m_elements[*offset] : nullptr;
}

bool SafeArray::ResizeLastDimension(std::uint32_t count)
{
    if (m_bounds.empty())
        return false;
    std::vector<ArrayBound> bounds = m_bounds;
    bounds.back().count = count;
    const std::optional<std::size_t> total = CountOf(bounds);
    if (!total)
        return false;
    // The last index varies slowest, so keeping a prefix of the storage keeps
    // every element whose indexes stay valid.
    m_elements.resize(*total);
    // The bounds follow only after the resize has succeeded, so an allocation failure leaves
    // bounds and elements matching.
    m_bounds = std::move(bounds);
    return true;
}

} // namespace platform
