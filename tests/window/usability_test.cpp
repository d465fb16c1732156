// What a class needs from the window: typing that sticks, a phase that holds,
// eclipse labels that state the drop in light. Driven with real key presses,
// releases and clicks.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QLabel>
#include <QScrollBar>
#include <cmath>
#include <string>
#include <vector>

#include "core/constants.h"
#include "photometry/animation.h"
#include "photometry/light_curve_file.h"
#include "ui/plot_axes_window.h"
#include "window_fixture.h"

namespace orv {
namespace {

class UsabilityTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        w->window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w->window()));
    }
    // Empties a box and types into it key by key: a press and a release per
    // character, each release running the refresh.
    void typeKeys(QLineEdit* box, const QString& keys) {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, keys);
    }
};

TEST_F(UsabilityTest, TypingKeyByKeyKeepsWhatWasTyped) {
    struct Case {
        const char* box;
        const char* typed;
        double SimState::*member;
        double value;
    } cases[] = {
        {"Qratio", "0.35", &SimState::Q, 0.35},
        {"txtRadius1", "0.43", &SimState::R1Pole, 0.43},
        {"txtLimb1", "0.25", &SimState::Limb1, 0.25},
    };
    for (const Case& c : cases) {
        QLineEdit* box = w->box(c.box);
        typeKeys(box, c.typed);
        EXPECT_EQ(textOf(box), c.typed) << box->objectName().toStdString();
        EXPECT_EQ(w->state().*c.member, c.value) << box->objectName().toStdString();
    }
}

TEST_F(UsabilityTest, CorrectionIsUsedAtOnceAndWrittenWhenTheEditEnds) {
    typeKeys(w->box("Qratio"), "0");
    EXPECT_EQ(textOf(w->box("Qratio")), "0");  // still as typed while the box is edited
    EXPECT_EQ(w->state().Q, 0.001);           // but the corrected value is in use
    QTest::keyClick(w->box("Qratio"), Qt::Key_Tab);
    EXPECT_EQ(textOf(w->box("Qratio")), "0.001");
    EXPECT_FALSE(w->box("Qratio")->hasFocus());

    typeKeys(w->box("txtIota"), "95");
    EXPECT_EQ(textOf(w->box("txtIota")), "95");
    EXPECT_EQ(w->state().Iota, HalfPi);
    QTest::keyClick(w->box("txtIota"), Qt::Key_Return);  // Enter ends the edit too
    EXPECT_EQ(textOf(w->box("txtIota")), "90");

    // A refresh of another control writes the correction into the box.
    typeKeys(w->box("txtTemp1"), "0");
    EXPECT_EQ(textOf(w->box("txtTemp1")), "0");
    QTest::mouseClick(w->check("chkStefan"), Qt::LeftButton);
    EXPECT_EQ(textOf(w->box("txtTemp1")), "1");
}

// A tilt of the orbital axis turns the whole contact system about the middle
// of the view: the tilted frame is the untilted one turned by the tilt (to
// rounding at the edges of the cells), so the neck stays joined, and the light
// measured is the same.
TEST_F(UsabilityTest, TiltedFrameIsTheUntiltedOneTurnedAboutTheMiddle) {
    typeInto(w->box("Qratio"), "0.5");
    typeInto(w->box("txtRadius1"), "0.45");
    typeInto(w->box("txtRadius2"), "0.33");
    w->check("chkSpherical")->setChecked(true);
    w->check("chkNeck")->setChecked(true);
    w->check("AnimCheck")->setChecked(false);
    typeInto(w->box("txtEta"), "60");
    const QImage flat = w->state().StarView.image().copy();
    const double flatLight = w->state().FrameLight;
    typeInto(w->box("txtGamma"), "30");
    typeInto(w->box("txtEta"), "60");
    const QImage tilted = w->state().StarView.image().copy();
    const double gamma = 30 * Pi / 180, cy = flat.width() / 2.0, cz = flat.height() / 2.0;
    int lit = 0, differing = 0;
    for (int y = 0; y < tilted.height(); ++y)
        for (int x = 0; x < tilted.width(); ++x) {
            // The untilted point that the tilt (y, z) -> (y cos + z sin, -y sin + z cos) brings here.
            const double dy = x - cy, dz = y - cz;
            const int sx = static_cast<int>(std::lround(cy + dy * std::cos(gamma) - dz * std::sin(gamma)));
            const int sy = static_cast<int>(std::lround(cz + dy * std::sin(gamma) + dz * std::cos(gamma)));
            const QRgb a = tilted.pixel(x, y);
            const QRgb b = flat.valid(sx, sy) ? flat.pixel(sx, sy) : qRgb(0, 0, 0);
            if (qGray(a) > 0 || qGray(b) > 0) ++lit;
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 60)
                ++differing;
        }
    ASSERT_GT(lit, 10000);
    EXPECT_LT(differing, lit / 50) << differing << " of " << lit;
    EXPECT_NEAR(w->state().FrameLight, flatLight, 0.002 * std::fabs(flatLight));
}

// The spot sits at the typed longitude, from the line of centres, on the
// chosen star. Edge-on at 270 degrees star 1 stands in front with its far side
// from star 2 (longitude 180) facing the observer, at 90 degrees star 2 does:
// the middle of the view shows the cool spot only at that longitude. Two
// longitudes also give two light curves.
TEST_F(UsabilityTest, SpotSitsAtItsLongitudeOnTheChosenStar) {
    typeInto(w->box("txtIota"), "90");
    w->check("AnimCheck")->setChecked(false);
    w->box("txtTempSpot1")->setText("3000");
    w->box("txtSpotLat1")->setText("0");
    w->box("txtRadSpot1")->setText("20");
    w->check("chkSpot1")->setChecked(true);
    auto middle = [&] {
        const QImage& image = w->state().StarView.image();
        return qGray(image.pixel(image.width() / 2, image.height() / 2));
    };
    for (int star : {1, 2}) {
        w->combo("cmbStarSpot1")->setCurrentIndex(star - 1);
        w->combo("cmbStarSpot1")->activated(star - 1);
        EXPECT_EQ(w->state().SpotStar, star);
        const char* phase = star == 1 ? "270" : "90";
        typeInto(w->box("txtSpotLon1"), "0");
        typeInto(w->box("txtEta"), phase);
        const int away = middle();
        typeInto(w->box("txtSpotLon1"), "180");
        typeInto(w->box("txtEta"), phase);
        const int facing = middle();
        EXPECT_LT(facing, 0.8 * away) << "star " << star;
    }

    w->combo("cmbStarSpot1")->setCurrentIndex(0);
    w->combo("cmbStarSpot1")->activated(0);
    typeInto(w->box("txtIota"), "80");
    w->check("AnimCheck")->setChecked(true);
    auto revolution = [&](const char* longitude) {
        typeInto(w->box("txtSpotLon1"), longitude);
        std::vector<double> curve;
        for (int tick = 0; tick < 72; ++tick) {
            w->tick();
            curve.push_back(w->state().FrameLight);
        }
        return curve;
    };
    const std::vector<double> at90 = revolution("90"), at270 = revolution("270");
    EXPECT_NE(at90, at270);
}

// The speed setting changes the pace of the ticks and nothing else; Pause
// and the single steps beside the phase move the orbit by hand.
TEST_F(UsabilityTest, SecondsPerOrbitSetTheTickIntervalAndTheStepsMoveByHand) {
    const long refreshes = w->refreshCount();
    typeKeys(w->box("txtSecondsPerOrbit"), "4");
    EXPECT_EQ(w->timer("Timer1")->interval(), 56);  // 4000 ms x 5 / 360
    EXPECT_EQ(w->refreshCount(), refreshes);  // the orbit and the curve go on
    typeInto(w->box("txtAnimSpeed"), "10");
    EXPECT_EQ(w->timer("Timer1")->interval(), 111);
    typeInto(w->box("txtAnimSpeed"), "5");

    QTest::mouseClick(w->button("cmdPause"), Qt::LeftButton);
    EXPECT_FALSE(w->check("AnimCheck")->isChecked());
    EXPECT_EQ(w->button("cmdPause")->text(), "Play");
    QTest::mouseClick(w->button("cmdPause"), Qt::LeftButton);
    EXPECT_TRUE(w->check("AnimCheck")->isChecked());
    EXPECT_EQ(w->button("cmdPause")->text(), "Pause");

    w->refresh();  // phase 0
    const long frames = w->framesDrawn();
    QTest::mouseClick(w->button("cmdStepForward"), Qt::LeftButton);
    EXPECT_FALSE(w->check("AnimCheck")->isChecked());  // a step pauses the orbit
    EXPECT_EQ(w->state().Eta, 5 * Pi / 180);
    EXPECT_EQ(textOf(w->box("txtEta")), "5\u00B0");
    EXPECT_EQ(w->framesDrawn(), frames + 1);
    EXPECT_GT(w->state().LightCurve(0, static_cast<int>(w->state().LCIndex)), 0);  // measured like a tick's frame
    QTest::mouseClick(w->button("cmdStepBack"), Qt::LeftButton);
    QTest::mouseClick(w->button("cmdStepBack"), Qt::LeftButton);
    EXPECT_NEAR(w->state().Eta, 355 * Pi / 180, 1e-12);
    EXPECT_EQ(textOf(w->box("txtEta")), "355\u00B0");
}

// A plot you can read: the phase axis -0.25 .. 1.25 with its title, the value
// axis in magnitudes below the maximum or in relative flux, a legend once an
// observed curve is drawn, painted on the plot; the plot follows the window's
// width and stays in view beside the help and extras panels.
TEST_F(UsabilityTest, PlotHasAxesALegendAndFollowsTheWindow) {
    EXPECT_EQ(w->view("PicturePlot")->width(), 838);  // the design size keeps the design plot
    EXPECT_EQ(w->state().LCPoints, 838);
    auto revolution = [&] {
        w->refresh();
        for (int tick = 0; tick < 72; ++tick) w->tick();
    };
    auto litPixels = [&](const QRect& r) {
        const QImage shown = w->view("PicturePlot")->grab().toImage();
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += qGray(shown.pixel(x, y)) > 60;
        return n;
    };
    revolution();
    QStringList texts = w->find<PlotAxes>("PlotAxes")->texts();
    for (const char* expected : {"-0.25", "0", "0.5", "1", "1.25", "Phase", "mag below maximum", "0.0"})
        EXPECT_TRUE(texts.contains(expected)) << expected << " in " << texts.join('|').toStdString();
    EXPECT_FALSE(texts.contains("model"));
    EXPECT_GT(litPixels(QRect(14, 10, 28, 220)), 20);  // value labels left of the curve
    EXPECT_GT(litPixels(QRect(46, 238, 780, 12)), 20);  // phase labels under it

    w->check("chkMag")->click();
    revolution();
    texts = w->find<PlotAxes>("PlotAxes")->texts();
    EXPECT_TRUE(texts.contains("Relative flux (of maximum)"));
    EXPECT_TRUE(texts.contains("1.0"));

    const QString observed = dir.filePath("observed.csv");
    {
        QFile f(observed);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("0,12\n0.25,11\n0.5,11.6\n0.75,11\n");
    }
    w->action("mnuLoadLightCurve")->trigger();
    w->box("txtLCName")->setText(observed);
    QTest::mouseClick(w->button("cmdLoadLight"), Qt::LeftButton);
    ASSERT_GT(w->state().ObsCount, 0);
    texts = w->find<PlotAxes>("PlotAxes")->texts();
    EXPECT_TRUE(texts.contains("model"));
    EXPECT_TRUE(texts.contains("observed"));

    w->action("mnuHelp")->trigger();
    w->runClick("cmdExtras");
    EXPECT_TRUE(w->frame("HelpAreaFrame")->isVisible());
    EXPECT_TRUE(w->frame("TestingAreaFrame")->isVisible());
    EXPECT_TRUE(w->view("PicturePlot")->isVisible());
    EXPECT_FALSE(w->view("Picture1")->geometry().intersects(w->view("PicturePlot")->geometry()));

    w->window().resize(1200, 800);
    WindowDriver::letEventsRun();  // events run: the resize lays the views out again
    EXPECT_EQ(w->view("PicturePlot")->width(), w->view("Picture1")->width() - 8);
    EXPECT_GT(w->view("PicturePlot")->width(), 838);
    EXPECT_EQ(w->state().LCPoints, w->view("PicturePlot")->width());
    EXPECT_EQ(w->find<PlotAxes>("PlotAxes")->size(), w->view("PicturePlot")->contentsRect().size());
}

// Settings you can find: mnemonics, the Extras entry, F1, a tooltip on every
// control, file dialogs beside typed names, Enter in the file panel, notices
// that name the file, and names instead of numbers.
TEST_F(UsabilityTest, SettingsCanBeFound) {
    EXPECT_EQ(QKeySequence::mnemonic(w->menu("mnuFile")->title()), QKeySequence(Qt::ALT | Qt::Key_F));
    EXPECT_EQ(w->action("mnuUserGuide")->shortcut(), QKeySequence(Qt::Key_F1));
    w->action("mnuExtras")->trigger();
    EXPECT_TRUE(w->frame("TestingAreaFrame")->isVisible());
    EXPECT_TRUE(messages.empty());  // no saving questions

    std::vector<QWidget*> controls;
    for (QWidget* root :
         {static_cast<QWidget*>(w->find<QWidget>("Form")), static_cast<QWidget*>(w->frame("TestingAreaFrame")),
          static_cast<QWidget*>(w->frame("HelpAreaFrame"))}) {
        for (QLineEdit* c : root->findChildren<QLineEdit*>())
            if (!qobject_cast<QComboBox*>(c->parentWidget())) controls.push_back(c);
        for (QAbstractButton* c : root->findChildren<QAbstractButton*>())
            if (!c->isHidden()) controls.push_back(c);
        for (QComboBox* c : root->findChildren<QComboBox*>()) controls.push_back(c);
    }
    for (int n = 1; n <= 14; ++n) controls.push_back(w->scrollBar(n));
    for (QWidget* c : controls) EXPECT_FALSE(c->toolTip().isEmpty()) << c->objectName().toStdString();

    // Browse: the platform's dialog in the right folder with the right filter.
    std::string folder, filter;
    bool save = false;
    w->setFileChooser([&](bool s, const std::string&, const std::string& f, const std::string& fl) {
        save = s, folder = f, filter = fl;
        return dir.filePath("chosen/picked.csv").toStdString();
    });
    w->runClick("mnuSaveBitmap");
    w->box("txtBMPName")->setText("");
    QTest::mouseClick(w->button("cmdBrowseBMP"), Qt::LeftButton);
    EXPECT_TRUE(save);
    EXPECT_EQ(folder, AppSubfolder("Stars"));
    EXPECT_NE(filter.find("*.png"), std::string::npos);
    EXPECT_EQ(textOf(w->box("txtBMPName")), dir.filePath("chosen/picked.csv").toStdString());
    QTest::mouseClick(w->button("cmdBrowseLC"), Qt::LeftButton);
    EXPECT_FALSE(save);
    EXPECT_NE(filter.find("*.csv"), std::string::npos);
    QTest::mouseClick(w->button("cmdBrowseFilename"), Qt::LeftButton);
    EXPECT_EQ(folder, LightCurveFolder());
    EXPECT_EQ(textOf(w->box("txtFilename")), "picked.csv");  // the file goes to the LightCurves folder

    // Enter in the file panel carries out its action; a failure names the
    // file and the action on a line after the notice's text.
    w->runClick("mnuLoad");
    const std::string missing = dir.filePath("no-such-star.txt").toStdString();
    w->box("txtBMPName")->setText(QString::fromStdString(missing));
    messages.clear();
    QTest::keyClick(w->box("txtBMPName"), Qt::Key_Return);
    ASSERT_FALSE(messages.empty());
    const std::string notice = messages.back().text;
    EXPECT_NE(notice.find("occured in procedure FileSave. \r\n\r\nLoading star parameters from " + missing + "."),
              std::string::npos)
        << notice;
    w->runClick("mnuSaveStar");
    w->box("txtBMPName")->setText(dir.filePath("star.txt"));
    QTest::keyClick(w->box("txtBMPName"), Qt::Key_Return);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("star.txt")));
    EXPECT_FALSE(w->group("frameSaveBMP")->isVisible());

    // The bitmap question names no program and says how many files and megabytes.
    answers = {MsgAnswer::No};
    messages.clear();
    w->check("chkBMP")->setChecked(true);
    ASSERT_FALSE(messages.empty());
    const std::string question = messages.front().text;
    EXPECT_NE(question.find("A series of 72 Bitmaps images (about "), std::string::npos) << question;
    EXPECT_NE(question.find(" MB)"), std::string::npos);
    EXPECT_EQ(question.find("IrfanView"), std::string::npos);

    // Names, not numbers; the atlas list shows the loaded system.
    EXPECT_EQ(w->list("StarNameList")->currentRow(), 4);  // entry 5 since start-up
    w->action("mnuRandomBinaryStar")->trigger();
    const std::string caption = w->window().windowTitle().toStdString(), product = MainWindow::ProductCaption();
    ASSERT_EQ(caption.rfind(product, 0), 0u) << caption;
    const int k = std::stoi(caption.substr(product.size()));
    ASSERT_GE(k, 1);
    EXPECT_EQ(caption, product + std::to_string(k) + " - " + w->state().AtlasName[k]);
    EXPECT_EQ(w->list("StarNameList")->currentRow(), k - 1);
    QTest::mouseClick(w->button("SlideShow"), Qt::LeftButton);
    EXPECT_EQ(w->label("lblSlideShow")->text().toStdString(), w->state().AtlasName[k]);  // at once, not "Star Name"
    QTest::mouseClick(w->button("SlideShow"), Qt::LeftButton);
}

}  // namespace
}  // namespace orv
