#pragma once
// The residual plot of a fit or a comparison: a strip under the light-curve
// plot with observed minus model in magnitudes against phase, on the plot's
// own phase columns, and its RMS (zero point free); and the fitted model's
// magnitudes drawn over the observed points in the plot itself.
//
// Residual r = m_observed - (M_model + z), z the zero point that minimises the
// RMS (photometry/fit_measures.h). A positive residual is a point fainter than
// the model: it is drawn below the zero line, as fainter light is drawn lower
// on the plot above.
#include <QWidget>
#include <vector>

#include "core/sim_state.h"

class QLabel;
class QPushButton;

namespace orv {

// What a strip or an overlay shows: phases (cycles, primary minimum at 0) with
// one value each.
struct PhaseCurve {
    std::vector<double> phase;
    std::vector<double> value;
};

class ResidualStrip : public QWidget {
public:
    static constexpr int StripHeight = 84;  // pixels
    explicit ResidualStrip(QWidget* parent);
    // residuals in magnitudes; caption says which model (the RMS is added).
    void setResiduals(const PhaseCurve& residuals, double rmsMag, const QString& caption);
    void clearResiduals(const QString& why);
    // The magnitude shown at the top and bottom edge of the curve area, and the
    // pixel row of a residual (for tests).
    double halfRangeMag() const { return halfRange_; }
    double rowOf(double residualMag) const;
    const PhaseCurve& residuals() const { return residuals_; }
    QLabel* lblRms = nullptr;          // "RMS 0.01234 mag ..."
    QPushButton* cmdHide = nullptr;    // hides the strip

protected:
    void paintEvent(QPaintEvent*) override;

private:
    PhaseCurve residuals_;
    double halfRange_ = 0.05;
};

// The fitted model over the observed points of the plot, in the observed
// curve's own scale (the overlay of the plot draws the observations scaled by
// their extremes, ObsMin .. ObsMax).
class FitCurveOverlay : public QWidget {
public:
    FitCurveOverlay(const SimState& s, QWidget* plot);
    // Model magnitudes (zero point applied) at phases; empty: nothing drawn.
    void setCurve(const PhaseCurve& magnitudes);
    const PhaseCurve& curve() const { return curve_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const SimState& s_;
    PhaseCurve curve_;
};

}  // namespace orv
