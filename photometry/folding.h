#pragma once
// Folding a time series on its orbit, the epoch of primary minimum, and binning.
//
// The phase of an observation at time t, with period P (days) and epoch T0 of
// primary minimum (days, the series' own time system):
//   phase = frac((t - T0) / P)        in [0, 1), primary minimum at 0.
//
// The epoch comes from a parabola m(phi) = a (phi - phi0)^2 + c fitted by least
// squares to the points within half a width w of the deepest minimum of the
// folded curve (found as the faintest of 100 phase bins), refitted once about
// its own vertex; T0 = Tref + phi0 P, moved to the cycle nearest the middle of
// the series so that an error in P shifts it least.
#include <span>
#include <string>
#include <vector>

#include "photometry/time_series.h"

namespace orv {

struct FoldedPoint {
    double phase;  // cycles in [0, 1), primary minimum at 0
    double value;  // magnitude
    double error;  // 1-sigma in magnitudes; 0 when unknown
};

// frac((t - T0) / P) in [0, 1).
double FoldPhase(double t, double periodDays, double epoch);

// The magnitudes of the series folded, sorted by phase.
std::vector<FoldedPoint> Fold(const TimeSeries& magnitudes, double periodDays, double epoch);

// The folded points averaged into nBins equal phase bins (empty bins left out):
// each bin's mean phase and value, weighted by 1/sigma^2 when every point has
// an error (the bin's error then 1/sqrt(sum 1/sigma^2)), else plain means with
// the bin's error the standard error of its mean (0 for a single point).
std::vector<FoldedPoint> BinFolded(std::span<const FoldedPoint> points, int nBins);

struct EpochResult {
    double epoch = 0;        // days
    double phaseShift = 0;   // cycles the minimum lay from the trial epoch
    bool found = false;
};

// The epoch of the deepest minimum (the method above); widthCycles is the
// window of the parabola. found is false when the window holds fewer than five
// points or the parabola has no peak in magnitude (no minimum of light).
EpochResult EpochOfPrimaryMinimum(const TimeSeries& magnitudes, double periodDays,
                                  double widthCycles = 0.08);

// The folded curve as the observed-curve file the window loads: "phase,value"
// lines, no header, numbers in the general form, lines ending in LF.
std::string FoldedCurveCsv(std::span<const FoldedPoint> points);

}  // namespace orv
