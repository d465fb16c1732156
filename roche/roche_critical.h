#pragma once
// Pure Roche geometry on plain values, for the precise photometry and the fit.
//
// Frame: the centre of star 1 at the origin, the centre of star 2 at (1, 0, 0),
// z along the orbital angular momentum; lengths in units of the separation.
// The dimensionless Roche potential for q = m2/m1 is
//
//   Omega(x, y, z) = 1/r1 + q (1/r2 - x) + (1 + q)/2 (x^2 + y^2),
//   r1 = |(x, y, z)|,  r2 = |(x - 1, y, z)|,
//
// the same potential the window's solvers use (x = lambda r, x^2 + y^2 =
// r^2 (1 - nu^2)). Larger Omega is closer to a star. Each star's surface is the
// equipotential through its pole. Nothing here reads or writes the shared record.
#include <array>

namespace orv {

using Vec3 = std::array<double, 3>;

// Omega at a point, and its gradient (dOmega/dx, dOmega/dy, dOmega/dz).
double rochePotential(double q, const Vec3& p);
Vec3 rochePotentialGradient(double q, const Vec3& p);

// A collinear Lagrangian point: its x and the potential through it.
struct CriticalPoint {
    double x = 0;
    double Omega = 0;
};

// L1, between the stars (0 < x < 1): the inner critical potential Omega_in.
// Newton's method to 1e-14; tested for q from 1e-3 to 1e3.
CriticalPoint innerCriticalPoint(double q);

// The outer critical point: of L2 (beyond the lighter star) and L3 (beyond the
// heavier one) the one with the larger potential, through which a common
// envelope first opens: Omega_out <= Omega_in.
CriticalPoint outerCriticalPoint(double q);

enum class StarId { Star1, Star2 };

// Omega at the pole of a star of polar radius rPole (the point rPole above the
// star's centre along z):
//   star 1: 1/rp + q/sqrt(1 + rp^2)
//   star 2: 1/sqrt(1 + rp^2) + q (1/rp - 1) + (1 + q)/2
double polarPotential(double q, StarId star, double rPole);

// The inverse: the polar radius of a star whose surface is the equipotential
// Omega, found by bisection to 1e-15 separations; 0 when Omega is so low that
// the polar radius would exceed 2 separations (no such star).
double polarRadiusOnPotential(double q, StarId star, double Omega);

// Fill-out factor of a common envelope, F = (Omega_in - Omega)/(Omega_in -
// Omega_out): 0 on the inner critical surface, 1 on the outer one.
double fillOutFactor(double q, double Omega);
// The potential of fill-out F: Omega_in - F (Omega_in - Omega_out).
double potentialOfFillOut(double q, double F);

}  // namespace orv
