// The orbit animation, the filter choice, the magnitude scale, the "Plot" tab
// and the arming of the light-curve file.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "core/constants.h"
#include "core/guard.h"
#include "core/main_window.h"
#include "core/number_format.h"
#include "photometry/animation.h"
#include "photometry/eclipse_depth.h"
#include "photometry/photometry.h"
#include "photometry/filters.h"
#include "photometry/light_curve_file.h"

namespace orv {

// One step of the orbit: a new phase, its frame (measured when photometry is
// on), the frame's bitmap while a series is being recorded, and the eclipse
// depths at the two conjunctions.
void MainWindow::Timer1_Timer() {
    if (!s.AnimCheck) return;
    // A message box shown inside a tick runs its own event loop; further ticks
    // wait until it is answered.
    if (inTick_) return;
    inTick_ = true;
    const double shown = AdvancePhase(s, boxValue(txtAnimSpeed));
    // A phase being typed is not overwritten under the user's cursor.
    if (!txtEta->isModified()) setText(txtEta, formatGeneral(shown) + "\u00B0");
    renderFrame();
    std::string frameError;
    if (s.chkBMP && !s.StarView.SaveBitmap(AnimationFramePath(s.Eta), frameError)) {
        // A series with a frame missing is no series: it stops, and says why.
        setCheckedAndRun(chkBMP, false);
        setCheckedAndRun(AnimCheck, false);
        Message("The bitmap series has stopped: " + frameError + ".", MsgButtons::OK);
        inTick_ = false;
        return;
    }
    if (s.chkBMP && s.Eta == 0) {
        setCheckedAndRun(chkBMP, false);
        setCheckedAndRun(AnimCheck, false);
        Message("All of the Bitmaps have been created.", MsgButtons::OK);
    }
    showEclipseDepth(boxValue(txtAnimSpeed));
    inTick_ = false;
}

// The light of the frame just drawn, linear whatever the store's scale: the
// measured sample, or with photometry off the pixel sum read for the labels
// alone. A frame at phase 0 starts a revolution.
void MainWindow::noteFrameLight() {
    if (s.Eta == 0) revolutionMax_.restart();
    double light = 0;
    if (s.chkPhotometry)
        light = LinearLight(s.FrameLight, s.chkMag);
    else if (!ReadFrameLight(s, s.LCChannel, light))
        return;
    frameLight_ = light;
    revolutionMax_.add(light);
}

// At the frame nearest a conjunction, its label states the drop in light.
void MainWindow::showEclipseDepth(double stepDegrees) {
    const Conjunction c = ConjunctionAt(s.Eta, stepDegrees);
    std::string label;
    if (!EclipseLabelText(c, frameLight_, revolutionMax_.light, s.chkMag, label)) return;
    (c == Conjunction::First ? lblPercent1 : lblPercent2)->setText(QString::fromStdString(label));
}

// Whatever the box's new state: clearing it pauses the orbit, since a tick
// with the box clear does nothing. The Pause button says what it will do.
void MainWindow::AnimCheck_Click() {
    cmdPause->setText(s.AnimCheck ? "Pause" : "Play");
    Timer1->start();
}

void MainWindow::applyTickInterval() {
    Timer1->setInterval(TickIntervalMs(boxValue(txtSecondsPerOrbit), boxValue(txtAnimSpeed)));
}

void MainWindow::cmdPause_Click() { setCheckedAndRun(AnimCheck, !AnimCheck->isChecked()); }

void MainWindow::cmdStepForward_Click() { stepOrbit(+1); }
void MainWindow::cmdStepBack_Click() { stepOrbit(-1); }

// One animation step by hand, forward or back, with the orbit paused: the
// frame is drawn and measured as a tick's is (a step forward past the full
// turn starts a new revolution at exactly 0, as the animation does).
void MainWindow::stepOrbit(int direction) {
    setCheckedAndRun(AnimCheck, false);
    const double step = boxValue(txtAnimSpeed);
    double shown = 0;
    if (direction > 0) {
        shown = AdvancePhase(s, step);
    } else {
        assignFinite(s.Eta, s.Eta - step * Pi / 180);
        if (s.Eta < 0) s.Eta += TwoPi;
        shown = WholeDegrees(s.Eta);
    }
    setText(txtEta, formatGeneral(shown) + "\u00B0");
    txtEta->setModified(false);
    renderFrame();
    showEclipseDepth(step);
}

void MainWindow::cmbFilter_Click() {
    ApplyFilter(s, cmbFilter->currentText().toStdString());
    Refresh_Click();
}

void MainWindow::chkMag_Click() { Refresh_Click(); }

void MainWindow::cmdPlot_Click() { showPanel(Panel::Plot); }

// Arming the light-curve file. Two refreshes at phase 0: the second one's frame
// writes the file once and moves a multi-channel filter to the start of its
// cycle; from then on every revolution rewrites the file until it is complete.
void MainWindow::chkSave_Click() {
    if (!s.chkSave) return;
    if (!ConfirmLightCurveArming(s)) return;
    setText(txtEta, "0\u00B0");
    setCheckedAndRun(AnimCheck, true);  // its handler starts the timer
    Refresh_Click();
    SetArmingChannel(s);
    setCheckWithoutHandler(CheckBox::chkPhotometry, true);  // a box without handler
    setCheckedAndRun(AnimCheck, true);
    setText(txtEta, "0\u00B0");
    Refresh_Click();
    lblMessage->setText("Creating Light Curves");
    cmdPlot_Click();
}

void MainWindow::mnuSaveLC_Click() {
    cmdExtras_Click();
    letEventsRun();  // events run: the extras panel shows
    setCheckedAndRun(chkSave, true);  // chkSave_Click arms the file: two refreshes
}

}  // namespace orv
