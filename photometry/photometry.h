#pragma once
// Frame photometry and the light-curve plot.
#include "core/sim_state.h"

namespace orv {

// Measures the frame just drawn on the star view, stores and plots the sample.
void Photometry_Click(SimState& s);

// Plot row of a stored value v: the minimum on row 257, the maximum on row 5.
// Returns false (and leaves row unset) when the mapping fails.
bool PlotMapping(const SimState& s, double v, double& row);

// Full redraw of the plot, and the observed overlay.
void Replot(SimState& s);
void Replot2(SimState& s);

}  // namespace orv
