#pragma once
// One complete frame of the binary at the phase Eta, far surface first.
#include "core/sim_state.h"

namespace orv {

void DrawStar(SimState& s);

}  // namespace orv
