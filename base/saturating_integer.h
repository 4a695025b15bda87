#pragma once

#include <cstdint>
#include <limits>

namespace kelmora {

// Counters and token sums stop at the ends of the 64-bit range instead of wrapping.
constexpr std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) noexcept
{
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

} // namespace kelmora
