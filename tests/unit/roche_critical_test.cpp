// The pure Roche helpers: critical points from their defining conditions, the
// polar radius as the inverse of the pole potential, the fill-out factor.
#include <gtest/gtest.h>

#include <cmath>

#include "roche/roche_critical.h"

namespace orv {
namespace {

TEST(RocheCritical, EqualMassesHaveL1MidwayAtPotential3Point75) {
    const CriticalPoint l1 = innerCriticalPoint(1);
    EXPECT_NEAR(l1.x, 0.5, 1e-14);
    EXPECT_NEAR(l1.Omega, 3.75, 1e-12);
}

TEST(RocheCritical, CriticalPointsAreStationaryAndOrdered) {
    for (double q : {0.001, 0.1, 0.47, 1.0, 3.0, 1000.0}) {
        for (const CriticalPoint& c : {innerCriticalPoint(q), outerCriticalPoint(q)}) {
            const Vec3 g = rochePotentialGradient(q, {c.x, 0, 0});
            EXPECT_NEAR(g[0], 0, 1e-8 * (1 + q)) << "q " << q << " x " << c.x;
            EXPECT_NEAR(c.Omega, rochePotential(q, {c.x, 0, 0}), 1e-12 * c.Omega);
        }
        EXPECT_LT(outerCriticalPoint(q).Omega, innerCriticalPoint(q).Omega) << "q " << q;
        // The outer point lies beyond the lighter star.
        if (q < 1) {
            EXPECT_GT(outerCriticalPoint(q).x, 1);
        } else if (q > 1) {
            EXPECT_LT(outerCriticalPoint(q).x, 0);
        }
    }
}

TEST(RocheCritical, PolarRadiusInvertsThePolePotential) {
    for (double q : {0.1, 0.47, 2.5})
        for (StarId star : {StarId::Star1, StarId::Star2})
            for (double rp : {0.05, 0.3, 0.45}) {
                const double Omega = polarPotential(q, star, rp);
                EXPECT_NEAR(polarRadiusOnPotential(q, star, Omega), rp, 1e-13);
                // and the pole lies on that potential
                const Vec3 pole = star == StarId::Star1 ? Vec3{0, 0, rp} : Vec3{1, 0, rp};
                EXPECT_NEAR(rochePotential(q, pole), Omega, 1e-12 * Omega);
            }
    EXPECT_EQ(polarRadiusOnPotential(0.5, StarId::Star1, -1), 0);
}

TEST(RocheCritical, FillOutRunsFromInnerToOuterSurface) {
    const double q = 0.3;
    EXPECT_NEAR(fillOutFactor(q, innerCriticalPoint(q).Omega), 0, 1e-14);
    EXPECT_NEAR(fillOutFactor(q, outerCriticalPoint(q).Omega), 1, 1e-12);
    EXPECT_NEAR(fillOutFactor(q, potentialOfFillOut(q, 0.37)), 0.37, 1e-12);
}

}  // namespace
}  // namespace orv
