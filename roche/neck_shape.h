#pragma once
// The neck of a contact binary in cylindrical coordinates about the line of
// centres: ZC along the line from star 1's centre (0) to star 2's (1), Phi the
// azimuth from the rotation axis, Rho the distance from the line.
#include "core/sim_state.h"

namespace orv {

// Both solvers iterate rho <- (rho + implied radius)/2 (damped by one half) in
// SurfRadius, to a relative step below 1e-4, at most 50 steps; a solve that does
// not settle returns and stores 0, which leaves the cache slot to be solved
// again. MaxIter keeps the largest iteration count of the run; each new maximum
// writes "count previous-iterate result" into the window caption. A cached
// non-zero radius is served without solving. Rho must not be s.SurfRadius (an
// assertion checks it): a failed solve must leave Rho as it was.

// Neck radius at (Phi, ZC) on the equipotential through the nearer star's pole,
// for the neck mesh: star 1's frame for ZC <= XL1, star 2's beyond. Rho is the
// start value on entry and the radius on return; (i, j, k) is the key in
// NeckCache. Returns false when the solve failed at one of its steps (no cache,
// a division by 0, the square root of a negative, an iterate of 0 inside the
// loop): Rho and the cache then keep what they held and the caller goes on as
// if the call had not been made.
bool NeckShape(SimState& s, double& Rho, double Phi, double ZC, int i, int j, int k);

// The caption diagnostic of a completed neck solve: when its iteration count
// exceeds MaxIter, MaxIter takes it and the window caption shows "count
// previous-iterate result".
void CaptionHardestNeckSolve(SimState& s, double iterCount, double prevRadius, double radius);

// Polar radius of star 2 on the equipotential through star 1's pole (called
// with Phi = 0, ZC = 1), in star 1's frame, using the QEff and PoleR that the
// preceding StarShape call for star 1 left behind. Same failure rule.
bool NeckShape2(SimState& s, double& Rho, double Phi, double ZC, int i, int j, int k);

}  // namespace orv
