// The contact neck: radii against independent roots of the pole equipotentials,
// the choice of frame at L1, the recommended radius of star 2, the cache and
// failure rules, non-convergence and the caption diagnostic.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/number_format.h"
#include "roche/neck_shape.h"
#include "roche/roche_potential.h"
#include "roche/star_shape.h"
#include "tests/unit/roche_test_support.h"

namespace orv {
namespace {

using namespace rocheref;

struct CaptionRecorder : UiPort {
    std::vector<std::string> captions;
    void SetWindowCaption(const std::string& text) override { captions.push_back(text); }
};

// Contact system: both poles below the critical potential, on different
// equipotentials (star 1's is the higher).
constexpr double Qc = 0.47, R1c = 0.43, R2c = 0.31;

// The damped solver stops on a relative step of 1e-4; its radius is held to 1e-3.
constexpr double NeckTolerance = 1e-3;

TEST(NeckShape, RadiusAlongTheNeckLiesOnThePoleEquipotentialAndNarrowsAtL1) {
    auto s = binary(Qc, R1c, R2c);
    const double omega1 = star1PolePotential(Qc, R1c), omega2 = star2PolePotential(Qc, R2c);
    ASSERT_LT(omega1, criticalPotential(Qc));
    ASSERT_LT(omega2, criticalPotential(Qc));

    double rho = R1c, narrowest = 1, narrowestZ = -1;
    for (int j = 1; j < 40; ++j) {  // Phi = 0: the cut through the rotation axis
        const double zc = j / 40.0;
        ASSERT_TRUE(NeckShape(*s, rho, 0, zc, 0, j, 1)) << "zc " << zc;
        const double ref = neckRoot(Qc, zc <= s->XL1 ? omega1 : omega2, zc, 0);
        EXPECT_NEAR(rho / ref, 1, NeckTolerance) << "zc " << zc;
        if (rho < narrowest) narrowest = rho, narrowestZ = zc;
    }
    EXPECT_NEAR(narrowestZ, l1Distance(Qc), 0.02);
    EXPECT_LT(narrowest, 0.5 * R2c);

    // Another azimuth, in the orbital plane, on each side of L1.
    for (double zc : {0.2, 0.8}) {
        rho = R1c;
        ASSERT_TRUE(NeckShape(*s, rho, HalfPi, zc, 1, 1, 1));
        EXPECT_NEAR(rho / neckRoot(Qc, zc <= s->XL1 ? omega1 : omega2, zc, HalfPi), 1,
                    NeckTolerance);
        *s->NeckCache.find(1, 1, 1) = 0;
    }
}

TEST(NeckShape, L1ItselfIsSolvedOnStar1sSide) {
    auto s = binary(Qc, R1c, R2c);
    const double omega1 = star1PolePotential(Qc, R1c), omega2 = star2PolePotential(Qc, R2c);
    double rho = 0.1;
    ASSERT_TRUE(NeckShape(*s, rho, 0, s->XL1, 0, 0, 1));
    EXPECT_NEAR(rho / neckRoot(Qc, omega1, s->XL1, 0), 1, NeckTolerance);
    const double justBeyond = std::nextafter(s->XL1, 1.0);
    rho = 0.1;
    ASSERT_TRUE(NeckShape(*s, rho, 0, justBeyond, 0, 0, 2));
    EXPECT_NEAR(rho / neckRoot(Qc, omega2, justBeyond, 0), 1, NeckTolerance);
    // The two equipotentials are far enough apart for the test to tell them apart.
    ASSERT_GT(neckRoot(Qc, omega2, s->XL1, 0) / neckRoot(Qc, omega1, s->XL1, 0),
              1 + 10 * NeckTolerance);
}

TEST(NeckShape2, RecommendedRadiusPutsStar2sPoleOnStar1sEquipotential) {
    // Equal stars: both poles on one equipotential, so the answer is the common radius.
    for (double rp : {0.3, 0.36, 0.42}) {
        auto s = binary(1, rp, rp);
        double back = 0;
        StarShape(*s, 1, 0, 0, back, 0, 0, 0,
                  true);  // the refresh's "r1(back)" leaves QEff and PoleR
        double rho = rp;
        ASSERT_TRUE(NeckShape2(*s, rho, 0, 1, 0, 0, 0));
        EXPECT_NEAR(rho, rp, 1e-6);
    }

    // Unequal stars: the root of star 2's polar equipotential at star 1's pole
    // potential, with the mass ratio and pole of star 1's last solve even after
    // the parameters change.
    const double q = 0.47, r1p = 0.422;
    auto s = binary(q, r1p, 0.25);
    double back = 0;
    StarShape(*s, 1, 0, 0, back, 0, 0, 0, true);
    s->R1Pole = 0.3;
    s->QratioText = "2";
    const double omega1 = star1PolePotential(q, r1p);
    const double ref =
        bisect([&](double r) { return star2PolePotential(q, r) - omega1; }, 0.05, 0.9);
    double rho = r1p;
    ASSERT_TRUE(NeckShape2(*s, rho, 0, 1, 0, 0, 0));
    EXPECT_NEAR(rho / ref, 1, NeckTolerance);
    EXPECT_EQ(*s->NeckCache.find(0, 0, 0), rho);
}

// The solvers keep their iterate in SurfRadius, so a caller may not hand them
// SurfRadius as the neck radius: builds with assertions stop there.
TEST(NeckShapeDeathTest, TheNeckRadiusMayNotBeSurfRadius) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CaptionRecorder ui;
    auto s = binary(0.47, 0.3, 0.25, &ui);
    EXPECT_DEBUG_DEATH(NeckShape(*s, s->SurfRadius, 0, 0.2, 0, 0, 1), "must not be SurfRadius");
    EXPECT_DEBUG_DEATH(NeckShape2(*s, s->SurfRadius, 0, 1, 0, 0, 0), "must not be SurfRadius");
}

TEST(NeckShape, CachedRadiiAreServedAndFailuresKeepRhoAndTheCache) {
    CaptionRecorder ui;
    auto s = binary(0.47, 0.3, 0.25, &ui);  // detached: no neck reaches the middle

    *s->NeckCache.find(2, 3, 4) = 0.2;
    s->IterCount = -1;
    double rho = 0.9;
    ASSERT_TRUE(NeckShape(*s, rho, 0, 0.5, 2, 3, 4));
    EXPECT_EQ(rho, 0.2);
    EXPECT_EQ(s->IterCount, -1);

    // Star 1's surface ends before ZC = 0.5: the iterate drops to 0 and the solve fails.
    ASSERT_LT(neckRoot(0.47, star1PolePotential(0.47, 0.3), 0.5, 0), 0);
    rho = 0.3;
    EXPECT_FALSE(NeckShape(*s, rho, 0, 0.5, 1, 1, 1));
    EXPECT_EQ(rho, 0.3);
    EXPECT_EQ(*s->NeckCache.find(1, 1, 1), 0);
    EXPECT_TRUE(ui.captions.empty());

    // Before the first refresh there is no cache to look in.
    auto fresh = std::make_unique<SimState>();
    rho = 0.4;
    EXPECT_FALSE(NeckShape(*fresh, rho, 0, 0.2, 0, 0, 1));
    EXPECT_FALSE(NeckShape2(*fresh, rho, 0, 1, 0, 0, 0));
    EXPECT_EQ(rho, 0.4);
}

// Star 2 far over its lobe: in the orbital plane at ZC = 0.85 the potential stays
// above star 2's pole potential at every distance, so the solve cannot settle.
constexpr double Qo = 0.2, R1o = 0.4, R2o = 0.46, ZCo = 0.85;

TEST(NeckShape, ASolveThatDoesNotSettleGivesAndStoresZero) {
    auto s = binary(Qo, R1o, R2o);
    ASSERT_LT(neckRoot(Qo, star2PolePotential(Qo, R2o), ZCo, HalfPi), 0);

    double rho = R1o;
    ASSERT_TRUE(NeckShape(*s, rho, HalfPi, ZCo, 3, 3, 1));
    EXPECT_EQ(s->IterCount, 50);
    EXPECT_EQ(rho, 0);
    EXPECT_EQ(*s->NeckCache.find(3, 3, 1), 0);
    s->IterCount = -1;
    rho = R1o;
    ASSERT_TRUE(NeckShape(*s, rho, HalfPi, ZCo, 3, 3, 1));
    EXPECT_EQ(s->IterCount, 50);  // the empty slot is solved again
}

TEST(NeckShape, CaptionShowsEachNewLargestIterationCountOnly) {
    CaptionRecorder ui;
    auto s = binary(Qo, R1o, R2o, &ui);

    double rho = R1o;
    ASSERT_TRUE(NeckShape(*s, rho, 0, 0.3, 0, 1, 1));
    const double first = s->IterCount;
    ASSERT_GT(first, 1);
    ASSERT_EQ(ui.captions.size(), 1u);
    EXPECT_EQ(ui.captions[0],
              formatGeneral(first) + " " + formatGeneral(s->PrevRadius) + " " + formatGeneral(rho));
    EXPECT_EQ(s->MaxIter, first);

    rho = R1o;
    ASSERT_TRUE(NeckShape(*s, rho, 0, 0.3, 0, 2, 1));   // the same count again
    ASSERT_TRUE(NeckShape(*s, rho, 0, 0.31, 0, 3, 1));  // chained from its neighbour: fewer
    ASSERT_LT(s->IterCount, first);
    EXPECT_EQ(ui.captions.size(), 1u);

    rho = R1o;
    ASSERT_TRUE(NeckShape(*s, rho, HalfPi, ZCo, 0, 4, 1));
    ASSERT_EQ(ui.captions.size(), 2u);
    EXPECT_EQ(ui.captions[1], "50 " + formatGeneral(s->PrevRadius) + " 0");
    EXPECT_EQ(s->MaxIter, 50);
}

}  // namespace
}  // namespace orv
