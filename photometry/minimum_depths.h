#pragma once
// Depths of the minima of a folded light curve (observed or model), in
// magnitudes.
//
// At each minimum (phase 0 for the primary, 0.5 for the secondary) the
// magnitudes m_i of the points within +-w cycles (d_i = phase offset from the
// minimum, wrapped to -0.5..0.5) are fitted by least squares with
//   m(d) = a + b d + c d^2,
// and the minimum's level is the parabola's vertex, a - b^2 / (4 c) (at
// d = -b / 2c, kept within the window). The level of the maxima is the mean of
// the points within +-w of phase 0.25 and the mean of those within +-w of
// 0.75, averaged. The depth is the minimum's level less the maxima's (positive:
// fainter). A parabola over a few dozen points is the observers' classical
// measure of a minimum: a mean of the few points nearest the minimum carries
// their noise and any outlier in full, and a curve's extreme point its noise.
// The same definition serves the data and a model at the same phases.
#include <span>

namespace orv {

struct MinimumDepths {
    double primary = 0, secondary = 0;  // magnitudes
    bool valid = false;  // false: fewer than three points in a window, or no minimum (the parabola opens upwards in light)
};

MinimumDepths MeasureMinimumDepths(std::span<const double> phases, std::span<const double> magnitudes,
                                   double halfWidth = 0.02);

}  // namespace orv
