// The error-grid file read back, its best cell and its tidy form, and the RMS
// measure of the loaded observed curve against its model frames.
#include "photometry/error_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/sim_state.h"
#include "photometry/observed_measure.h"

namespace orv {
namespace {

// A 2 x 3 grid as the search writes it, with the measure line and a point
// whose comparison had no result.
constexpr const char* GridFile =
    "------------------------12/22/2026 19:00:00----------------------------\r\n"
    "q,i,r1,r2,T1,T2,w1,w2,N,Parameter #1 (y),Parameter #2 (x)\r\n"
    "Measure: RMS of the residuals in magnitudes, zero point free\r\n"
    "0.47,80,0.422,0.298,5250,5250,0.5,0.5,10,Inclination,Mass Ratio\r\n"
    "\r\n"
    ",0.4,0.45,0.5,Completed At\r\n"
    " 80 ,0.03,0.02,0.025,19:00:01\r\n"
    " 85 ,0.01,,0.015,19:00:02\r\n";

TEST(ErrorMap, ReadsTheGridFileFindsTheBestAndWritesItTidy) {
    ErrorGrid g;
    std::string error;
    ASSERT_TRUE(ParseErrorGrid(GridFile, g, error)) << error;
    EXPECT_EQ(g.rowName, "Inclination");
    EXPECT_EQ(g.columnName, "Mass Ratio");
    EXPECT_EQ(g.measure, "RMS of the residuals in magnitudes, zero point free");
    EXPECT_EQ(g.rows, (std::vector<double>{80, 85}));
    EXPECT_EQ(g.columns, (std::vector<double>{0.4, 0.45, 0.5}));
    EXPECT_TRUE(std::isnan(g.cells[1][1]));
    const GridCellRef best = BestCell(g);
    EXPECT_EQ(best.i, 1);
    EXPECT_EQ(best.j, 0);
    EXPECT_EQ(best.value, 0.01);
    EXPECT_EQ(TidyErrorGridCsv(g),
              "Inclination,Mass Ratio,measure\n"
              "80,0.4,0.03\n80,0.45,0.02\n80,0.5,0.025\n"
              "85,0.4,0.01\n85,0.45,\n85,0.5,0.015\n");
    EXPECT_FALSE(ParseErrorGrid("not a grid\n", g, error));
}

TEST(ErrorMap, RmsOfTheLoadedCurveIgnoresTheMagnitudeBox) {
    // Observed magnitudes 10.1, 9.4, 10.0 as read (stored mirrored), model
    // frames of light 1, 2, 1: magnitudes 0, -0.753, 0 (2.5 log10 2 = 0.7526).
    auto s = std::make_unique<SimState>();
    const double m[] = {10.1, 9.4, 10.0}, light[] = {1, 2, 1};
    s->chkMag = false;
    s->ObsCount = 3;
    s->ObsMax = 10.1;
    s->ObsMin = 9.4;
    for (int j = 1; j <= 3; ++j) {
        s->ObsValue[j] = s->ObsMax + s->ObsMin - m[j - 1];
        s->ObsModel[j] = light[j - 1];
    }
    // d = m - M: 10.1, 10.1526, 10.0; zero point their mean; RMS of the rest.
    const double d[] = {10.1, 9.4 + 2.5 * std::log10(2.0), 10.0};
    const double z = (d[0] + d[1] + d[2]) / 3;
    const double want = std::sqrt(((d[0] - z) * (d[0] - z) + (d[1] - z) * (d[1] - z) + (d[2] - z) * (d[2] - z)) / 3);
    double rms = 0;
    ASSERT_TRUE(ObservedCurveMeasure(*s, FitMeasure::Rms, rms));
    EXPECT_NEAR(rms, want, 1e-12);
    // With the magnitude scale the frames hold log_2.512 of their light.
    s->chkMag = true;
    for (int j = 1; j <= 3; ++j) s->ObsModel[j] = std::log(light[j - 1]) / std::log(2.512);
    double again = 0;
    ASSERT_TRUE(ObservedCurveMeasure(*s, FitMeasure::Rms, again));
    EXPECT_NEAR(again, want, 1e-12);
    EXPECT_FALSE(ObservedCurveMeasure(*s, FitMeasure::RelativeError, again));
    s->ObsCount = 0;
    EXPECT_FALSE(ObservedCurveMeasure(*s, FitMeasure::Rms, again));
}

}  // namespace
}  // namespace orv
