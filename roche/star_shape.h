#pragma once
// Radius of a star's surface in a given direction.
#include "core/sim_state.h"

namespace orv {

// Radius of star StarNum (1, or 2 for any other value) on the Roche
// equipotential through its own pole, in the direction (Phi, Theta), into
// QWERTY. (i, j, k) is the key in ShapeCache; with bForce false a cached
// non-zero radius is served without solving. Without a cache (before the
// first refresh) it returns without computing.
void StarShape(SimState& s, int StarNum, double Phi, double Theta, double& QWERTY, int i, int j, int k,
               bool bForce);

// Radius at latitude Phi of a single rigidly rotating star of one solar mass
// and one solar radius at the pole, with period SpinPeriod, in units of its
// polar radius, into QWERTY. Marks star 1 unstable when it does not settle.
void StarSpinRadius(SimState& s, double Phi, double& QWERTY);

}  // namespace orv
