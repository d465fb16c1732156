#pragma once
// One complete frame of the binary at the phase Eta, far surface first.
#include "core/sim_state.h"

namespace orv {

void DrawStar(SimState& s);

// Puts ShiftY, ShiftZ at the pixel offset of star StarNum's centre (1, or 2
// for any other value) from the middle of the view: the centre of mass stays
// in the middle and the stars lie on either side of it at q/(1 + q) and
// 1/(1 + q) of the separation, q = QCenter, seen at the phase Eta and the
// inclination Iota.
void PlaceStarCentre(SimState& s, int StarNum);

}  // namespace orv
