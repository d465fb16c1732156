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
        QLineEdit* MainWindow::*box;
        const char* typed;
        const char* shown;
    } cases[] = {
        {&MainWindow::txtIota, "95", "90"},       {&MainWindow::txtIota, "-3", "0"},
        {&MainWindow::txtRadius1, "1.5", "0.99"}, {&MainWindow::txtRadius1, "1", "1"},
        {&MainWindow::txtRadius1, "0.005", "0.01"}, {&MainWindow::txtRadius2, "1.5", "0.99"},
        {&MainWindow::txtLimb1, "1.2", "1"},      {&MainWindow::txtLimb2, "-0.5", "0"},
        {&MainWindow::txtTemp1, "100000", "100000"}, {&MainWindow::txtTemp1, "0", "1"},
        {&MainWindow::txtTemp2, "250000", "100000"}, {&MainWindow::txtN1, "0", "1"},
        {&MainWindow::txtN1, "250", "100"},       {&MainWindow::Qratio, "0", "0.001"},
        {&MainWindow::txtAnimSpeed, "25", "20"},  {&MainWindow::txtAnimSpeed, "-1", "0"},
    };
    for (const Case& c : cases) {
        QLineEdit* box = w.get()->*c.box;
        typeInto(box, c.typed);
        EXPECT_EQ(textOf(box), c.shown) << box->objectName().toStdString() << " typed " << c.typed;
        typeInto(w->txtN1, "10");  // keep the frames cheap between cases
    }
}

TEST_F(WindowTest, RefreshSetsTheMembersFromTheCorrectedTexts) {
    typeInto(w->txtIota, "95");
    EXPECT_EQ(w->s.Iota, 1.570796326794895);
    typeInto(w->txtTemp1, "0");
    EXPECT_EQ(w->s.Temp1, 1);
    typeInto(w->txtGamma, "");
    EXPECT_EQ(w->s.Gamma, 0);
    typeInto(w->Qratio, "0");
    EXPECT_EQ(w->s.QCenter, 0);  // as typed
    EXPECT_EQ(w->s.Q, 0.001);
    typeInto(w->txtN1, "7");
    EXPECT_EQ(w->s.LatLines, 7);
    EXPECT_EQ(w->s.LatLines2, 7);
    EXPECT_EQ(w->s.NeckSteps, 28);
    EXPECT_EQ(w->s.ShapeCache.upper(), (std::array<int, 4>{7, 84, 5, 2}));
    EXPECT_EQ(w->s.NeckCache.upper(), (std::array<int, 3>{28, 28, 5}));
}

TEST_F(WindowTest, HotterSpotCountsOnlyWhileTheSpotIsActive) {
    w->txtTempSpot1->setText("9000");
    typeInto(w->txtTemp1, "6000");
    EXPECT_EQ(w->s.TempMax, 6000);
    w->chkSpot1->setChecked(true);  // the spot box has no handler: the next refresh reads it
    typeInto(w->txtTemp1, "6000");
    EXPECT_EQ(w->s.TempMax, 9000);
    // Latitude 45 and longitude 220 on star 1, whose companion lies at Theta = Pi.
    EXPECT_EQ(w->s.SpotStar, 1);
    EXPECT_NEAR(w->s.SpotPhi, -45 * Pi / 180, 1e-15);
    EXPECT_NEAR(w->s.SpotTheta, Pi + 220 * Pi / 180, 1e-15);
}

// ---- Start-up ----

TEST_F(WindowTest, StartUpShowsTheDefaultSystemAndItsReports) {
    EXPECT_EQ(textOf(w->Qratio), "0.47");
    EXPECT_EQ(textOf(w->txtIota), "80");
    EXPECT_EQ(textOf(w->txtRadius1), "0.422");
    EXPECT_EQ(textOf(w->txtRadius2), "0.298");
    EXPECT_EQ(textOf(w->txtTemp1), "5250");
    EXPECT_EQ(textOf(w->txtN1), "10");
    EXPECT_EQ(w->cmbFilter->currentText().toStdString(), "L");
    EXPECT_EQ(textOf(w->txtEta), "0\u00B0");
    EXPECT_EQ(w->s.Eta, 0);
    // The first neck solve after start-up needed more iterations than any
    // before (none), so its diagnostic has replaced the product caption: the
    // iteration count, the previous iterate and the result.
    const QStringList diagnostic = w->windowTitle().split(' ');
    ASSERT_EQ(diagnostic.size(), 3) << w->windowTitle().toStdString();
    EXPECT_EQ(diagnostic[0].toDouble(), w->s.MaxIter);
    EXPECT_GT(w->s.MaxIter, 0);

    const double q = 0.47;
    auto roche = MainWindow::items(w->RocheList);
    ASSERT_EQ(roche.size(), 3u);
    // Polar radius of each Roche lobe: the critical equipotential along the axis.
    EXPECT_NEAR(listValue(roche[0], "r1(pole) = "), starRoot(q, criticalPotential(q), 1, HalfPi, 0), 2e-3);
    EXPECT_NEAR(listValue(roche[1], "r2(pole) = "), starRoot(1 / q, criticalPotential(1 / q), 1, HalfPi, 0),
                2e-3);
    EXPECT_NEAR(listValue(roche[2], "Omega = "), criticalPotential(q), 6e-4);

    auto sizes = MainWindow::items(w->StarSizeList);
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
    w->Qratio->setText("1");
    w->txtRadius1->setText("0.38");
    long framesBefore = w->FramesDrawn;
    w->chkAuto->setChecked(true);  // its handler refreshes; that refresh sets "Contact Neck"
    EXPECT_TRUE(w->chkNeck->isChecked());
    EXPECT_TRUE(w->s.chkNeck);
    EXPECT_EQ(w->FrameStar1->title().toStdString(), " Star 1 - Contact ");
    EXPECT_EQ(w->FrameStar2->title().toStdString(), " Star 2 - Contact ");
    EXPECT_EQ(w->FrameStar1->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(w->FrameStar2->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    // The refresh that changed the box ran a nested refresh: two frames.
    EXPECT_EQ(w->FramesDrawn - framesBefore, 2);
    // With equal masses the recommended radius of star 2 is star 1's.
    EXPECT_EQ(textOf(w->txtRadius2), "0.38");
}

TEST_F(WindowTest, AutoLeavesStar2AsTypedWhenStar1IsInsideItsLobe) {
    w->chkNeck->setChecked(true);
    w->txtRadius1->setText("0.2");
    w->txtRadius2->setText("0.25");
    w->chkAuto->setChecked(true);
    EXPECT_EQ(textOf(w->txtRadius2), "0.25");
    EXPECT_FALSE(w->chkNeck->isChecked());
    EXPECT_EQ(w->FrameStar1->title().toStdString(), " Star 1 ");
    EXPECT_EQ(w->FrameStar1->palette().color(QPalette::WindowText), QColor(192, 192, 192));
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
        w->chkAuto->setChecked(false);
        w->chkNeck->setChecked(true);
        w->Qratio->setText("0.47");
        w->txtRadius1->setText(c.r1);
        w->txtRadius2->setText(c.r2);
        w->chkAuto->setChecked(c.autoSize);  // a change of either box refreshes
        w->Refresh_Click();
        EXPECT_EQ(textOf(w->txtRadius2), c.r2) << c.r1;
        EXPECT_EQ(w->chkNeck->isChecked(), !c.autoSize) << c.r1;
        EXPECT_EQ(w->s.Omega1 < w->s.Omega, c.star1Over) << c.r1;
        EXPECT_EQ(w->s.Omega2 < w->s.Omega, c.star2Over) << c.r1;
        EXPECT_EQ(w->FrameStar1->title().toStdString(), c.star1Over ? " Star 1 - Contact " : " Star 1 ");
        EXPECT_EQ(w->FrameStar2->title().toStdString(), c.star2Over ? " Star 2 - Contact " : " Star 2 ");
        EXPECT_EQ(w->FrameStar1->palette().color(QPalette::WindowText), c.star1Over ? red : grey);
        EXPECT_EQ(w->FrameStar2->palette().color(QPalette::WindowText), c.star2Over ? red : grey);
    }
}

TEST_F(WindowTest, Star2RadiusIsBlockedWhileAutoIsChecked) {
    w->txtRadius1->setText("0.2");
    w->chkAuto->setChecked(true);
    long refreshes = w->RefreshCount;
    typeInto(w->txtRadius2, "0.31");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
              "The size of Star 2 is determined from the size of Star 1 for contact systems.  Uncheck 'Auto' "
              "below to change the size of star #2.");
    EXPECT_EQ(messages[0].buttons, MsgButtons::OK);
    EXPECT_EQ(w->RefreshCount, refreshes);
    EXPECT_EQ(textOf(w->txtRadius2), "0.31");
    EXPECT_TRUE(w->txtRadius1->hasFocus() || QApplication::focusWidget() == w->txtRadius1 ||
                w->focusWidget() == w->txtRadius1);
    // The scroll bar is blocked in the same way, and its last value is not taken.
    w->VScroll[6]->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(w->s.ScrollPrev[6], 15000);
    EXPECT_EQ(w->RefreshCount, refreshes);
}

// ---- Scroll bars ----

// Clicks the upper or lower arrow of a scroll bar.
void clickArrow(QScrollBar* bar, bool up) {
    QPoint p(bar->width() / 2, up ? 1 : bar->height() - 2);
    QTest::mouseClick(bar, Qt::LeftButton, {}, p);
}

TEST_F(WindowTest, ScrollArrowsStepTheBoxAndTheRefreshCorrectsIt) {
    struct Case {
        QLineEdit* MainWindow::*box;
        int bar;
        bool up;
        const char* start;
        const char* shown;
    } cases[] = {
        {&MainWindow::txtRadius1, 5, true, "0.305", "0.306"},
        {&MainWindow::txtLimb1, 9, false, "0.3", "0.25"},
        {&MainWindow::txtLimb1, 9, false, "0", "0"},  // -0.05 is corrected
        {&MainWindow::txtIota, 2, true, "90", "90"},  // 91 is corrected
        {&MainWindow::txtIota, 2, false, "80", "79"},
        {&MainWindow::Qratio, 14, true, "0.47", "0.57"},
        {&MainWindow::txtTemp2, 12, true, "5250", "5350"},
        {&MainWindow::txtZoom, 8, false, "100", "90"},
    };
    for (const Case& c : cases) {
        QLineEdit* box = w.get()->*c.box;
        box->setText(c.start);
        long refreshes = w->RefreshCount;
        clickArrow(w->VScroll[c.bar], c.up);
        EXPECT_EQ(textOf(box), c.shown) << "VScroll" << c.bar << " from " << c.start;
        EXPECT_EQ(w->RefreshCount, refreshes + 1);
        EXPECT_EQ(w->s.ScrollPrev[c.bar], w->scrollValue(c.bar));
    }
}

// A typed phase, and each click on the phase arrows (one animation step), is
// drawn and kept; with "Animate" clear it stays. Other controls still restart
// the orbit at 0.
TEST_F(WindowTest, TypedAndSteppedPhasesHold) {
    w->AnimCheck->setChecked(false);
    typeInto(w->txtEta, "45");
    EXPECT_EQ(textOf(w->txtEta), "45\u00B0");
    EXPECT_EQ(w->s.Eta, 45 * Pi / 180);
    clickArrow(w->VScroll[4], true);
    EXPECT_EQ(textOf(w->txtEta), "50\u00B0");
    EXPECT_EQ(w->s.Eta, 50 * Pi / 180);
    clickArrow(w->VScroll[4], false);
    clickArrow(w->VScroll[4], false);
    EXPECT_EQ(textOf(w->txtEta), "40\u00B0");
    const long frames = w->FramesDrawn;
    w->Timer1_Timer();  // a tick with "Animate" clear moves nothing
    EXPECT_EQ(w->s.Eta, 40 * Pi / 180);
    EXPECT_EQ(w->FramesDrawn, frames);
    typeInto(w->txtEta, "-30");  // brought within one turn
    EXPECT_EQ(textOf(w->txtEta), "330\u00B0");
    EXPECT_EQ(w->s.Eta, 330 * Pi / 180);
    typeInto(w->txtIota, "85");
    EXPECT_EQ(textOf(w->txtEta), "0\u00B0");
    EXPECT_EQ(w->s.Eta, 0);
}

// ---- Option boxes ----

TEST_F(WindowTest, DotsAndGridSwitchPhotometryOffAndPaintDoesNotSwitchItBack) {
    long refreshes = w->RefreshCount;
    QTest::mouseClick(w->chkDots, Qt::LeftButton);
    EXPECT_TRUE(w->s.chkDots);
    EXPECT_FALSE(w->s.chkPaint);
    EXPECT_FALSE(w->chkPhotometry->isChecked());
    EXPECT_FALSE(w->s.chkPhotometry);
    EXPECT_EQ(w->RefreshCount, refreshes + 1);  // one handler: the option that became selected
    w->chkPhotometry->setChecked(true);
    QTest::mouseClick(w->chkGrid, Qt::LeftButton);
    EXPECT_FALSE(w->s.chkPhotometry);
    QTest::mouseClick(w->chkPaint, Qt::LeftButton);
    EXPECT_TRUE(w->s.chkPaint);
    EXPECT_FALSE(w->s.chkPhotometry);
    // Setting a box to the state it already has runs nothing.
    refreshes = w->RefreshCount;
    w->chkPaint->setChecked(true);
    w->chkSpherical->setChecked(false);
    EXPECT_EQ(w->RefreshCount, refreshes);
}

TEST_F(WindowTest, Star2ActiveResetsThePhaseAndRefreshes) {
    w->s.Eta = 1;
    long refreshes = w->RefreshCount;
    w->TwoStarsCheck->setChecked(false);
    EXPECT_FALSE(w->s.TwoStarsCheck);
    EXPECT_EQ(w->s.Eta, 0);
    EXPECT_EQ(textOf(w->txtEta), "0\u00B0");
    EXPECT_EQ(w->RefreshCount, refreshes + 1);
}

TEST_F(WindowTest, GranulationDrawsANewPatternOnEveryChange) {
    EXPECT_EQ(w->s.GranTable(3, 4), 0);  // all 0 until the box first changes
    w->chkGran->setChecked(true);
    double first = w->s.GranTable(3, 4);
    EXPECT_GT(first, 0);
    w->chkGran->setChecked(false);
    EXPECT_NE(w->s.GranTable(3, 4), first);
}

// ---- Layout ----

TEST_F(WindowTest, ResizeReLaysOutTheViewsAndRestartsTheOrbit) {
    w->s.Eta = 2;
    w->resize(w->width() + 100, w->height() + 60);
    QApplication::processEvents();
    EXPECT_EQ(w->s.Eta, 0);
    EXPECT_EQ(textOf(w->txtEta), "0\u00B0");
    const int innerW = w->Form->width(), innerH = w->Form->height();
    EXPECT_EQ(w->Picture1->width(), innerW - 170 - 10);
    EXPECT_EQ(w->Picture1->height(), innerH - 8 - 5 - w->PicturePlot->height() - w->cmdPlot->height());
    EXPECT_EQ(w->PicturePlot->y(), w->Picture1->height() + 8 + w->cmdPlot->height());
    EXPECT_EQ(w->s.StarView.ScaleWidth(), w->Picture1->contentsRect().width());
    double side = std::min(w->s.StarView.ScaleWidth(), w->s.StarView.ScaleHeight());
    EXPECT_DOUBLE_EQ(w->s.ZoomScale, 100 * side / 300);
    EXPECT_EQ(w->s.LCPoints, static_cast<float>(w->PicturePlot->width()));
}

TEST_F(WindowTest, RefreshButtonAndMenuRefresh) {
    long refreshes = w->RefreshCount;
    QTest::mouseClick(w->Refresh, Qt::LeftButton);
    EXPECT_EQ(w->RefreshCount, refreshes + 1);
    w->HelpButton_Click();
    w->mnuRefresh->trigger();
    EXPECT_EQ(w->RefreshCount, refreshes + 2);
    EXPECT_TRUE(w->PicturePlot->isVisible());
    EXPECT_FALSE(w->HelpAreaFrame->isVisible());
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

TEST_F(WindowTest, ClosingWhileTheOrbitRunsEndsWithoutSavingAnything) {
    w->Timer1->start();
    QTest::qWait(20);
    long frames = w->FramesDrawn;
    EXPECT_GT(frames, 0);
    w->mnuExit->trigger();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->Timer1->isActive());
    QTest::qWait(20);
    EXPECT_EQ(w->FramesDrawn, frames);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace orv
