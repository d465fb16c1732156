// Folding, the epoch of primary minimum, binning and the period search, on
// synthetic eclipsing-binary series whose period and epoch are known.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "photometry/folding.h"
#include "photometry/period_search.h"

namespace orv {
namespace {

constexpr double TwoPi = 6.283185307179586;

// An eclipsing binary in magnitudes: two Gaussian dips, primary of depth d1 at
// phase 0 and secondary of depth d2 at 0.5, each of width 0.03 cycles.
double eclipsingMagnitude(double phase, double d1, double d2) {
    auto dip = [](double x) {
        x -= std::floor(x + 0.5);
        return std::exp(-0.5 * (x / 0.03) * (x / 0.03));
    };
    return 12 + d1 * dip(phase) + d2 * dip(phase - 0.5);
}

// n observations at random times over span days from t0, with Gaussian noise.
TimeSeries synthetic(double period, double epoch, double d1, double d2, int n, double span, double noise,
                     unsigned seed) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> when(0, span);
    std::normal_distribution<double> scatter(0, noise);
    TimeSeries s;
    for (int k = 0; k < n; ++k) {
        const double t = 2455000 + when(rng);
        s.time.push_back(t);
        s.value.push_back(eclipsingMagnitude(FoldPhase(t, period, epoch), d1, d2) + scatter(rng));
    }
    return s;
}

TEST(Folding, PhasesAndTheirRangeByHand) {
    const struct {
        double t, p, t0, phase;
    } cases[] = {{10, 2, 10, 0}, {11, 2, 10, 0.5}, {9.5, 2, 10, 0.75}, {30.5, 2, 10, 0.25}, {-1, 4, 0, 0.75}};
    for (const auto& c : cases) EXPECT_NEAR(FoldPhase(c.t, c.p, c.t0), c.phase, 1e-12) << c.t;
    // A time a rounding error short of a whole cycle still lies in [0, 1).
    const double p = FoldPhase(std::nextafter(10.0, 0.0), 2, 0);
    EXPECT_GE(p, 0);
    EXPECT_LT(p, 1);
}

TEST(Folding, BinsAverageWeightedByErrors) {
    const FoldedPoint points[] = {{0.05, 10, 0.1}, {0.07, 11, 0.2}, {0.55, 12, 0.1}};
    const std::vector<FoldedPoint> bins = BinFolded(points, 2);
    ASSERT_EQ(bins.size(), 2u);
    // Weights 100 and 25: mean (1000 + 275) / 125 = 10.2, error 1/sqrt(125).
    EXPECT_NEAR(bins[0].value, 10.2, 1e-12);
    EXPECT_NEAR(bins[0].phase, (100 * 0.05 + 25 * 0.07) / 125, 1e-12);
    EXPECT_NEAR(bins[0].error, 1 / std::sqrt(125.0), 1e-12);
    EXPECT_NEAR(bins[1].value, 12, 1e-12);
    // Without errors: plain means, the standard error of the mean.
    const FoldedPoint plain[] = {{0.1, 1, 0}, {0.2, 3, 0}};
    const std::vector<FoldedPoint> one = BinFolded(plain, 1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_NEAR(one[0].value, 2, 1e-12);
    EXPECT_NEAR(one[0].error, 1, 1e-12);  // s = sqrt 2, s / sqrt 2
    EXPECT_TRUE(BinFolded(plain, 0).empty());
}

TEST(Folding, EpochOfPrimaryMinimumOnAKnownSeries) {
    const double period = 0.7234567, epoch = 2455000.1234;
    const TimeSeries s = synthetic(period, epoch, 0.5, 0.2, 600, 400, 0.01, 7);
    const EpochResult e = EpochOfPrimaryMinimum(s, period);
    ASSERT_TRUE(e.found);
    // The epoch lands in some cycle: its phase against the truth is 0.
    double off = (e.epoch - epoch) / period;
    off -= std::round(off);
    EXPECT_LT(std::abs(off), 0.002) << "epoch " << e.epoch;
    // And near the middle of the series.
    EXPECT_LT(std::abs(e.epoch - (2455000 + 200)), period);
    // The folded curve then has its deepest point at phase 0.
    const std::vector<FoldedPoint> bins = BinFolded(Fold(s, period, e.epoch), 50);
    const auto deepest =
        std::max_element(bins.begin(), bins.end(), [](auto& a, auto& b) { return a.value < b.value; });
    EXPECT_TRUE(deepest->phase < 0.03 || deepest->phase > 0.97) << deepest->phase;
}

TEST(PeriodSearch, FindsTheOrbitalPeriodOfUnequalAndEqualMinima) {
    const double period = 0.8765432;
    // Unequal minima: the dispersion is least at the orbital period itself.
    const TimeSeries algol = synthetic(period, 2455000.3, 0.5, 0.15, 300, 800, 0.01, 11);
    const PeriodSearchResult a = FindPeriod(algol);
    ASSERT_TRUE(a.found);
    EXPECT_NEAR(a.periodDays, period, 2e-6);
    EXPECT_FALSE(a.doubled);
    EXPECT_EQ(a.frequencies.size(), a.theta.size());
    ASSERT_FALSE(a.peaks.empty());
    EXPECT_LT(a.peaks.front().theta, 0.2);

    // Equal minima fold onto each other at half the period; the check at
    // twice the best period gives the orbit back, flagged.
    const TimeSeries wuma = synthetic(period, 2455000.3, 0.4, 0.4, 300, 800, 0.01, 12);
    const PeriodSearchResult w = FindPeriod(wuma);
    ASSERT_TRUE(w.found);
    EXPECT_NEAR(w.periodDays, period, 4e-6);
    EXPECT_TRUE(w.doubled);
    EXPECT_NEAR(w.peaks.front().periodDays, period / 2, 2e-5);  // the binned statistic, coarser
}

TEST(PeriodSearch, TooFewPointsFindNothing) {
    const TimeSeries s = synthetic(1.0, 0, 0.5, 0.1, 9, 50, 0.01, 3);
    EXPECT_FALSE(FindPeriod(s).found);
}

}  // namespace
}  // namespace orv
