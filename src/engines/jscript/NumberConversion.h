#pragma once

#include <cmath>
#include <cstdint>

namespace engines::jscript {

// The language's integer conversions of numbers: modulo 2^32, NaN and the
// infinities giving 0.
inline std::uint32_t ToUint32(double d) noexcept
{
    if (d >= 0 && d < 4294967296.0)
        return static_cast<std::uint32_t>(d);
    if (!std::isfinite(d))
        return 0;
    double m = std::fmod(std::trunc(d), 4294967296.0);
    if (m < 0)
        m += 4294967296.0;
    return static_cast<std::uint32_t>(m);
}

inline std::int32_t ToInt32(double d) noexcept
{
    if (d >= -2147483648.0 && d < 2147483648.0)
        return static_cast<std::int32_t>(d);
    return static_cast<std::int32_t>(ToUint32(d));
}

// ToInteger: NaN is 0, everything else truncated toward zero.
inline double ToIntegerValue(double d) noexcept
{
    return std::isnan(d) ? 0 : std::trunc(d);
}

} // namespace engines::jscript
