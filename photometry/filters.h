#pragma once
// The filter choice of the light-curve plot and the light-curve reset.
#include <string>

#include "core/sim_state.h"

namespace orv {

// The entries of the filter box, in the order they are listed.
inline constexpr const char* FilterChoices[] = {"RGB", "LRGB", "L", "R", "G", "B"};

// Applies a filter text: the channels measured (ChanFirst..ChanLast) and the
// channel measured next (LCChannel):
//   "LRGB" 0..3, 0    "RGB" 1..3, 3    "L" 0, 0    "R" 3, 3    "G" 2, 2    "B" 1, 1
// Any other text leaves the channels as they are. The text is kept in
// cmbFilterText either way, since the photometry reads it. The caller refreshes
// afterwards in every case.
void ApplyFilter(SimState& s, const std::string& text);

// The light-curve part of a refresh: the extremes back to -1e14 and +1e14,
// LCPoints = the plot view's outer width in pixels (one phase index a column),
// and the filter's channels cleared for the phase indexes 0..LCPoints. Other
// channels keep their values; indexes beyond the store are skipped. Leaves the
// loop counters LoopK and LCIndex past their ends.
void ResetLightCurve(SimState& s, double plotOuterWidth);

}  // namespace orv
