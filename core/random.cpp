#include "core/random.h"

#include <cstdint>

namespace orv {
namespace {

// A 24-bit linear congruential generator, x' = (a x + c) mod 2^24, with the
// fixed start value below. Its period is the full 2^24 and its results are
// multiples of 2^-24 in [0, 1).
constexpr std::uint32_t StartSeed = 0x50000u;
std::uint32_t seed = StartSeed;

}  // namespace

float nextRandom() {
    seed = (seed * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFFu;
    return static_cast<float>(seed) / 16777216.0f;
}

void resetRandomForTesting() { seed = StartSeed; }

}  // namespace orv
