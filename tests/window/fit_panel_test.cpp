// The "Fit" panel and the residual strip, driven as a user would: a synthetic
// observed curve made by the precise model itself (so the answer is known),
// loaded through the light-curve panel, then Compare, Fit, Stop and Apply by
// clicks. The model is kept small (grid resolution 1, spheres, no reflection,
// 20 model phases, 40 observed points) so that a fit takes a fraction of a
// second.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "photometry/light_curve_fit.h"
#include "photometry/plot_mapping.h"
#include "photometry/precise_frame.h"
#include "ui/fit_panel_window.h"
#include "ui/residual_plot_window.h"
#include "window_fixture.h"

namespace orv {
namespace {

constexpr int Points = 40, ModelPhases = 20;
// Every observed magnitude is the model's plus +Bump (even points) or -Bump
// (odd ones): with the zero point free the residuals of the true system are
// exactly +-Bump, and their RMS Bump.
constexpr double Bump = 0.01;

class FitPanelTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // A detached pair of spheres (Tidal Effects is clear at start-up).
        typeInto(w->box("txtIota"), "80");
        typeInto(w->box("Qratio"), "0.5");
        typeInto(w->box("txtRadius1"), "0.3");
        typeInto(w->box("txtRadius2"), "0.2");
        typeInto(w->box("txtTemp1"), "6000");
        typeInto(w->box("txtTemp2"), "5000");
        typeInto(w->box("txtPrecision"), "1");
        if (w->check("chkReflection")->isChecked()) QTest::mouseClick(w->check("chkReflection"), Qt::LeftButton);
        truth = modelFromState(w->state());
        ASSERT_EQ(ConfigurationOf(truth), PairConfiguration::Detached);
        ASSERT_FALSE(truth.reflection);
        ASSERT_EQ(truth.resolution, 1);

        std::vector<double> phases;
        for (int j = 0; j < Points; ++j) phases.push_back((j + 0.3) / Points - 0.2);
        const std::vector<double> flux = ModelFluxAt(truth, phases, ModelPhases, 2);
        path = dir.path().toStdString() + "/synthetic.csv";
        std::ofstream out(path);
        char line[80];
        for (int j = 0; j < Points; ++j) {
            bump.push_back(j % 2 ? -Bump : Bump);
            std::snprintf(line, sizeof line, "%.17g,%.17g\n", phases[j], 12 - 2.5 * std::log10(flux[j]) + bump[j]);
            out << line;
        }
        out.close();
        w->action("mnuLoadLightCurve")->trigger();
        w->box("txtLCName")->setText(QString::fromStdString(path));
        QTest::mouseClick(w->button("cmdLoadLight"), Qt::LeftButton);
        ASSERT_EQ(w->state().ObsCount, Points);

        w->action("mnuFit")->trigger();
        panel = w->find<FitPanel>("FitPanel");
        ASSERT_TRUE(panel->isVisible());
        panel->threads = 2;
        typeInto(panel->txtModelPhases, QString::number(ModelPhases));
    }
    // Only these parameters ticked.
    void freeOnly(std::initializer_list<FitParameterId> ids) {
        for (auto& [id, box] : panel->chkFree)
            if (box->isChecked() != (std::find(ids.begin(), ids.end(), id) != ids.end()))
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));  // on the box itself
    }
    bool waitForFit(int ms = 30000) {
        return QTest::qWaitFor([&] { return !panel->fitRunning() && panel->result().has_value(); }, ms);
    }
    double rmsOfStrip() const {
        const std::vector<double>& r = w->find<ResidualStrip>("ResidualStrip")->residuals().value;
        double mean = 0, sum = 0;
        for (double v : r) mean += v / r.size();
        for (double v : r) sum += (v - mean) * (v - mean);
        return std::sqrt(sum / r.size());
    }

    BinaryModel truth;
    std::string path;
    std::vector<double> bump;
    FitPanel* panel = nullptr;
};

TEST_F(FitPanelTest, CompareShowsTheResidualsUnderThePlotWithTheirRms) {
    const int starViewHeight = w->view("Picture1")->height(), plotBottom = w->view("PicturePlot")->geometry().bottom();
    const QImage plotBefore = w->state().PlotView.image();
    EXPECT_TRUE(w->find<ResidualStrip>("ResidualStrip")->isHidden());  // nothing compared yet

    QTest::mouseClick(panel->cmdCompare, Qt::LeftButton);
    QTest::qWait(50);  // the window's new size arrives through the event loop
    ASSERT_FALSE(w->find<ResidualStrip>("ResidualStrip")->isHidden());
    const std::vector<double>& r = w->find<ResidualStrip>("ResidualStrip")->residuals().value;
    ASSERT_EQ(r.size(), std::size_t(Points));
    for (int j = 0; j < Points; ++j) EXPECT_NEAR(r[j], bump[j], 1e-9) << "point " << j;
    EXPECT_NEAR(rmsOfStrip(), Bump, 1e-9);
    EXPECT_TRUE(w->find<ResidualStrip>("ResidualStrip")->lblRms->text().startsWith("RMS 0.01000 mag"))
        << w->find<ResidualStrip>("ResidualStrip")->lblRms->text().toStdString();
    // Fainter than the model (positive) below the zero line.
    EXPECT_GT(w->find<ResidualStrip>("ResidualStrip")->rowOf(Bump), w->find<ResidualStrip>("ResidualStrip")->rowOf(0));

    // The strip lies under the plot; the window grew for it, the star view and
    // the plot keep their sizes.
    EXPECT_EQ(w->view("Picture1")->height(), starViewHeight);
    EXPECT_EQ(w->view("PicturePlot")->geometry().bottom(), plotBottom);
    EXPECT_EQ(w->find<ResidualStrip>("ResidualStrip")->y(), w->view("PicturePlot")->geometry().bottom() + 1);
    EXPECT_EQ(w->state().PlotView.image().size(), plotBefore.size());
    EXPECT_EQ(w->find<FitCurveOverlay>("FitCurveOverlay")->curve().phase.size(), std::size_t(Points));

    // A curve loaded anew is not the one compared: its residuals go.
    w->action("mnuLoadLightCurve")->trigger();
    w->box("txtLCName")->setText(QString::fromStdString(path));
    QTest::mouseClick(w->button("cmdLoadLight"), Qt::LeftButton);
    EXPECT_TRUE(w->find<ResidualStrip>("ResidualStrip")->residuals().value.empty());
    EXPECT_TRUE(w->find<FitCurveOverlay>("FitCurveOverlay")->curve().phase.empty());
    EXPECT_TRUE(w->find<ResidualStrip>("ResidualStrip")->lblRms->text().startsWith("No model compared"));

    // Hidden again by its button: the window gives the height back.
    QTest::mouseClick(w->find<ResidualStrip>("ResidualStrip")->cmdHide, Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_TRUE(w->find<ResidualStrip>("ResidualStrip")->isHidden());
    EXPECT_EQ(w->view("Picture1")->height(), starViewHeight);
}

TEST_F(FitPanelTest, FitFindsTheTrueSystemAndApplyPutsItIntoTheBoxes) {
    typeInto(w->box("txtIota"), "82");
    typeInto(w->box("txtRadius1"), "0.31");
    freeOnly({FitParameterId::Inclination, FitParameterId::PolarRadius1});
    int updates = 0;
    QTimer watch;
    QString lastProgress;
    std::vector<double> lastCurve;
    int liveCurves = 0;  // the best model so far, drawn while the fit runs
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (panel->lblFitProgress->text() != lastProgress) ++updates;
        lastProgress = panel->lblFitProgress->text();
        if (panel->fitRunning() && w->find<FitCurveOverlay>("FitCurveOverlay")->curve().value != lastCurve) {
            lastCurve = w->find<FitCurveOverlay>("FitCurveOverlay")->curve().value;
            ++liveCurves;
        }
    });
    watch.start(0);
    QTest::mouseClick(panel->cmdFit, Qt::LeftButton);
    EXPECT_TRUE(panel->fitRunning());
    EXPECT_FALSE(panel->cmdFit->isEnabled());
    EXPECT_TRUE(panel->cmdStop->isEnabled());
    ASSERT_TRUE(waitForFit());
    watch.stop();
    EXPECT_GT(updates, 2);  // progress came back while the fit ran
    EXPECT_GE(liveCurves, 2);

    const FitResult& r = *panel->result();
    ASSERT_EQ(r.names, (std::vector<std::string>{"incl", "r1"}));
    EXPECT_NEAR(r.values[0], 80, 0.2);
    EXPECT_NEAR(r.values[1], 0.3, 0.002);
    EXPECT_NEAR(r.fit.rms, Bump, 2e-4);  // the bumps are what a perfect model leaves
    EXPECT_TRUE(r.uncertaintiesValid);
    EXPECT_NEAR(rmsOfStrip(), r.fit.rms, 1e-12);
    EXPECT_TRUE(panel->lblFitProgress->text().startsWith("Done after")) << panel->lblFitProgress->text().toStdString();
    const QString text = panel->txtFitResult->toPlainText();
    EXPECT_TRUE(text.contains("Inclination = ")) << text.toStdString();
    EXPECT_TRUE(text.contains("\u00B1"));
    EXPECT_TRUE(text.contains("Correlations:"));

    ASSERT_TRUE(panel->cmdApply->isEnabled());
    QTest::mouseClick(panel->cmdApply, Qt::LeftButton);
    // As the result shows them: to two digits of their uncertainty.
    EXPECT_EQ(w->box("txtIota")->text(), FittedValueText(r.values[0], r.sigmas[0]));
    EXPECT_EQ(w->box("txtRadius1")->text(), FittedValueText(r.values[1], r.sigmas[1]));
    EXPECT_TRUE(text.contains("Inclination = " + w->box("txtIota")->text() + " \u00B1 ")) << text.toStdString();
    EXPECT_EQ(textOf(w->box("txtRadius2")), "0.2");  // held, untouched
    EXPECT_NEAR(w->state().Iota * 180 / 3.14159265358979, r.values[0], r.sigmas[0] / 10);  // refreshed into the state
    EXPECT_NEAR(w->state().R1Pole, r.values[1], r.sigmas[1] / 10);
}

TEST_F(FitPanelTest, ChiSquaredWeighsEveryPointByTheCurvesScatter) {
    freeOnly({FitParameterId::Inclination});
    panel->cmbMeasure->setCurrentText("Chi-squared");
    QTest::mouseClick(panel->cmdFit, Qt::LeftButton);
    // The weights hold at every point of the fit: its first models will do.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->lblFitProgress->text().startsWith("Fitting: "); }, 10000));
    EXPECT_TRUE(panel->lblFitProgress->text().contains("best chi-squared"));
    QTest::mouseClick(panel->cmdStop, Qt::LeftButton);
    ASSERT_TRUE(waitForFit(10000));
    const FitResult& r = *panel->result();
    ASSERT_EQ(r.measure, FitMeasure::ChiSquared);
    // The file has no errors: each point carries the point-to-point scatter s
    // of the curve, so chi-squared is the sum of squared residuals over s^2.
    std::vector<double> byPhase;
    for (int j = 1; j <= Points; ++j) byPhase.push_back(w->state().ObsMax + w->state().ObsMin - w->state().ObsValue[j]);
    const double scatter = PointToPointScatter(byPhase);  // the phases ascend in the file
    EXPECT_NEAR(r.fit.chiSquared, Points * r.fit.rms * r.fit.rms / (scatter * scatter), 1e-6 * r.fit.chiSquared);
    EXPECT_TRUE(panel->txtFitResult->toPlainText().contains("point-to-point scatter"));
}

TEST_F(FitPanelTest, StopKeepsTheBestSoFarAndLeavesNothingRunning) {
    typeInto(w->box("txtIota"), "70");
    typeInto(w->box("txtRadius1"), "0.36");
    typeInto(w->box("txtTemp2"), "4000");
    freeOnly({FitParameterId::Inclination, FitParameterId::PolarRadius1, FitParameterId::Temperature2,
              FitParameterId::MassRatio});
    QTest::mouseClick(panel->cmdCompare, Qt::LeftButton);
    const double startRms = rmsOfStrip();
    ASSERT_GT(startRms, 3 * Bump);

    QTest::mouseClick(panel->cmdFit, Qt::LeftButton);
    // Some models into the fit ("Fitting: N models, best ..."), far from its end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->lblFitProgress->text().section(' ', 1, 1).toInt() >= 20; }, 10000));
    QTest::mouseClick(panel->cmdStop, Qt::LeftButton);
    ASSERT_TRUE(waitForFit(10000));
    const FitResult& r = *panel->result();
    EXPECT_EQ(r.stopReason, "stopped");
    EXPECT_LT(r.evaluations, 2000);
    EXPECT_LT(r.fit.rms, startRms);  // the best point so far, not the last one tried
    EXPECT_NEAR(rmsOfStrip(), r.fit.rms, 1e-12);  // and the strip shows it
    EXPECT_FALSE(r.uncertaintiesValid);
    EXPECT_TRUE(panel->lblFitProgress->text().startsWith("Stopped after")) << panel->lblFitProgress->text().toStdString();
    EXPECT_TRUE(panel->cmdFit->isEnabled());
    EXPECT_FALSE(panel->cmdStop->isEnabled());
    EXPECT_TRUE(panel->cmdApply->isEnabled());
    EXPECT_FALSE(w->frame("frameMessage")->isVisible());
}

TEST_F(FitPanelTest, ClosingTheWindowStopsAFitInProgress) {
    typeInto(w->box("txtIota"), "70");
    QTest::mouseClick(panel->cmdFit, Qt::LeftButton);
    ASSERT_TRUE(panel->fitRunning());
    w->window().close();
    EXPECT_FALSE(panel->fitRunning());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(w->frame("frameMessage")->isVisible());
}

TEST_F(FitPanelTest, TheOfferedParametersFollowThePairInThePanel) {
    EXPECT_TRUE(panel->lblConfiguration->text().startsWith("Detached"));
    EXPECT_TRUE(panel->chkFree[FitParameterId::PolarRadius2]->isEnabled());
    EXPECT_FALSE(panel->chkFree[FitParameterId::FillOut]->isEnabled());
    // "Contact Neck" ticked while the panel is open: the fill-out factor in
    // place of the radii, ticked where radius 1 was.
    QTest::mouseClick(w->check("chkNeck"), Qt::LeftButton, {}, QPoint(8, w->check("chkNeck")->height() / 2));
    ASSERT_TRUE(w->state().chkNeck);
    EXPECT_TRUE(panel->lblConfiguration->text().startsWith("Contact"));
    EXPECT_TRUE(panel->chkFree[FitParameterId::FillOut]->isEnabled());
    EXPECT_TRUE(panel->chkFree[FitParameterId::FillOut]->isChecked());
    EXPECT_FALSE(panel->chkFree[FitParameterId::PolarRadius1]->isEnabled());
    EXPECT_FALSE(panel->chkFree[FitParameterId::PolarRadius1]->isChecked());
    EXPECT_FALSE(panel->chkFree[FitParameterId::PolarRadius2]->isEnabled());
}

TEST_F(FitPanelTest, RefusalsAreSaidInThePanel) {
    // A semi-detached pair (Roche shapes, star 2 at its lobe) keeps star 2 on
    // its lobe: its radius is not offered.
    QTest::mouseClick(w->check("chkSpherical"), Qt::LeftButton, {}, QPoint(8, w->check("chkSpherical")->height() / 2));
    ASSERT_TRUE(w->state().chkSpherical);
    typeInto(w->box("txtRadius2"), "0.9");
    w->action("mnuFit")->trigger();
    EXPECT_FALSE(panel->chkFree[FitParameterId::PolarRadius2]->isEnabled());
    EXPECT_TRUE(panel->lblConfiguration->text().startsWith("Semi-detached"));
    typeInto(panel->txtStarts, "0");
    QTest::mouseClick(panel->cmdFit, Qt::LeftButton);
    EXPECT_FALSE(panel->fitRunning());
    EXPECT_EQ(panel->lblFitProgress->text().toStdString(), "Starts must be a whole number from 1 to 50.");
    typeInto(panel->txtStarts, "1");
    freeOnly({});
    QTest::mouseClick(panel->cmdFit, Qt::LeftButton);
    EXPECT_FALSE(panel->fitRunning());
    EXPECT_EQ(panel->lblFitProgress->text().toStdString(), "The fit cannot run: no free parameter given.");
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// The strip draws each residual on the plot's own phase columns (the phase and
// its copy a cycle on, within -0.25 .. 1.25) and on the row of its value,
// fainter residuals below the zero line.
TEST(ResidualStrip, PointsLieOnThePlotsPhaseColumnsAndTheirValuesRows) {
    QWidget host;
    ResidualStrip strip(&host);
    strip.setGeometry(0, 0, 600, ResidualStrip::StripHeight);
    strip.setResiduals({{0.0, 0.5}, {0.02, -0.01}}, 0.0158, "test");
    EXPECT_DOUBLE_EQ(strip.halfRangeMag(), 0.05);  // 3 x RMS 0.047 rounded up to 1, 2, 5 x 10^k
    const QImage image = strip.grab().toImage();
    const PlotArea a = PlotAreaOf(600, ResidualStrip::StripHeight);
    struct Mark {
        double phase, residual;
    } marks[] = {{0.0, 0.02}, {1.0, 0.02}, {0.5, -0.01}};
    for (const Mark& m : marks) {
        const int x = static_cast<int>(std::lround(PhaseColumn(a, m.phase)));
        const int y = static_cast<int>(std::lround(strip.rowOf(m.residual)));
        EXPECT_EQ(image.pixelColor(x, y), QColor(0, 0, 255)) << "phase " << m.phase << " at " << x << "," << y;
    }
    EXPECT_GT(strip.rowOf(0.02), strip.rowOf(0));
    EXPECT_LT(strip.rowOf(-0.01), strip.rowOf(0));
}

}  // namespace
}  // namespace orv
