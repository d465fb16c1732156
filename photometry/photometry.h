#pragma once
// Frame photometry and the light-curve plot.
//
// Every frame drawn on the star view is a measurement: its pixels are summed in
// one channel (0 luminance = blue + green + red bytes, 1 blue, 2 green, 3 red),
// optionally turned into a base-2.512 logarithm (a magnitude-like value that
// grows with brightness), stored in LightCurve(channel, phase index) and drawn
// on the plot view at its phase (photometry/plot_mapping.h).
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

// The plot row of a stored value v of the computed curve, on the scale
// LCMin..LCMax, in the curve's area of the plot view (photometry/plot_mapping.h).
// False, row untouched, when the result is not finite.
bool PlotMapping(const SimState& s, double v, double& row);

// The colour of a channel's marks: white luminance, blue, green, red.
Color ChannelColor(int channel);

// Full redraw of the plot: clears it, resets the live link state and draws
// every stored sample of the filter's channels ChanFirst..ChanLast at the
// file's phase over one and a half cycles, joining samples fewer than 30
// phase indexes apart; then the observed overlay when one is loaded. Leaves
// LCIndex as it was.
void Replot(SimState& s);

// The observed overlay, drawn over the model by Replot: the observed curve as
// blue squares with a white outline, scaled by its own extremes, at its phase
// (0 the primary conjunction) and one cycle on or back where that is on the
// plot.
// Leaves the plot view's fill colour white and its foreground colour blue.
void Replot2(SimState& s);

}  // namespace orv
