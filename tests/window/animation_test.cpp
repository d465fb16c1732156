// The animation tick, the bitmap series it records and the light-curve file it
// completes, driven by the window's own timer.
#include <QDir>
#include <QImage>
#include <QFile>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "core/number_format.h"
#include "window_fixture.h"

namespace orv {
namespace {

class AnimationTest : public WindowTest {
protected:
    // Runs the animation timer until done() holds or the time runs out.
    bool runUntil(const std::function<bool()>& done, int ms = 60000) {
        QElapsedTimer clock;
        clock.start();
        w->timer("Timer1")->start();
        while (!done() && clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        w->timer("Timer1")->stop();
        return done();
    }
    // Arms the series directly (the arming command's question and folder
    // message are tested with that command) on a small star view, so that a
    // revolution of files stays small.
    void armBitmapSeries() {
        QDir(dir.path()).mkdir("Animation");
        const QSignalBlocker block(w->check("chkBMP"));
        w->check("chkBMP")->setChecked(true);
        w->state().chkBMP = true;
        w->view("Picture1")->resize(60, 40);
        w->view("Picture1")->syncSurfaceSize();
    }
    QStringList frameFiles() {
        return QDir(dir.path() + "/Animation").entryList({"frame*.bmp"}, QDir::Files, QDir::Name);
    }
};

TEST_F(AnimationTest, FiveDegreeSeriesWritesSeventyTwoFramesAndStops) {
    armBitmapSeries();
    ASSERT_TRUE(runUntil([&] { return !w->state().chkBMP; }));
    QStringList files = frameFiles();
    ASSERT_EQ(files.size(), 72);
    EXPECT_EQ(files.front(), "frame000.bmp");
    EXPECT_EQ(files[1], "frame005.bmp");
    EXPECT_EQ(files.back(), "frame355.bmp");
    EXPECT_FALSE(files.contains("frame360.bmp"));
    EXPECT_FALSE(w->check("chkBMP")->isChecked());
    EXPECT_FALSE(w->check("AnimCheck")->isChecked());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "All of the Bitmaps have been created.");
    EXPECT_EQ(messages[0].buttons, MsgButtons::OK);
    // The last tick drew the frame at exactly 0 but showed the unwrapped angle.
    EXPECT_EQ(w->state().Eta, 0);
    EXPECT_EQ(textOf(w->box("txtEta")), "360\u00B0");
    // Each file is a bitmap of the star view's size.
    const int width = w->state().StarView.ScaleWidth(), height = w->state().StarView.ScaleHeight();
    EXPECT_EQ(QFile(dir.path() + "/Animation/frame090.bmp").size(), 54 + (width * 3 + 3) / 4 * 4 * height);
    QImage back(dir.path() + "/Animation/frame090.bmp");
    EXPECT_EQ(back.size(), QSize(width, height));
}

TEST_F(AnimationTest, OneDegreeSeriesSavesFrame360BeforeTheWrap) {
    w->box("txtAnimSpeed")->setText("1");
    armBitmapSeries();
    ASSERT_TRUE(runUntil([&] { return !w->state().chkBMP; }));
    QStringList files = frameFiles();
    EXPECT_EQ(files.size(), 361);  // frame001 .. frame360, then frame000
    ASSERT_TRUE(files.contains("frame360.bmp"));
    ASSERT_TRUE(files.contains("frame000.bmp"));
    namespace fs = std::filesystem;
    const fs::path folder = dir.path().toStdString() + "/Animation";
    EXPECT_LE(fs::last_write_time(folder / "frame359.bmp"), fs::last_write_time(folder / "frame360.bmp"));
    EXPECT_LE(fs::last_write_time(folder / "frame360.bmp"), fs::last_write_time(folder / "frame000.bmp"));
}

TEST_F(AnimationTest, ClearedAnimateBoxPausesTheOrbit) {
    w->check("AnimCheck")->setChecked(false);
    EXPECT_TRUE(w->timer("Timer1")->isActive());  // its handler enables the timer whatever the state
    w->timer("Timer1")->stop();
    long frames = w->framesDrawn();
    w->tick();
    EXPECT_EQ(w->framesDrawn(), frames);
    EXPECT_EQ(w->state().Eta, 0);
}

// The labels against the star view's own pixels: the luminance sum of every
// frame from the refresh on, the drop at the conjunction frames from the
// brightest frame before them, in both scales and with photometry switched
// off by "Grid" (then "Paint" draws the stars again, unmeasured).
TEST_F(AnimationTest, EclipseLabelsStateTheDropInLightOfThePixelSums) {
    auto luminance = [](const QImage& image) {
        double sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                sum += qRed(p) + qGreen(p) + qBlue(p);
            }
        return sum;
    };
    auto expected = [](const char* which, double light, double max, bool magnitudes) {
        char text[80];
        std::snprintf(text, sizeof text, "%s Eclipse: %.1f%% Drop", which, 100 * (max - light) / max);
        std::string label = text;
        if (magnitudes) {
            std::snprintf(text, sizeof text, " (%.2f mag)", 2.5 * std::log10(max / light));
            label += text;
        }
        return label;
    };
    struct Setting {
        const char* name;
        std::function<void()> apply;
        bool magnitudes;
    } settings[] = {
        {"magnitude scale", [] {}, true},
        {"light scale", [&] { w->check("chkMag")->click(); }, false},
        {"grid then paint", [&] { w->option("chkGrid")->click(); w->option("chkPaint")->click(); }, false},
    };
    for (const Setting& setting : settings) {
        setting.apply();
        double max = 0, light = 0;
        w->setOnFrameDrawn([&] {
            light = luminance(w->state().StarView.image());
            max = std::max(max, light);
        });
        w->refresh();
        EXPECT_EQ(w->label("lblPercent1")->text(), "");
        EXPECT_EQ(w->label("lblPercent2")->text(), "");
        for (int tick = 1; tick <= 18; ++tick) w->tick();  // to 90 degrees
        const std::string first = expected("1st", light, max, setting.magnitudes);
        EXPECT_EQ(w->label("lblPercent1")->text().toStdString(), first) << setting.name;
        for (int tick = 19; tick <= 54; ++tick) w->tick();  // to 270 degrees
        EXPECT_EQ(w->label("lblPercent2")->text().toStdString(), expected("2nd", light, max, setting.magnitudes))
            << setting.name;
        EXPECT_EQ(w->label("lblPercent1")->text().toStdString(), first);
        // The default system's equal stars, one in front of the other: a real dip.
        const double drop = parseLeading(first.substr(13));
        EXPECT_GT(drop, 20) << setting.name;
        EXPECT_LT(drop, 80) << setting.name;
        w->setOnFrameDrawn(nullptr);
    }
    EXPECT_FALSE(w->state().chkPhotometry);  // the last setting really measured nothing
}

TEST_F(AnimationTest, LightCurveSaveWithASingleFilterCompletesAfterOneRevolution) {
    answers = {MsgAnswer::OK, MsgAnswer::OK};  // folder created; go ahead
    QTest::mouseClick(w->check("chkSave"), Qt::LeftButton);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text.rfind("A 'LightCurves' folder has been created at ", 0), 0u);
    EXPECT_EQ(messages[1].title, "Light Curves");
    EXPECT_EQ(messages[1].buttons, MsgButtons::OKCancel);
    EXPECT_EQ(messages[1].icon, MsgIcon::Question);
    EXPECT_EQ(w->state().LCChannel, 0);  // the filter "L" measures its own channel
    EXPECT_EQ(w->label("lblMessage")->text(), "Creating Light Curves");
    ASSERT_TRUE(runUntil([&] { return !w->state().chkSave; }));
    EXPECT_FALSE(w->check("chkSave")->isChecked());
    EXPECT_FALSE(w->check("AnimCheck")->isChecked());
    ASSERT_EQ(messages.size(), 3u);
    const std::string path = (dir.path() + "/LightCurves/orvande1.csv").toStdString();
    EXPECT_EQ(messages[2].text, "The light curves have been saved to " + path + ".");
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = f.readAll().split('\n');
    EXPECT_EQ(lines[0], "Phase, Red, Green, Blue, Luminance\r");
    // 72 measured phases per pass at 5 degrees, two passes, a header and the
    // empty piece after the last line end.
    EXPECT_EQ(lines.size(), 1 + 2 * 72 + 1);
    EXPECT_TRUE(lines[1].startsWith("-0.25, "));
}

TEST_F(AnimationTest, CancellingTheArmingQuestionLeavesTheBoxClear) {
    answers = {MsgAnswer::OK, MsgAnswer::Cancel};
    long refreshes = w->refreshCount();
    w->check("chkSave")->setChecked(true);
    EXPECT_FALSE(w->check("chkSave")->isChecked());
    EXPECT_FALSE(w->state().chkSave);
    EXPECT_EQ(w->refreshCount(), refreshes);
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

TEST_F(AnimationTest, TheOrbitWaitsWhileTheArmingQuestionIsOpen) {
    std::vector<bool> tickingDuringQuestions;
    SetMessageAnswerer([&](const MessageRecord& m) {
        tickingDuringQuestions.push_back(w->timer("Timer1")->isActive());
        return m.buttons == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::OK;
    });
    w->timer("Timer1")->start();
    w->check("chkSave")->setChecked(true);
    ASSERT_EQ(tickingDuringQuestions.size(), 2u);  // folder created; the question
    EXPECT_FALSE(tickingDuringQuestions[0]);
    EXPECT_FALSE(tickingDuringQuestions[1]);
    EXPECT_TRUE(w->timer("Timer1")->isActive());  // and runs again afterwards
}

}  // namespace
}  // namespace orv
