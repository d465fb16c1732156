#pragma once
// The light of a patch of surface elements that is wholly visible, as moments
// of their normals. With a limb law whose intensity is a polynomial in mu,
//   I(mu) mu = I0 (c1 mu + c2 mu^2 + c3 mu^3),
// the light of points k with weights W_k = I0_k dA_k and normals n_k, all with
// mu_k = n_k . v > 0, is
//   F(v) = c1 v . M1 + c2 v^T M2 v + c3 M3[v, v, v],
//   M1 = sum W n,  M2 = sum W n n^T,  M3 = sum W n n n,
// exact (not an approximation): 3 + 6 + 10 numbers summed once, instead of a
// dot product and a limb law per point at every phase.
// Linear law 1 - a (1 - mu): c1 = 1 - a, c2 = a, c3 = 0.
// Quadratic law 1 - a (1 - mu) - b (1 - mu)^2: c1 = 1 - a - b, c2 = a + 2 b, c3 = -b.
// Units: W in flux per unit of the points' areas times area (the model's flux unit).
#include <array>

#include "roche/roche_critical.h"

namespace orv {

// mu L(mu) = c1 mu + c2 mu^2 + c3 mu^3.
struct MuPolynomial {
    double c1 = 1, c2 = 0, c3 = 0;
};

struct LightMoments {
    std::array<double, 3> first{};    // x y z
    std::array<double, 6> second{};   // xx xy xz yy yz zz
    std::array<double, 10> third{};   // xxx xxy xxz xyy xyz xzz yyy yyz yzz zzz

    // A point of normal n (unit) and weight W = I0 dA.
    void add(const Vec3& n, double weight);
    // The light of all the points seen from the unit direction v, every one
    // of them with n . v > 0.
    double light(const Vec3& v, const MuPolynomial& p) const;
    // The moments of the same points mirrored in the plane normal to the
    // coordinate axis `axis` (0 x, 1 y, 2 z): n_axis -> -n_axis, so each
    // component changes sign with the number of times that axis is in it
    // (exact).
    LightMoments mirrored(int axis) const;
};

}  // namespace orv
