#include "photometry/self_occultation.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orv {
namespace {

inline double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

bool hidesOwnNeck(const PreciseSurface::Lobe& half, const Vec3& view) {
    return half.cutDistance > 0 && !half.sphere && dot(view, half.axisA) < 0;
}

double ownNeckClip(const PreciseSurface::Lobe& half) {
    if (half.cutDistance <= 0 || half.sphere) return -1;
    constexpr double Pi = 3.141592653589793;
    // Per meridian, from the cut towards the back: where the distance from the
    // axis grows fastest against the distance along it (the inflection of
    // the meridian, between the saddle of the neck and the convex bulge).
    double clip = half.cutDistance;
    for (int k = 0; k < half.nB; ++k) {
        const double a0 = half.alphaStart[k];
        double steepest = 0, at = half.cutDistance;
        double axialPrev = 0, lateralPrev = 0;
        for (int j = 0; j <= half.nA; ++j) {
            const double s = static_cast<double>(j) / half.nA;
            const double t = half.clustered ? s * s * (3 - 2 * s) : s;
            const double alpha = a0 + t * (Pi - a0);
            const double r = half.radius[j * half.nB + k];
            const double axial = r * std::cos(alpha), lateral = r * std::sin(alpha);
            if (axial <= 0) break;
            if (j > 0 && axialPrev > axial) {
                const double slope = (lateral - lateralPrev) / (axialPrev - axial);
                if (slope > steepest) {
                    steepest = slope;
                    at = 0.5 * (axial + axialPrev);
                }
            }
            axialPrev = axial;
            lateralPrev = lateral;
        }
        clip = std::min(clip, at);
    }
    return std::max(clip, 0.0);
}

bool beyondClip(const PreciseSurface::Lobe& half, const PreciseSurface::Cell& cell, double clip) {
    const Vec3 d = {cell.centre[0] - half.centre[0], cell.centre[1] - half.centre[1],
                    cell.centre[2] - half.centre[2]};
    return dot(d, half.axisA) - cell.size > clip;
}

double clippedRadius(const PreciseSurface::Lobe& half, const Vec3& d, double solidRadius, double clip) {
    const double towards = dot(d, half.axisA);
    return towards * solidRadius > clip ? clip / towards : solidRadius;
}

void reachOfNeckRim(const PreciseSurface::Lobe& half, const Vec3& e1, const Vec3& e2, std::span<double> samples) {
    if (half.cutDistance <= 0 || half.sphere || samples.empty()) return;
    constexpr double Pi = 3.141592653589793;
    // The rim c + cut a + cut tan(a0(beta)) (cos beta u + sin beta w) on the
    // sky, relative to the centre's image, at twice the grid's columns (a0
    // Catmull-Rom between them): a polygon within 1e-4 of the rim.
    const int nB = half.nB, m = 2 * nB;
    std::vector<double> x(m), y(m);
    for (int i = 0; i < m; ++i) {
        const int k = i / 2;
        double a0 = half.alphaStart[k];
        if (i % 2 == 1) {
            const double p0 = half.alphaStart[(k + nB - 1) % nB], p1 = a0, p2 = half.alphaStart[(k + 1) % nB],
                         p3 = half.alphaStart[(k + 2) % nB];
            a0 = (-p0 + 9 * p1 + 9 * p2 - p3) / 16;  // Catmull-Rom at the midpoint
        }
        const double beta = Pi * i / nB;
        const double rho = half.cutDistance * std::tan(a0);
        Vec3 p;
        for (int c = 0; c < 3; ++c)
            p[c] = half.cutDistance * half.axisA[c] +
                   rho * (std::cos(beta) * half.axisU[c] + std::sin(beta) * half.axisW[c]);
        x[i] = dot(p, e1);
        y[i] = dot(p, e2);
    }
    const int n = static_cast<int>(samples.size());
    for (int s = 0; s < n; ++s) {
        const double psi = 2 * Pi * s / n;
        const double ux = std::cos(psi), uy = std::sin(psi);
        double reach = samples[s];
        for (int i = 0; i < m; ++i) {
            const int j = (i + 1) % m;
            // The ray t (ux, uy), t > 0, across the edge from point i to j.
            const double dx = x[j] - x[i], dy = y[j] - y[i];
            const double den = ux * dy - uy * dx;
            if (den == 0) continue;
            const double t = (x[i] * dy - y[i] * dx) / den;
            const double f = (x[i] * uy - y[i] * ux) / den;
            if (t > reach && f >= 0 && f <= 1) reach = t;
        }
        samples[s] = reach;
    }
}

}  // namespace orv
