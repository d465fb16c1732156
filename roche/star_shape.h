#pragma once
// Radius of a star's surface in a given direction.
#include "core/sim_state.h"

namespace orv {

// Radius of star StarNum (1, or 2 for any other value) on the Roche
// equipotential through its own pole, in the direction (Phi latitude, Theta
// longitude; star 1 faces star 2 at Theta = Pi, star 2 faces star 1 at 0), into
// QWERTY. Each star is solved in its own frame (star 2 with 1/q) by plain
// substitution from its pole radius, relative tolerance 1e-3, at most 20 steps.
// Where the surface does not settle or is open (a star over its lobe) the
// radius is L1's distance (XL1, or 1 - XL1 for star 2); on the hemisphere
// facing the companion a larger radius becomes L1's distance / cos(Phi).
// (i, j, k) is the key in ShapeCache; with bForce false a cached non-zero
// radius is served without solving, with bForce true it is solved again and
// overwritten. Without a cache (before the first refresh), or for a key outside
// it, it returns without computing. Leaves QEff and PoleR for NeckShape2.
void StarShape(SimState& s, int StarNum, double Phi, double Theta, double& QWERTY, int i, int j,
               int k, bool bForce);

// Radius at latitude Phi of a single rigidly rotating star of one solar mass
// and one solar radius at the pole, with period SpinPeriod, in units of its
// polar radius, into QWERTY (which is also the iterate): substitution from 1,
// relative tolerance 1e-2, at most 10 steps. Marks the frame of star 1
// " Star 1 - Unstable " in red when it does not settle (no equatorial solution
// for periods below about 0.213 days).
void StarSpinRadius(SimState& s, double Phi, double& QWERTY);

}  // namespace orv
