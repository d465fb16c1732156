// The pure steps of the animation tick: repeated addition of the phase step,
// the wrap to exactly 0, the frame file names and the eclipse labels.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/constants.h"
#include "core/sim_state.h"
#include "photometry/animation.h"
#include "photometry/eclipse_depth.h"
#include "platform/bitmap_file.h"

namespace orv {
namespace {

// The post-wrap Eta of every tick of one revolution from a refresh (Eta 0).
std::vector<double> revolution(double stepDegrees) {
    auto s = std::make_unique<SimState>();
    std::vector<double> etas;
    do {
        AdvancePhase(*s, stepDegrees);
        etas.push_back(s->Eta);
    } while (s->Eta != 0 && etas.size() < 100000);
    return etas;
}

TEST(AnimationStep, ConjunctionsAreHitOnlyBySomeSteps) {
    // Which of the whole angles 90 and 270 a revolution lands on. With the
    // decimal pi and repeated addition, a frame meant for 90 degrees can fall a
    // few units of the last place short and count as 89.
    struct Case {
        double step;
        bool hits90, hits270;
    };
    constexpr Case cases[] = {{1, true, true},    {5, true, true},   {10, true, true},
                              {15, true, true},   {0.5, true, true}, {3, false, false},
                              {18, false, false}, {2, true, false},  {6, true, false},
                              {9, false, true}};
    for (const Case& c : cases) {
        bool at90 = false, at270 = false;
        for (double eta : revolution(c.step)) {
            at90 = at90 || WholeDegrees(eta) == 90;
            at270 = at270 || WholeDegrees(eta) == 270;
        }
        EXPECT_EQ(at90, c.hits90) << "step " << c.step;
        EXPECT_EQ(at270, c.hits270) << "step " << c.step;
    }
}

TEST(AnimationStep, AngleShownBeforeTheWrapAndEtaExactlyZeroAfter) {
    auto s = std::make_unique<SimState>();
    double shown = 0;
    for (int tick = 0; tick < 72; ++tick) shown = AdvancePhase(*s, 5);
    EXPECT_EQ(shown, 360);
    EXPECT_EQ(s->Eta, 0.0);

    // 7 does not divide 360: the 52nd tick (about 364 degrees) wraps.
    for (int tick = 0; tick < 51; ++tick) AdvancePhase(*s, 7);
    EXPECT_NEAR(s->Eta, 357 * Pi / 180, 1e-12);
    EXPECT_GE(AdvancePhase(*s, 7), 363);
    EXPECT_EQ(s->Eta, 0.0);

    // A step of 0 never completes a revolution.
    s->Eta = 1;
    for (int tick = 0; tick < 10; ++tick) EXPECT_EQ(AdvancePhase(*s, 0), 57);
    EXPECT_EQ(s->Eta, 1);
}

TEST(AnimationFrames, FiveDegreesGives72FilesEndingWithFrame000) {
    std::vector<std::string> names;
    for (double eta : revolution(5)) names.push_back(AnimationFrameFileName(eta));
    ASSERT_EQ(names.size(), 72u);
    for (int i = 0; i < 71; ++i) {
        char expected[16];
        std::snprintf(expected, sizeof expected, "frame%03d.bmp", 5 * (i + 1));
        EXPECT_EQ(names[i], expected);
    }
    EXPECT_EQ(names[70], "frame355.bmp");
    EXPECT_EQ(names[71], "frame000.bmp");
}

TEST(AnimationFrames, OneDegreeSavesFrame360BeforeFrame000) {
    std::vector<std::string> names;
    for (double eta : revolution(1)) names.push_back(AnimationFrameFileName(eta));
    ASSERT_EQ(names.size(), 361u);  // the 360th sum falls just short of the full turn
    EXPECT_EQ(names[0], "frame001.bmp");
    EXPECT_EQ(names[89], "frame090.bmp");
    EXPECT_EQ(names[359], "frame360.bmp");
    EXPECT_EQ(names[360], "frame000.bmp");
}

// 1000 ms x seconds x step / 360: an orbit of 4 s at 5 degrees a frame is 72
// frames of 55.6 ms.
TEST(AnimationSpeed, TickIntervalFollowsFromTheStepAndTheSecondsPerOrbit) {
    struct Case {
        double seconds, step;
        int ms;
    } cases[] = {
        {4, 5, 56}, {4, 10, 111}, {3.6, 1, 10}, {10, 20, 556},
        {0, 5, 1},      // as fast as frames can be drawn
        {4, 0, 1},      // a standing orbit
        {-3, 5, 1},     {0.01, 5, 1}, {1e9, 5, 60000},
    };
    for (const Case& c : cases) EXPECT_EQ(TickIntervalMs(c.seconds, c.step), c.ms) << c.seconds << " " << c.step;
    EXPECT_EQ(TickIntervalMs(std::nan(""), 5), 1);
}

// The bitmap question's count: one file a frame name of one revolution.
TEST(AnimationSeries, FilesOfOneRevolution) {
    EXPECT_EQ(AnimationSeriesFileCount(5), 72);   // frame005 .. frame355 and frame000
    EXPECT_EQ(AnimationSeriesFileCount(1), 361);  // frame360 before the wrap frame000
    EXPECT_EQ(AnimationSeriesFileCount(0), 0);    // a standing orbit never ends
    EXPECT_EQ(BitmapFileBytes(5, 3), 54 + 16 * 3);  // rows of 15 bytes padded to 16
}

TEST(EclipseLabels, DropInLightAndDepthInMagnitudes) {
    struct Case {
        double light, maxLight;
        bool magnitudes;
        Conjunction at;
        const char* text;
    };
    // 100 (10000 - 5840) / 10000 = 41.6 %; ln(10000 / 5840) / ln 2.512 = 0.5839 mag.
    const Case cases[] = {
        {5840, 10000, true, Conjunction::First, "1st Eclipse: 41.6% Drop (0.58 mag)"},
        {5840, 10000, false, Conjunction::First, "1st Eclipse: 41.6% Drop"},
        {9250, 10000, false, Conjunction::Second, "2nd Eclipse: 7.5% Drop"},
        {10000, 10000, true, Conjunction::Second, "2nd Eclipse: 0.0% Drop (0.00 mag)"},
        {0, 10000, true, Conjunction::First, "1st Eclipse: 100.0% Drop"},  // black: no magnitude
    };
    for (const Case& c : cases) {
        std::string text;
        EXPECT_TRUE(EclipseLabelText(c.at, c.light, c.maxLight, c.magnitudes, text)) << c.text;
        EXPECT_EQ(text, c.text);
    }
    std::string kept = "kept";
    EXPECT_FALSE(EclipseLabelText(Conjunction::First, 5, 0, false, kept));  // nothing measured yet
    EXPECT_FALSE(EclipseLabelText(Conjunction::None, 5, 10, false, kept));
    EXPECT_EQ(kept, "kept");
    // The stored value on the magnitude scale is log_2.512 of the light.
    EXPECT_NEAR(LinearLight(std::log(5840.0) / std::log(2.512), true), 5840, 1e-9);
    EXPECT_EQ(LinearLight(5840, false), 5840);
}

TEST(EclipseLabels, TheFrameNearestEachConjunctionReports) {
    struct Case {
        double degrees, step;
        Conjunction at;
    };
    const Case cases[] = {
        {90 - 1e-11, 3, Conjunction::First},  // an accumulated 90 just short of it
        {270 - 1e-11, 18, Conjunction::Second},
        {91, 7, Conjunction::First},  // 7 does not divide 90: 91 is the nearest frame
        {84, 7, Conjunction::None},
        {88, 4, Conjunction::None},  // two frames half a step away: the later one reports
        {92, 4, Conjunction::First},
        {90, 0, Conjunction::First},  // a standing orbit at the conjunction
        {89.5, 0, Conjunction::None},
        {180, 5, Conjunction::None},
        {0, 20, Conjunction::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConjunctionAt(c.degrees * Pi / 180, c.step), c.at) << c.degrees << " step " << c.step;
    // Every step from 0.5 to 20 degrees, accumulated as the animation does,
    // reports each conjunction exactly once per revolution.
    for (double step = 0.5; step <= 20; step += 0.5) {
        auto s = std::make_unique<SimState>();
        int first = 0, second = 0;
        do {
            AdvancePhase(*s, step);
            first += ConjunctionAt(s->Eta, step) == Conjunction::First;
            second += ConjunctionAt(s->Eta, step) == Conjunction::Second;
        } while (s->Eta != 0);
        EXPECT_EQ(first, 1) << step;
        EXPECT_EQ(second, 1) << step;
    }
}

}  // namespace
}  // namespace orv
