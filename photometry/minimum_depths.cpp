#include "photometry/minimum_depths.h"

#include <algorithm>
#include <cmath>

namespace orv {

namespace {

double offsetFrom(double phase, double centre) {
    const double d = phase - centre;
    return d - std::floor(d + 0.5);
}

struct Level {
    double value = 0;
    bool valid = false;
};

Level meanNear(std::span<const double> phases, std::span<const double> m, double centre, double w) {
    double sum = 0;
    int n = 0;
    for (std::size_t k = 0; k < phases.size() && k < m.size(); ++k)
        if (std::abs(offsetFrom(phases[k], centre)) <= w) sum += m[k], ++n;
    return n > 0 ? Level{sum / n, true} : Level{};
}

// The vertex of the least-squares parabola through the points near `centre`;
// sums taken about the window's mean offset to keep the normal equations well
// conditioned.
Level parabolaMinimum(std::span<const double> phases, std::span<const double> m, double centre, double w) {
    double S[5] = {0, 0, 0, 0, 0}, T[3] = {0, 0, 0};
    int n = 0;
    for (std::size_t k = 0; k < phases.size() && k < m.size(); ++k) {
        const double d = offsetFrom(phases[k], centre) / w;  // -1..1
        if (std::abs(d) > 1) continue;
        double p = 1;
        for (int j = 0; j < 5; ++j, p *= d) S[j] += p;
        T[0] += m[k], T[1] += m[k] * d, T[2] += m[k] * d * d;
        ++n;
    }
    if (n < 3) return {};
    // Solve [S0 S1 S2; S1 S2 S3; S2 S3 S4] (a, b, c) = T by Cramer's rule.
    auto det3 = [](double a, double b, double c, double d, double e, double f, double g, double h, double i) {
        return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    };
    const double D = det3(S[0], S[1], S[2], S[1], S[2], S[3], S[2], S[3], S[4]);
    if (!(std::abs(D) > 1e-12 * std::max(1.0, S[0] * S[2] * S[4]))) return {};
    const double a = det3(T[0], S[1], S[2], T[1], S[2], S[3], T[2], S[3], S[4]) / D;
    const double b = det3(S[0], T[0], S[2], S[1], T[1], S[3], S[2], T[2], S[4]) / D;
    const double c = det3(S[0], S[1], T[0], S[1], S[2], T[1], S[2], S[3], T[2]) / D;
    if (!(c < 0)) return {};  // magnitudes peak (light dips) at a minimum
    const double x = std::clamp(-b / (2 * c), -1.0, 1.0);
    return {a + b * x + c * x * x, true};
}

}  // namespace

MinimumDepths MeasureMinimumDepths(std::span<const double> phases, std::span<const double> m, double w) {
    MinimumDepths out;
    const Level max1 = meanNear(phases, m, 0.25, w), max2 = meanNear(phases, m, 0.75, w);
    const Level primary = parabolaMinimum(phases, m, 0, w), secondary = parabolaMinimum(phases, m, 0.5, w);
    if (!max1.valid || !max2.valid || !primary.valid || !secondary.valid) return out;
    const double maxima = 0.5 * (max1.value + max2.value);
    out.primary = primary.value - maxima;
    out.secondary = secondary.value - maxima;
    out.valid = true;
    return out;
}

}  // namespace orv
