#pragma once
// The axes of the light-curve plot, drawn over the plot view: the phase axis
// with its ticks, the value axis in relative flux or in magnitudes below the
// maximum with its unit, and a small legend while an observed curve is shown.
// It draws text only; the curve itself is in the plot view's image, and the
// positions come from photometry/plot_mapping.h.
#include <QWidget>

#include "core/sim_state.h"

namespace orv {

class PlotAxes : public QWidget {
public:
    PlotAxes(const SimState& s, QWidget* plot);
    // The texts the axes show now, in the order they are drawn (for tests).
    QStringList texts() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const SimState& s_;
};

}  // namespace orv
