#pragma once
// Independent references for the precise photometry tests: the exact light
// curve of two limb-darkened spheres, from the classical one-dimensional
// integral over the eclipsed star's disc,
//
//   F_blocked = Int_0^Rb I(r) 2 r theta(r) dr,
//   theta(r)  = arccos((d^2 + r^2 - Rf^2) / (2 d r))   (clipped to 0 .. pi),
//
// the arc of the circle of radius r about the back star's centre that lies
// inside the front star's disc (radius Rf, centres d apart on the sky).
#include <algorithm>
#include <cmath>
#include <functional>

namespace orv::reference {

constexpr double Pi = 3.141592653589793;

// Int_a^b f(r) dr with r = a + (b - a)(1 - cos t)/2, which removes square-root
// behaviour at both ends; composite 5-point Gauss-Legendre.
inline double integrate(const std::function<double(double)>& f, double a, double b) {
    if (!(b > a)) return 0;
    constexpr double x[5] = {-0.9061798459386640, -0.5384693101056831, 0, 0.5384693101056831,
                             0.9061798459386640};
    constexpr double w[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889,
                             0.4786286704993665, 0.2369268850561891};
    constexpr int pieces = 30;
    double sum = 0;
    for (int p = 0; p < pieces; ++p) {
        const double t0 = Pi * p / pieces, t1 = Pi * (p + 1) / pieces;
        for (int g = 0; g < 5; ++g) {
            const double t = 0.5 * (t0 + t1) + 0.5 * (t1 - t0) * x[g];
            const double r = a + (b - a) * 0.5 * (1 - std::cos(t));
            const double dr = (b - a) * 0.5 * std::sin(t);
            sum += 0.5 * (t1 - t0) * w[g] * f(r) * dr;
        }
    }
    return sum;
}

// Flux blocked from a back star of radius Rb with radial intensity I(r) by a
// front disc of radius Rf at sky distance d.
inline double blockedFlux(const std::function<double(double)>& I, double Rb, double Rf, double d) {
    auto theta = [&](double r) {
        if (r <= 0) return d < Rf ? Pi : 0.0;
        if (r + d <= Rf) return Pi;
        if (r >= d + Rf || d >= r + Rf) return 0.0;
        return std::acos(std::clamp((d * d + r * r - Rf * Rf) / (2 * d * r), -1.0, 1.0));
    };
    auto f = [&](double r) { return I(r) * 2 * r * theta(r); };
    double cuts[4] = {0, std::clamp(std::fabs(d - Rf), 0.0, Rb), std::clamp(d + Rf, 0.0, Rb), Rb};
    std::sort(cuts, cuts + 4);
    double sum = 0;
    for (int i = 0; i < 3; ++i) sum += integrate(f, cuts[i], cuts[i + 1]);
    return sum;
}

}  // namespace orv::reference
