#pragma once
// One solve of a star's surface radius on the Roche equipotential through its
// own pole, a pure function of its inputs.
//
// In the frame of the star being solved (mass ratio q of the companion to it,
// polar radius r_p, separations), in the direction with cosine lambda towards
// the companion and nu along the rotation axis, the potential at distance rho is
//   Omega(rho) = 1/rho + q (1/sqrt(1 - 2 lambda rho + rho^2) - lambda rho) + (1 + q)/2 rho^2 (1 - nu^2)
// and the surface through the pole (lambda = 0, nu = 1) has
//   Omega_pole = 1/r_p + q/sqrt(r_p^2 + 1).
// Solving Omega(rho) = Omega_pole for the 1/rho term gives the substitution
//   OmegaRest = Omega_pole - q/sqrt(rho^2 - 2 lambda rho + 1)
//   InvDist   = OmegaRest + lambda rho q - rho^2 (1 - nu^2) (1 + q) 0.5
//   rho      <- 1/InvDist
// from rho = r_p (its first step is the first estimate), relative tolerance
// 1e-3, at most 20 steps. A surface that does not settle or is open (a negative
// iterate) puts the point at L1's distance; on the hemisphere facing the
// companion a larger radius is limited to L1's distance / cos(latitude).

namespace orv {

// Everything one solve reads besides the direction.
struct StarShapeInput {
    double poleR = 0;       // polar radius of the star, separations
    double q = 0;           // mass ratio as the star sees it (q for star 1, 1/q for star 2)
    double thetaShift = 0;  // longitude shift: -Pi/2 for star 1, +Pi/2 for star 2
    double l1Distance = 0;  // distance of L1 from the star's centre, separations
};

// The solve's working values. A statement whose value is not finite keeps the
// value it would have replaced and sets keptValue: only a solve with
// keptValue false depends on its inputs alone.
struct StarShapeWork {
    double lambda = 0, nu = 0, omegaRest = 0, invDist = 0;
    double prevRadius = 0, relStep = 0, iterCount = 0;
    bool keptValue = false;
};

// Radius of the star at latitude Phi and longitude Theta (radians).
double SolveStarRadius(const StarShapeInput& in, double Phi, double Theta, StarShapeWork& w);

// The trigonometry of a direction that the solve uses: cos(Phi), sin(Phi) and
// sin(Theta + thetaShift) (the last positive on the hemisphere facing the
// companion). Points that share a latitude or a longitude share these.
struct StarDirection {
    double cosPhi = 1, sinPhi = 0, towardsCompanion = 0;
};

// SolveStarRadius with the trigonometry of the direction given: the same
// result for the same direction.
double SolveStarRadiusInDirection(const StarShapeInput& in, const StarDirection& d, StarShapeWork& w);

}  // namespace orv
