// The light-curve plot: the phase and value mappings with the axes' ticks, the
// live marks and links drawn by the photometry, the full redraw and the
// observed overlay.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/constants.h"
#include "core/sim_state.h"
#include "photometry/filters.h"
#include "photometry/photometry.h"
#include "photometry/plot_mapping.h"

namespace orv {
namespace {

constexpr Color Red = Rgb(255, 0, 0), Green = Rgb(0, 255, 0), Blue = Rgb(0, 0, 255);

// A plot view of 353 x 291 pixels has the curve's area from column 46 to 346
// (300 pixels for 1.5 cycles: 200 a cycle) and from row 6 to 256 (250 rows).
constexpr int PlotWidth = 353, PlotHeight = 291;

TEST(PlotMapping, PhaseToColumnAndValueToRowWorkedByHand) {
    const PlotArea a = PlotAreaOf(PlotWidth, PlotHeight);
    EXPECT_EQ(a.left, 46);
    EXPECT_EQ(a.right, 346);
    EXPECT_EQ(a.top, 6);
    EXPECT_EQ(a.bottom, 256);
    EXPECT_EQ(PhaseColumn(a, -0.25), 46);
    EXPECT_EQ(PhaseColumn(a, 0), 96);
    EXPECT_EQ(PhaseColumn(a, 1.25), 346);
    EXPECT_EQ(PhaseOfIndex(100, 400), 0);  // Eta = 90 degrees, the primary conjunction
    // row = 256 - Int(250 (v - lo) / (hi - lo + 0.001)).
    struct Case {
        double lo, hi, v, row;
        bool onPlot;
    };
    constexpr Case cases[] = {
        {0, 0, 0, 256, true},        // single-valued curve: range 0 plus 0.001
        {0, 1000, 1000, 7, true},    // 249.99975 -> 249
        {0, 1000, 500, 132, true},   // 124.99988 -> 124
        {1000, 2000, 0, 506, false},  // an unmeasured zero far below: off the plot
        {100, 1100, 0, 281, false},   // even with a minimum under a tenth of the range: -24.99998 -> -25
        {-5, -4, -4.5, 132, true},   // magnitudes below 0 map the same way
    };
    for (const Case& c : cases) {
        double row = -1;
        EXPECT_TRUE(ValueRow(a, c.v, c.lo, c.hi, row));
        EXPECT_EQ(row, c.row) << c.lo << ".." << c.hi << " v " << c.v;
        EXPECT_EQ(RowOnPlot(a, row), c.onPlot) << c.row;
    }
    double row = 42;
    EXPECT_FALSE(ValueRow(a, 1e307, 0, 1, row));  // 250 x 1e307 overflows
    EXPECT_EQ(row, 42);
}

TEST(PlotMapping, EachPhaseAppearsOnceOrTwiceOverOneAndAHalfCycles) {
    struct Case {
        double phase;
        int n;
        double first, second;
    } cases[] = {
        {0.1, 2, 0.1, 1.1}, {0.5, 1, 0.5, 0}, {0.8, 2, -0.2, 0.8}, {-0.25, 2, -0.25, 0.75}, {1.2, 2, 0.2, 1.2},
    };
    for (const Case& c : cases) {
        double copies[2] = {99, 99};
        ASSERT_EQ(PhaseCopies(c.phase, copies), c.n) << c.phase;
        EXPECT_NEAR(copies[0], c.first, 1e-12) << c.phase;
        if (c.n == 2) {
            EXPECT_NEAR(copies[1], c.second, 1e-12) << c.phase;
        }
    }
}

TEST(PlotAxes, RoundTicksWithTheirLabelsAndRows) {
    EXPECT_EQ(NiceTicks(0.58, 1, 6).size(), 5u);  // step 0.1: 0.6 .. 1
    EXPECT_NEAR(NiceTicks(0.58, 1, 6).front(), 0.6, 1e-12);
    EXPECT_NEAR(NiceTicks(0, 0.62, 6).back(), 0.6, 1e-12);  // step 0.2
    EXPECT_EQ(NiceTicks(3, 3, 6), std::vector<double>{3});

    const PlotArea a = PlotAreaOf(PlotWidth, PlotHeight);
    std::vector<std::string> phases;
    for (const AxisLabel& l : PhaseAxisLabels(a)) phases.push_back(l.text);
    EXPECT_EQ(phases, (std::vector<std::string>{"-0.25", "0", "0.25", "0.5", "0.75", "1", "1.25"}));
    EXPECT_EQ(PhaseAxisLabels(a)[1].pixel, 96);

    // Magnitudes below the maximum 10.62 down to 10: 0 at the top, 0.6 near
    // the bottom, on row 256 - Int(250 x 0.02 / 0.621) = 248.
    const std::vector<AxisLabel> mags = ValueAxisLabels(a, 10, 10.62, true);
    ASSERT_EQ(mags.size(), 4u);
    EXPECT_EQ(mags.front().text, "0.0");
    EXPECT_EQ(mags.front().pixel, 7);
    EXPECT_EQ(mags.back().text, "0.6");
    EXPECT_EQ(mags.back().pixel, 248);
    // Relative flux 0.58 .. 1 of the maximum: ticks 0.6 to 1.0, 1.0 at the top.
    const std::vector<AxisLabel> flux = ValueAxisLabels(a, 580, 1000, false);
    ASSERT_EQ(flux.size(), 5u);
    EXPECT_EQ(flux.front().text, "0.6");
    EXPECT_EQ(flux.back().text, "1.0");
    EXPECT_EQ(flux.back().pixel, 7);
    EXPECT_TRUE(ValueAxisLabels(a, 1e14, -1e14, false).empty());  // nothing measured yet
}

struct PlotFixture : ::testing::Test {
    std::unique_ptr<SimState> s = std::make_unique<SimState>();

    void SetUp() override {
        s->StarView.resize(4, 3);
        s->PlotView.resize(PlotWidth, PlotHeight);
        s->PlotView.FillColor = White;
        s->chkMag = false;
        ApplyFilter(*s, "R");
        ResetLightCurve(*s, 400);  // phase index k on column 46 + k / 2, and 246 + k / 2 up to k = 200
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
        for (int y = 0; y < PlotHeight; ++y)
            for (int x = 0; x < PlotWidth; ++x) v.push_back(s->PlotView.pixel(x, y));
        return v;
    }
    int whiteInColumn(int x, int y0, int y1) const {
        int n = 0;
        for (int y = y0; y <= y1; ++y) n += s->PlotView.pixel(x, y) == White;
        return n;
    }
};

TEST_F(PlotFixture, FirstSampleAfterAResetIsAMarkInEachCycleOnTheBottomRowWithNoLink) {
    s->PlotView.DrawLine(0, 0, 352, 290, Green);  // an old plot
    s->PrevPlotX = 10;                            // and an old link state
    s->PrevPlotY = 100;
    measure(4, 0);
    EXPECT_EQ(s->PlotY, 256);
    EXPECT_EQ(s->PrevPlotX, 0);
    EXPECT_EQ(s->PrevPlotY, 256);
    EXPECT_EQ(s->PlotColor, Red);
    for (int x : {46, 246}) {  // phases -0.25 and 0.75
        EXPECT_EQ(s->PlotView.pixel(x, 256), White) << x;  // filled inside
        EXPECT_EQ(s->PlotView.pixel(x + 2, 256), Red) << x;  // red outline
        EXPECT_EQ(s->PlotView.pixel(x, 254), Red) << x;
    }
    int others = 0;
    for (int y = 0; y < PlotHeight; ++y)
        for (int x = 0; x < PlotWidth; ++x)
            others += std::abs(x - 46) > 2 && std::abs(x - 246) > 2 && s->PlotView.pixel(x, y) != Black;
    EXPECT_EQ(others, 0);
}

TEST_F(PlotFixture, SamplesJoinLeftToRightButNotBackAcrossTheStartOfARevolution) {
    measure(4, 0);   // 1020: row 256
    measure(8, 10);  // 2040: new maximum, full redraw; row 7 on column 51
    EXPECT_EQ(s->PlotY, 7);
    EXPECT_GT(whiteInColumn(49, 10, 250), 0);   // the redraw joined 0 and 10
    EXPECT_GT(whiteInColumn(249, 10, 250), 0);  // in both cycles
    measure(6, 20);                             // 1530: row 132 on column 56, linked live from (51, 7)
    EXPECT_EQ(s->PlotY, 132);
    EXPECT_GT(whiteInColumn(53, 10, 128), 0);
    EXPECT_GT(whiteInColumn(253, 10, 128), 0);

    const std::vector<Color> before = snapshot();
    measure(6, 0);  // the next revolution starts: 1530 again at index 0
    EXPECT_EQ(s->PlotY, 132);
    const std::vector<Color> after = snapshot();
    int changedOutsideMarks = 0;
    for (int y = 0; y < PlotHeight; ++y)
        for (int x = 0; x < PlotWidth; ++x) {
            const bool inMark = (std::abs(x - 46) <= 2 || std::abs(x - 246) <= 2) && y >= 130 && y <= 134;
            changedOutsideMarks += !inMark && before[y * PlotWidth + x] != after[y * PlotWidth + x];
        }
    EXPECT_EQ(changedOutsideMarks, 0);
    EXPECT_EQ(s->PrevPlotX, 0);
}

TEST_F(PlotFixture, RedrawLeavesGapsOf30IndexesAndChannelsOutsideTheFilter) {
    ApplyFilter(*s, "RGB");
    for (int k : {0, 29, 59}) s->LightCurve(3, k) = 1000;  // columns 46, 60.5, 75.5
    s->LightCurve(0, 100) = 1000;  // luminance: not one of the filter's channels
    s->LightCurve(2, 200) = 1100;  // phase 0.25: columns 146 and 346
    s->LCMin = 1000;
    s->LCMax = 1100;
    s->LCIndex = 123;
    s->PrevPlotX = 50;
    Replot(*s);
    EXPECT_EQ(s->PlotView.pixel(53, 256), White);  // 29 apart: joined
    EXPECT_EQ(s->PlotView.pixel(68, 256), Black);  // 30 apart: not joined
    EXPECT_EQ(s->PlotView.pixel(62, 256), Red);  // the mark at 60.5, drawn on 60
    EXPECT_EQ(s->PlotView.pixel(96, 256), Black);
    EXPECT_EQ(s->PlotView.pixel(148, 7), Green);  // 1100: row 256 - 249
    EXPECT_EQ(s->PlotView.pixel(348, 7), Green);
    EXPECT_EQ(s->PlotView.pixel(121, 256), Black);  // the unmeasured zeros stay off the plot
    EXPECT_EQ(s->LCIndex, 123);
    EXPECT_EQ(s->PrevPlotX, -1);
    EXPECT_EQ(s->PrevPlotY, -1);
}

TEST_F(PlotFixture, ObservedPointsAreBlueSquaresAtTheirPhaseInEachCycle) {
    s->LCMin = 1000;
    s->LCMax = 1100;
    s->ObsCount = 2;
    s->ObsPhase[1] = 0.8;  // -0.2 and 0.8: columns 56 and 256
    s->ObsPlot[1] = 1;     // the observed minimum: row 256
    s->ObsPhase[2] = 0;    // 0 and 1: columns 96 and 296
    s->ObsPlot[2] = 3;     // the observed maximum: row 256 - Int(250 x 2 / 2.001) = 7
    s->ObsMin = 1;
    s->ObsMax = 3;
    s->LCIndex = 7;
    Replot(*s);
    for (int x : {56, 256}) {
        EXPECT_EQ(s->PlotView.pixel(x, 256), Blue) << x;
        EXPECT_EQ(s->PlotView.pixel(x - 2, 254), White) << x;
        EXPECT_EQ(s->PlotView.pixel(x + 2, 258), White) << x;
        EXPECT_EQ(s->PlotView.pixel(x - 3, 256), Black) << x;
    }
    for (int x : {96, 296}) {
        EXPECT_EQ(s->PlotView.pixel(x, 7), Blue) << x;
        EXPECT_EQ(s->PlotView.pixel(x - 2, 5), White) << x;
    }
    EXPECT_EQ(s->PlotView.FillColor, White);
    EXPECT_EQ(s->PlotView.ForeColor, Blue);
    EXPECT_EQ(s->LCIndex, 7);
}

// The first frame after a reset moves both extremes: the plot is redrawn for
// the new maximum, then for the new minimum. The plot and the record must be
// those of the two whole redraws in turn, whatever the first leaves behind
// (an old plot, other colours, samples in three channels, observed points).
TEST(PlotBothExtremes, LeaveThePlotAndRecordOfTwoRedrawsInTurn) {
    const auto prepare = [](SimState& t, bool observed) {
        t.StarView.resize(4, 3);
        t.PlotView.resize(PlotWidth, PlotHeight);
        t.PlotView.DrawLine(0, 0, 352, 290, Green);  // an old plot
        t.PlotView.FillColor = Green, t.PlotView.ForeColor = Red;
        t.chkMag = false;
        ApplyFilter(t, "RGB");
        ResetLightCurve(t, 400);
        for (int c = 1; c <= 3; ++c)
            for (int k = 0; k <= 400; k += 7) t.LightCurve(c, k) = 2 + c + (k % 5) * 0.5;
        if (observed) {
            t.ObsCount = 3, t.ObsMin = 1, t.ObsMax = 4;
            const double phases[] = {0.1, 0.5, 0.9}, values[] = {1, 2.5, 4};
            for (int j = 1; j <= 3; ++j) t.ObsPhase[j] = phases[j - 1], t.ObsPlot[j] = values[j - 1];
        }
        t.PrevPlotX = 10, t.PrevPlotY = 100, t.ReplotY = 77;
        for (int i = 0; i < 5; ++i) t.StarView.DrawLine(i % 4, i / 4, i % 4, i / 4, Rgb(200, 150, 100));
        t.Eta = 123.5 * TwoPi / 400;  // phase index 123
        // Two samples equal to the frame's light, which the second redraw
        // (its range that one value) puts on the plot, filled in the
        // colour the first redraw left.
        double light = 0;
        ReadFrameLight(t, t.LCChannel, light);
        t.LightCurve(1, 14) = t.LightCurve(2, 301) = light;
    };
    const auto recordOf = [](const SimState& t) {
        const auto box = t.PlotView.drawnBox();
        return std::vector<double>{t.PrevPlotX, t.PrevPlotY, t.ReplotX,  t.ReplotY,  t.ReplotPrevX,
                                   t.ReplotPrevY, t.PlotY,  t.LCMax,    t.LCMin,    double(t.PlotColor),
                                   double(t.PlotView.FillColor), double(t.PlotView.ForeColor),
                                   double(box.x0), double(box.y0), double(box.x1), double(box.y1)};
    };
    const auto pixelsOf = [](const PictureSurface& view) {
        std::vector<Color> v;
        for (int y = 0; y < view.ScaleHeight(); ++y)
            for (int x = 0; x < view.ScaleWidth(); ++x) v.push_back(view.pixel(x, y));
        return v;
    };
    for (bool observed : {false, true}) {
        auto expected = std::make_unique<SimState>(), s = std::make_unique<SimState>();
        prepare(*expected, observed);
        prepare(*s, observed);
        // The sample stored and the redraw for the new maximum; the frame's
        // measurement then moves the minimum alone.
        double light = 0;
        ReadFrameLight(*expected, expected->LCChannel, light);
        expected->LightCurve(expected->LCChannel, 123) = light;
        expected->LCMax = light;
        Replot(*expected);
        Photometry_Click(*expected);

        Photometry_Click(*s);
        EXPECT_EQ(s->LCMax, light);
        EXPECT_EQ(s->LCMin, light);
        EXPECT_EQ(recordOf(*s), recordOf(*expected)) << "observed " << observed;
        EXPECT_EQ(pixelsOf(s->PlotView), pixelsOf(expected->PlotView)) << "observed " << observed;
    }
}

}  // namespace
}  // namespace orv
