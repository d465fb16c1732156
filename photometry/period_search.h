#pragma once
// Period search for eclipsing binaries by phase dispersion minimisation.
//
// For a trial frequency f (cycles/day) the series is folded, phase = frac(f t),
// and split into B equal phase bins; the statistic is
//   theta(f) = [sum_b (n_b - 1) s_b^2 / (sum_b n_b - B)] / s^2
// (s_b^2 the variance within bin b, s^2 that of the whole series): near 1 for
// a wrong period, small where the folded curve is tight. The frequencies run
// from 1/maxPeriod to 1/minPeriod in steps of 1/(oversampling x time span), so
// that neighbouring trials shift the phase of the last point against the first
// by a fraction 1/oversampling of a cycle; each of the best minima is then
// refined on a grid ten times finer and by a parabola through its lowest three.
// The orbital period finally chosen is pinned by a Fourier series of 12
// harmonics fitted by least squares, its residual minimised over the
// frequency within one coarse step: smooth in frequency where the binned
// statistic is ragged.
//
// An eclipsing binary shows two minima an orbit: folded at half the orbital
// period, the two eclipses fall on top of each other, which for minima of near
// equal depth disperses little. So the best period is checked at twice its
// value: when the curve folded on the best period shows no second minimum near
// phase 0.5 (its level there less than a third of the way from the maxima to
// the primary minimum), the orbital period is taken as twice it and
// `doubled` is set.
#include <atomic>
#include <vector>

#include "photometry/time_series.h"

namespace orv {

struct PeriodSearchOptions {
    double minPeriodDays = 0.1;
    double maxPeriodDays = 10;
    double oversampling = 5;
    int bins = 20;
    int peaks = 10;  // how many minima to refine and list
    // Set (from another thread) to end the search early: it then returns
    // with found false. Null: the search runs to its end.
    const std::atomic<bool>* stop = nullptr;
};

struct PeriodPeak {
    double periodDays;
    double theta;  // the dispersion statistic at that period (smaller is better)
};

struct PeriodSearchResult {
    std::vector<double> frequencies;  // cycles/day, the coarse grid
    std::vector<double> theta;        // the statistic at each frequency
    std::vector<PeriodPeak> peaks;    // refined minima, best first
    double periodDays = 0;            // the orbital period chosen
    bool doubled = false;             // the best dispersion was at half of periodDays
    bool found = false;
};

// The statistic at one frequency (cycles/day) of a series in magnitudes.
double DispersionTheta(const TimeSeries& magnitudes, double frequency, int bins);

// The search over the options' range. found is false for fewer than ten
// observations, a series of one time, or a range that holds no frequency.
PeriodSearchResult FindPeriod(const TimeSeries& magnitudes, const PeriodSearchOptions& options = {});

}  // namespace orv
