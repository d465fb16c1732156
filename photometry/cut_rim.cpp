#include "photometry/cut_rim.h"

#include <algorithm>
#include <cmath>

#include "roche/roche_critical.h"

namespace orv {
namespace {

constexpr double TwoPi = 6.283185307179586;

inline double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// a0(beta) and its slope, by the periodic Catmull-Rom cubic through the
// half's samples alphaStart[k] at beta = 2 pi k / n (as the grid takes it).
void openingAt(const PreciseSurface::Lobe& L, double beta, double& a0, double& slope) {
    const int n = static_cast<int>(L.alphaStart.size());
    const double x = beta / TwoPi * n;
    const double fl = std::floor(x), f = x - fl;
    int k = static_cast<int>(fl) % n;
    if (k < 0) k += n;
    const double f2 = f * f, f3 = f2 * f;
    const double w[4] = {0.5 * (-f3 + 2 * f2 - f), 0.5 * (3 * f3 - 5 * f2 + 2), 0.5 * (-3 * f3 + 4 * f2 + f),
                         0.5 * (f3 - f2)};
    const double d[4] = {0.5 * (-3 * f2 + 4 * f - 1), 0.5 * (9 * f2 - 10 * f), 0.5 * (-9 * f2 + 8 * f + 1),
                         0.5 * (3 * f2 - 2 * f)};
    a0 = 0;
    slope = 0;
    for (int c = 0; c < 4; ++c) {
        const double v = L.alphaStart[((k - 1 + c) % n + n) % n];
        a0 += w[c] * v;
        slope += d[c] * v;
    }
    slope *= n / TwoPi;
}

}  // namespace

CutRim cutRim(const PreciseSurface::Lobe& half, double q) {
    CutRim rim;
    if (half.cutDistance <= 0 || half.sphere || half.alphaStart.empty()) return rim;
    rim.half = &half;
    rim.q = q;
    double largest = 0;
    for (double a0 : half.alphaStart) largest = std::max(largest, a0);
    // The cubic between samples may reach a little beyond them.
    rim.tanMax = std::tan(std::min(largest * 1.02 + 1e-3, 1.5));
    return rim;
}

double rimExtent(const CutRim& rim, const Vec3& e, const Vec3& v, double atLeast, double* anySide) {
    if (anySide != nullptr) *anySide = -1;
    if (rim.half == nullptr) return -1;
    const PreciseSurface::Lobe& L = *rim.half;
    const double d = L.cutDistance;
    const double eA = dot(L.axisA, e), eU = dot(L.axisU, e), eW = dot(L.axisW, e);
    // No point of the rim reaches beyond d (a.e + tanMax |e across a|).
    if (d * (eA + rim.tanMax * std::sqrt(eU * eU + eW * eW)) <= atLeast) return -1;
    const Vec3 m = cross(e, v);
    const double mA = dot(L.axisA, m), mU = dot(L.axisU, m), mW = dot(L.axisW, m);
    const double mAcross = std::sqrt(mU * mU + mW * mW);
    if (std::fabs(mA) >= rim.tanMax * mAcross) return -1;  // the plane passes beside the rim
    const double phi = std::atan2(mW, mU);
    // The round rim through the opening at phi gives both roots' first estimates.
    double a0, slope;
    openingAt(L, phi, a0, slope);
    const double c = -mA / (std::tan(a0) * mAcross);
    if (std::fabs(c) >= 1) return -1;
    const double half = std::acos(c);
    double best = -1;
    for (int side = -1; side <= 1; side += 2) {
        // Newton's method on g(beta); once a step falls below 1e-10 radians the
        // point where it was taken is within that of the root (the next step
        // would be of order its square), and its extent within 1e-10 d.
        double beta = phi + side * half;
        bool converged = false;
        double t = 0, cb = 1, sb = 0;
        for (int it = 0; it < 8; ++it) {
            openingAt(L, beta, a0, slope);
            t = std::tan(a0);
            cb = std::cos(beta);
            sb = std::sin(beta);
            const double ring = cb * mU + sb * mW;
            const double g = mA + t * ring;
            const double dg = slope * (1 + t * t) * ring + t * (cb * mW - sb * mU);
            if (!(std::fabs(dg) > 1e-12)) break;
            const double step = std::clamp(g / dg, -0.2, 0.2);
            if (std::fabs(step) < 1e-10) {
                converged = true;
                break;
            }
            beta -= step;
        }
        if (!converged) continue;
        const double extent = d * (eA + t * (cb * eU + sb * eW));
        if (anySide != nullptr) *anySide = std::max(*anySide, extent);
        if (extent <= best) continue;
        Vec3 p;
        for (int x = 0; x < 3; ++x) p[x] = L.centre[x] + d * (L.axisA[x] + t * (cb * L.axisU[x] + sb * L.axisW[x]));
        // The outward normal is -grad Omega.
        if (dot(rochePotentialGradient(rim.q, p), v) > 0) best = extent;
    }
    return best > atLeast ? best : -1;
}

}  // namespace orv
