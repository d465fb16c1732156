// The refresh pipeline and the parameter controls, driven through the window
// with real key releases, clicks and scroll-bar changes.
#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QScrollBar>
#include <cmath>
#include <string>

#include "core/number_format.h"
#include "tests/unit/roche_test_support.h"
#include "window_fixture.h"

namespace orv {
namespace {

// Reference values of the Roche model come from the independent physics of the
// unit tests (bisection on the potential itself).
using namespace rocheref;

double listValue(const std::string& item, const std::string& label) {
    EXPECT_EQ(item.rfind(label, 0), 0u) << item;
    return parseLeading(item.substr(label.size()));
}

// ---- Corrections ----

TEST_F(WindowTest, RefreshCorrectsEveryBoxAndWritesTheTextBack) {
    struct Case {
        const char* box;
        const char* typed;
        const char* shown;
    } cases[] = {
        {"txtIota", "95", "90"},       {"txtIota", "-3", "0"},
        {"txtRadius1", "1.5", "0.99"}, {"txtRadius1", "1", "1"},
        {"txtRadius1", "0.005", "0.01"}, {"txtRadius2", "1.5", "0.99"},
        {"txtLimb1", "1.2", "1"},      {"txtLimb2", "-0.5", "0"},
        {"txtTemp1", "100000", "100000"}, {"txtTemp1", "0", "1"},
        {"txtTemp2", "250000", "100000"}, {"txtN1", "0", "1"},
        {"txtN1", "250", "100"},       {"Qratio", "0", "0.001"},
        {"txtAnimSpeed", "25", "20"},  {"txtAnimSpeed", "-1", "0"},
    };
    for (const Case& c : cases) {
        QLineEdit* box = w->box(c.box);
        typeInto(box, c.typed);
        EXPECT_EQ(textOf(box), c.shown) << box->objectName().toStdString() << " typed " << c.typed;
        typeInto(w->box("txtN1"), "10");  // keep the frames cheap between cases
    }
}

TEST_F(WindowTest, RefreshSetsTheMembersFromTheCorrectedTexts) {
    typeInto(w->box("txtIota"), "95");
    EXPECT_EQ(w->state().Iota, 1.570796326794895);
    typeInto(w->box("txtTemp1"), "0");
    EXPECT_EQ(w->state().Temp1, 1);
    typeInto(w->box("txtGamma"), "");
    EXPECT_EQ(w->state().Gamma, 0);
    typeInto(w->box("Qratio"), "0");
    EXPECT_EQ(w->state().QCenter, 0);  // as typed
    EXPECT_EQ(w->state().Q, 0.001);
    typeInto(w->box("txtN1"), "7");
    EXPECT_EQ(w->state().LatLines, 7);
    EXPECT_EQ(w->state().LatLines2, 7);
    EXPECT_EQ(w->state().NeckSteps, 28);
    EXPECT_EQ(w->state().ShapeCache.upper(), (std::array<int, 4>{7, 84, 5, 2}));
    EXPECT_EQ(w->state().NeckCache.upper(), (std::array<int, 3>{28, 28, 5}));
}

TEST_F(WindowTest, HotterSpotCountsOnlyWhileTheSpotIsActive) {
    w->box("txtTempSpot1")->setText("9000");
    typeInto(w->box("txtTemp1"), "6000");
    EXPECT_EQ(w->state().TempMax, 6000);
    w->check("chkSpot1")->setChecked(true);  // the spot box has no handler: the next refresh reads it
    typeInto(w->box("txtTemp1"), "6000");
    EXPECT_EQ(w->state().TempMax, 9000);
    // Latitude 45 and longitude 220 on star 1, whose companion lies at Theta = Pi.
    EXPECT_EQ(w->state().SpotStar, 1);
    EXPECT_NEAR(w->state().SpotPhi, -45 * Pi / 180, 1e-15);
    EXPECT_NEAR(w->state().SpotTheta, Pi + 220 * Pi / 180, 1e-15);
}

// ---- Start-up ----

TEST_F(WindowTest, StartUpShowsTheDefaultSystemAndItsReports) {
    EXPECT_EQ(textOf(w->box("Qratio")), "0.47");
    EXPECT_EQ(textOf(w->box("txtIota")), "80");
    EXPECT_EQ(textOf(w->box("txtRadius1")), "0.422");
    EXPECT_EQ(textOf(w->box("txtRadius2")), "0.298");
    EXPECT_EQ(textOf(w->box("txtTemp1")), "5250");
    EXPECT_EQ(textOf(w->box("txtN1")), "10");
    EXPECT_EQ(w->combo("cmbFilter")->currentText().toStdString(), "L");
    EXPECT_EQ(textOf(w->box("txtEta")), "0\u00B0");
    EXPECT_EQ(w->state().Eta, 0);
    // The first neck solve after start-up needed more iterations than any
    // before (none), so its diagnostic has replaced the product caption: the
    // iteration count, the previous iterate and the result.
    const QStringList diagnostic = w->window().windowTitle().split(' ');
    ASSERT_EQ(diagnostic.size(), 3) << w->window().windowTitle().toStdString();
    EXPECT_EQ(diagnostic[0].toDouble(), w->state().MaxIter);
    EXPECT_GT(w->state().MaxIter, 0);

    const double q = 0.47;
    auto roche = WindowDriver::items(w->list("RocheList"));
    ASSERT_EQ(roche.size(), 3u);
    // Polar radius of each Roche lobe: the critical equipotential along the axis.
    EXPECT_NEAR(listValue(roche[0], "r1(pole) = "), starRoot(q, criticalPotential(q), 1, HalfPi, 0), 2e-3);
    EXPECT_NEAR(listValue(roche[1], "r2(pole) = "), starRoot(1 / q, criticalPotential(1 / q), 1, HalfPi, 0),
                2e-3);
    EXPECT_NEAR(listValue(roche[2], "Omega = "), criticalPotential(q), 6e-4);

    auto sizes = WindowDriver::items(w->list("StarSizeList"));
    ASSERT_EQ(sizes.size(), 13u);
    const double omega1 = star1PolePotential(q, 0.422), omega2 = star2PolePotential(q, 0.298);
    EXPECT_EQ(sizes[0], "r1(pole) = 0.422");
    // Star 1 overfills its lobe: towards the companion the surface is open and
    // the point radius is put at L1; side and back lie on its own equipotential.
    ASSERT_LT(omega1, criticalPotential(q));
    EXPECT_NEAR(listValue(sizes[1], "r1(point) = "), l1Distance(q), 2e-4);
    EXPECT_NEAR(listValue(sizes[2], "r1(side) = "), starRoot(q, omega1, 1, 0, HalfPi), 2e-3);
    EXPECT_NEAR(listValue(sizes[3], "r1(back) = "), starRoot(q, omega1, 1, 0, 0), 2e-3);
    EXPECT_NEAR(listValue(sizes[4], "Omega1 = "), omega1, 6e-4);
    EXPECT_EQ(sizes[5], " ");
    // Star 2's polar radius on star 1's equipotential.
    const double recommended = bisect([&](double r) { return star2PolePotential(q, r) - omega1; }, 0.01, 1);
    std::string rec = sizes[6];
    ASSERT_GT(rec.size(), 12u);
    EXPECT_EQ(rec.substr(rec.size() - 12), " Recommended");
    EXPECT_NEAR(listValue(rec.substr(0, rec.size() - 12), "r2(pole) = "), recommended, 2e-4);
    EXPECT_EQ(sizes[7], " ");
    EXPECT_EQ(sizes[8], "r2(pole) = 0.298");
    // Star 2 overfills its lobe too: its point radius is put at L1 as well.
    ASSERT_LT(omega2, criticalPotential(q));
    EXPECT_NEAR(listValue(sizes[9], "r2(point) = "), 1 - l1Distance(q), 2e-4);
    EXPECT_NEAR(listValue(sizes[10], "r2(side) = "), starRoot(q, omega2, 2, 0, HalfPi), 2e-3);
    EXPECT_NEAR(listValue(sizes[11], "r2(back) = "), starRoot(q, omega2, 2, 0, Pi), 2e-3);
    EXPECT_NEAR(listValue(sizes[12], "Omega2 = "), omega2, 6e-4);
    EXPECT_EQ(formatPattern(omega1, "##.###"), sizes[4].substr(9));
}

// ---- Contact ----

TEST_F(WindowTest, AutoWithBothStarsOverTheirLobesDrawsAContactPair) {
    // Equal masses with polar radii beyond the lobe's polar radius (about 0.357)
    // and within the outer critical surface's (about 0.395).
    w->box("Qratio")->setText("1");
    w->box("txtRadius1")->setText("0.38");
    long framesBefore = w->framesDrawn();
    w->check("chkAuto")->setChecked(true);  // its handler refreshes; that refresh sets "Contact Neck"
    EXPECT_TRUE(w->check("chkNeck")->isChecked());
    EXPECT_TRUE(w->state().chkNeck);
    EXPECT_EQ(w->group("FrameStar1")->title().toStdString(), " Star 1 - Contact ");
    EXPECT_EQ(w->group("FrameStar2")->title().toStdString(), " Star 2 - Contact ");
    EXPECT_EQ(w->group("FrameStar1")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(w->group("FrameStar2")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    // The refresh that changed the box ran a nested refresh: two frames.
    EXPECT_EQ(w->framesDrawn() - framesBefore, 2);
    // With equal masses the recommended radius of star 2 is star 1's.
    EXPECT_EQ(textOf(w->box("txtRadius2")), "0.38");
}

TEST_F(WindowTest, AutoLeavesStar2AsTypedWhenStar1IsInsideItsLobe) {
    w->check("chkNeck")->setChecked(true);
    w->box("txtRadius1")->setText("0.2");
    w->box("txtRadius2")->setText("0.25");
    w->check("chkAuto")->setChecked(true);
    EXPECT_EQ(textOf(w->box("txtRadius2")), "0.25");
    EXPECT_FALSE(w->check("chkNeck")->isChecked());
    EXPECT_EQ(w->group("FrameStar1")->title().toStdString(), " Star 1 ");
    EXPECT_EQ(w->group("FrameStar1")->palette().color(QPalette::WindowText), QColor(192, 192, 192));
}

// Semi-detached pairs: exactly one star fills its lobe. Only that star's frame
// is marked, and "Auto" clears "Contact Neck", which needs both. With star 2
// the one over its lobe, "Auto" keeps the typed radius of star 2 (star 1 does
// not fill its lobe); with star 1 over, "Auto" would size star 2 onto star 1's
// equipotential, so that case runs with "Auto" clear and the neck box untouched.
TEST_F(WindowTest, ExactlyOneStarOverItsLobeMarksOnlyThatStar) {
    struct Case {
        const char* r1;
        const char* r2;
        bool autoSize;
        bool star1Over, star2Over;
    };
    const double q = 0.47;
    // The polar radius at which each star reaches the potential of L1.
    const double lobe1 = bisect([&](double r) { return star1PolePotential(q, r) - criticalPotential(q); },
                                0.05, 0.9);
    const double lobe2 = bisect([&](double r) { return star2PolePotential(q, r) - criticalPotential(q); },
                                0.05, 0.9);
    ASSERT_NEAR(lobe1, 0.4194, 1e-4);
    ASSERT_NEAR(lobe2, 0.2949, 1e-4);
    const Case cases[] = {
        {"0.35", "0.32", true, false, true},
        {"0.45", "0.25", false, true, false},
    };
    const QColor red(255, 0, 0), grey(192, 192, 192);
    for (const Case& c : cases) {
        ASSERT_EQ(parseLeading(c.r1) > lobe1, c.star1Over);
        ASSERT_EQ(parseLeading(c.r2) > lobe2, c.star2Over);
        w->check("chkAuto")->setChecked(false);
        w->check("chkNeck")->setChecked(true);
        w->box("Qratio")->setText("0.47");
        w->box("txtRadius1")->setText(c.r1);
        w->box("txtRadius2")->setText(c.r2);
        w->check("chkAuto")->setChecked(c.autoSize);  // a change of either box refreshes
        w->refresh();
        EXPECT_EQ(textOf(w->box("txtRadius2")), c.r2) << c.r1;
        EXPECT_EQ(w->check("chkNeck")->isChecked(), !c.autoSize) << c.r1;
        EXPECT_EQ(w->state().Omega1 < w->state().Omega, c.star1Over) << c.r1;
        EXPECT_EQ(w->state().Omega2 < w->state().Omega, c.star2Over) << c.r1;
        EXPECT_EQ(w->group("FrameStar1")->title().toStdString(), c.star1Over ? " Star 1 - Contact " : " Star 1 ");
        EXPECT_EQ(w->group("FrameStar2")->title().toStdString(), c.star2Over ? " Star 2 - Contact " : " Star 2 ");
        EXPECT_EQ(w->group("FrameStar1")->palette().color(QPalette::WindowText), c.star1Over ? red : grey);
        EXPECT_EQ(w->group("FrameStar2")->palette().color(QPalette::WindowText), c.star2Over ? red : grey);
    }
}

TEST_F(WindowTest, Star2RadiusIsBlockedWhileAutoIsChecked) {
    w->box("txtRadius1")->setText("0.2");
    w->check("chkAuto")->setChecked(true);
    long refreshes = w->refreshCount();
    typeInto(w->box("txtRadius2"), "0.31");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
              "The size of Star 2 is determined from the size of Star 1 for contact systems.  Uncheck 'Auto' "
              "below to change the size of star #2.");
    EXPECT_EQ(messages[0].buttons, MsgButtons::OK);
    EXPECT_EQ(w->refreshCount(), refreshes);
    EXPECT_EQ(textOf(w->box("txtRadius2")), "0.31");
    EXPECT_TRUE(w->box("txtRadius1")->hasFocus() || QApplication::focusWidget() == w->box("txtRadius1") ||
                w->window().focusWidget() == w->box("txtRadius1"));
    // The scroll bar is blocked in the same way, and its last value is not taken.
    w->scrollBar(6)->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(w->state().ScrollPrev[6], 15000);
    EXPECT_EQ(w->refreshCount(), refreshes);
}

// ---- Scroll bars ----

// Clicks the upper or lower arrow of a scroll bar.
void clickArrow(QScrollBar* bar, bool up) {
    QPoint p(bar->width() / 2, up ? 1 : bar->height() - 2);
    QTest::mouseClick(bar, Qt::LeftButton, {}, p);
}

TEST_F(WindowTest, ScrollArrowsStepTheBoxAndTheRefreshCorrectsIt) {
    struct Case {
        const char* box;
        int bar;
        bool up;
        const char* start;
        const char* shown;
    } cases[] = {
        {"txtRadius1", 5, true, "0.305", "0.306"},
        {"txtLimb1", 9, false, "0.3", "0.25"},
        {"txtLimb1", 9, false, "0", "0"},  // -0.05 is corrected
        {"txtIota", 2, true, "90", "90"},  // 91 is corrected
        {"txtIota", 2, false, "80", "79"},
        {"Qratio", 14, true, "0.47", "0.57"},
        {"txtTemp2", 12, true, "5250", "5350"},
        {"txtZoom", 8, false, "100", "90"},
    };
    for (const Case& c : cases) {
        QLineEdit* box = w->box(c.box);
        box->setText(c.start);
        long refreshes = w->refreshCount();
        clickArrow(w->scrollBar(c.bar), c.up);
        EXPECT_EQ(textOf(box), c.shown) << "VScroll" << c.bar << " from " << c.start;
        EXPECT_EQ(w->refreshCount(), refreshes + 1);
        EXPECT_EQ(w->state().ScrollPrev[c.bar], w->scrollValue(c.bar));
    }
}

// A typed phase, and each click on the phase arrows (one animation step), is
// drawn and kept; with "Animate" clear it stays. Other controls still restart
// the orbit at 0.
TEST_F(WindowTest, TypedAndSteppedPhasesHold) {
    w->check("AnimCheck")->setChecked(false);
    typeInto(w->box("txtEta"), "45");
    EXPECT_EQ(textOf(w->box("txtEta")), "45\u00B0");
    EXPECT_EQ(w->state().Eta, 45 * Pi / 180);
    clickArrow(w->scrollBar(4), true);
    EXPECT_EQ(textOf(w->box("txtEta")), "50\u00B0");
    EXPECT_EQ(w->state().Eta, 50 * Pi / 180);
    clickArrow(w->scrollBar(4), false);
    clickArrow(w->scrollBar(4), false);
    EXPECT_EQ(textOf(w->box("txtEta")), "40\u00B0");
    const long frames = w->framesDrawn();
    w->tick();  // a tick with "Animate" clear moves nothing
    EXPECT_EQ(w->state().Eta, 40 * Pi / 180);
    EXPECT_EQ(w->framesDrawn(), frames);
    typeInto(w->box("txtEta"), "-30");  // brought within one turn
    EXPECT_EQ(textOf(w->box("txtEta")), "330\u00B0");
    EXPECT_EQ(w->state().Eta, 330 * Pi / 180);
    typeInto(w->box("txtIota"), "85");
    EXPECT_EQ(textOf(w->box("txtEta")), "0\u00B0");
    EXPECT_EQ(w->state().Eta, 0);
}

// ---- Option boxes ----

TEST_F(WindowTest, DotsAndGridSwitchPhotometryOffAndPaintDoesNotSwitchItBack) {
    long refreshes = w->refreshCount();
    QTest::mouseClick(w->option("chkDots"), Qt::LeftButton);
    EXPECT_TRUE(w->state().chkDots);
    EXPECT_FALSE(w->state().chkPaint);
    EXPECT_FALSE(w->check("chkPhotometry")->isChecked());
    EXPECT_FALSE(w->state().chkPhotometry);
    EXPECT_EQ(w->refreshCount(), refreshes + 1);  // one handler: the option that became selected
    w->check("chkPhotometry")->setChecked(true);
    QTest::mouseClick(w->option("chkGrid"), Qt::LeftButton);
    EXPECT_FALSE(w->state().chkPhotometry);
    QTest::mouseClick(w->option("chkPaint"), Qt::LeftButton);
    EXPECT_TRUE(w->state().chkPaint);
    EXPECT_FALSE(w->state().chkPhotometry);
    // Setting a box to the state it already has runs nothing.
    refreshes = w->refreshCount();
    w->option("chkPaint")->setChecked(true);
    w->check("chkSpherical")->setChecked(false);
    EXPECT_EQ(w->refreshCount(), refreshes);
}

TEST_F(WindowTest, Star2ActiveResetsThePhaseAndRefreshes) {
    w->state().Eta = 1;
    long refreshes = w->refreshCount();
    w->check("TwoStarsCheck")->setChecked(false);
    EXPECT_FALSE(w->state().TwoStarsCheck);
    EXPECT_EQ(w->state().Eta, 0);
    EXPECT_EQ(textOf(w->box("txtEta")), "0\u00B0");
    EXPECT_EQ(w->refreshCount(), refreshes + 1);
}

TEST_F(WindowTest, GranulationDrawsANewPatternOnEveryChange) {
    EXPECT_EQ(w->state().GranTable(3, 4), 0);  // all 0 until the box first changes
    w->check("chkGran")->setChecked(true);
    double first = w->state().GranTable(3, 4);
    EXPECT_GT(first, 0);
    w->check("chkGran")->setChecked(false);
    EXPECT_NE(w->state().GranTable(3, 4), first);
}

// ---- Layout ----

TEST_F(WindowTest, ResizeReLaysOutTheViewsAndRestartsTheOrbit) {
    w->state().Eta = 2;
    w->window().resize(w->window().width() + 100, w->window().height() + 60);
    QApplication::processEvents();
    EXPECT_EQ(w->state().Eta, 0);
    EXPECT_EQ(textOf(w->box("txtEta")), "0\u00B0");
    const int innerW = w->find<QWidget>("Form")->width(), innerH = w->find<QWidget>("Form")->height();
    EXPECT_EQ(w->view("Picture1")->width(), innerW - 170 - 10);
    EXPECT_EQ(w->view("Picture1")->height(),
              innerH - 8 - 5 - w->view("PicturePlot")->height() - w->button("cmdPlot")->height());
    EXPECT_EQ(w->view("PicturePlot")->y(), w->view("Picture1")->height() + 8 + w->button("cmdPlot")->height());
    EXPECT_EQ(w->state().StarView.ScaleWidth(), w->view("Picture1")->contentsRect().width());
    double side = std::min(w->state().StarView.ScaleWidth(), w->state().StarView.ScaleHeight());
    EXPECT_DOUBLE_EQ(w->state().ZoomScale, 100 * side / 300);
    EXPECT_EQ(w->state().LCPoints, static_cast<float>(w->view("PicturePlot")->width()));
}

TEST_F(WindowTest, RefreshButtonAndMenuRefresh) {
    long refreshes = w->refreshCount();
    QTest::mouseClick(w->button("Refresh"), Qt::LeftButton);
    EXPECT_EQ(w->refreshCount(), refreshes + 1);
    w->runClick("HelpButton");
    w->action("mnuRefresh")->trigger();
    EXPECT_EQ(w->refreshCount(), refreshes + 2);
    EXPECT_TRUE(w->view("PicturePlot")->isVisible());
    EXPECT_FALSE(w->frame("HelpAreaFrame")->isVisible());
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

TEST_F(WindowTest, ClosingWhileTheOrbitRunsEndsWithoutSavingAnything) {
    w->timer("Timer1")->start();
    QTest::qWait(20);
    long frames = w->framesDrawn();
    EXPECT_GT(frames, 0);
    w->action("mnuExit")->trigger();
    EXPECT_FALSE(w->window().isVisible());
    EXPECT_FALSE(w->timer("Timer1")->isActive());
    QTest::qWait(20);
    EXPECT_EQ(w->framesDrawn(), frames);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace orv
