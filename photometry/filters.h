#pragma once
// The filter choice of the light-curve plot and the light-curve reset.
#include <cstdint>
#include <string>

#include "core/sim_state.h"

namespace orv {

// A filter of the light-curve plot: its text, the channels it measures
// (ChanFirst..ChanLast; 0 luminance, 1 blue, 2 green, 3 red) and the channel
// measured first (LCChannel).
struct Filter {
    const char* Text;
    int First, Last;
    std::int16_t Measured;
};

// The filters, in the order the filter box lists them.
inline constexpr Filter Filters[] = {
    {"RGB", 1, 3, 3}, {"LRGB", 0, 3, 0}, {"L", 0, 0, 0},
    {"R", 3, 3, 3},   {"G", 2, 2, 2},    {"B", 1, 1, 1},
};

// After these the filter box lists the passbands of the precise photometry
// (photometry/passbands.h, AllPassbands, by passbandName): each measures one
// channel, the luminance column, like "L"; without "Precise Photometry" that
// is the pixel luminance.
//
// Applies a filter text: the channels of its entry in Filters or of a passband. Any other text
// leaves the channels as they are. The text is kept in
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
