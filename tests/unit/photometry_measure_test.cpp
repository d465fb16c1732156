// Frame photometry on hand-painted star views: the exact pixel sums, the
// magnitude scale, the phase index, and the channel sequence of each filter.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/constants.h"
#include "core/sim_state.h"
#include "photometry/channel_sum.h"
#include "photometry/filters.h"
#include "photometry/light_curve_file.h"
#include "photometry/photometry.h"

namespace orv {
namespace {

void paintPixel(PictureSurface& v, int x, int y, Color c) {
    v.DrawLine(x, y, x, y, c);
}

// A state after a refresh with the filter, a star view of width x height
// pixels and a plot of the given number of phase indexes.
std::unique_ptr<SimState> newState(const char* filter, int width = 4, int height = 3,
                                   double points = 400) {
    auto s = std::make_unique<SimState>();
    s->StarView.resize(width, height);
    s->PlotView.resize(400, 300);
    s->PlotView.FillColor = White;
    ApplyFilter(*s, filter);
    ResetLightCurve(*s, points);
    return s;
}

// A phase angle in the middle of phase index k of a 400-column plot.
double etaAtIndex(int k) {
    return (k + 0.5) * TwoPi / 400;
}

TEST(PhotometrySum, EachChannelSumsItsByteAndLuminanceThePlainSum) {
    // Three lit pixels (red, green, blue): (10, 20, 30), (255, 0, 7), (1, 2, 3).
    struct Case {
        const char* filter;
        int channel;
        double sum;
    };
    constexpr Case cases[] = {
        {"R", 3, 10 + 255 + 1}, {"G", 2, 20 + 0 + 2}, {"B", 1, 30 + 7 + 3}, {"L", 0, 60 + 262 + 6}};
    for (const Case& c : cases) {
        auto s = newState(c.filter);
        s->chkMag = false;
        paintPixel(s->StarView, 0, 0, Rgb(10, 20, 30));
        paintPixel(s->StarView, 3, 2, Rgb(255, 0, 7));
        paintPixel(s->StarView, 1, 1, Rgb(1, 2, 3));
        s->Eta = etaAtIndex(17);
        Photometry_Click(*s);
        EXPECT_EQ(s->LCChannel, c.channel) << c.filter;
        EXPECT_EQ(s->FrameLight, c.sum) << c.filter;
        EXPECT_EQ(s->LightCurve(c.channel, 17), c.sum) << c.filter;
        EXPECT_EQ(s->LCIndex, 17);
        EXPECT_EQ(s->LCEta[17], s->Eta);
        // The cursor on the first cycle: column 46 + (17 / 400) / 1.5 x 347 of the 400 x 300 plot.
        EXPECT_NEAR(s->PlotView.CursorX(), 46 + 17.0 / 400 / 1.5 * 347, 1e-9);

        // The magnitude scale: 2.512 to the stored power gives back the sum.
        s->chkMag = true;
        Photometry_Click(*s);
        EXPECT_NEAR(std::pow(2.512, s->LightCurve(c.channel, 17)), c.sum, 1e-9 * c.sum) << c.filter;
    }
}

TEST(PhotometrySum, WholeWhiteViewIsSummedExactly) {
    auto s = newState("L", 838, 362, 838);
    s->chkMag = false;
    s->StarView.FillColor = White;
    s->StarView.DrawBox(0, 0, 837, 361, White);
    s->Eta = 1.0;
    Photometry_Click(*s);
    EXPECT_EQ(s->FrameLight, 838.0 * 362 * 765);
    EXPECT_EQ(s->RowBytes, 838 * 4);
    EXPECT_EQ(s->BmpHeader.biHeight, -362);
    EXPECT_EQ(s->LCIndex, 133);  // Int(838 / 6.283...)

    // The view is summed in place: no copy of it is made, frame after frame.
    s->Eta = 2.0;
    Photometry_Click(*s);
    EXPECT_TRUE(s->PixelBuf.empty());
    EXPECT_EQ(s->FrameLight, 838.0 * 362 * 765);
}

// The in-place sum takes eight, then four pixels at a time where it can:
// every width from 1 to 19 (each remainder of both groups, with and without
// a group of four), every channel, against the bytes added one by one.
// Channel 4 has no pixel value.
TEST(PhotometrySum, ChannelSumCountsEveryByteOfEveryWidth) {
    for (int width = 1; width <= 19; ++width) {
        PictureSurface v;
        v.resize(width, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x)
                paintPixel(v, x, y, Rgb((37 * x + 11 * y + 200) % 256, (91 * x + 5 * y + 250) % 256, (13 * x * y + 255) % 256));
        std::int64_t expected[4] = {};
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x) {
                const Color c = v.pixel(x, y);
                expected[1] += BlueOf(c), expected[2] += GreenOf(c), expected[3] += RedOf(c);
            }
        expected[0] = expected[1] + expected[2] + expected[3];
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_EQ(ChannelSum(v, channel), expected[channel]) << "width " << width << ", channel " << channel;
        EXPECT_EQ(ChannelSum(v, 4), 0);
    }
}

// The sum reads only the drawn box: drawings away from the view's origin,
// added one after another (so the box grows in every direction), and a
// Clear between frames, against the bytes of every pixel added one by one.
TEST(PhotometrySum, ChannelSumOfDrawingsAwayFromTheOriginCountsEveryPixel) {
    PictureSurface v;
    v.resize(50, 30);
    auto pixelByPixel = [&v] {
        std::int64_t sum = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 50; ++x) {
                const Color c = v.pixel(x, y);
                sum += BlueOf(c) + GreenOf(c) + RedOf(c);
            }
        return sum;
    };
    v.FillColor = Rgb(3, 5, 7);
    v.DrawBox(20, 10, 24, 13, Rgb(200, 100, 50));
    EXPECT_EQ(ChannelSum(v, 0), pixelByPixel());
    paintPixel(v, 49, 29, Rgb(1, 2, 3));
    paintPixel(v, 7, 21, Rgb(90, 80, 70));
    v.DrawCircle(30, 2, 3, Rgb(9, 9, 9));
    EXPECT_EQ(ChannelSum(v, 0), pixelByPixel());
    v.Clear();
    paintPixel(v, 33, 4, Rgb(11, 0, 0));
    EXPECT_EQ(ChannelSum(v, 3), 11);
    EXPECT_EQ(ChannelSum(v, 0), 11);
}

TEST(PhotometrySum, BlackFrameWithTheMagnitudeScaleStoresZero) {
    auto s = newState("L");
    s->chkMag = true;
    s->FrameLight = 5;
    s->LightCurve(0, 17) = 99;
    s->Eta = etaAtIndex(17);
    Photometry_Click(*s);
    EXPECT_EQ(s->FrameLight, 0);
    EXPECT_EQ(s->LightCurve(0, 17), 0);
}

TEST(PhotometrySum, IndexBeyondTheStoreStoresNothingButMovesTheExtremes) {
    auto s = newState("R", 4, 3, 6000);
    s->chkMag = false;
    paintPixel(s->StarView, 0, 0, Rgb(200, 0, 0));
    s->Eta = 6.0;  // index Int(6000 x 6 / 2 Pi) = 5729
    Photometry_Click(*s);
    EXPECT_EQ(s->LCIndex, 5729);
    EXPECT_EQ(s->LCMax, 200);
    EXPECT_EQ(s->LCMin, 200);
    EXPECT_EQ(s->PrevPlotX, -1);  // not drawn, so no link state
}

// The channel measured in each revolution: a refresh (its frame at Eta 0),
// then revolutions, each ending on a frame at exactly Eta 0.
std::vector<int> channelsPerRevolution(SimState& s, int revolutions) {
    std::vector<int> seen;
    ResetLightCurve(s, 400);
    s.Eta = 0;
    Photometry_Click(s);
    seen.push_back(s.LCChannel);
    for (int r = 0; r < revolutions; ++r) {
        for (double eta : {1.0, 3.0, 6.28318530717}) {  // the last falls just short of the wrap
            s.Eta = eta;
            Photometry_Click(s);
        }
        s.Eta = 0;
        Photometry_Click(s);
        seen.push_back(s.LCChannel);
    }
    return seen;
}

TEST(PhotometryChannels, FiltersCycleDownwardsOneChannelPerRevolution) {
    struct Case {
        const char* filter;
        std::vector<int> afterFilter, afterArming;
    };
    const Case cases[] = {
        {"LRGB", {3, 2, 1, 0, 3, 2}, {0, 3, 2, 1, 0, 3}},
        {"RGB", {2, 1, 3, 2, 1, 3}, {3, 2, 1, 3, 2, 1}},
        {"L", {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
        {"R", {3, 3, 3, 3, 3, 3}, {3, 3, 3, 3, 3, 3}},
        {"G", {2, 2, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 2}},
        {"B", {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        auto s = newState(c.filter);
        s->StarView.FillColor = Rgb(90, 60, 30);
        s->StarView.DrawBox(0, 0, 3, 2, Rgb(90, 60, 30));
        EXPECT_EQ(channelsPerRevolution(*s, 5), c.afterFilter) << c.filter;
        SetArmingChannel(*s);
        EXPECT_EQ(channelsPerRevolution(*s, 5), c.afterArming) << c.filter << " armed";
    }
}

TEST(PhotometryChannels, RgbNeverMeasuresLuminance) {
    auto s = newState("RGB");
    s->chkMag = false;
    s->LightCurve(0, 0) = 77;  // left from an earlier luminance run
    s->StarView.FillColor = White;
    s->StarView.DrawBox(0, 0, 3, 2, White);
    channelsPerRevolution(*s, 6);
    EXPECT_EQ(s->LightCurve(0, 0), 77);
    EXPECT_EQ(s->LightCurve(3, 0), 12 * 255);
}

TEST(Filters, TableSetsTheChannelsAndOtherTextsChangeNothing) {
    struct Case {
        const char* text;
        int first, last, channel;
    };
    constexpr Case cases[] = {{"LRGB", 0, 3, 0}, {"RGB", 1, 3, 3}, {"L", 0, 0, 0},   {"R", 3, 3, 3},
                              {"G", 2, 2, 2},    {"B", 1, 1, 1},   {"rgb", 2, 2, 2}, {"", 2, 2, 2}};
    for (const Case& c : cases) {
        auto s = std::make_unique<SimState>();
        ApplyFilter(*s, "G");
        ApplyFilter(*s, c.text);
        EXPECT_EQ(s->ChanFirst, c.first) << c.text;
        EXPECT_EQ(s->ChanLast, c.last) << c.text;
        EXPECT_EQ(s->LCChannel, c.channel) << c.text;
        EXPECT_EQ(s->cmbFilterText, c.text);
    }
}

TEST(Filters, ResetClearsOnlyTheFiltersChannelsUpToTheWidth) {
    auto s = std::make_unique<SimState>();
    ApplyFilter(*s, "RGB");
    for (int c = 0; c < 5; ++c)
        for (int k : {0, 400, 401, 5000}) s->LightCurve(c, k) = 1;
    ResetLightCurve(*s, 400);
    EXPECT_EQ(s->LCPoints, 400.0f);
    EXPECT_EQ(s->LCMax, -1e14);
    EXPECT_EQ(s->LCMin, 1e14);
    for (int c = 0; c < 5; ++c) {
        const double cleared = c >= 1 && c <= 3 ? 0 : 1;
        EXPECT_EQ(s->LightCurve(c, 0), cleared) << c;
        EXPECT_EQ(s->LightCurve(c, 400), cleared) << c;
        EXPECT_EQ(s->LightCurve(c, 401), 1) << c;
    }
    ResetLightCurve(*s, 6000);  // wider than the store: clears up to its end
    EXPECT_EQ(s->LightCurve(2, 5000), 0);
    EXPECT_EQ(s->LightCurve(0, 5000), 1);
}

// The phase indexes run 0, 1, ... while not above the width, and the two loop
// counters end past the last channel and the last index, as the refresh's
// later steps find them.
TEST(Filters, ResetClearsEveryWholeIndexUpToAFractionalOrNegativeWidth) {
    const struct {
        const char* filter;
        double width;
        int lastCleared;  // -1: none
        double loopK, lcIndex;
    } cases[] = {
        {"RGB", 400.5, 400, 4, 401},  {"L", 0, 0, 1, 1},    {"L", 0.99, 0, 1, 1},
        {"L", -0.5, -1, 1, 0},        {"LRGB", -3, -1, 4, 0}, {"RGB", 6000.5, 5000, 4, 6001},
    };
    for (const auto& c : cases) {
        auto s = std::make_unique<SimState>();
        ApplyFilter(*s, c.filter);
        s->LightCurve.fill(1);
        s->LCIndex = 77;
        ResetLightCurve(*s, c.width);
        EXPECT_EQ(s->LoopK, c.loopK) << c.filter << " " << c.width;
        EXPECT_EQ(s->LCIndex, c.lcIndex) << c.filter << " " << c.width;
        for (int ch = 0; ch < LightCurveChannels; ++ch)
            for (int k : {0, 1, 399, 400, 401, 4999, 5000}) {
                const bool cleared = ch >= s->ChanFirst && ch <= s->ChanLast && k <= c.lastCleared;
                EXPECT_EQ(s->LightCurve(ch, k), cleared ? 0 : 1) << c.filter << " " << c.width << " " << ch << "," << k;
            }
    }
}

}  // namespace
}  // namespace orv
