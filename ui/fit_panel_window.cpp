/*
 * Drives a light-curve fit from the panel's controls and brings its results back to the window's
 * thread. readRequest turns the controls into a FitRequest; Compare evaluates it at its starting
 * values on the spot, while Fit stores it in request_ and obs_ and starts worker_. The worker only
 * reads those two, watches the atomic stop_, and touches no widget: its progress, live curves and
 * result travel as queued calls stamped with the fit's number. finishFit then joins the thread and
 * unlocks the controls. A joinable worker_ is what counts as "running", so whatever changes
 * request_ or obs_ must first check fitRunning().
 */
#include "ui/fit_panel_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "ui/panel_controls_window.h"

namespace orv {
namespace {

// Models between two live updates of the plot: each update costs one model
// more, so the fit runs about a fifth slower at most.
constexpr int ModelsPerLiveUpdate = 5;

using panel::box;
using panel::button;
using panel::label;
using panel::list;

// A whole number in a box, or `fallback` when the box holds none in lo..hi.
int wholeNumber(const QLineEdit* b, int lo, int hi, bool& ok) {
    // toInt clears ok and gives 0 for an empty box or one with other text, such as "12.5".
    const int v = b->text().trimmed().toInt(&ok);
    // The value is returned even when it is out of range, so the caller must test ok before using
    // it.
    ok = ok && v >= lo && v <= hi;
    return v;
}

QString configurationText(PairConfiguration c) {
    switch (c) {
        case PairConfiguration::Detached: return "Detached pair: both polar radii may be free";
        case PairConfiguration::SemiDetached: return "Semi-detached pair: star 2 kept on its Roche lobe";
        case PairConfiguration::Contact: return "Contact pair: the fill-out factor sets both radii";
    }
    // Reached only by a value outside the three enumerators; the label is then empty.
    return {};
}

}  // namespace

// The callbacks are still unset while this runs, so nothing here may call them. Qt::Tool makes the
// panel a window of its own, while the parent still owns and deletes it.
FitPanel::FitPanel(QWidget* window) : QFrame(window, Qt::Tool) {
    setObjectName("FitPanel");
    setWindowTitle("Orvande Pro - Fit");
    setFixedSize(540, 306);

    label(this, "Free Parameters", 8, 4, 180, 16);
    lblConfiguration = label(this, "", 8, 20, 184, 30);
    lblConfiguration->setObjectName("lblConfiguration");
    lblConfiguration->setWordWrap(true);
    // Rows are 20 pixels apart from y = 52, so the fixed height of 306 holds twelve: the twelfth
    // starts at 272 and ends at 290. A longer FitParameterTable needs a taller panel.
    int y = 52;
    for (const FitParameterSpec& p : FitParameterTable) {
        // The unit is tested by its first character: an empty string leaves the brackets out, but
        // a null pointer would be dereferenced.
        auto* c = new QCheckBox(QString(p.label) + (*p.unit ? QString(" (%1)").arg(p.unit) : QString()), this);
        c->setObjectName(QString("chkFree_") + p.name);
        c->setGeometry(8, y, 184, 18);
        // Keyed by id, so later code finds a box without depending on the table's order.
        chkFree[p.id] = c;
        y += 20;
    }
    chkFree[FitParameterId::PhaseOffset]->setToolTip(
        "A shift of the observed phases (cycles); found by the fit, not a parameter of the system");
    // The ids named here must have a row in the table, since operator[] would otherwise insert a
    // null pointer and use it. The first updateConfiguration sets the ticks of the first radius
    // and the fill-out factor anew.
    for (FitParameterId id : {FitParameterId::Inclination, FitParameterId::MassRatio, FitParameterId::PolarRadius1,
                              FitParameterId::Temperature2})
        chkFree[id]->setChecked(true);

    const int x = 200;
    label(this, "Measure", x, 6, 60, 20);
    // readRequest goes by the index, not the text: entry 1 is chi-squared, so the order of the
    // entries matters.
    cmbMeasure = list(this, "cmbMeasure", {"RMS", "Chi-squared"}, x + 60, 6, 110,
                      "RMS of the residuals in magnitudes (zero point free), or chi-squared with per-point "
                      "errors (the observed file holds none: each point then carries the curve's "
                      "point-to-point scatter)");
    label(this, "Errors", x + 180, 6, 44, 20);
    // Read by index as well: entry 1 means curvature.
    cmbErrors = list(this, "cmbErrors", {"Profile", "Curvature"}, x + 224, 6, 110,
                     "How each value's uncertainty is found. Profile: where the measure, the other free "
                     "parameters fitted again, rises by four times the reduced chi-squared (two sigma); "
                     "honest in curved valleys and near bounds, at the cost of more models. Curvature: "
                     "from the curvature at the minimum, quicker, too small where the valley is not "
                     "quadratic");
    label(this, "Model Phases", x, 32, 80, 20);
    // The default must lie within the limits readRequest checks, or an untouched panel would
    // refuse to fit.
    txtModelPhases = box(this, "txtModelPhases", "200", x + 80, 32, 50,
                         "Phases at which the model is computed at each step (10 to 2000), interpolated to the "
                         "observed phases; fewer is quicker");
    label(this, "Starts", x + 150, 32, 40, 20);
    txtStarts = box(this, "txtStarts", "1", x + 190, 32, 40,
                    "Starts of the fit (1 to 50): the first from the panel's system, the others from points of "
                    "a coarse grid about it (seed 1), for curves with several valleys");
    cmdCompare = button(this, "cmdCompare", "Compare", x, 60, 78);
    cmdCompare->setToolTip("The residuals of the panel's system as it is (precise model), without fitting");
    cmdFit = button(this, "cmdFit", "Fit", x + 84, 60, 78);
    cmdStop = button(this, "cmdStop", "Stop", x + 168, 60, 78);
    cmdStop->setToolTip("Ends the fit at its next model, keeping the best point so far");
    cmdApply = button(this, "cmdApply", "Apply", x + 252, 60, 78);
    cmdApply->setToolTip("Puts the fitted system into the parameter panel");
    lblFitProgress = label(this, "", x, 88, 334, 30);
    lblFitProgress->setObjectName("lblFitProgress");
    lblFitProgress->setWordWrap(true);
    txtFitResult = new QPlainTextEdit(this);
    txtFitResult->setObjectName("txtFitResult");
    txtFitResult->setGeometry(x, 120, 334, 180);
    txtFitResult->setReadOnly(true);
    // Wrapped lines would break the columns of the correlation table, as would a proportional
    // font; the style hint below asks for a fixed-pitch substitute where "Monospace" is not
    // installed.
    txtFitResult->setLineWrapMode(QPlainTextEdit::NoWrap);
    {
        QFont f("Monospace");
        f.setStyleHint(QFont::TypeWriter);
        f.setPointSizeF(8);
        txtFitResult->setFont(f);
    }
    // No box has its "applies" property yet, and an unset property reads as false, so the
    // parameter boxes stay disabled until updateConfiguration has run.
    setRunning(false);

    connect(cmdCompare, &QPushButton::clicked, this, [this] { cmdCompare_Click(); });
    connect(cmdFit, &QPushButton::clicked, this, [this] { cmdFit_Click(); });
    connect(cmdStop, &QPushButton::clicked, this, [this] { cmdStop_Click(); });
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
}

// Destroying a std::thread that is still joinable terminates the program, so the join has to
// happen here, before the members go.
FitPanel::~FitPanel() {
    // The queued calls of the thread die with the panel; the thread itself
    // must end first, as it reads the panel's request and curve.
    stopFit();
}

// Takes the state as an argument instead of asking fitRunning(), because cmdFit_Click locks the
// controls before the thread exists.
void FitPanel::setRunning(bool running) {
    cmdFit->setEnabled(!running);
    cmdCompare->setEnabled(!running);
    cmdStop->setEnabled(running);
    // A result must already be stored, so finishFit sets result_ before it calls this.
    cmdApply->setEnabled(!running && result_.has_value());
    for (auto& [id, c] : chkFree) c->setEnabled(!running && c->property("applies").toBool());
    cmbMeasure->setEnabled(!running);
    cmbErrors->setEnabled(!running);
    txtModelPhases->setEnabled(!running);
    txtStarts->setEnabled(!running);
}

// Safe to repeat: ticks are set only when the configuration differs from the one last shown, so
// the user's own choices survive a refresh. The first call finds shownConfiguration_ empty and
// counts as a change.
void FitPanel::updateConfiguration() {
    if (!startModel) return;
    const PairConfiguration c = ConfigurationOf(startModel());
    lblConfiguration->setText(configurationText(c));
    // A contact pair's radii follow its fill-out factor: offered in their
    // place when the pair becomes one, and the radius again when it stops.
    if (!shownConfiguration_ || *shownConfiguration_ != c) {
        const bool contact = c == PairConfiguration::Contact;
        chkFree[FitParameterId::FillOut]->setChecked(contact);
        chkFree[FitParameterId::PolarRadius1]->setChecked(!contact);
        shownConfiguration_ = c;
    }
    // A box that does not apply may keep its tick; it is disabled, and readRequest leaves it out.
    // The second radius is free only in a detached pair, since a semi-detached pair ties it to the
    // Roche lobe.
    for (auto& [id, box] : chkFree) {
        bool applies = true;
        if (id == FitParameterId::FillOut) applies = c == PairConfiguration::Contact;
        if (id == FitParameterId::PolarRadius1) applies = c != PairConfiguration::Contact;
        if (id == FitParameterId::PolarRadius2) applies = c == PairConfiguration::Detached;
        box->setProperty("applies", applies);
    }
    // Passes on the present state, so a call in the middle of a fit refreshes the boxes without
    // unlocking them.
    setRunning(fitRunning());
}

// On success obs holds the curve to fit, with errors filled in where chi-squared needs them; on
// failure the result is empty and problem says why. The window must have set startModel, which is
// called below without a test.
std::optional<FitRequest> FitPanel::readRequest(ObservedLightCurve& obs, QString& problem) const {
    obs = observedCurve ? observedCurve() : ObservedLightCurve{};
    if (obs.phase.empty()) {
        problem = "No observed light curve is loaded: load one first (File > Load Light Curve...).";
        return std::nullopt;
    }
    FitRequest r;
    r.start = startModel();
    r.configuration = ConfigurationOf(r.start);
    for (const FitParameterSpec& p : FitParameterTable) {
        const QCheckBox* c = chkFree.at(p.id);
        // Both tests are needed, as a tick can outlive the configuration it was made for.
        if (c->isChecked() && c->property("applies").toBool()) r.free.push_back(p.id);
    }
    r.measure = cmbMeasure->currentIndex() == 1 ? FitMeasure::ChiSquared : FitMeasure::Rms;
    r.uncertainty = cmbErrors->currentIndex() == 1 ? FitUncertainty::Curvature : FitUncertainty::Profile;
    bool ok = false;
    r.modelPhases = wholeNumber(txtModelPhases, 10, 2000, ok);
    if (!ok) {
        problem = "Model Phases must be a whole number from 10 to 2000.";
        return std::nullopt;
    }
    r.starts = wholeNumber(txtStarts, 1, 50, ok);
    if (!ok) {
        problem = "Starts must be a whole number from 1 to 50.";
        return std::nullopt;
    }
    // A fixed seed, so that a repeated fit does not draw different starting points.
    r.optimiser.seed = 1;
    // One core is left for the window: 8 cores give 7 threads. hardware_concurrency may return 0
    // when it cannot tell; the cast to int makes that -1, and max lifts it to 1.
    r.threads = threads > 0 ? threads : std::max(1, static_cast<int>(std::thread::hardware_concurrency()) - 1);
    if (r.measure == FitMeasure::ChiSquared && obs.error.size() != obs.magnitude.size()) {
        // One error for every point: the scatter a perfect model would leave.
        std::vector<std::size_t> order(obs.phase.size());
        std::iota(order.begin(), order.end(), 0);
        // Sorting indices leaves obs in its own order while byPhase gets the magnitudes in order
        // of phase: phases 0.6, 0.1, 0.3 give the order 1, 2, 0. Neighbours in byPhase are then
        // neighbours on the curve, not in the file.
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return obs.phase[a] < obs.phase[b]; });
        std::vector<double> byPhase;
        for (std::size_t k : order) byPhase.push_back(obs.magnitude[k]);
        const double scatter = PointToPointScatter(byPhase);
        // Written as a negation so that NaN is refused too; "scatter <= 0" would let it through.
        if (!(scatter > 0)) {
            problem = "Chi-squared needs errors: the curve has none, and no point-to-point scatter to take instead.";
            return std::nullopt;
        }
        obs.error.assign(obs.magnitude.size(), scatter);
    }
    return r;
}

// Evaluates the model once on the window's own thread, hence the wait cursor. It is refused during
// a fit because it overwrites obs_, which the worker is reading.
void FitPanel::cmdCompare_Click() {
    if (fitRunning()) return;
    updateConfiguration();
    ObservedLightCurve obs;
    QString problem;
    std::optional<FitRequest> r = readRequest(obs, problem);
    if (!r) {
        lblFitProgress->setText(problem);
        return;
    }
    // Override cursors stack, so this must be paired with the restore below; do not return between
    // the two.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    StartOutcome at;
    // Takes the starting values as if an optimiser had ended there. Their order must be that of
    // FitParameters, which gives the vector its meaning.
    for (const BoundedParameter& p : FitParameters(*r)) at.x.push_back(p.start);
    // Must precede showCurves, which pairs the result with the phases in obs_.
    obs_ = obs;
    const FitResult compared = FinishFit(*r, obs, at, 0, 0, false);
    QApplication::restoreOverrideCursor();
    if (!compared.fit.valid) {
        lblFitProgress->setText("The panel's system gives no light at some phase: nothing to compare.");
        return;
    }
    lblFitProgress->setText(QString("The panel's system: RMS %1 mag over %2 points")
                                .arg(compared.fit.rms, 0, 'f', 5)
                                .arg(obs.phase.size()));
    showCurves(compared, "the panel's system, band " + (bandName ? bandName() : QString()));
}

// The check at the top also protects the assignment to worker_ further down: assigning to a thread
// that is still joinable terminates the program.
void FitPanel::cmdFit_Click() {
    if (fitRunning()) return;
    updateConfiguration();
    ObservedLightCurve obs;
    QString problem;
    std::optional<FitRequest> r = readRequest(obs, problem);
    if (r) {
        // Asked only when the controls could be read; a non-empty answer refuses the fit even
        // though the request itself exists.
        const std::string why = FitRequestProblem(*r, obs);
        if (!why.empty()) problem = QString::fromStdString("The fit cannot run: " + why + ".");
    }
    if (!r || !problem.isEmpty()) {
        lblFitProgress->setText(problem);
        return;
    }
    // Both must be written before the thread is created. From then until the join they are shared
    // and must not change.
    request_ = *r;
    obs_ = obs;
    errorsNote_ = r->measure == FitMeasure::ChiSquared
                      ? QString("chi-squared with every point's error the curve's point-to-point scatter, %1 mag "
                                "(the file has no errors)")
                            .arg(obs.error.empty() ? 0.0 : obs.error.front(), 0, 'f', 5)
                      : QString();
    // An earlier Stop leaves the flag set, and the new fit would end at once if it were not
    // cleared.
    stop_ = false;
    showFinished_ = true;
    // Dropped before setRunning, so Apply cannot hand over the previous fit's values.
    result_.reset();
    txtFitResult->clear();
    lblFitProgress->setText(QString("Fitting %1 parameter(s) to %2 points...").arg(r->free.size()).arg(obs.phase.size()));
    setRunning(true);
    // The queued calls of this fit carry its number: one that arrives after a
    // later fit has begun (a fit stopped and another started before the event
    // loop ran) is of no use any more.
    const int fit = ++fitNumber_;
    worker_ = std::thread([this, fit] {
        // Only this thread runs the model while the fit lasts; the panel reads
        // request_ and obs_ but does not change them until the thread is joined.
        int base = 0, last = 0, shownAt = -ModelsPerLiveUpdate;
        // Starts above any cost, and shownAt starts at -5, so the first report with a finite cost
        // is shown: 1 - (-5) = 6 is at least 5.
        double shownCost = HUGE_VAL;
        const OptimiserProgress progress = [&](int evaluations, double bestCost, std::span<const double> best) {
            // If the first start last reported 120 and the next report says 3, base becomes 120
            // and the total shown is 123, so the count does not jump back.
            if (evaluations < last) base += last;  // a new start counts from 0 again
            last = evaluations;
            const int models = base + evaluations;
            // Widgets may be used only on the window's thread, so the call is queued to it and the
            // numbers are captured by value.
            QMetaObject::invokeMethod(
                this, [this, fit, models, bestCost] { if (fit == fitNumber_) showProgress(models, bestCost); },
                Qt::QueuedConnection);
            // After an update at 12 models the next comes at 17 or later, and only for a lower
            // cost. Once a stop is asked for, no more time goes into live curves.
            if (bestCost < shownCost && models - shownAt >= ModelsPerLiveUpdate && !stop_) {
                shownCost = bestCost;
                shownAt = models;
                StartOutcome o;
                o.x.assign(best.begin(), best.end());
                o.cost = bestCost;
                // Computed here on the worker, so that the window only has to draw; the result is
                // then moved into the queued call, which owns it.
                FitResult sofar = FinishFit(request_, obs_, o, models, 1, false);
                QMetaObject::invokeMethod(
                    this,
                    [this, fit, sofar = std::move(sofar), models] {
                        // Three cases are dropped: a call from an earlier fit, one that arrives
                        // after the thread was joined, and one whose observed curve has been
                        // replaced.
                        if (fit == fitNumber_ && fitRunning() && showFinished_)
                            showCurves(sofar, QString("best so far, after %1 models").arg(models));
                    },
                    Qt::QueuedConnection);
            }
        };
        // Returns after a stop as well as after a full fit, so finishFit is queued in both cases.
        FitResult r = FitLightCurve(request_, obs_, &stop_, progress);
        QMetaObject::invokeMethod(
            this, [this, fit, r = std::move(r)] { if (fit == fitNumber_) finishFit(r); }, Qt::QueuedConnection);
    });
}

// In the RMS measure the cost is a sum of squares, so the RMS is the root of cost / n: 0.0004 over
// 100 points shows as 0.00200 mag. The max keeps an empty curve from dividing by zero.
void FitPanel::showProgress(int models, double bestCost) {
    // A report that arrives after the join must not overwrite the final message.
    if (!fitRunning()) return;
    const std::size_t n = obs_.phase.size();
    const QString best = request_.measure == FitMeasure::ChiSquared
                             ? QString("chi-squared %1").arg(bestCost, 0, 'f', 2)
                             : QString("RMS %1 mag").arg(std::sqrt(bestCost / std::max<std::size_t>(n, 1)), 0, 'f', 5);
    lblFitProgress->setText(QString("Fitting: %1 models, best %2%3")
                                .arg(models)
                                .arg(best)
                                .arg(stop_ ? " (stopping...)" : ""));
}

// The values in r are matched to obs_.phase by position, so obs_ must still be the curve r was
// computed from.
void FitPanel::showCurves(const FitResult& r, const QString& caption) {
    if (!onCurves || !r.fit.valid) return;
    FitCurves c;
    c.model.phase = obs_.phase;
    c.model.value = r.modelMagnitudes;
    c.residuals.phase = obs_.phase;
    c.residuals.value = r.fit.residuals;
    c.rmsMag = r.fit.rms;
    c.caption = caption;
    onCurves(c);
}

// Runs on the window's thread. Queuing this call is the worker's last step, so the join is short;
// after stopFit the thread is already joined and the test skips it.
void FitPanel::finishFit(const FitResult& r) {
    if (worker_.joinable()) worker_.join();
    result_ = r;
    setRunning(false);
    const bool stopped = r.stopReason == "stopped";
    lblFitProgress->setText(QString("%1 after %2 models: RMS %3 mag%4")
                                .arg(stopped ? "Stopped" : "Done")
                                .arg(r.evaluations)
                                .arg(r.fit.rms, 0, 'f', 5)
                                .arg(stopped ? " (the best so far; no uncertainties)" : ""));
    txtFitResult->setPlainText(FitResultText(r, bandName ? bandName() : QString(), errorsNote_));
    // After forgetCurve the text and the result are still shown, but the curves are held back.
    if (showFinished_) showCurves(r, stopped ? "the best so far (stopped)" : "the fitted system");
}

void FitPanel::cmdStop_Click() {
    // The thread ends at its next model; its result arrives as a queued call.
    stop_ = true;
    // showProgress adds the same note, since a report still in the queue rewrites the label.
    if (fitRunning()) lblFitProgress->setText(lblFitProgress->text() + " (stopping...)");
}

// Blocks the window until the current model is done. On return fitRunning() is false, but result_
// is still empty and the controls are still locked until the queued finishFit runs.
void FitPanel::stopFit() {
    if (!worker_.joinable()) return;
    stop_ = true;
    worker_.join();
    // The result is still queued; it is shown when the event loop runs again.
}

void FitPanel::forgetCurve() {
    // Set before the event loop can deliver the queued calls, which test it. The next cmdFit_Click
    // sets it back to true.
    showFinished_ = false;
    stopFit();
}

void FitPanel::cmdApply_Click() {
    if (result_ && onApply) onApply(*result_);
}

QString FittedValueText(double v, double sigma) {
    // Catches NaN, infinity, zero and negative values before the logarithm below.
    if (!std::isfinite(sigma) || sigma <= 0) return QString::number(v, 'g', 5);
    // For sigma 0.0123 the logarithm is about -1.9, its floor -2, and 1 + 2 gives 3 decimals:
    // 0.45678 is shown as 0.457, the sigma as 0.012. For sigma 350 the sum is -1, clamped to 0, so
    // a large sigma never rounds away whole digits; a tiny one stops at 10.
    const int decimals = std::clamp(1 - static_cast<int>(std::floor(std::log10(sigma))), 0, 10);
    return QString::number(v, 'f', decimals);
}

// Expects names and values to run in parallel; sigmas may be shorter.
QString FitResultText(const FitResult& r, const QString& band, const QString& errorsNote) {
    QString t = QString(PairConfigurationName(r.configuration)) + " pair";
    if (!band.isEmpty()) t += ", band " + band;
    t += "\n";
    for (std::size_t i = 0; i < r.names.size(); ++i) {
        // A name that is not in the parameter table is printed as it stands, without a unit.
        const std::optional<FitParameterId> id = FitParameterFromName(r.names[i]);
        const FitParameterSpec* parameter = id ? &FitParameterSpecOf(*id) : nullptr;
        // A missing sigma becomes NaN, which prints as "?" and leaves the value with five
        // significant digits.
        const double sigma = i < r.sigmas.size() ? r.sigmas[i] : std::nan("");
        const QString unit = parameter && *parameter->unit ? QString(" ") + parameter->unit : QString();
        t += QString("%1 = %2 \u00B1 %3%4\n")
                 .arg(parameter ? parameter->label : r.names[i].c_str())
                 .arg(FittedValueText(r.values[i], sigma))
                 .arg(std::isfinite(sigma) ? FittedValueText(sigma, sigma) : QString("?"))
                 .arg(unit);
    }
    t += QString("RMS %1 mag").arg(r.fit.rms, 0, 'f', 5);
    if (r.measure == FitMeasure::ChiSquared)
        t += QString(", chi-squared %1, reduced %2").arg(r.fit.chiSquared, 0, 'f', 2).arg(r.fit.reducedChiSquared, 0, 'f', 3);
    t += QString("\n%1 models, %2 start(s), %3\n").arg(r.evaluations).arg(r.starts).arg(r.stopReason.c_str());
    if (!errorsNote.isEmpty()) t += errorsNote + "\n";
    // With a single free parameter the table would hold only its correlation with itself, so it is
    // left out.
    if (r.uncertaintiesValid && r.correlation.size() > 1) {
        t += "Correlations:\n        ";
        for (const std::string& n : r.names) t += QString("%1").arg(n.c_str(), 8);
        t += "\n";
        for (std::size_t i = 0; i < r.correlation.size(); ++i) {
            // The negative width pads on the right, giving a first column of 8 characters that
            // matches the 8 blanks before the headings; the other columns are right-aligned to 8.
            t += QString("%1").arg(r.names[i].c_str(), -8);
            for (double c : r.correlation[i]) t += QString("%1").arg(c, 8, 'f', 3);
            t += "\n";
        }
    }
    // The matrix message is kept for fits that ended by themselves; a stopped fit shows the method
    // text even though it has no valid uncertainties.
    t += QString("Uncertainties: %1\n")
             .arg(r.uncertaintiesValid || r.stopReason == "stopped"
                      ? r.uncertaintyMethod.c_str()
                      : "not available: the curvature matrix is not positive definite");
    return t;
}

}  // namespace orv
