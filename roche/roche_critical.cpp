/*
 * Evaluates the dimensionless Roche potential of a binary and finds its critical points, polar
 * radii and fill-out factors. Critical points are zeros of the potential's slope along the line of
 * centres, found by bisection and then put back into the potential. Polar radii come from the same
 * bisection applied to the pole formula, and the fill-out conversions rest on the two critical
 * potentials. Nothing is cached, so each fill-out call solves for all three collinear points
 * again.
 */
#include "roche/roche_critical.h"

#include <cmath>

namespace orv {
namespace {

// Root of an increasing function f on (lo, hi) by bisection to the last bits.
template <class F>
double increasingRoot(F f, double lo, double hi) {
    // The tolerance grows with |lo|, and the cap of 200 ends the loop if rounding stops the
    // bracket from shrinking.
    for (int n = 0; n < 200 && hi - lo > 1e-15 * (1 + std::fabs(lo)); ++n) {
        const double mid = 0.5 * (lo + hi);
        if (f(mid) < 0)
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

CriticalPoint onAxis(double q, double x) { return {x, rochePotential(q, {x, 0, 0})}; }

}  // namespace

double rochePotential(double q, const Vec3& p) {
    const double r1 = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    const double dx = p[0] - 1;
    const double r2 = std::sqrt(dx * dx + p[1] * p[1] + p[2] * p[2]);
    return 1 / r1 + q * (1 / r2 - p[0]) + 0.5 * (1 + q) * (p[0] * p[0] + p[1] * p[1]);
}

Vec3 rochePotentialGradient(double q, const Vec3& p) {
    const double r1sq = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
    const double dx = p[0] - 1;
    const double r2sq = dx * dx + p[1] * p[1] + p[2] * p[2];
    const double a = 1 / (r1sq * std::sqrt(r1sq));     // 1/r1^3
    const double b = q / (r2sq * std::sqrt(r2sq));     // q/r2^3
    return {-a * p[0] - b * dx - q + (1 + q) * p[0], -a * p[1] - b * p[1] + (1 + q) * p[1],
            -a * p[2] - b * p[2]};
}

CriticalPoint innerCriticalPoint(double q) {
    // dOmega/dx on the axis between the stars, increasing from -inf to +inf.
    auto slope = [q](double x) {
        return -1 / (x * x) + q * (1 / ((1 - x) * (1 - x)) - 1) + (1 + q) * x;
    };
    return onAxis(q, increasingRoot(slope, 1e-12, 1 - 1e-12));
}

CriticalPoint outerCriticalPoint(double q) {
    // Beyond star 2 (x > 1) and beyond star 1 (x < 0); both slopes increase.
    auto slopeL2 = [q](double x) {
        return -1 / (x * x) + q * (-1 / ((x - 1) * (x - 1)) - 1) + (1 + q) * x;
    };
    auto slopeL3 = [q](double x) {
        return 1 / (x * x) + q * (1 / ((1 - x) * (1 - x)) - 1) + (1 + q) * x;
    };
    // At x = 4 the slope is about 3.94 + 2.89 q, positive for q > 0, so the bracket holds the
    // root; at x = -4 it is about -3.94 - 4.96 q.
    const CriticalPoint beyond2 = onAxis(q, increasingRoot(slopeL2, 1 + 1e-12, 4));
    const CriticalPoint beyond1 = onAxis(q, increasingRoot(slopeL3, -4, -1e-12));
    return beyond2.Omega >= beyond1.Omega ? beyond2 : beyond1;
}

double polarPotential(double q, StarId star, double rPole) {
    const double rp = rPole;
    if (star == StarId::Star1) return 1 / rp + q / std::sqrt(1 + rp * rp);
    // At star 2's pole x = 1, which adds the -q and (1 + q)/2 terms.
    return 1 / std::sqrt(1 + rp * rp) + q * (1 / rp - 1) + 0.5 * (1 + q);
}

double polarRadiusOnPotential(double q, StarId star, double Omega) {
    constexpr double largest = 2;
    // The negated test also returns 0 for a NaN Omega.
    if (!(Omega > polarPotential(q, star, largest))) return 0;
    // The pole potential falls as the radius grows.
    return increasingRoot([&](double rp) { return Omega - polarPotential(q, star, rp); }, 1e-12,
                          largest);
}

double fillOutFactor(double q, double Omega) {
    const double in = innerCriticalPoint(q).Omega;
    const double out = outerCriticalPoint(q).Omega;
    // Not clamped: Omega above the inner value gives a negative factor, below the outer one more
    // than 1.
    return (in - Omega) / (in - out);
}

double potentialOfFillOut(double q, double F) {
    const double in = innerCriticalPoint(q).Omega;
    const double out = outerCriticalPoint(q).Omega;
    return in - F * (in - out);
}

}  // namespace orv
