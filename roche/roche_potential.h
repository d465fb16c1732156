#pragma once
// The Roche potential of two point masses on circular orbits, in the frame that
// rotates with the orbit, with the centre of star 1 at the origin and star 2 at
// distance 1 on the line of centres:
//
//   Omega(r, lambda, nu) = 1/r + q (1/sqrt(1 - 2 lambda r + r^2) - lambda r)
//                          + (1 + q)/2 r^2 (1 - nu^2)
//
// q = m2/m1, r the distance from star 1, lambda and nu the direction cosines
// along the line of centres and along the rotation axis. Larger Omega means a
// surface closer to its star.
#include <string>

#include "core/sim_state.h"

namespace orv {

// Inner Lagrangian point by Newton's method on the line of centres, for the
// mass ratio s.Q, from x = 0.5 until a step is below 5e-4 (at most 51 steps):
// writes s.XL1 and s.Omega (the potential through L1), and the working members
// IterCount, RocheF, RocheDF. Checked for q from 0.1 to 5.
void RochePot(SimState& s);

// Radius of the equipotential Omega in the direction (Phi, Theta) shifted in
// longitude by ShiftAngle, for the mass ratio QQ, by fixed-point iteration from
// r = 0.5; the radius goes to QWERTY. Writes CurRadius, Lambda, Nu, PrevRadius,
// RelStep and IterCount.
void StarRadius(SimState& s, double Omega, double QQ, double ShiftAngle, double Phi, double Theta,
                double& QWERTY);

// Pole potentials for the mass ratio q (the parse of the mass-ratio box):
// Omega1 = q/sqrt(1 + R1Pole^2) + 1/R1Pole at the pole of star 1; Omega2 at the
// pole of star 2 expressed about star 1, 1/sqrt(1 + R2Pole^2) + q (1/R2Pole - 1)
// + (1 + q)/2, evaluated through the general potential (also writes R2Dist,
// Lambda and Nu).
void EvaluateOmega1(SimState& s, double q);
void EvaluateOmega2(SimState& s, double q);

// A star fills (or overflows) its Roche lobe when its pole potential is below
// the critical potential; the comparisons are strict.
bool Star1FillsLobe(const SimState& s);
bool Star2FillsLobe(const SimState& s);

// The equator report shown in the diagnostic box, the whole text with CRLF line
// ends: the longitude step count StarLon of the last mesh, XL1 and Omega, then
// for CellJ = 0 .. 2 StarLon one line "IterCount,longitude in degrees (#0.#),
// radius (0.####)" of star 1's equator (latitude 0, star 1's longitude shift
// -Pi/2) on the critical surface. Before any mesh has been built (StarLon = 0)
// the step count line is empty and a line saying so replaces the point lines.
// Sets s.Q from the mass-ratio box and runs RochePot first; writes CellJ,
// CurTheta, CurPhi, SurfRadius and StarRadius's working members.
std::string EquatorReport(SimState& s);

}  // namespace orv
