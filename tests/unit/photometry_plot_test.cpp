// The light-curve plot: the row mapping, the live marks and links drawn by the
// photometry, the full redraw and the observed overlay.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/constants.h"
#include "core/sim_state.h"
#include "photometry/filters.h"
#include "photometry/photometry.h"

namespace orv {
namespace {

constexpr Color Red = Rgb(255, 0, 0), Green = Rgb(0, 255, 0), Blue = Rgb(0, 0, 255);

TEST(PlotMapping, MinimumOnRow257MaximumOnRow6AndFailuresLeaveTheRow) {
    // row = 257 - Int(252 (v - lo) / (hi - lo + 0.001)), worked out by hand.
    struct Case {
        double lo, hi, v, row;
    };
    constexpr Case cases[] = {
        {0, 0, 0, 257},        // single-valued curve: range 0 plus 0.001
        {0, 1000, 1000, 6},    // 251.99975 -> 251
        {0, 1000, 500, 132},   // 125.99987 -> 125
        {1000, 2000, 0, 509},  // an unmeasured zero far below: off the plot
        {100, 1100, 0, 283},   // minimum under 17 % of the range: zero lands on the plot
        {-5, -4, -4.5, 132},   // magnitudes below 0 map the same way
    };
    for (const Case& c : cases) {
        auto s = std::make_unique<SimState>();
        s->LCMin = c.lo;
        s->LCMax = c.hi;
        double row = -1;
        EXPECT_TRUE(PlotMapping(*s, c.v, row));
        EXPECT_EQ(row, c.row) << c.lo << ".." << c.hi << " v " << c.v;
    }
    double row = 42;
    EXPECT_FALSE(PlotRow(1e307, 0, 1, row));  // 252 x 1e307 overflows
    EXPECT_EQ(row, 42);
}

struct PlotFixture : ::testing::Test {
    std::unique_ptr<SimState> s = std::make_unique<SimState>();

    void SetUp() override {
        s->StarView.resize(4, 3);
        s->PlotView.resize(400, 300);
        s->PlotView.FillColor = White;
        s->chkMag = false;
        ApplyFilter(*s, "R");
        ResetLightCurve(*s, 400);
    }
    // A frame of n full-red pixels, measured at phase index k (Eta 0 for k 0).
    void measure(int n, int k) {
        s->StarView.Clear();
        for (int i = 0; i < n; ++i) s->StarView.DrawLine(i % 4, i / 4, i % 4, i / 4, Red);
        s->Eta = k == 0 ? 0 : (k + 0.5) * TwoPi / 400;
        Photometry_Click(*s);
        ASSERT_EQ(s->LCIndex, k);
    }
    std::vector<Color> snapshot() const {
        std::vector<Color> v;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) v.push_back(s->PlotView.pixel(x, y));
        return v;
    }
    int whiteInColumn(int x, int y0, int y1) const {
        int n = 0;
        for (int y = y0; y <= y1; ++y) n += s->PlotView.pixel(x, y) == White;
        return n;
    }
};

TEST_F(PlotFixture, FirstSampleAfterAResetIsOneMarkOnRow257WithNoLink) {
    s->PlotView.DrawLine(0, 0, 399, 299, Green);  // an old plot
    s->PrevPlotX = 10;                            // and an old link state
    s->PrevPlotY = 100;
    measure(4, 0);
    EXPECT_EQ(s->PlotY, 257);
    EXPECT_EQ(s->PrevPlotX, 0);
    EXPECT_EQ(s->PrevPlotY, 257);
    EXPECT_EQ(s->PlotColor, Red);
    EXPECT_EQ(s->PlotView.pixel(0, 257), White);  // filled inside
    EXPECT_EQ(s->PlotView.pixel(2, 257), Red);    // red outline
    EXPECT_EQ(s->PlotView.pixel(0, 255), Red);
    int others = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 3; x < 400; ++x) others += s->PlotView.pixel(x, y) != Black;
    EXPECT_EQ(others, 0);
}

TEST_F(PlotFixture, SamplesJoinLeftToRightButNotBackAcrossTheStartOfARevolution) {
    measure(4, 0);   // 1020: row 257
    measure(8, 10);  // 2040: new maximum, full redraw; row 6
    EXPECT_EQ(s->PlotY, 6);
    EXPECT_GT(whiteInColumn(5, 10, 250), 0);  // the redraw joined 0 and 10
    measure(6, 20);                           // 1530: row 132, linked live from (10, 6)
    EXPECT_EQ(s->PlotY, 132);
    EXPECT_GT(whiteInColumn(15, 10, 128), 0);

    const std::vector<Color> before = snapshot();
    measure(6, 0);  // the next revolution starts: 1530 again at column 0
    EXPECT_EQ(s->PlotY, 132);
    const std::vector<Color> after = snapshot();
    int changedOutsideMark = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            const bool inMark = x <= 2 && y >= 130 && y <= 134;
            changedOutsideMark += !inMark && before[y * 400 + x] != after[y * 400 + x];
        }
    EXPECT_EQ(changedOutsideMark, 0);
    EXPECT_EQ(s->PrevPlotX, 0);
}

TEST_F(PlotFixture, RedrawLeavesGapsOf30ColumnsAndChannelsOutsideTheFilter) {
    ApplyFilter(*s, "RGB");
    for (int k : {0, 29, 59}) s->LightCurve(3, k) = 1000;
    s->LightCurve(0, 100) = 1000;  // luminance: not one of the filter's channels
    s->LightCurve(2, 200) = 1100;
    s->LCMin = 1000;
    s->LCMax = 1100;
    s->LCIndex = 123;
    s->PrevPlotX = 50;
    Replot(*s);
    EXPECT_EQ(s->PlotView.pixel(15, 257), White);  // 29 apart: joined
    EXPECT_EQ(s->PlotView.pixel(44, 257), Black);  // 30 apart: not joined
    EXPECT_EQ(s->PlotView.pixel(29, 257), White);
    EXPECT_EQ(s->PlotView.pixel(31, 257), Red);
    EXPECT_EQ(s->PlotView.pixel(61, 257), Red);
    EXPECT_EQ(s->PlotView.pixel(100, 257), Black);
    EXPECT_EQ(s->PlotView.pixel(202, 6), Green);    // 1100: row 257 - 251
    EXPECT_EQ(s->PlotView.pixel(150, 257), Black);  // the unmeasured zeros stay off the plot
    EXPECT_EQ(s->LCIndex, 123);
    EXPECT_EQ(s->PrevPlotX, -1);
    EXPECT_EQ(s->PrevPlotY, -1);
}

TEST_F(PlotFixture, ObservedPointsAreBlueSquaresWithPhaseZeroAtAQuarter) {
    s->LCMin = 1000;
    s->LCMax = 1100;
    s->ObsCount = 2;
    s->ObsPhase[1] = 0.8;  // wraps to 0.05 x 400 = column 20
    s->ObsPlot[1] = 1;     // the observed minimum: row 257
    s->ObsPhase[2] = 0;    // column 400 / 4 = 100
    s->ObsPlot[2] = 3;     // the observed maximum: row 257 - Int(252 x 2 / 2.001) = 6
    s->ObsMin = 1;
    s->ObsMax = 3;
    s->LCIndex = 7;
    Replot(*s);
    EXPECT_EQ(s->PlotView.pixel(20, 257), Blue);
    EXPECT_EQ(s->PlotView.pixel(18, 255), White);
    EXPECT_EQ(s->PlotView.pixel(22, 259), White);
    EXPECT_EQ(s->PlotView.pixel(17, 257), Black);
    EXPECT_EQ(s->PlotView.pixel(100, 6), Blue);
    EXPECT_EQ(s->PlotView.pixel(98, 4), White);
    EXPECT_EQ(s->PlotView.FillColor, White);
    EXPECT_EQ(s->PlotView.ForeColor, Blue);
    EXPECT_EQ(s->LCIndex, 7);
}

}  // namespace
}  // namespace orv
