// Eclipse depths: the parabola's vertex at each minimum against the mean
// level of the maxima, on curves whose depths are known by construction.
#include "photometry/minimum_depths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace orv {
namespace {

// Maxima at 10.0 and 10.2 (mean 10.1); the primary a parabola peaking at
// 10.6 at phase 0.004, the secondary one peaking at 10.25 at 0.5.
TEST(MinimumDepths, ParabolaVertexAgainstTheMeanOfTheMaxima) {
    std::vector<double> phase, mag;
    for (int k = 0; k < 1000; ++k) {
        const double p = (k + 0.5) / 1000;
        double m = 0;
        const double d0 = p - std::floor(p + 0.5) - 0.004, d5 = p - 0.5;
        if (std::abs(d0) < 0.05) m = 10.6 - 200 * d0 * d0;
        else if (std::abs(d5) < 0.05) m = 10.25 - 50 * d5 * d5;
        else m = p < 0.5 ? 10.0 : 10.2;
        phase.push_back(p);
        mag.push_back(m);
    }
    const MinimumDepths d = MeasureMinimumDepths(phase, mag);
    ASSERT_TRUE(d.valid);
    EXPECT_NEAR(d.primary, 0.5, 1e-9);
    EXPECT_NEAR(d.secondary, 0.15, 1e-9);
    // One outlier beside the minimum moves the parabola's vertex by a small
    // share of itself (it is one of 40 points), not by its full size.
    mag[1] -= 0.1;  // phase 0.0015
    EXPECT_NEAR(MeasureMinimumDepths(phase, mag).primary, 0.5, 0.01);
}

TEST(MinimumDepths, InvalidWithoutPointsOrWithoutAMinimum) {
    const std::vector<double> sparse{0.1, 0.3, 0.6};
    EXPECT_FALSE(MeasureMinimumDepths(sparse, std::vector<double>{1, 2, 3}).valid);
    std::vector<double> phase, flat;
    for (int k = 0; k < 200; ++k) phase.push_back(k / 200.0), flat.push_back(5.0);
    EXPECT_FALSE(MeasureMinimumDepths(phase, flat).valid);  // no curvature: no minimum
}

}  // namespace
}  // namespace orv
