// Star surface radii: the cache rules of StarShape, its radii against
// independent roots of the equipotential through each pole, the L1 fallback
// and facing-side limit of an over-filling star, and the single spinning star.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "roche/roche_potential.h"
#include "roche/star_shape.h"
#include "tests/unit/roche_test_support.h"

namespace orv {
namespace {

using namespace rocheref;

double solve(SimState& s, int starNum, double phi, double theta, bool force = true) {
    double r = -7;
    StarShape(s, starNum, phi, theta, r, 1, 2, 3, force);
    return r;
}

TEST(StarShape, ServesNonZeroCachedRadiiAndSolvesZeroOrForcedSlots) {
    auto s = binary(0.47, 0.35, 0.25);
    double* slot = s->ShapeCache.find(1, 2, 3, 1);
    ASSERT_NE(slot, nullptr);

    const double solved = solve(*s, 1, 0.3, 1.0, false);  // a 0 slot is solved and stored
    EXPECT_NEAR(solved, starRoot(0.47, star1PolePotential(0.47, 0.35), 1, 0.3, 1.0), 1e-3 * solved);
    EXPECT_EQ(*slot, solved);

    *slot = 0.123;
    s->IterCount = -1;
    EXPECT_EQ(solve(*s, 1, 0.3, 1.0, false), 0.123);
    EXPECT_EQ(s->IterCount, -1);  // nothing solved
    EXPECT_EQ(solve(*s, 1, 0.3, 1.0, true), solved);
    EXPECT_EQ(*slot, solved);

    // Before the first refresh there is no cache, and a key outside it fails
    // the same way: nothing is solved and the radius keeps its value.
    auto fresh = std::make_unique<SimState>();
    double r = 0.77;
    StarShape(*fresh, 1, 0, 0, r, 0, 0, 0, true);
    EXPECT_EQ(r, 0.77);
    StarShape(*s, 1, 0, 0, r, 99, 0, 0, true);
    EXPECT_EQ(r, 0.77);
}

// Every solved radius lies on the equipotential through the star's own pole,
// within the solver's relative tolerance of 1e-3.
TEST(StarShape, RadiiLieOnTheEquipotentialThroughThePole) {
    const double q = 0.47, r1p = 0.35, r2p = 0.25;  // both well inside their lobes
    auto s = binary(q, r1p, r2p);
    const struct {
        double phi, theta;
    } directions[] = {{0, 0}, {0, HalfPi}, {0, Pi}, {0, 4.0}, {0.6, 1.0}, {-0.4, 2.5}, {1.2, 3.0}};
    for (int star : {1, 2}) {
        const double omegaPole =
            star == 1 ? star1PolePotential(q, r1p) : star2PolePotential(q, r2p);
        for (const auto& d : directions) {
            const double r = solve(*s, star, d.phi, d.theta);
            const double ref = starRoot(q, omegaPole, star, d.phi, d.theta);
            EXPECT_NEAR(r / ref, 1, 1e-3)
                << "star " << star << " phi " << d.phi << " theta " << d.theta;
            EXPECT_LT(s->IterCount, 20);
        }
    }
}

TEST(StarShape, PolesGiveThePolarRadiusAfterOneStep) {
    auto s = binary(0.47, 0.35, 0.25);
    for (int star : {1, 2})
        for (double phi : {HalfPi, -HalfPi}) {
            EXPECT_NEAR(solve(*s, star, phi, 0.7), star == 1 ? 0.35 : 0.25, 1e-12);
            EXPECT_EQ(s->IterCount, 1);
        }
}

TEST(StarShape, EqualStarsAreMirrorImages) {
    auto s = binary(1, 0.33, 0.33);
    for (double phi : {0.0, 0.5, -1.0})
        for (double theta : {0.0, 0.8, HalfPi, 2.5, Pi}) {
            const double r1 = solve(*s, 1, phi, theta);
            EXPECT_NEAR(solve(*s, 2, phi, theta + Pi), r1, 1e-12) << phi << " " << theta;
        }
}

// A contact system: both poles lie below the critical potential, so the
// surfaces are open towards the companion.
TEST(StarShape, OverFillingStarsStopAtL1TowardsTheCompanion) {
    const double q = 0.47, r1p = 0.43, r2p = 0.31;
    auto s = binary(q, r1p, r2p);
    const double omegaL1 = criticalPotential(q), xl1 = l1Distance(q);
    ASSERT_LT(star1PolePotential(q, r1p), omegaL1);
    ASSERT_LT(star2PolePotential(q, r2p), omegaL1);

    EXPECT_NEAR(solve(*s, 1, 0, Pi), xl1, 1e-6);  // "point" of each star
    EXPECT_NEAR(solve(*s, 2, 0, 0), 1 - xl1, 1e-6);
    EXPECT_EQ(solve(*s, 1, 0, Pi), s->XL1);
    EXPECT_EQ(solve(*s, 2, 0, 0), 1 - s->XL1);

    // "side" and "back" still converge on the pole's equipotential.
    for (int star : {1, 2}) {
        const double omegaPole =
            star == 1 ? star1PolePotential(q, r1p) : star2PolePotential(q, r2p);
        for (double theta : {HalfPi, star == 1 ? 0.0 : Pi}) {
            const double r = solve(*s, star, 0, theta);
            EXPECT_LT(s->IterCount, 20) << "star " << star << " theta " << theta;
            EXPECT_NEAR(r / starRoot(q, omegaPole, star, 0, theta), 1, 1e-3) << "star " << star;
        }
    }
}

TEST(StarShape, FacingSideRadiiBeyondL1AreHeldAtL1sDistanceAboutTheAxis) {
    // A deeply over-filling star 1 whose iteration settles beyond L1's distance
    // at this latitude on the facing side.
    const double q = 0.2, phi = 0.25;
    auto s = binary(q, 0.54, 0.2);
    const double r = solve(*s, 1, phi, Pi);
    EXPECT_LT(s->IterCount, 20);
    EXPECT_NEAR(r, l1Distance(q) / std::cos(phi), 1e-6);
    EXPECT_GT(r, s->XL1);
}

TEST(StarShape, FacingSideLimitNeverLengthensARadius) {
    // A polar radius beyond L1's distance: at the pole cos(Phi) is nearly 0, and
    // L1's distance / cos(Phi) would put the point 1e15 separations away.
    const double q = 0.47;
    auto s = binary(q, 0.65, 0.2);
    ASSERT_GT(0.65, s->XL1);
    const double pole = solve(*s, 1, HalfPi, Pi);
    EXPECT_NEAR(pole, 0.65, 1e-9);
    // Where the bound is shorter than the radius it still applies (Phi = 0).
    const double point = solve(*s, 1, 0, Pi);
    EXPECT_LE(point, s->XL1 + 1e-12);
}

struct CaptionRecorder : UiPort {
    int calls = 0;
    std::string text;
    Color color = 0;
    void SetFrameCaption(StarFrame frame, const std::string& t, Color c) override {
        ++calls;
        EXPECT_EQ(frame, StarFrame::FrameStar1);
        text = t;
        color = c;
    }
};

// K = 2 pi^2 R^3 / (G M P^2) for one solar mass and radius; the equator solves
// 1/x + K x^2 = 1, which has a root only for K <= 4/27.
double spinK(double days) {
    const double P = days * 86400;
    return 2 * Pi * Pi * 6.95e8 * 6.95e8 * 6.95e8 / (6.672e-11 * 1.989e30 * P * P);
}

TEST(StarSpinRadius, PoleEquatorAndTheUnstableMark) {
    CaptionRecorder ui;
    auto s = std::make_unique<SimState>();
    s->Ui = &ui;
    double x = 0;

    s->SpinPeriod = 0.3 * 86400;
    StarSpinRadius(*s, HalfPi, x);
    EXPECT_EQ(x, 1);
    const double k = spinK(0.3);
    const double ref = bisect([k](double v) { return 1 / v + k * v * v - 1; }, 1, 1.5);
    StarSpinRadius(*s, 0, x);
    EXPECT_NEAR(x / ref, 1, 1e-2);  // tolerance of this solver
    EXPECT_NEAR(x, 1.1, 0.01);
    EXPECT_EQ(ui.calls, 0);

    ASSERT_GT(spinK(0.21), 4.0 / 27);
    s->SpinPeriod = 0.21 * 86400;
    StarSpinRadius(*s, 0, x);
    EXPECT_EQ(s->IterCount, 10);
    EXPECT_EQ(ui.calls, 1);
    EXPECT_EQ(ui.text, " Star 1 - Unstable ");
    EXPECT_EQ(ui.color, Rgb(255, 0, 0));

    // A period never set fails every step: the radius stands and the loop ends as converged.
    s->SpinPeriod = 0;
    x = 0.8;
    StarSpinRadius(*s, 0.5, x);
    EXPECT_EQ(x, 0.8);
    EXPECT_EQ(s->IterCount, 1);
    EXPECT_EQ(ui.calls, 1);
}

}  // namespace
}  // namespace orv
