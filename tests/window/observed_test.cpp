// Loading an observed light curve through its panel, the overlay, the faults
// of the loader and the relative error of the model against the curve.
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <algorithm>
#include <functional>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/number_format.h"
#include "photometry/light_curve_file.h"
#include "platform/color.h"
#include "tests/test_files.h"
#include "window_end.h"
#include "window_fixture.h"

namespace orv {
namespace {

constexpr Color Blue = Rgb(0, 0, 255);

class ObservedTest : public WindowTest {
  protected:
    std::string writeFile(const std::string& name, const std::string& text) {
        const std::string path = dir.path().toStdString() + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // The user's way: the menu command, a file name typed into the panel, "Load".
    void loadThroughPanel(const std::string& path) {
        w->action("mnuLoadLightCurve")->trigger();
        w->box("txtLCName")->setText(QString::fromStdString(path));
        QTest::mouseClick(w->button("cmdLoadLight"), Qt::LeftButton);
    }
    // Three points with quoted fields and leading blanks: magnitude 12 (the
    // faintest) at phase 0, 11 at 0.25, 10 at 0.5.
    std::string threePointFile() {
        return writeFile("three.csv", "0,12\n  \"0.25\" , \"11\"\r\n\"0.5\",  10\n");
    }
    struct Curve {
        int count;
        std::vector<double> phase, value, plot;
        double max, min;
    };
    Curve curve() const {
        Curve c{w->state().ObsCount, {}, {}, {}, w->state().ObsMax, w->state().ObsMin};
        for (int j = 1; j <= 5000; ++j) {
            c.phase.push_back(w->state().ObsPhase[j]);
            c.value.push_back(w->state().ObsValue[j]);
            c.plot.push_back(w->state().ObsPlot[j]);
        }
        return c;
    }
    static bool same(const Curve& a, const Curve& b) {
        return a.count == b.count && a.phase == b.phase && a.value == b.value && a.plot == b.plot &&
               a.max == b.max && a.min == b.min;
    }
};

TEST_F(ObservedTest, MenuOffersTheDefaultFileAndMeasuresLuminance) {
    w->combo("cmbFilter")->setEditText("LRGB");
    w->runClick("cmbFilter");
    w->action("mnuLoadLightCurve")->trigger();
    EXPECT_TRUE(w->group("frmLoadLight")->isVisible());
    EXPECT_EQ(w->group("frmLoadLight")->title().toStdString(), "Load Light Curve . . .");
    EXPECT_EQ(textOf(w->box("txtLCName")), dir.path().toStdString() + "/NGC188_V3_L2.csv");
    EXPECT_EQ(w->combo("cmbFilter")->currentText().toStdString(), "L");
    EXPECT_EQ(w->state().ChanFirst, 0);
    EXPECT_EQ(w->state().ChanLast, 0);
    EXPECT_EQ(w->state().LCChannel, 0);
    QTest::mouseClick(w->button("Command1"), Qt::LeftButton);
    EXPECT_FALSE(w->group("frmLoadLight")->isVisible());
    EXPECT_EQ(w->state().ObsCount, 0);

    // The default file does not ship: loading it says so plainly.
    w->action("mnuLoadLightCurve")->trigger();
    QTest::mouseClick(w->button("cmdLoadLight"), Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(
        messages[0].text.rfind("The observed light curve was not loaded.\nThe file " +
                                   dir.path().toStdString() + "/NGC188_V3_L2.csv does not exist.",
                               0),
        0u)
        << messages[0].text;
    EXPECT_EQ(w->state().ObsCount, 0);
}

TEST_F(ObservedTest, LoadingReadsMirrorsAndOverlaysTheCurveWithoutRendering) {
    // What the window shows while the file is read, seen from the event loop.
    bool waitShown = false, tickingDuringLoad = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (w->frame("frameMessage")->isVisible() && w->label("lblMessage")->text() == "Comparing light curves...") {
            waitShown = true;
            tickingDuringLoad = tickingDuringLoad || w->timer("Timer1")->isActive();
        }
    });
    watch.start();
    w->timer("Timer1")->start();
    const std::string path = threePointFile();
    w->action("mnuLoadLightCurve")->trigger();
    w->box("txtLCName")->setText(QString::fromStdString(path));
    const long frames = w->framesDrawn();
    QTest::mouseClick(w->button("cmdLoadLight"), Qt::LeftButton);
    watch.stop();

    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(w->state().ObsCount, 3);
    const double phase[] = {0, 0.25, 0.5}, mirrored[] = {10, 11, 12};
    for (int j = 1; j <= 3; ++j) {
        EXPECT_EQ(w->state().ObsPhase[j], phase[j - 1]);
        EXPECT_EQ(w->state().ObsValue[j], mirrored[j - 1]);
        EXPECT_EQ(w->state().ObsPlot[j], mirrored[j - 1]);
    }
    EXPECT_EQ(w->state().ObsMax, 12);
    EXPECT_EQ(w->state().ObsMin, 10);
    EXPECT_EQ(w->state().ModelMax, -1e14);  // nothing rendered, nothing compared
    EXPECT_EQ(w->state().ModelMin, 1e14);
    EXPECT_EQ(w->framesDrawn() - frames, 1);  // the refresh's frame only
    EXPECT_FALSE(w->label("lblError")->isVisible());
    EXPECT_TRUE(w->textArea("Text1")->toPlainText().isEmpty());

    EXPECT_TRUE(waitShown);
    EXPECT_FALSE(tickingDuringLoad);
    EXPECT_FALSE(w->frame("frameMessage")->isVisible());
    EXPECT_FALSE(w->group("frmLoadLight")->isVisible());
    EXPECT_TRUE(w->timer("Timer1")->isActive());
    EXPECT_TRUE(w->state().chkPhotometry);

    // The refresh's redraws overlay the curve, scaled by its own extremes, in
    // the curve's area (columns 46 to width - 7, rows 6 to height - 35 of the
    // plot view): rows bottom - Int((bottom - 6) (v - 10) / 2.001); observed
    // phase 0 (the primary conjunction) at the file's phase 0, a sixth of the
    // way along the area's -0.25 .. 1.25.
    const double right = w->state().PlotView.ScaleWidth() - 7, bottom = w->state().PlotView.ScaleHeight() - 35;
    for (int j = 0; j < 3; ++j) {
        const double v = mirrored[j];
        const int row = static_cast<int>(bottom - std::floor((bottom - 6) * (v - 10) / 2.001));
        const int x = static_cast<int>(std::nearbyint(46 + (phase[j] + 0.25) / 1.5 * (right - 46)));
        EXPECT_EQ(w->state().PlotView.pixel(x, row), Blue) << "point " << j + 1;
        EXPECT_EQ(w->state().PlotView.pixel(x, row - 2), White) << "point " << j + 1;
    }
}

TEST_F(ObservedTest, ASampleCurveLoadsWhole) {
    const std::string path = besideTestProgram("samples/KIC_6048106.csv");
    std::ifstream in(path);
    std::vector<double> phase, value;
    for (std::string line; std::getline(in, line);) {
        const auto comma = line.find(',');
        phase.push_back(std::stod(line.substr(0, comma)));
        value.push_back(std::stod(line.substr(comma + 1)));
    }
    ASSERT_EQ(phase.size(), 800u);
    const double max = *std::max_element(value.begin(), value.end());
    const double min = *std::min_element(value.begin(), value.end());

    loadThroughPanel(path);
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(w->state().ObsCount, 800);
    EXPECT_EQ(w->state().ObsMax, max);
    EXPECT_EQ(w->state().ObsMin, min);
    for (int j = 1; j <= 800; ++j) {
        ASSERT_EQ(w->state().ObsPhase[j], phase[j - 1]) << j;
        ASSERT_EQ(w->state().ObsValue[j], max + min - value[j - 1]) << j;
    }
}

TEST_F(ObservedTest, AFileThatFailsKeepsTheCurveLoadedBefore) {
    const std::string good = threePointFile();
    loadThroughPanel(good);
    ASSERT_EQ(w->state().ObsCount, 3);
    const Curve before = curve();
    std::string tooMany;
    for (int k = 0; k < 5001; ++k) tooMany += "0.5,12\n";
    const std::string folder = dir.path().toStdString();
    const struct {
        std::string path;
        std::string expected;  // the reason, after the first line of the message
    } cases[] = {
        {folder + "/missing.csv", "The file " + folder + "/missing.csv does not exist."},
        {folder, "The file " + folder + " cannot be read."},
        {writeFile("word.csv", "0.1,12\n0.2,13\n0.3,faint\n"),
         "Line 3 of " + folder + "/word.csv: the value \"faint\" is not a number."},
        {writeFile("many.csv", tooMany),
         folder + "/many.csv holds more than 5000 points (line 5001 is point "
                  "5001); at most 5000 can be loaded."},
        {writeFile("empty.csv", ""), folder + "/empty.csv holds no points."},
        {writeFile("three_fields.csv", "0.1,12,13\n"),
         "Line 1 of " + folder +
             "/three_fields.csv holds 3 fields; each line needs two, the phase and the "
             "value, separated by a comma."},
    };
    for (const auto& c : cases) {
        messages.clear();
        w->timer("Timer1")->stop();
        loadThroughPanel(c.path);
        ASSERT_EQ(messages.size(), 1u) << c.path;
        EXPECT_EQ(
            messages[0].text.rfind("The observed light curve was not loaded.\n" + c.expected, 0),
            0u)
            << messages[0].text;
        EXPECT_NE(messages[0].text.find("The light curve loaded before is kept."),
                  std::string::npos);
        EXPECT_TRUE(same(curve(), before)) << c.path;
        EXPECT_TRUE(w->timer("Timer1")->isActive()) << c.path;
        EXPECT_FALSE(w->frame("frameMessage")->isVisible()) << c.path;
    }

    // The comparison reloads the file of the curve loaded, not whatever the
    // panel's box says now; when that file has gone bad, the box is cleared
    // and the curve stays.
    w->action("mnuLoadLightCurve")->trigger();  // the box shows the default name again
    QTest::mouseClick(w->button("Command1"), Qt::LeftButton);
    messages.clear();
    w->check("chkError")->setChecked(true);
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(w->check("chkError")->isChecked());
    EXPECT_TRUE(w->relativeErrorComputed());
    writeFile("three.csv", "0,12\n0.25,oops\n");
    w->check("chkError")->setChecked(true);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find("Line 2 of " + good), std::string::npos) << messages[0].text;
    EXPECT_FALSE(w->check("chkError")->isChecked());
    EXPECT_FALSE(w->state().chkError);
    EXPECT_TRUE(same(curve(), before));
    EXPECT_TRUE(w->observedLoadFailed());
}

// The model's own light curve, saved with the magnitude scale, read back as an
// observed curve: the two have the same shape, so the relative error is 0.
TEST_F(ObservedTest, TheModelsOwnCurveHasNoRelativeError) {
    ASSERT_TRUE(w->state().chkMag);
    for (int tick = 0; tick < 72; ++tick) w->tick();  // one revolution at 5 degrees
    CreateFolder(LightCurveFolder());
    SaveFile(w->state());
    w->timer("Timer1")->stop();
    std::ifstream saved(LightCurvePath(w->state()));
    std::string line, observed;
    std::getline(saved, line);
    EXPECT_EQ(line, "Phase, Red, Green, Blue, Luminance\r");
    // The first pass: phase, red, green, blue, luminance, 72 rows.
    for (int row = 0; row < 72 && std::getline(saved, line); ++row) {
        std::stringstream fields(line);
        std::string phase, red, green, blue, luminance;
        std::getline(fields, phase, ',');
        std::getline(fields, red, ',');
        std::getline(fields, green, ',');
        std::getline(fields, blue, ',');
        std::getline(fields, luminance);
        observed += phase + "," + luminance + "\n";
    }
    const std::string path = dir.path().toStdString() + "/model.csv";
    std::ofstream(path, std::ios::binary) << observed;

    messages.clear();
    w->check("chkError")->setChecked(true);  // nothing loaded yet: the box just stays set
    const long frames = w->framesDrawn();
    loadThroughPanel(path);
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(w->state().ObsCount, 72);
    EXPECT_GE(w->framesDrawn() - frames, 72);
    EXPECT_TRUE(w->label("lblError")->isVisible());
    EXPECT_EQ(w->label("lblError")->text().toStdString(), "Relative Error: 0.");
    EXPECT_TRUE(w->relativeErrorComputed());
    EXPECT_FALSE(w->check("chkError")->isChecked());
    // The table: j, phase, ObsNorm, CalcNorm, one line a point, the two norms equal.
    const QStringList table = w->textArea("Text1")->toPlainText().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(table.size(), 72);
    for (int j = 0; j < 72; ++j) {
        const QStringList f = table[j].split(',');
        ASSERT_EQ(f.size(), 4) << table[j].toStdString();
        EXPECT_EQ(f[0].toInt(), j + 1);
        EXPECT_EQ(f[1].toStdString(), formatGeneral(w->state().ObsPhase[j + 1]));
        EXPECT_NEAR(f[2].toDouble(), f[3].toDouble(), 1e-12) << table[j].toStdString();
    }
    // The box cleared itself, which reloaded the curve without rendering.
    EXPECT_EQ(w->state().ModelMax, -1e14);
    EXPECT_NEAR(w->state().RelError, 0, 1e-12);  // the norms agree to rounding
}

TEST_F(ObservedTest, AFlatCurveHasNoRelativeError) {
    const std::string path = writeFile("flat.csv", "0,12\n0.25,12\n0.5,12\n");
    w->check("chkError")->setChecked(true);
    loadThroughPanel(path);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(w->state().ObsCount, 3);
    EXPECT_TRUE(w->label("lblError")->isVisible());
    EXPECT_EQ(w->label("lblError")->text().toStdString(), "Relative Error: Loading...");
    EXPECT_FALSE(w->relativeErrorComputed());
    EXPECT_FALSE(w->check("chkError")->isChecked());
    EXPECT_TRUE(w->timer("Timer1")->isActive());
    EXPECT_FALSE(w->frame("frameMessage")->isVisible());
}

// One grid point as the search runs it, on a window of its own, seen (its
// updates on, as on the screen) or unseen (off, as the command line runs it):
// the curve loaded, a parameter set, the refresh, then "Compute Light Curve
// Relative Error" checked. A frame hook, when given, runs after every frame.
WindowEnd runGridPoint(const std::string& curve, bool seen, const std::function<void(WindowDriver)>& onFrame = {}) {
    MainWindow window;
    window.setUpdatesEnabled(seen);
    WindowDriver w(window);
    w.start();
    w.timer("Timer1")->stop();
    WindowDriver::setText(w.box("txtLCName"), curve);
    w.runClick("cmdLoadLight");
    EXPECT_GT(w.state().ObsCount, 0);
    WindowDriver::setText(w.box("txtIota"), "84");
    w.refresh();
    if (onFrame) w.setOnFrameDrawn([&] { onFrame(w); });
    w.check("chkError")->setChecked(true);
    w.setOnFrameDrawn(nullptr);
    EXPECT_TRUE(w.relativeErrorComputed());
    return windowEnd(w);
}

// An unseen window writes the phase box once, with the last phase, and lets
// events run once after the frames rather than after each: it must end the
// point exactly as a seen one does, every text, every value and every pixel.
TEST_F(ObservedTest, AnUnseenWindowEndsAGridPointAsASeenOneDoes) {
    // Every 40th point of the sample: 20 points around the orbit.
    std::ifstream sample(besideTestProgram("samples/KIC_6048106.csv"));
    std::string curve;
    int n = 0;
    for (std::string line; std::getline(sample, line); ++n)
        if (n % 40 == 0) curve += line + "\n";
    const std::string path = writeFile("twenty.csv", curve);

    const WindowEnd seen = runGridPoint(path, true), unseen = runGridPoint(path, false);
    ASSERT_EQ(seen.model.size(), 20u);
    ExpectSameEnd(unseen, seen);
}

// A frame hook reads the window between frames, so an unseen window with one
// writes every phase as it renders it: Int(360 (phase + 1/4)) degrees.
TEST_F(ObservedTest, AFrameHookSeesThePhaseOfEachFrameInAnUnseenWindow) {
    const std::string path = writeFile("three.csv", "0.01,12\n0.42,11\n0.81,11.5\n");
    std::vector<std::string> shown;
    runGridPoint(path, false, [&](WindowDriver w) { shown.push_back(WindowDriver::text(w.box("txtEta"))); });
    // The three observed points, then the frames of the refreshes that end
    // the load and the reload after it, which start the orbit again at 0.
    const std::vector<std::string> expected = {"93\u00B0", "241\u00B0", "381\u00B0", "0\u00B0", "0\u00B0"};
    EXPECT_EQ(shown, expected);
}

}  // namespace
}  // namespace orv
