#pragma once
// One solve of the contact neck's radius, a pure function of its inputs.
//
// Cylindrical coordinates about the line of centres, in units of the
// separation: ZC along the line from star 1's centre (0) to star 2's (1), rho
// the distance from the line, nu = sin of the azimuth from the rotation axis
// (rho nu is the offset in the orbital plane). In the frame of a star with
// mass ratio q, polar radius r_p and the point at axial position z from that
// star, the point lies on the equipotential through the pole when
//   Omega_pole = 1/r_p + q/sqrt(r_p^2 + 1)
//   OmegaRest  = Omega_pole - q/sqrt((z - 1)^2 + rho^2)   (own-distance forms)
//              = Omega_pole - 1/sqrt(z^2 + rho^2)          (star 1's frame, through the distance from star 2)
//   InvDist    = OmegaRest - (1 + q)/2 (z^2 + rho^2 nu^2 - 2 q z/(1 + q))
// InvDist is what 1/r (or q/r2 from star 2) must be there. The distance it
// implies, d = 1/InvDist (or q/InvDist), gives the radius about the axis
// sqrt(d^2 - offset^2), offset = z (or ZC - 1 from star 2), and the iterate
// moves half-way to it: rho <- (rho + sqrt(d^2 - offset^2)) / 2, to a relative
// step below 1e-4, at most 50 steps; an implied distance not beyond the offset
// gives 0.

namespace orv {

// The three ways of solving: all put the point on the equipotential through
// a star's pole; they differ in the frame and in the distance solved for.
enum class NeckForm {
    Star1Frame,         // star 1's frame, the distance r1 from star 1 (ZC <= XL1)
    Star2Frame,         // star 2's frame, the distance r2 from star 2 (ZC > XL1)
    Star1ThroughStar2,  // star 1's frame, the distance r2 from star 2
};

// Everything one solve reads.
struct NeckSolveInput {
    NeckForm form = NeckForm::Star1Frame;
    double q = 0;      // mass ratio of the frame (1/q of the pair in star 2's frame)
    double poleR = 0;  // polar radius of the frame's star, separations
    double z = 0;      // axial position in the frame: ZC, or 1 - ZC in star 2's frame
    double zc = 0;     // ZC, separations from star 1's centre
    double qPair = 0;  // the pair's mass ratio as star 1 sees it (the numerator q of q/InvDist)
    double nu = 0;     // sin of the azimuth
};

// The solve's working values, written in the order and on the conditions the
// solve reaches them: a solve that fails half-way leaves the rest as they were.
struct NeckWork {
    double omegaRest = 0, invDist = 0;
    double surfRadius = 0;  // the iterate; the radius when the solve completes (0: not settled)
    double prevRadius = 0, relStep = 0, iterCount = 0;
};

// The values of the pair a neck point's solve reads.
struct NeckPair {
    double q = 0;       // mass ratio m2/m1 (the parse of the mass-ratio box)
    double r1Pole = 0;  // polar radii, separations
    double r2Pole = 0;
    double xl1 = 0;     // distance of L1 from star 1's centre, separations
};

// The solve of the neck mesh's point at azimuth Phi and axial position ZC in
// the frame of the nearer star: star 1's (q, r1Pole, z = ZC) for ZC <= XL1,
// else star 2's (1/q, r2Pole, z = 1 - ZC). False when 1/q is not finite.
bool NeckPointInput(const NeckPair& pair, double Phi, double ZC, NeckSolveInput& in);
// The same with sinPhi = sin Phi given: a mesh visits the same few azimuths
// in every ring and works their sines out once.
bool NeckPointInputWithSine(const NeckPair& pair, double sinPhi, double ZC, NeckSolveInput& in);

// Solves from the start value rhoStart. Returns false at the first step that
// fails (a division by an InvDist of 0, an overflow, the square root of a
// negative, an iterate of 0 inside the loop); true with the radius in
// work.surfRadius otherwise.
bool SolveNeckRadius(const NeckSolveInput& in, double rhoStart, NeckWork& work);

}  // namespace orv
