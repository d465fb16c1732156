#pragma once
// floor(n / d) by one multiplication, for the small divisors of a cell's
// set-up (its rows) where a division's latency would stand in the way.
//
//   floor(n / d) = floor(n R / 2^32),  R = ceil(2^32 / d),
//   for 0 <= n < SmallQuotientLimit = 2^24 and 1 <= d < SmallDivisorLimit = 128.
//
// n R / 2^32 = n / d + n (R - 2^32 / d) / 2^32, and the second term is below
// n / 2^32 < 2^-8; n / d lies at least 1 / d > 2^-7 below the next whole
// number, which the sum therefore cannot reach.
#include <array>
#include <cstddef>
#include <cstdint>

namespace orv {

constexpr int SmallQuotientLimit = 1 << 24;
constexpr int SmallDivisorLimit = 128;

inline constexpr std::array<std::uint64_t, SmallDivisorLimit> SmallReciprocals = [] {
    std::array<std::uint64_t, SmallDivisorLimit> r{};
    for (std::uint64_t d = 1; d < SmallDivisorLimit; ++d) r[d] = ((std::uint64_t{1} << 32) + d - 1) / d;
    return r;
}();

// floor(n / d) for n and d within the limits above.
constexpr int smallQuotient(int n, int d) {
    return static_cast<int>((static_cast<std::uint64_t>(n) * SmallReciprocals[static_cast<std::size_t>(d)]) >> 32);
}

}  // namespace orv
