// Refresh_Click: the one procedure that turns the parameter panel into a
// consistent simulation state, the two reports and a rendered frame. Its steps
// run in a fixed order; each stands on its own, so a step whose arithmetic fails
// leaves the members it would have set unchanged and the next step still runs.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <tuple>

#include "core/constants.h"
#include "core/main_window.h"
#include "ui/fit_panel_window.h"
#include "ui/plot_axes_window.h"
#include "ui/residual_plot_window.h"
#include "core/number_format.h"
#include "photometry/filters.h"
#include "photometry/precise_frame.h"
#include "roche/neck_shape.h"
#include "roche/roche_potential.h"
#include "roche/star_shape.h"

namespace orv {
namespace {

const char* Degree = "\u00B0";

void setCaption(QGroupBox* frame, const char* caption, QColor colour) {
    frame->setTitle(caption);
    QPalette p = frame->palette();
    p.setColor(QPalette::WindowText, colour);
    frame->setPalette(p);
}

}  // namespace

// A box whose value is outside its range gets the replacement text.
void MainWindow::correctBox(QLineEdit* box, bool outside, const char* replacement) {
    if (outside) writeRefreshText(box, replacement);
}

// A text the refresh writes into a box; the box being typed in keeps what the
// user typed, and the text waits until the edit ends.
void MainWindow::writeRefreshText(QLineEdit* box, const std::string& value) {
    if (box != editedBox_) {
        setText(box, value);
        return;
    }
    if (text(box) == value)
        pendingCorrections_.erase(box);
    else
        pendingCorrections_[box] = {text(box), value};
}

// A box's value: its text, or the correction kept aside while it still holds
// the text that was corrected.
double MainWindow::boxValue(const QLineEdit* box) const {
    auto it = pendingCorrections_.find(box);
    if (it != pendingCorrections_.end() && it->second.typed == text(box))
        return parseLeading(it->second.corrected);
    return parsedBox(box);
}

double MainWindow::parsedBox(const QLineEdit* box) const {
    const QString now = box->text();
    ParsedBox& memo = parsedBoxes_[box];
    if (!memo.valid || memo.text != now) {
        memo.value = parseLeading(now.toStdString());
        memo.text = now;
        memo.valid = true;
    }
    return memo.value;
}

// The edit of a box has ended: the correction its last refresh kept aside is
// written, unless the text has changed since.
void MainWindow::finishEdit(QLineEdit* box) {
    auto it = pendingCorrections_.find(box);
    if (it != pendingCorrections_.end()) {
        if (it->second.typed == text(box)) setText(box, it->second.corrected);
        pendingCorrections_.erase(it);
    }
    box->setModified(false);
}

void MainWindow::Refresh_Click() {
    ++RefreshCount;
    // A refresh of another control writes every correction into its box.
    if (editedBox_)
        pendingCorrections_.erase(editedBox_);
    else
        pendingCorrections_.clear();
    restartOrbitDisplay();
    setStarViewDrawingState();
    layoutViews();
    readZoomAndSpinPeriod();
    readPhaseAndMassRatio();
    correctAndReadParameters();
    correctAndReadPreciseOptions();
    readHottestTemperatureAndSpot();
    correctAnimationStepAndReadTilt();
    applyTickInterval();  // the animation step sets the pace of the ticks
    ResetLightCurve(s, PicturePlot->width());  // the light curve in use starts afresh
    reportRocheLobes();
    reportCurrentParameters();
    decideContactNeck();  // may run a complete nested refresh
    markContactFrames();
    if (fitPanel && fitPanel->isVisible()) fitPanel->updateConfiguration();  // the pair as a fit takes it
    noteLostLight();
    renderRefreshedFrame();  // lets pending events run once, then draws
    compareWithObservedCurve();  // runs chkError_Click when it clears the box
}

// The orbit restarts at phase 0, or keeps the phase that the phase box or its
// arrows set (brought within one turn); the eclipse depths are forgotten.
void MainWindow::restartOrbitDisplay() {
    if (holdPhase_) {
        double degrees = std::fmod(boxValue(txtEta), 360);
        if (!std::isfinite(degrees)) degrees = 0;
        if (degrees < 0) degrees += 360;
        writeRefreshText(txtEta, formatGeneral(degrees) + Degree);
        s.Eta = degrees * Pi / 180;
    } else {
        s.Eta = 0;
        writeRefreshText(txtEta, std::string("0") + Degree);
    }
    lblPercent1->setText("");
    lblPercent2->setText("");
    revolutionMax_.restart();
}

// Persistent drawing with solid black fill and lines one pixel wide.
void MainWindow::setStarViewDrawingState() {
    s.StarView.AutoRedraw = true;
    s.StarView.FillStyle = 0;
    s.StarView.DrawWidth = 1;
    s.StarView.FillColor = Black;
}

// The star view fills the window's inner area above the plot; the plot and
// the tab buttons follow its height (the help and extras panels are windows
// of their own). A size that comes out below one pixel is not applied.
void MainWindow::layoutViews() {
    const int innerW = Form->width(), innerH = Form->height();
    // The residual strip, when shown, lies under the plot.
    const int strip = residualStrip && !residualStrip->isHidden() ? residualStrip->height() : 0;
    int h = innerH - Picture1->y() - 5 - PicturePlot->height() - cmdPlot->height() - strip;
    if (h >= 1) Picture1->resize(Picture1->width(), h);
    int w = innerW - Picture1->x() - 10;
    if (w >= 1) Picture1->resize(w, Picture1->height());
    Picture1->syncSurfaceSize();
    // The plot spans the star view's width less 8 pixels (838 of 846 at the
    // design size), so it follows the window; its phase steps per revolution
    // follow its width.
    if (Picture1->width() - 8 >= 1) PicturePlot->resize(Picture1->width() - 8, PicturePlot->height());
    PicturePlot->syncSurfaceSize();
    plotAxes->setGeometry(PicturePlot->contentsRect());
    PicturePlot->move(170, Picture1->height() + 8 + cmdPlot->height());
    for (QPushButton* b : {HelpButton, cmdPlot, cmdExtras}) b->move(b->x(), Picture1->height() + 10);
    if (fitCurve) fitCurve->setGeometry(PicturePlot->contentsRect());
    if (residualStrip)
        residualStrip->setGeometry(PicturePlot->x(), PicturePlot->y() + PicturePlot->height(), PicturePlot->width(),
                                   ResidualStrip::StripHeight);
}

// The zoom, in pixels per half separation, from the smaller side of the view;
// the rotation period of a single spinning star, days to seconds (a period
// that is not above 0 keeps the one before).
void MainWindow::readZoomAndSpinPeriod() {
    double side = s.StarView.ScaleWidth();
    if (s.StarView.ScaleHeight() < side) side = s.StarView.ScaleHeight();
    assignFinite(s.ZoomScale, boxValue(txtZoom) * side / 300);
    if (boxValue(txtRotPer) > 0) assignFinite(s.SpinPeriod, boxValue(txtRotPer) * 24 * 3600);
}

// The phase box (0 since the orbit restarted) and the mass ratio as typed,
// before it is corrected.
void MainWindow::readPhaseAndMassRatio() {
    s.Eta = boxValue(txtEta) * Pi / 180;
    s.QCenter = boxValue(Qratio);
}

// Every system parameter, corrected into its range and read. A corrected text
// is written back into its box before the box is read again.
void MainWindow::correctAndReadParameters() {
    correctBox(txtIota, boxValue(txtIota) > 90, "90");
    correctBox(txtIota, boxValue(txtIota) < 0, "0");
    s.Iota = boxValue(txtIota) * Pi / 180;
    correctBox(Qratio, boxValue(Qratio) < 0.001, "0.001");
    s.Q = boxValue(Qratio);
    for (auto [box, member] : {std::pair{txtRadius1, &s.R1Pole}, std::pair{txtRadius2, &s.R2Pole}}) {
        correctBox(box, boxValue(box) > 1, "0.99");
        correctBox(box, boxValue(box) < 0.01, "0.01");
        *member = boxValue(box);
    }
    for (auto [box, member] : {std::pair{txtLimb1, &s.Limb1}, std::pair{txtLimb2, &s.Limb2}}) {
        correctBox(box, boxValue(box) > 1, "1");
        correctBox(box, boxValue(box) < 0, "0");
        *member = boxValue(box);
    }
    correctBox(txtN1, boxValue(txtN1) > 100, "100");
    correctBox(txtN1, boxValue(txtN1) < 1, "1");
    s.LatLines = boxValue(txtN1);
    s.LatLines2 = s.LatLines;
    s.NeckSteps = s.LatLines * 4;
    for (auto [box, member] : {std::pair{txtTemp1, &s.Temp1}, std::pair{txtTemp2, &s.Temp2}}) {
        correctBox(box, boxValue(box) >= 100000, "100000");
        correctBox(box, boxValue(box) <= 0, "1");
        if (boxValue(box) > 0) *member = boxValue(box);
    }
}

// The options of the precise photometry, corrected into their ranges and read.
// The second limb-darkening coefficient's range depends on the law: for the
// quadratic and square-root laws -1 to 1 - a, so that the intensity at the
// limb, 1 - a - b, is never negative; for power-2 the exponent 0 to 10. An
// empty beta or albedo box means automatic (from the star's temperature).
void MainWindow::correctAndReadPreciseOptions() {
    const std::tuple<QComboBox*, QLineEdit*, double, int*, double*> laws[] = {
        {cmbLaw1, txtLimbB1, s.Limb1, &s.LimbLaw1, &s.LimbB1},
        {cmbLaw2, txtLimbB2, s.Limb2, &s.LimbLaw2, &s.LimbB2},
    };
    for (auto [combo, box, a, law, b] : laws) {
        *law = std::clamp(combo->currentIndex(), 0, 3);
        double lo = -1, hi = 1 - a;
        if (*law == static_cast<int>(LimbLaw::Power2)) lo = 0, hi = 10;
        if (*law != static_cast<int>(LimbLaw::Linear)) {
            if (boxValue(box) > hi) writeRefreshText(box, formatGeneral(hi));
            if (boxValue(box) < lo) writeRefreshText(box, formatGeneral(lo));
        }
        *b = boxValue(box);
    }
    auto optional = [&](QLineEdit* box, double hi, std::optional<double>& member) {
        member.reset();
        if (QString::fromStdString(text(box)).trimmed().isEmpty()) return;
        correctBox(box, boxValue(box) < 0, "0");
        if (boxValue(box) > hi) writeRefreshText(box, formatGeneral(hi));
        member = boxValue(box);
    };
    optional(txtBeta1, HUGE_VAL, s.Beta1);
    optional(txtBeta2, HUGE_VAL, s.Beta2);
    optional(txtAlbedo1, 1, s.Albedo1);
    optional(txtAlbedo2, 1, s.Albedo2);
    correctBox(txtThirdLight, boxValue(txtThirdLight) >= 1, "0.99");
    correctBox(txtThirdLight, boxValue(txtThirdLight) < 0, "0");
    s.ThirdLight = boxValue(txtThirdLight);
    correctBox(txtPrecision, boxValue(txtPrecision) > 8, "8");
    correctBox(txtPrecision, boxValue(txtPrecision) < 1, "1");
    s.PreciseResolution = static_cast<int>(std::lround(boxValue(txtPrecision)));
}

// The hottest temperature in the scene, with the spot while it is active; the
// spot's star, place and size are read only then. Its longitude is measured
// from the line of centres (0 faces the companion) in the sense of the orbit.
void MainWindow::readHottestTemperatureAndSpot() {
    s.TempMax = s.Temp1;
    if (s.Temp2 > s.TempMax) s.TempMax = s.Temp2;
    if (s.chkSpot1) {
        s.SpotTemp = boxValue(txtTempSpot1);
        if (s.SpotTemp > s.TempMax) s.TempMax = s.SpotTemp;
        s.SpotStar = cmbStarSpot1->currentText().trimmed() == "2" ? 2 : 1;
        const double towardsCompanion = s.SpotStar == 1 ? Pi : 0;
        s.SpotPhi = -1 * boxValue(txtSpotLat1) * Pi / 180;
        s.SpotTheta = towardsCompanion + boxValue(txtSpotLon1) * Pi / 180;
        s.SpotRadius = boxValue(txtRadSpot1) * Pi / 180;
    }
}

// The animation step box is kept within 0..20 degrees (the animation reads it
// itself); the axis tilt has no range.
void MainWindow::correctAnimationStepAndReadTilt() {
    correctBox(txtAnimSpeed, boxValue(txtAnimSpeed) > 20, "20");
    correctBox(txtAnimSpeed, boxValue(txtAnimSpeed) < 0, "0");
    s.Gamma = boxValue(txtGamma) * Pi / 180;
}

// The "Roche Lobe" list: the polar radius of each star's lobe (star 2's from
// the reciprocal mass ratio) and the potential of the lobe. Q ends equal to the
// corrected mass ratio, and Omega and XL1 describe the system.
void MainWindow::reportRocheLobes() {
    const double q = boxValue(Qratio);
    // A catch-up refresh computes what the steps after it read, but writes no
    // list: nobody sees it, and the next full refresh writes the list anew.
    const bool shown = !catchingUp_;
    auto add = [&](const char* label, double value, const char* pattern) {
        if (shown) RocheList->addItem(QString::fromStdString(label + formatPattern(value, pattern)));
    };
    RochePot(s);
    if (shown) RocheList->clear();
    StarRadius(s, s.Omega, s.Q, 0, HalfPi, 0, s.SurfRadius);
    add("r1(pole) = ", s.SurfRadius, "0.####");
    assignFinite(s.Q, 1 / q);
    RochePot(s);
    StarRadius(s, s.Omega, s.Q, 0, HalfPi, 0, s.SurfRadius);
    add("r2(pole) = ", s.SurfRadius, "0.####");
    s.Q = q;
    RochePot(s);
    add("Omega = ", s.Omega, "##.###");
    if (shown)
        for (const std::string& notice : OuterOverflowNotices(s)) RocheList->addItem(QString::fromStdString(notice));
}

// The "Current Parameters" list: the pole, point, side and back radii and the
// surface potential of each star, with the polar radius star 2 needs to share
// star 1's equipotential. With "Auto", a star 1 that fills its lobe gives star 2
// that recommended radius.
void MainWindow::reportCurrentParameters() {
    // As for the "Roche Lobe" list, a catch-up refresh solves but writes nothing.
    const bool shown = !catchingUp_;
    auto add = [&](const char* label, double value, const char* pattern, const char* after = "") {
        if (shown) StarSizeList->addItem(QString::fromStdString(label + formatPattern(value, pattern) + after));
    };
    auto blank = [&] {
        if (shown) StarSizeList->addItem(" ");
    };
    if (shown) StarSizeList->clear();
    add("r1(pole) = ", boxValue(txtRadius1), "0.####");
    StarShape(s, 1, 0, Pi, s.SurfRadius, 0, 0, 0, true);
    add("r1(point) = ", s.SurfRadius, "0.####");
    StarShape(s, 1, 0, HalfPi, s.SurfRadius, 0, 0, 0, true);
    add("r1(side) = ", s.SurfRadius, "0.####");
    StarShape(s, 1, 0, 0, s.R1Back, 0, 0, 0, true);
    add("r1(back) = ", s.R1Back, "0.####");
    EvaluateOmega1(s, boxValue(Qratio));
    add("Omega1 = ", s.Omega1, "##.###");
    blank();
    // The polar radius that puts star 2's pole on star 1's equipotential; a
    // failed solve leaves the start value, star 1's polar radius.
    double recommended = parseLeading(formatGeneral(s.R1Pole));
    NeckShape2(s, recommended, 0, 1, 0, 0, 0);
    add("r2(pole) = ", recommended, "0.####", " Recommended");
    blank();
    if (s.chkAuto && s.Omega1 - s.Omega < 0) {
        writeRefreshText(txtRadius2, formatPattern(recommended, "0.####"));
        s.R2Pole = boxValue(txtRadius2);
    }
    add("r2(pole) = ", boxValue(txtRadius2), "0.####");
    StarShape(s, 2, 0, 0, s.SurfRadius, 0, 0, 0, true);
    add("r2(point) = ", s.SurfRadius, "0.####");
    StarShape(s, 2, 0, HalfPi, s.SurfRadius, 0, 0, 0, true);
    add("r2(side) = ", s.SurfRadius, "0.####");
    StarShape(s, 2, 0, Pi, s.SurfRadius, 0, 0, 0, true);
    add("r2(back) = ", s.SurfRadius, "0.####");
    s.Q = boxValue(Qratio);
    EvaluateOmega2(s, s.Q);
    add("Omega2 = ", s.Omega2, "##.###");
}

// With "Auto", a pair whose stars both overflow their lobes is drawn in
// contact. Changing the box runs its handler: a complete nested refresh, after
// which this one goes on.
void MainWindow::decideContactNeck() {
    if (s.chkAuto) setCheckedAndRun(chkNeck, s.Omega1 - s.Omega < 0 && s.Omega2 - s.Omega < 0);
}

// A star that overflows its lobe has its frame caption marked in red.
void MainWindow::markContactFrames() {
    if (catchingUp_) return;  // the next full refresh sets both captions anew
    const QColor red(255, 0, 0), grey(192, 192, 192);
    if (s.Omega1 < s.Omega)
        setCaption(FrameStar1, " Star 1 - Contact ", red);
    else
        setCaption(FrameStar1, " Star 1 ", grey);
    if (s.Omega2 < s.Omega)
        setCaption(FrameStar2, " Star 2 - Contact ", red);
    else
        setCaption(FrameStar2, " Star 2 ", grey);
    // Beyond the outer critical surface the star would lose mass from the
    // system; the caption says so rather than drawing a clamped star silently.
    for (const std::string& notice : OuterOverflowNotices(s))
        setCaption(notice.rfind("Star 1", 0) == 0 ? FrameStar1 : FrameStar2, (" " + notice + " ").c_str(), red);
}

// In pixel photometry a star that leaves the view loses its light from the
// sum: the plot says so. The precise photometry does not depend on the view.
void MainWindow::noteLostLight() {
    if (catchingUp_) return;  // the next full refresh shows or hides the note anew
    bool lost = false;
    if (s.chkPhotometry && !s.chkPrecise) {
        const BinaryModel m = modelFromState(s);
        try {
            const double r1 = largestRadius(m, 1), r2 = largestRadius(m, 2);
            lost = SystemLeavesView(s, r1, r2);
        } catch (const std::domain_error&) {
            lost = false;  // a single star beyond break-up has no surface to measure
        }
    }
    lblOutOfView->setVisible(lost);
}

// The wait text, fresh radius caches, one pass of pending events (a key, a
// click or a tick that arrives now runs at once, possibly a nested refresh),
// and the frame at phase 0, measured when photometry is on.
void MainWindow::renderRefreshedFrame() {
    lblMessage->setText("Rendering Stars");
    CreateRadiusCaches(s);
    if (catchingUp_) return;
    letEventsRun();  // events run: a key, click or tick may refresh here
    renderFrame();
}

void MainWindow::CatchUpRefresh() {
    const bool outer = catchingUp_;
    catchingUp_ = true;
    Refresh_Click();
    catchingUp_ = outer;
}

// The comparison with an observed curve, when it was asked for; clearing the
// box runs its handler, which reloads the curve once more without rendering.
void MainWindow::compareWithObservedCurve() {
    if (s.chkError && s.ObsCount > 0) {
        RelativeError();
        setCheckedAndRun(chkError, false);
    }
}

}  // namespace orv
