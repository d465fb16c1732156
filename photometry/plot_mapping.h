#pragma once
// Where the light curve goes on the plot view: pure mappings from a phase to
// a column and from a stored value to a row, and the axes' tick labels.
//
// The curve is drawn in an area inside the plot view, with margins for the
// tick labels (left), the phase labels and the eclipse labels (bottom). Across
// the area runs the light-curve file's phase, -0.25 to 1.25: one and a half
// cycles, so that both eclipses (phases 0 and 0.5) and the next primary
// (phase 1) are seen whole. A phase index k of a revolution of LCPoints
// indexes (phase angle Eta = 2 Pi k / LCPoints) has the file's phase
//   p = k / LCPoints - 0.25
// and is drawn at p and, where it lies on the plot, at p + 1. A stored value v
// on the scale lo..hi (the extremes since the refresh) is drawn on the row
//   row = bottom - Int((bottom - top) (v - lo) / (hi - lo + 0.001)),
// lo on the bottom row and hi on the top (brighter upwards in both scales;
// the 0.001 keeps a single-valued curve finite). Rows outside the area are
// not drawn: the 0 of an unmeasured phase index stays off the plot.
#include <string>
#include <vector>

namespace orv {

inline constexpr double PlotFirstPhase = -0.25;
inline constexpr double PlotLastPhase = 1.25;

// The area of the curve in pixels of the plot view (edges included).
struct PlotArea {
    double left = 0, top = 0, right = 0, bottom = 0;
};
// The area for a plot view of width x height pixels: margins of 46 pixels on
// the left, 6 on the right, 6 at the top and 34 at the bottom.
PlotArea PlotAreaOf(int width, int height);

// The file's phase of phase index k of a revolution of LCPoints indexes.
double PhaseOfIndex(double k, double LCPoints);
// The column of the file's phase p: left + (p + 0.25) / 1.5 (right - left).
double PhaseColumn(const PlotArea& a, double phase);
// The copies of a phase on the plot: the phase itself and the phase one cycle
// on or back, where they lie within -0.25 .. 1.25. Returns how many (0 to 2).
int PhaseCopies(double phase, double copies[2]);

// The row of a stored value v on the scale lo..hi (formula above). False, row
// untouched, when the result is not finite.
bool ValueRow(const PlotArea& a, double v, double lo, double hi, double& row);
// A row within the area (to half a pixel).
bool RowOnPlot(const PlotArea& a, double row);

// Round tick values from lo to hi, 1, 2 or 5 times a power of ten apart,
// at most maxTicks of them (at least the two ends when nothing rounder fits).
std::vector<double> NiceTicks(double lo, double hi, int maxTicks);

struct AxisLabel {
    double pixel;      // column (phase axis) or row (value axis)
    std::string text;  // the tick's number
};
// The phase axis: ticks every 0.25 from -0.25 to 1.25.
std::vector<AxisLabel> PhaseAxisLabels(const PlotArea& a);
// The value axis for the stored scale lo..hi. Relative flux, v / hi, without
// the magnitude scale; with it magnitudes below the maximum, hi - v (0 at the
// top, growing downwards). None while the scale is not set (hi below lo).
std::vector<AxisLabel> ValueAxisLabels(const PlotArea& a, double lo, double hi, bool magnitudes);
// The axis titles, with the unit.
inline constexpr const char* PhaseAxisTitle = "Phase";
inline constexpr const char* FluxAxisTitle = "Relative flux (of maximum)";
inline constexpr const char* MagnitudeAxisTitle = "mag below maximum";

}  // namespace orv
