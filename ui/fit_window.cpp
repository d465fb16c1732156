// The window's side of the fit: the "Fit" panel shown from the menu bar, the
// residual strip under the light-curve plot and the fitted model drawn over
// the observed points, and "Apply", which puts a fitted system into the
// parameter panel.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "core/main_window.h"
#include "photometry/observed_measure.h"
#include "photometry/passbands.h"
#include "photometry/precise_frame.h"
#include "ui/fit_panel_window.h"
#include "ui/residual_plot_window.h"

namespace orv {

void MainWindow::createFitPanel() {
    fitPanel = new FitPanel(this);
    fitPanel->setPalette(Form->palette());
    fitPanel->setFont(Form->font());
    fitPanel->setAutoFillBackground(true);
    fitPanel->hide();
    fitPanel->startModel = [this] { return modelFromState(s); };
    fitPanel->observedCurve = [this] { return ObservedCurveOf(s); };
    fitPanel->bandName = [this] { return QString(passbandName(modelFromState(s).passband)); };
    fitPanel->onCurves = [this](const FitCurves& c) { showFitCurves(c); };
    fitPanel->onApply = [this](const FitResult& r) { applyFitResult(r); };

    residualStrip = new ResidualStrip(Form);
    connect(residualStrip->cmdHide, &QPushButton::clicked, this, [this] { showResidualStrip(false); });
    fitCurve = new FitCurveOverlay(s, PicturePlot);
    fitCurve->setGeometry(PicturePlot->contentsRect());
}

void MainWindow::mnuFit_Click() {
    fitPanel->updateConfiguration();
    const bool first = !fitPanel->property("placed").toBool();
    raisePanelWindow(fitPanel);
    // The fit is watched on the plot and the strip under it: on a screen with
    // no room under the window the panel goes over the star view instead.
    const int plotTop = PicturePlot->mapToGlobal(QPoint(0, 0)).y();
    const int plotBottom = plotTop + PicturePlot->height() + ResidualStrip::StripHeight;
    const QRect panel = fitPanel->frameGeometry();
    if (first && panel.bottom() >= plotTop && panel.top() <= plotBottom) {
        const int starTop = Picture1->mapToGlobal(QPoint(0, 0)).y();
        if (starTop + panel.height() <= plotTop) fitPanel->move(fitPanel->x(), starTop);
    }
}

void MainWindow::showFitCurves(const FitCurves& c) {
    fitCurve->setCurve(c.model);
    residualStrip->setResiduals(c.residuals, c.rmsMag, c.caption);
    showResidualStrip(true);
}

// A new observed curve: what was fitted or compared belongs to the one before.
void MainWindow::forgetFitCurves() {
    fitPanel->forgetCurve();
    fitCurve->setCurve({});
    residualStrip->clearResiduals("No model compared with this curve yet: Compare or Fit in the Fit panel");
}

// The strip takes its height from a taller window, so that the star view
// keeps its size; a maximised window has no height to give, and there the
// star view gives up the strip's height.
void MainWindow::showResidualStrip(bool on) {
    if (on == !residualStrip->isHidden()) return;
    residualStrip->setVisible(on);
    const QSize before = size();
    const int grow = (on ? 1 : -1) * residualStrip->height();
    if (!isMaximized() && !isFullScreen() && isVisible()) {
        // The fit panel, when it lies under the window, moves with the
        // window's bottom edge (a window system may apply the new size later,
        // so the edge is worked out here rather than read back).
        const int bottom = frameGeometry().bottom();
        const bool under = fitPanel->y() > y() + height() / 2 && fitPanel->y() <= bottom + 1 + std::max(grow, 0);
        if (fitPanel->isVisible() && under) {
            int top = bottom + grow + 1;
            if (const QScreen* room = screen())
                top = std::min(top, room->availableGeometry().bottom() - fitPanel->frameGeometry().height());
            fitPanel->move(fitPanel->x(), std::max(y(), top));
        }
        resize(width(), height() + grow);
    }
    // Without a new size there is no resize to lay out the views again.
    if (size() == before) Refresh_Click();
}

// The fitted system into the boxes it came from: the free parameters and the
// radii that the configuration decided (star 2 on its lobe, a contact pair's
// envelope), each to the digits its uncertainty leaves meaningful (as the
// result shows it); then a refresh applies them.
void MainWindow::applyFitResult(const FitResult& r) {
    const BinaryModel& m = r.model;
    double sigma = 0;  // of the parameter being written; 0: five significant digits
    auto put = [&sigma](QLineEdit* box, double v) { box->setText(FittedValueText(v, sigma)); };
    for (std::size_t i = 0; i < r.names.size(); ++i) {
        const std::optional<FitParameterId> id = FitParameterFromName(r.names[i]);
        sigma = i < r.sigmas.size() ? r.sigmas[i] : 0;
        if (!id) continue;
        switch (*id) {
            case FitParameterId::Inclination: put(txtIota, m.inclinationDeg); break;
            case FitParameterId::MassRatio: put(Qratio, m.q); break;
            case FitParameterId::PolarRadius1: put(txtRadius1, m.star1.polarRadius); break;
            case FitParameterId::PolarRadius2: put(txtRadius2, m.star2.polarRadius); break;
            case FitParameterId::FillOut: break;  // its radii below
            case FitParameterId::Temperature2: put(txtTemp2, m.star2.temperatureK); break;
            case FitParameterId::ThirdLight: put(txtThirdLight, m.thirdLight); break;
            case FitParameterId::PhaseOffset: break;  // the observed curve's, not the system's
            case FitParameterId::Albedo1: if (m.star1.albedo) put(txtAlbedo1, *m.star1.albedo); break;
            case FitParameterId::Albedo2: if (m.star2.albedo) put(txtAlbedo2, *m.star2.albedo); break;
            case FitParameterId::Beta1: if (m.star1.beta) put(txtBeta1, *m.star1.beta); break;
            case FitParameterId::Beta2: if (m.star2.beta) put(txtBeta2, *m.star2.beta); break;
        }
    }
    sigma = 0;
    if (r.configuration == PairConfiguration::Contact) {
        put(txtRadius1, m.star1.polarRadius);
        put(txtRadius2, m.star2.polarRadius);
        setCheckedAndRun(chkNeck, true);  // a refresh when it changes
    }
    if (r.configuration == PairConfiguration::SemiDetached) put(txtRadius2, m.star2.polarRadius);
    Refresh_Click();
}

}  // namespace orv
