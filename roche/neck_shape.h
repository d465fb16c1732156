#pragma once
// The neck of a contact binary in cylindrical coordinates about the line of
// centres: ZC along the line from star 1's centre (0) to star 2's (1), Phi the
// azimuth from the rotation axis, Rho the distance from the line.
#include "core/sim_state.h"

namespace orv {

// Neck radius at (Phi, ZC) on the equipotential through the nearer star's pole,
// for the neck mesh; Rho is the start value on entry and the radius on return.
// (i, j, k) is the key in NeckCache. Returns false when the solve failed at one
// of its steps: Rho and the cache then keep what they held and the caller goes
// on as if the call had not been made.
bool NeckShape(SimState& s, double& Rho, double Phi, double ZC, int i, int j, int k);

// Polar radius of star 2 on the equipotential through star 1's pole (called
// with Phi = 0, ZC = 1), in star 1's frame, using the QEff and PoleR that the
// preceding StarShape call for star 1 left behind. Same failure rule.
bool NeckShape2(SimState& s, double& Rho, double Phi, double ZC, int i, int j, int k);

}  // namespace orv
