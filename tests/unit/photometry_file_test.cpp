// The light-curve file written from a short fixture store: the format, the row
// selection, both scales, when a save counts as complete, and failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/constants.h"
#include "core/sim_state.h"
#include "photometry/filters.h"
#include "photometry/light_curve_file.h"
#include "platform/app_dir.h"

namespace orv {
namespace fs = std::filesystem;
namespace {

// Records what the procedures show and set, in order.
struct RecordingUi : UiPort {
    // Each entry is one flat string in call order, so a test can compare a whole exchange, wording
    // and sequence together, with a single vector.
    std::vector<std::string> events;
    // The reply given to questions that offer Cancel. A test sets it before the call it wants to
    // steer.
    MsgAnswer answer = MsgAnswer::OK;
    MsgAnswer Message(const std::string& text, MsgButtons buttons, MsgIcon icon,
                      const std::string& title) override {
        std::string e = "message: " + text;
        // Only what differs from a plain OK message is appended, so a simple notice is just its
        // text, while the arming question ends in "[OK Cancel] [?] [Light Curves]".
        if (buttons == MsgButtons::OKCancel) e += " [OK Cancel]";
        if (icon == MsgIcon::Question) e += " [?]";
        if (!title.empty()) e += " [" + title + "]";
        events.push_back(e);
        // A box with only an OK button can't be cancelled, so it ignores the prepared answer. This
        // lets a test set Cancel and still get past a notice shown before the question.
        return buttons == MsgButtons::OK ? MsgAnswer::OK : answer;
    }
    void CheckChanged(CheckBox box, bool checked) override {
        const char* name = box == CheckBox::chkSave     ? "chkSave"
                           : box == CheckBox::AnimCheck ? "AnimCheck"
                                                        : "other";
        events.push_back(std::string(name) + (checked ? " on" : " off"));
    }
};

struct LightCurveFileTest : ::testing::Test {
    fs::path scratch;
    // Declared before the state, which holds a pointer to it, so it is destroyed after the state.
    RecordingUi ui;
    std::unique_ptr<SimState> s = std::make_unique<SimState>();

    // Besides the framework, the completeness test calls this by hand for each combination, so it
    // has to rebuild everything from nothing: a new state, an emptied folder and both check boxes
    // on. It does not clear the recorded events.
    void SetUp() override {
        s = std::make_unique<SimState>();
        // The test's name in the path gives each test of this fixture its own folder.
        scratch = fs::temp_directory_path() /
                  ("orvande_lc_" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Removes what an interrupted earlier run may have left behind.
        fs::remove_all(scratch);
        fs::create_directories(scratch / "LightCurves");
        OverrideApplicationDirectory(scratch.string());
        s->Ui = &ui;
        s->chkSave = true;
        s->AnimCheck = true;
        // Phase indexes run from 0 up to and including this value, so index 8 still belongs to the
        // curve and 9 does not.
        s->LCPoints = 8;
        ApplyFilter(*s, "LRGB");
    }
    void TearDown() override {
        OverrideApplicationDirectory("");
        fs::remove_all(scratch);
    }
    fs::path file() const { return scratch / "LightCurves" / "orvande1.csv"; }
    std::string contents() const {
        // Binary mode keeps the "\r\n" line ends as they are on disk, so the expected texts can
        // check them on every platform. A file that cannot be opened reads as an empty string.
        std::ifstream in(file(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Channel values (luminance, blue, green, red) at phase index k, whose
    // frame was taken at the phase angle fraction x 2 Pi.
    void row(int k, double fraction, double lum, double blue, double green, double red) {
        // The file's phase comes from this stored angle, not from the index: fraction 0.125 at
        // index 8 is printed as -0.125 and 0.875, which is the fraction less 0.25 and then one
        // cycle later. Rows still follow index order.
        s->LCEta[k] = fraction * TwoPi;
        s->LightCurve(0, k) = lum;
        s->LightCurve(1, k) = blue;
        s->LightCurve(2, k) = green;
        s->LightCurve(3, k) = red;
    }
    // Index 0 fully measured, 2 red only, 5 nothing, 8 (= LCPoints) fully
    // measured, 9 beyond LCPoints.
    void fixture(double l0, double b0, double g0, double r0, double r2) {
        row(0, 0, l0, b0, g0, r0);
        row(2, 0.25, 0, 0, 0, r2);
        row(5, 0.375, 0, 0, 0, 0);
        row(8, 0.125, 40, 1, 2, 4);
        row(9, 0.5, 40, 1, 2, 4);
    }
};

TEST_F(LightCurveFileTest, FractionsOfTheMaximumInTwoPasses) {
    s->chkMag = false;
    // All channels are divided by this one maximum, so a fraction can exceed 1: luminance 700 /
    // 400 gives 1.75, while red 400 / 400 gives 1.
    s->LCMax = 400;
    fixture(700, 100, 200, 400, 300);
    SaveFile(*s);
    EXPECT_EQ(contents(),
              "Phase, Red, Green, Blue, Luminance\r\n"
              "-0.25, 1, 0.5, 0.25, 1.75\r\n"
              "0, 0.75, , , \r\n"
              "-0.125, 0.01, 0.005, 0.0025, 0.1\r\n"
              "0.75, 1, 0.5, 0.25, 1.75\r\n"
              "1, 0.75, , , \r\n"
              "0.875, 0.01, 0.005, 0.0025, 0.1\r\n");
    // Counts phase indexes (0, 2 and 8), not lines: the two passes print six data lines.
    EXPECT_EQ(s->RowsWritten, 3);
    EXPECT_FALSE(s->CurveComplete);  // index 2 lacks three of the four channels
    EXPECT_TRUE(s->chkSave);
    EXPECT_TRUE(ui.events.empty());
}

TEST_F(LightCurveFileTest, MagnitudeDifferencesFromTheMaximum) {
    s->chkMag = true;
    s->LCMax = 10;
    // Each field is the maximum less the stored value: red 10 - 9.5 = 0.5, green 10 - 9 = 1, blue
    // 10 - 8.75 = 1.25, luminance 0.
    fixture(10, 8.75, 9, 9.5, 9.75);
    // With all four channels back at 0, index 8 counts as unmeasured and gets no line.
    row(8, 0.125, 0, 0, 0, 0);
    SaveFile(*s);
    EXPECT_EQ(contents(),
              "Phase, Red, Green, Blue, Luminance\r\n"
              "-0.25, 0.5, 1, 1.25, 0\r\n"
              "0, 0.25, , , \r\n"
              "0.75, 0.5, 1, 1.25, 0\r\n"
              "1, 0.25, , , \r\n");
}

// An "L" file records luminance only: the colour channels, even where older
// measurements are still stored, are empty fields.
TEST_F(LightCurveFileTest, ChannelsTheFilterDidNotMeasureAreEmpty) {
    ApplyFilter(*s, "L");
    s->chkMag = true;
    s->LCMax = 20;
    row(0, 0, 20, 18.9, 0, 18.9);  // blue and red left from an earlier filter
    row(3, 0.25, 19.5, 0, 0, 0);
    s->LCPoints = 4;
    SaveFile(*s);
    EXPECT_EQ(contents(),
              "Phase, Red, Green, Blue, Luminance\r\n"
              "-0.25, , , , 0\r\n"
              "0, , , , 0.5\r\n"
              "0.75, , , , 0\r\n"
              "1, , , , 0.5\r\n");
}

TEST_F(LightCurveFileTest, CompleteWhenEveryRowHasAllTheFiltersChannels) {
    struct Store {
        const char* name;
        double lum, blue, green, red;  // at indexes 0 and 4
        double lumAt6, redAt6;         // a third row
    };
    constexpr Store stores[] = {
        {"all four", 10, 1, 2, 3, 10, 3},
        {"colours only", 0, 1, 2, 3, 0, 3},
        {"luminance only", 10, 0, 0, 0, 10, 0},
        {"red missing at 6", 10, 1, 2, 3, 10, 0},
        {"luminance missing at 6", 10, 1, 2, 3, 0, 3},
    };
    struct Case {
        const char* filter;
        bool complete[5];  // for each store above
    };
    // Only the active filter's channels decide. A zero red at index 6 leaves "L" complete, but
    // blocks "R" even though that row still has blue and green stored.
    constexpr Case cases[] = {
        {"LRGB", {true, false, false, false, false}},
        {"RGB", {true, true, false, false, true}},
        {"L", {true, false, true, true, false}},
        {"R", {true, true, false, false, true}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 5; ++i) {
            const Store& st = stores[i];
            // The framework has already run this once for the test. Repeating it gives each
            // combination fresh check boxes and an empty store, since a completed save switches
            // both boxes off.
            SetUp();
            ApplyFilter(*s, c.filter);
            s->chkMag = false;
            s->LCMax = 10;
            row(0, 0, st.lum, st.blue, st.green, st.red);
            row(4, 0.5, st.lum, st.blue, st.green, st.red);
            row(6, 0.75, st.lumAt6, st.blue, st.green, st.redAt6);
            SaveFile(*s);
            // The order is part of the check: saving is switched off before the message appears,
            // and the animation stops after it.
            const std::vector<std::string> done = {
                "chkSave off",
                "message: The light curves have been saved to " + file().string() + ".",
                "AnimCheck off"};
            if (c.complete[i]) {
                EXPECT_EQ(ui.events, done) << c.filter << ", " << st.name;
                EXPECT_FALSE(s->chkSave);
                EXPECT_FALSE(s->AnimCheck);
            } else {
                EXPECT_TRUE(ui.events.empty()) << c.filter << ", " << st.name;
                EXPECT_TRUE(s->chkSave);
                EXPECT_TRUE(s->AnimCheck);
            }
            // The framework calls this once more at the end, which does no harm because removing a
            // folder that is already gone is not an error.
            TearDown();
            ui.events.clear();
        }
    }
}

TEST_F(LightCurveFileTest, EmptyStoreGivesTheHeaderOnlyAndSavingGoesOn) {
    // The value a light-curve reset leaves in the maximum before any frame is measured.
    s->LCMax = -1e14;
    SaveFile(*s);
    EXPECT_EQ(contents(), "Phase, Red, Green, Blue, Luminance\r\n");
    EXPECT_EQ(s->RowsWritten, 0);
    // With no rows there is none that lacks a channel, so the flag stays true. Completion
    // therefore can't rest on the flag alone: saving must stay on here, with no message.
    EXPECT_TRUE(s->CurveComplete);
    EXPECT_TRUE(s->chkSave);
    EXPECT_TRUE(ui.events.empty());
}

TEST_F(LightCurveFileTest, FailuresShowTheFixedMessageAndTheNextWriteTriesAgain) {
    // The fixed text, then a line naming what was being done and the file.
    const std::string failed =
        "message: The output file is open by another application and cannot be created.\n"
        "Writing the light curves to " + LightCurvePath(*s) + ".";
    s->chkMag = false;
    s->LCMax = 10;
    // Every index from 0 to 8 has all four channels, so the first write that succeeds also
    // completes the save.
    for (int k = 0; k <= 8; ++k) row(k, k / 16.0, 10, 1, 2, 3);

    fs::remove_all(scratch / "LightCurves");  // the folder was removed after arming
    SaveFile(*s);
    EXPECT_EQ(ui.events, std::vector<std::string>{failed});
    EXPECT_TRUE(s->chkSave);
    EXPECT_TRUE(s->AnimCheck);
    EXPECT_FALSE(fs::exists(file()));

    ui.events.clear();
    fs::create_directories(scratch / "LightCurves");
    SaveFile(*s);  // the next revolution
    EXPECT_TRUE(fs::exists(file()));
    // The same three events as any completed save: saving off, the message, animation off.
    ASSERT_EQ(ui.events.size(), 3u);
    EXPECT_FALSE(s->chkSave);

    // A maximum of 0 has no fractions: the write fails rather than print "inf".
    // The last good file stays.
    ui.events.clear();
    // The completed save switched this off, so it is armed again for the failing write.
    s->chkSave = true;
    const std::string good = contents();
    s->LCMax = 0;
    SaveFile(*s);
    EXPECT_EQ(ui.events, std::vector<std::string>{failed});
    EXPECT_TRUE(s->chkSave);
    // The failure has to be noticed before the existing file is replaced or emptied.
    EXPECT_EQ(contents(), good);
}

TEST_F(LightCurveFileTest, ArmingCreatesTheFolderAndAsks) {
    // SetUp created this folder; without it, arming has to create one and say so.
    fs::remove_all(scratch / "LightCurves");
    const std::string folder = (scratch / "LightCurves").string();
    ui.answer = MsgAnswer::Cancel;
    EXPECT_FALSE(ConfirmLightCurveArming(*s));
    const std::string question =
        "message: The light curves will be saved to " + file().string() +
        ".  \nPlease wait until the red, green, and blue light curve have been "
        "computed before opening the output file. [OK Cancel] [?] [Light Curves]";
    // The notice comes before the question, so the new folder remains even though the answer is
    // Cancel.
    EXPECT_EQ(ui.events, (std::vector<std::string>{
                             "message: A 'LightCurves' folder has been created at " + folder + ".",
                             question, "chkSave off"}));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(s->Answer, MsgAnswer::Cancel);
    EXPECT_FALSE(s->chkSave);

    ui.events.clear();
    ui.answer = MsgAnswer::OK;
    // Cancelling cleared the box, so it is set again as a fresh click would. The folder now
    // exists, which leaves the question as the only event.
    s->chkSave = true;
    EXPECT_TRUE(ConfirmLightCurveArming(*s));
    EXPECT_EQ(ui.events, std::vector<std::string>{question});
    EXPECT_TRUE(s->chkSave);
}

TEST(LightCurveArming, ChannelIsTheFiltersOwnOrOneForAMultiChannelFilter) {
    struct Case {
        const char* filter;
        int channel;
    };
    // Channels are 0 luminance, 1 blue, 2 green, 3 red. The value 1 is a starting point for the
    // multi-channel filters, not the first channel measured: the refresh's frame at Eta 0 steps
    // down once, so "LRGB" begins with 0 and "RGB" wraps round to 3. A single-channel filter has
    // nowhere to step and stays on its own channel.
    constexpr Case cases[] = {{"LRGB", 1}, {"RGB", 1}, {"L", 0}, {"R", 3}, {"G", 2}, {"B", 1}};
    for (const Case& c : cases) {
        auto s = std::make_unique<SimState>();
        ApplyFilter(*s, c.filter);
        SetArmingChannel(*s);
        EXPECT_EQ(s->LCChannel, c.channel) << c.filter;
    }
}

}  // namespace
}  // namespace orv
