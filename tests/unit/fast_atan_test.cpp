// The cheap atan2 against the library's, which is correctly rounded to within
// an ulp: every octant, the axes, the seams between its sixteenths (where the
// nearest sixteenth flips), and ratios far from 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/fast_atan.h"

namespace orv {
namespace {

// |a - b| in units of the last place of b (of the smallest subnormal near 0).
double ulps(double a, double b) { return std::fabs(a - b) / std::max(std::fabs(b) * 0x1p-52, 0x1p-1074); }

TEST(FastAtan2, AgreesWithTheLibraryToAFewUlpsAllRound) {
    // A turn in steps that fall on no sixteenth, at radii from 1e-300 to 1e300.
    for (double radius : {1e-300, 1e-8, 1.0, 3e7, 1e300})
        for (int n = 0; n < 100000; ++n) {
            const double angle = -3.141592653589793 + 6.283185307179586 * (n + 0.37) / 100000;
            const double y = radius * std::sin(angle), x = radius * std::cos(angle);
            ASSERT_LE(ulps(fastAtan2(y, x), std::atan2(y, x)), 3) << "y " << y << " x " << x;
        }
}

TEST(FastAtan2, HoldsOnTheAxesTheSeamsAndFarFromTheDiagonal) {
    const double seam = 1.0 / 32;  // half a sixteenth: the nearest sixteenth flips here
    const struct {
        double y, x;
    } cases[] = {
        {0, 1},     {1, 0},     {0, -1},    {-1, 0},     {1, 1},    {-1, -1},     {1, -1},
        {-0.5, 0.5},
        {std::nextafter(seam, 0.0), 1}, {std::nextafter(seam, 1.0), 1},
        {3 * seam, 1},   {1, 31 * seam},  {-1, -17 * seam}, {15 * seam, -1},
        {1e-200, 1},     {1, 1e-200},     {-1e-200, -1},    {1e-20, -3},
    };
    for (const auto& c : cases) EXPECT_LE(ulps(fastAtan2(c.y, c.x), std::atan2(c.y, c.x)), 3) << c.y << " " << c.x;
    EXPECT_EQ(fastAtan2(0, 0), 0);
    EXPECT_TRUE(std::isnan(fastAtan2(std::nan(""), 1)));
}

}  // namespace
}  // namespace orv
