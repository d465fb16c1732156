// The optimiser, its starts and the uncertainties, on a model whose light is
// known exactly: two uniform discs (spheres without limb darkening) on a
// circular orbit, their overlap the lens area of two circles.
#include "photometry/optimiser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "photometry/fit_measures.h"

namespace orv {
namespace {

constexpr double Pi = 3.141592653589793;

// Area common to circles of radii a and b whose centres are d apart.
double overlapArea(double d, double a, double b) {
    if (d >= a + b) return 0;
    if (d <= std::abs(a - b)) return Pi * std::min(a, b) * std::min(a, b);
    const double alpha = std::acos((d * d + a * a - b * b) / (2 * d * a));
    const double beta = std::acos((d * d + b * b - a * a) / (2 * d * b));
    return a * a * (alpha - std::sin(2 * alpha) / 2) + b * b * (beta - std::sin(2 * beta) / 2);
}

// Flux of discs of radii r1, r2 (separations) and surface brightness 1 and J,
// at inclination i (degrees); star 2 in front at phase 0.
double discFlux(double phase, double inclDeg, double r1, double r2, double J) {
    const double a = 2 * Pi * phase, ci = std::cos(inclDeg * Pi / 180);
    const double d = std::sqrt(std::sin(a) * std::sin(a) + ci * ci * std::cos(a) * std::cos(a));
    const double lost = overlapArea(d, r1, r2);
    return Pi * r1 * r1 + J * Pi * r2 * r2 - (std::cos(a) > 0 ? 1.0 : J) * lost;
}

struct Synthetic {
    std::vector<double> phase, mag, error;
};

Synthetic observe(const double truth[4], int n, double noise, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> scatter(0, noise);
    Synthetic s;
    for (int k = 0; k < n; ++k) {
        const double p = (k + 0.5) / n;
        s.phase.push_back(p);
        s.mag.push_back(10 - 2.5 * std::log10(discFlux(p, truth[0], truth[1], truth[2], truth[3])) + scatter(rng));
        s.error.push_back(noise);
    }
    return s;
}

CostFunction chiSquaredOf(const Synthetic& s) {
    return [&s](std::span<const double> x) {
        std::vector<double> f;
        for (double p : s.phase) f.push_back(discFlux(p, x[0], x[1], x[2], x[3]));
        const MeasureResult r = MeasureFit(s.mag, s.error, f, 4);
        return r.valid ? r.chiSquared : HUGE_VAL;
    };
}

const BoundedParameter DiscParameters[] = {
    {"incl", 84, 70, 90, 1}, {"r1", 0.25, 0.05, 0.45, 0.01}, {"r2", 0.2, 0.05, 0.45, 0.01}, {"J", 0.5, 0.05, 2, 0.05}};

TEST(Optimiser, RecoversTheDiscsWithHonestUncertainties) {
    const double truth[4] = {87, 0.3, 0.18, 0.4};
    const Synthetic s = observe(truth, 400, 0.01, 2026);
    const CostFunction chi2 = chiSquaredOf(s);
    const std::vector<StartOutcome> starts = RunStarts(DiscParameters, chi2, 3, OptimiserOptions{}, 3);
    const StartOutcome best = MergeStarts(starts);
    ASSERT_EQ(best.x.size(), 4u);
    const Uncertainties u = CurvatureUncertainties(DiscParameters, chi2, best.x, 400, 5);
    ASSERT_TRUE(u.valid);
    for (int i = 0; i < 4; ++i) {
        EXPECT_LT(std::abs(best.x[i] - truth[i]), 3 * u.sigma[i])
            << DiscParameters[i].name << " fitted " << best.x[i] << " +- " << u.sigma[i] << ", truth " << truth[i];
        EXPECT_GT(u.sigma[i], 0);
        EXPECT_NEAR(u.correlation[i][i], 1, 1e-9);
    }
    // 1 % noise: the reduced chi-squared of the best fit is near 1.
    EXPECT_NEAR(best.cost / (400 - 5), 1, 0.2);
    // Each start's outcome depends on its number alone.
    const StartOutcome again = RunStart(DiscParameters, chi2, 2, OptimiserOptions{});
    EXPECT_EQ(again.x, starts[2].x);
    EXPECT_EQ(again.cost, starts[2].cost);
}

TEST(Optimiser, CurvatureUncertaintiesOfAStraightLine) {
    // chi^2 of y = a + b x with unit errors at x = -1, 0, 1 and residuals that
    // give chi^2_min = n - p: the covariance is (X^T X)^-1 = diag(1/3, 1/2).
    const double xs[] = {-1, 0, 1}, ys[] = {1, 0, 1};  // best line y = 2/3, chi^2 = 2/3
    const BoundedParameter line[] = {{"a", 0, -10, 10, 1}, {"b", 0, -10, 10, 1}};
    const CostFunction chi2 = [&](std::span<const double> p) {
        double c = 0;
        for (int k = 0; k < 3; ++k) c += std::pow(ys[k] - p[0] - p[1] * xs[k], 2);
        return c;
    };
    const StartOutcome best = RunStart(line, chi2, 0, OptimiserOptions{});
    EXPECT_NEAR(best.x[0], 2.0 / 3, 1e-5);
    EXPECT_NEAR(best.x[1], 0, 1e-5);
    const Uncertainties u = CurvatureUncertainties(line, chi2, best.x, 3, 2);
    ASSERT_TRUE(u.valid);
    // Scaled by chi^2 / (n - p) = 2/3.
    EXPECT_NEAR(u.sigma[0], std::sqrt(2.0 / 3 / 3), 1e-6);
    EXPECT_NEAR(u.sigma[1], std::sqrt(2.0 / 3 / 2), 1e-6);
    EXPECT_NEAR(u.correlation[0][1], 0, 1e-6);
}

// A curved valley with a known profile: chi^2 = 98 + ((y - x^2)/a)^2 + x^2
// with a = 0.1, from 100 points and 2 free parameters (reduced chi^2 1, so the
// two-sigma rise is 4). By hand: the profile of x is x^2 (y follows x^2), so
// x has sigma 1 each way; the profile of y is (y/a)^2 below 0 and
// y - a^2/4 above a^2/2 (x follows sqrt y), so y's two-sigma interval is
// -2a .. 4 + a^2/4: sigma 0.1 below and 2.00125 above. The curvature, from
// steps of a few tenths, states about 0.24 for x and 0.1 each way for y: too
// narrow for x, and for y above by a factor 20.
TEST(Optimiser, ProfileIntervalsFollowACurvedValley) {
    const double a = 0.1;
    const CostFunction chi2 = [a](std::span<const double> v) {
        const double w = (v[1] - v[0] * v[0]) / a;
        return 98 + w * w + v[0] * v[0];
    };
    for (double yUpper : {10.0, 2.0}) {
        const std::vector<BoundedParameter> params{{"x", 0, -5, 5, 0.1, 0}, {"y", 0, -1, yUpper, 0.1, 0}};
        const std::vector<double> x0{0, 0};
        const Uncertainties c = CurvatureUncertainties(params, chi2, x0, 100, 2);
        ASSERT_TRUE(c.valid);
        EXPECT_LT(c.sigma[0], 0.5);
        EXPECT_NEAR(c.sigma[1], 0.1, 0.01);
        const Uncertainties p = ProfileUncertainties(params, chi2, x0, 100, 2, c);
        ASSERT_TRUE(p.valid);
        EXPECT_NEAR(p.below[1], 0.1, 0.005);
        EXPECT_FALSE(p.belowAtBound[1]);
        if (yUpper > 5) {
            EXPECT_NEAR(p.below[0], 1, 0.03);
            EXPECT_NEAR(p.above[0], 1, 0.03);
            EXPECT_NEAR(p.above[1], 2.00125, 0.03);
            EXPECT_FALSE(p.aboveAtBound[1]);
        } else {
            // The profile rises only by 2 at the bound y = 2: the interval ends
            // there. x's profile, y held below 2, is x^2 + ((x^2 - 2)/a)^2
            // beyond x^2 = 2, which rises by 4 at |x| = 1.4617.
            EXPECT_NEAR(p.below[0], 0.5 * 1.4617, 0.01);
            EXPECT_TRUE(p.aboveAtBound[1]);
            EXPECT_DOUBLE_EQ(p.above[1], 1);
        }
    }
}

// Honest uncertainties: over 100 seeded draws of 4 % noise on a nearly
// edge-on pair (88.5 degrees, within a sigma or so of the bound at 90, where
// the light depends on cos^2 i and chi^2 is far from quadratic in i), each
// fitted parameter lies within 2 stated sigma (on the truth's side) of the
// truth in about 95 of the draws when the errors are honest; 90 is 2.5
// standard deviations of the binomial below that. The curvature there is not
// even positive definite in some draws.
TEST(Optimiser, ProfileUncertaintiesCoverTheTruth) {
    const double truth[4] = {88.5, 0.3, 0.18, 0.4};
    const int draws = 100, points = 100;
    int covered[4] = {0, 0, 0, 0};
    for (int d = 0; d < draws; ++d) {
        const Synthetic s = observe(truth, points, 0.04, 500 + static_cast<unsigned>(d));
        const CostFunction chi2 = chiSquaredOf(s);
        std::vector<BoundedParameter> params(std::begin(DiscParameters), std::end(DiscParameters));
        for (int i = 0; i < 4; ++i) params[static_cast<std::size_t>(i)].start = truth[i];
        const StartOutcome best = RunStart(params, chi2, 0, OptimiserOptions{});
        const Uncertainties c = CurvatureUncertainties(params, chi2, best.x, points, 5);
        const Uncertainties u = ProfileUncertainties(params, chi2, best.x, points, 5, c);
        ASSERT_TRUE(u.valid);
        for (int i = 0; i < 4; ++i) {
            const double off = truth[i] - best.x[static_cast<std::size_t>(i)];
            covered[i] += std::abs(off) <= 2 * (off > 0 ? u.above[static_cast<std::size_t>(i)] : u.below[static_cast<std::size_t>(i)]);
        }
    }
    for (int i = 0; i < 4; ++i) EXPECT_GE(covered[i], 90) << DiscParameters[i].name;
}

// Two valleys of the same depth, x = 0 and x = 3: chi^2 = 98 + min(x^2,
// (x - 3)^2) / 0.01 + y^2. The profile's local re-minimisations about x = 0
// see only the first (sigma 0.1 in x); given the other start's end, inside
// the rise, the interval reaches it (1.5 above).
TEST(Optimiser, ProfileIntervalsHoldAnotherMinimumOfTheStarts) {
    const CostFunction chi2 = [](std::span<const double> v) {
        return 98 + std::min(v[0] * v[0], (v[0] - 3) * (v[0] - 3)) / 0.01 + v[1] * v[1];
    };
    const std::vector<BoundedParameter> params{{"x", 0, -5, 5, 0.1, 0}, {"y", 0, -5, 5, 0.1, 0}};
    const std::vector<double> x0{0, 0};
    const Uncertainties c = CurvatureUncertainties(params, chi2, x0, 100, 2);
    const Uncertainties local = ProfileUncertainties(params, chi2, x0, 100, 2, c);
    ASSERT_TRUE(local.valid);
    EXPECT_NEAR(local.above[0], 0.1, 0.005);
    StartOutcome other;
    other.x = {3, 0.5};
    other.cost = chi2(other.x);
    StartOutcome far;  // a minimum outside the rise widens nothing
    far.x = {-4, 0};
    far.cost = 140;
    const std::vector<StartOutcome> ends{other, far};
    const Uncertainties both = ProfileUncertainties(params, chi2, x0, 100, 2, c, 60, nullptr, ends);
    EXPECT_NEAR(both.above[0], 1.5, 1e-12);
    EXPECT_NEAR(both.below[0], 0.1, 0.005);
    EXPECT_NEAR(both.above[1], 1, 0.03);  // y's own interval, +-2, holds 0.5 already
}

TEST(Optimiser, StopKeepsTheBestSoFar) {
    const double truth[4] = {87, 0.3, 0.18, 0.4};
    const Synthetic s = observe(truth, 200, 0.01, 7);
    const CostFunction chi2 = chiSquaredOf(s);
    std::atomic<bool> stop{false};
    double lowest = HUGE_VAL;
    int seen = 0;
    const CostFunction watched = [&](std::span<const double> x) {
        const double c = chi2(x);
        lowest = std::min(lowest, c);
        if (++seen == 40) stop = true;  // the user presses Stop
        return c;
    };
    const StartOutcome o = RunStart(DiscParameters, watched, 0, OptimiserOptions{}, &stop);
    EXPECT_EQ(o.stopReason, "stopped");
    EXPECT_EQ(o.evaluations, 40);
    EXPECT_EQ(o.cost, lowest);
    EXPECT_EQ(chi2(o.x), lowest);
}

TEST(Optimiser, StartPointsLieOnTheCoarseGridAndRepeat) {
    for (int k = 1; k < 6; ++k) {
        const std::vector<double> x = StartPoint(DiscParameters, k, 99);
        EXPECT_EQ(x, StartPoint(DiscParameters, k, 99));
        for (std::size_t i = 0; i < x.size(); ++i) {
            const double level = (x[i] - DiscParameters[i].lower) / (DiscParameters[i].upper - DiscParameters[i].lower);
            EXPECT_TRUE(std::abs(level - 1.0 / 6) < 1e-12 || std::abs(level - 0.5) < 1e-12 ||
                        std::abs(level - 5.0 / 6) < 1e-12)
                << level;
        }
    }
    EXPECT_EQ(StartPoint(DiscParameters, 0, 99), (std::vector<double>{84, 0.25, 0.2, 0.5}));
}

}  // namespace
}  // namespace orv
