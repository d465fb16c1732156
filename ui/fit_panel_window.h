#pragma once
// The "Fit" panel: the precise model of the panel's system fitted to the
// observed light curve loaded (photometry/light_curve_fit.h), on a thread of
// its own so that the window stays responsive.
//
// The user ticks the free parameters, chooses the measure (RMS, or
// chi-squared with per-point errors; the observed-curve files hold none, so
// every point then carries the curve's point-to-point scatter), and presses
// "Fit". Progress (models computed, best measure so far) and, every few
// models, the best model so far come back to the window by queued calls;
// "Stop" ends the fit at its next model with the best point so far; the result
// shows each value with its uncertainty and the correlations; "Apply" hands
// the fitted system to the window. "Compare" shows the residuals of the
// panel's system as it is, without fitting.
//
// The panel knows nothing of the window: what it needs (the system, the
// curve) and what it gives back (model curves, the system to apply) pass
// through the functions below, set by the window.
#include <QFrame>
#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <thread>

#include "photometry/light_curve_fit.h"
#include "ui/residual_plot_window.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orv {

// A model curve for the window: the model's magnitudes (zero point applied)
// and the residuals at the observed phases, their RMS and what the model is.
struct FitCurves {
    PhaseCurve model, residuals;
    double rmsMag = 0;
    QString caption;
};

class FitPanel : public QFrame {
public:
    explicit FitPanel(QWidget* window);
    ~FitPanel() override;

    // Set by the window.
    std::function<BinaryModel()> startModel;            // the panel's system
    std::function<ObservedLightCurve()> observedCurve;  // no phases: none loaded
    std::function<QString()> bandName;                  // the band of the model
    std::function<void(const FitCurves&)> onCurves;     // live, at the end and on Compare
    std::function<void(const FitResult&)> onApply;

    // The pair's configuration from the panel's system: which radii may be
    // free, shown in the panel.
    void updateConfiguration();
    // Ends a running fit at its next model and waits for its thread; the best
    // point so far is shown and kept for "Apply". Nothing when idle.
    void stopFit();
    // The observed curve was replaced: a running fit is stopped and its
    // curves are no longer shown (they belong to the curve before).
    void forgetCurve();
    bool fitRunning() const { return worker_.joinable(); }
    const std::optional<FitResult>& result() const { return result_; }

    // Threads for the model phases (0: all cores but one).
    int threads = 0;

    std::map<FitParameterId, QCheckBox*> chkFree;
    QLabel* lblConfiguration = nullptr;
    QComboBox* cmbMeasure = nullptr;   // "RMS", "Chi-squared"
    QComboBox* cmbErrors = nullptr;    // "Profile" (the default), "Curvature": how the uncertainties are found
    QLineEdit* txtModelPhases = nullptr;
    QLineEdit* txtStarts = nullptr;
    QPushButton* cmdCompare = nullptr;
    QPushButton* cmdFit = nullptr;
    QPushButton* cmdStop = nullptr;
    QPushButton* cmdApply = nullptr;
    QLabel* lblFitProgress = nullptr;
    QPlainTextEdit* txtFitResult = nullptr;

private:
    void cmdCompare_Click();
    void cmdFit_Click();
    void cmdStop_Click();
    void cmdApply_Click();
    // The request from the controls; empty with the reason in `problem`.
    std::optional<FitRequest> readRequest(ObservedLightCurve& obs, QString& problem) const;
    void showProgress(int models, double bestCost);
    void showCurves(const FitResult& r, const QString& caption);
    void finishFit(const FitResult& r);
    void setRunning(bool running);

    std::thread worker_;
    int fitNumber_ = 0;  // of the fit running or last run
    std::atomic<bool> stop_{false};
    bool showFinished_ = true;  // false: the curve changed under the fit
    FitRequest request_;        // of the fit running or last run
    ObservedLightCurve obs_;
    QString errorsNote_;        // how chi-squared weighted the points
    std::optional<FitResult> result_;
    std::optional<PairConfiguration> shownConfiguration_;
};

// A fitted value to the digits its uncertainty leaves meaningful (two of the
// sigma); five significant digits without one. The result shows it, and
// "Apply" writes it into the parameter boxes.
QString FittedValueText(double v, double sigma);

// The result as the panel shows it: configuration, each value with its
// uncertainty and unit, the measure, the correlations and the method.
QString FitResultText(const FitResult& r, const QString& band, const QString& errorsNote);

}  // namespace orv
