// The fit measures on cases worked by hand.
#include "photometry/fit_measures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orv {
namespace {

TEST(FitMeasures, RmsAndChiSquaredWithTheZeroPointFree) {
    // Model fluxes 1, 10, 100 are magnitudes 0, -2.5, -5. Observations 10 +
    // those + (0.1, -0.1, 0): the zero point is 10, residuals 0.1, -0.1, 0.
    const double flux[] = {1, 10, 100};
    const double m[] = {10.1, 7.4, 5.0};
    const MeasureResult r = MeasureFit(m, {}, flux, 1);
    ASSERT_TRUE(r.valid);
    EXPECT_NEAR(r.zeroPoint, 10, 1e-12);
    EXPECT_NEAR(r.rms, std::sqrt(0.02 / 3), 1e-12);
    EXPECT_NEAR(r.residuals[0], 0.1, 1e-12);
    EXPECT_NEAR(r.residuals[1], -0.1, 1e-12);
    EXPECT_NEAR(r.chiSquared, 0.02, 1e-12);
    EXPECT_NEAR(r.reducedChiSquared, 0.02 / (3 - 2), 1e-12);

    // With errors 0.1, 0.1, 0.05 the zero point is the weighted mean of the
    // differences 10.1, 9.9, 10.0 (weights 100, 100, 400): 10; chi^2 = 1 + 1 + 0.
    const double e[] = {0.1, 0.1, 0.05};
    const MeasureResult w = MeasureFit(m, e, flux, 0);
    EXPECT_NEAR(w.zeroPoint, 10, 1e-12);
    EXPECT_NEAR(w.chiSquared, 2, 1e-9);
    EXPECT_NEAR(w.reducedChiSquared, 1, 1e-9);

    // Scaling the model flux moves only the zero point.
    const double scaled[] = {3, 30, 300};
    const MeasureResult s = MeasureFit(m, {}, scaled, 1);
    EXPECT_NEAR(s.rms, r.rms, 1e-12);
    EXPECT_NEAR(s.zeroPoint, 10 + 2.5 * std::log10(3.0), 1e-12);

    // A flux that is not positive has no magnitude: no result.
    const double dark[] = {1, 0, 1};
    EXPECT_FALSE(MeasureFit(m, {}, dark).valid);
    EXPECT_TRUE(std::isnan(MeasureValue(MeasureFit(m, {}, dark), FitMeasure::Rms)));
}

TEST(FitMeasures, FreePhaseOffsetFindsTheShift) {
    // The model flux 2 + cos(2 pi phi); the observations are that model
    // shifted by 0.013 cycles, in magnitudes: the offset comes back, the RMS 0.
    auto model = [](std::span<const double> phases) {
        std::vector<double> f;
        for (double p : phases) f.push_back(2 + std::cos(6.283185307179586 * p));
        return f;
    };
    std::vector<double> phases, m;
    for (int k = 0; k < 200; ++k) {
        const double p = k / 200.0;
        phases.push_back(p);
        m.push_back(20 - 2.5 * std::log10(2 + std::cos(6.283185307179586 * (p + 0.013))));
    }
    const MeasureResult r = MeasureFitWithPhaseOffset(phases, m, {}, model, FitMeasure::Rms, 0.05, 2000);
    ASSERT_TRUE(r.valid);
    EXPECT_NEAR(r.phaseOffset, 0.013, 1e-4);
    EXPECT_LT(r.rms, 1e-4);
    EXPECT_NEAR(r.zeroPoint, 20, 1e-3);
}

TEST(FitMeasures, NamesReadBackAndPointToPointScatter) {
    for (FitMeasure m : {FitMeasure::RelativeError, FitMeasure::Rms, FitMeasure::ChiSquared})
        EXPECT_EQ(FitMeasureFromName(FitMeasureName(m)), m);
    EXPECT_FALSE(FitMeasureFromName("chi"));
    // Alternating +-a: neighbouring differences 2a, the scatter a sqrt 2.
    const double v[] = {1, -1, 1, -1, 1};
    EXPECT_NEAR(PointToPointScatter(v), std::sqrt(2.0), 1e-12);
}

}  // namespace
}  // namespace orv
