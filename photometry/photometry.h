#pragma once
// Frame photometry and the light-curve plot.
//
// Every frame drawn on the star view is a measurement: its pixels are summed in
// one channel (0 luminance = blue + green + red bytes, 1 blue, 2 green, 3 red),
// optionally turned into a base-2.512 logarithm (a magnitude-like value that
// grows with brightness), stored in LightCurve(channel, phase index) and drawn
// on the plot view, one pixel column per phase index.
#include "core/sim_state.h"
#include "platform/color.h"

namespace orv {

// Measures the frame just drawn on the star view at the phase Eta, stores the
// sample and plots it. At Eta exactly 0 (the start of a revolution) it first
// rewrites an armed light-curve file and moves a multi-channel filter on to its
// next channel. Reads chkSave, chkMag and the filter text from the record. The
// read-back and the sum allocate nothing while the view keeps its size.
void Photometry_Click(SimState& s);

// The star view read back and summed in one channel (0 luminance, 1 blue, 2
// green, 3 red): the frame's light as a raw pixel sum. False, light untouched,
// when the view cannot be read. The view is summed in place, not copied.
bool ReadFrameLight(SimState& s, int channel, double& light);

// Plot row of a value v on a scale running from lo to hi:
//   row = 257 - floor(252 (v - lo) / (hi - lo + 0.001))
// lo lands on row 257, hi on row 5 (the 0.001 keeps a single-valued curve
// finite). Rows of 300 or more are off the plot and not drawn. Returns false
// and leaves row unchanged when the result is not finite.
bool PlotRow(double v, double lo, double hi, double& row);

// The plot row of a stored value v of the computed curve: PlotRow on the scale
// LCMin..LCMax.
bool PlotMapping(const SimState& s, double v, double& row);

// The colour of a channel's marks: white luminance, blue, green, red.
Color ChannelColor(int channel);

// Full redraw of the plot: clears it, resets the live link state and draws
// every stored sample of the filter's channels ChanFirst..ChanLast, joining
// samples fewer than 30 columns apart; then the observed overlay when one is
// loaded. Leaves LCIndex as it was.
void Replot(SimState& s);

// The observed overlay, drawn over the model by Replot: the observed curve as
// blue squares with a white outline, scaled by its own extremes, observed
// phase 0 on column LCPoints / 4 (wrapped at LCPoints).
// Leaves the plot view's fill colour white and its foreground colour blue.
void Replot2(SimState& s);

}  // namespace orv
