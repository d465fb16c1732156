#pragma once
// Support for the Roche geometry tests: a binary set up as a refresh leaves it,
// and independent Roche physics written from the potential itself and not from
// the solvers: the potential in Cartesian coordinates about star 1, L1 by
// bisection, and equipotential radii by bracketing and bisection.
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "core/sim_state.h"
#include "roche/roche_potential.h"

namespace orv::rocheref {

// Omega = 1/r1 + q (1/r2 - x) + (1 + q)/2 (x^2 + y^2), star 1 at the origin,
// star 2 at (1, 0, 0), z along the rotation axis (lengths in separations).
inline double potential(double q, double x, double y, double z) {
    const double r1 = std::sqrt(x * x + y * y + z * z);
    const double r2 = std::sqrt((x - 1) * (x - 1) + y * y + z * z);
    return 1 / r1 + q * (1 / r2 - x) + (1 + q) / 2 * (x * x + y * y);
}

// Root of f on [a, b], where f changes sign, to the last bits.
inline double bisect(const std::function<double(double)>& f, double a, double b) {
    const bool rising = f(b) > f(a);
    for (int n = 0; n < 200; ++n) {
        const double m = (a + b) / 2;
        if ((f(m) < 0) == rising)
            a = m;
        else
            b = m;
    }
    return (a + b) / 2;
}

// L1: the zero of dOmega/dx = -1/x^2 + q/(1 - x)^2 - q + (1 + q) x on (0, 1),
// which rises monotonically there.
inline double l1Distance(double q) {
    return bisect(
        [q](double x) { return -1 / (x * x) + q / ((1 - x) * (1 - x)) - q + (1 + q) * x; }, 1e-9,
        1 - 1e-9);
}

inline double criticalPotential(double q) {
    return potential(q, l1Distance(q), 0, 0);
}

// Pole potentials: the points (0, 0, r1p) above star 1 and (1, 0, r2p) above star 2.
inline double star1PolePotential(double q, double r1p) {
    return potential(q, 0, 0, r1p);
}
inline double star2PolePotential(double q, double r2p) {
    return potential(q, 1, 0, r2p);
}

// The innermost radius t > 0 on the ray point(t) at which the potential falls to
// omega: scanned outward from t0 in steps of dt until the sign changes, then
// bisected. Returns -1 when the potential stays above omega up to tMax.
inline double rayRoot(double q, double omega,
                      const std::function<void(double, double&, double&, double&)>& point,
                      double t0 = 1e-3, double dt = 1e-3, double tMax = 3) {
    auto f = [&](double t) {
        double x, y, z;
        point(t, x, y, z);
        return potential(q, x, y, z) - omega;
    };
    for (double t = t0; t + dt <= tMax; t += dt)
        if (f(t) > 0 && f(t + dt) <= 0) return bisect(f, t, t + dt);
    return -1;
}

// Surface radius of star 1 or 2 in the direction (phi latitude, theta longitude)
// of the star's own mesh: star 1 faces star 2 at theta = Pi, star 2 faces star 1
// at theta = 0; lambda is the direction cosine towards the companion.
inline double starRoot(double q, double omega, int starNum, double phi, double theta) {
    return rayRoot(q, omega, [=](double t, double& x, double& y, double& z) {
        const double lambda = (starNum == 1 ? -1 : 1) * std::cos(phi) * std::cos(theta);
        x = starNum == 1 ? t * lambda : 1 - t * lambda;
        y = t * std::cos(phi) * std::sin(theta);
        z = t * std::sin(phi);
    });
}

// Neck radius about the line of centres at axial position zc, azimuth phi from
// the rotation axis.
inline double neckRoot(double q, double omega, double zc, double phi) {
    return rayRoot(q, omega, [=](double t, double& x, double& y, double& z) {
        x = zc;
        y = t * std::sin(phi);
        z = t * std::cos(phi);
    });
}

// A system with the mass-ratio box, the poles, XL1 and Omega as a refresh leaves
// them, and radius caches for 10 latitude lines; ui records what the solvers show.
inline std::unique_ptr<SimState> binary(double q, double r1p, double r2p, UiPort* ui = nullptr) {
    auto s = std::make_unique<SimState>();
    if (ui) s->Ui = ui;
    s->QratioText = std::to_string(q);
    s->Q = q;
    s->R1Pole = r1p;
    s->R2Pole = r2p;
    s->LatLines = 10;
    RochePot(*s);
    CreateRadiusCaches(*s);
    return s;
}

}  // namespace orv::rocheref
