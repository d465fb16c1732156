// The pure steps of the animation tick: repeated addition of the phase step,
// the wrap to exactly 0, the frame file names and the eclipse labels.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/constants.h"
#include "core/sim_state.h"
#include "photometry/animation.h"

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

TEST(EclipseLabels, DropInPercentOfTheMaximumInTheGeneralForm) {
    struct Case {
        double LCMax, FrameLight, degrees;
        EclipseLabel label;
        const char* text;
    };
    // D = Int(10000 (max - light) / max) / 100: 1234 / 100, 750 / 100, 0.
    const Case cases[] = {
        {10000, 8766, 90.5, EclipseLabel::First, "1st Eclipse: 12.34% Drop"},
        {10000, 9250, 270.2, EclipseLabel::Second, "2nd Eclipse: 7.5% Drop"},
        {10000, 10000, 90, EclipseLabel::First, "1st Eclipse: 0% Drop"},
        {10000, 8766, 89.9, EclipseLabel::None, ""},
        {10000, 8766, 180, EclipseLabel::None, ""},
        {0, 0, 90.5, EclipseLabel::None, ""},  // no maximum: the label keeps its text
    };
    for (const Case& c : cases) {
        auto s = std::make_unique<SimState>();
        s->LCMax = c.LCMax;
        s->FrameLight = c.FrameLight;
        s->Eta = c.degrees * Pi / 180;
        std::string text;
        EXPECT_EQ(EclipseLabelText(*s, text), c.label) << c.degrees;
        EXPECT_EQ(text, c.text) << c.degrees;
    }
    auto s = std::make_unique<SimState>();
    std::string drop = "kept";
    EXPECT_FALSE(EclipseDropText(*s, drop));
    EXPECT_EQ(drop, "kept");
}

}  // namespace
}  // namespace orv
