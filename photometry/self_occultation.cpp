#include "photometry/self_occultation.h"

#include <algorithm>
#include <cmath>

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

bool mayHideBehindOwnBulge(const PreciseSurface::Lobe& half, const PreciseSurface::Cell& cell, const Vec3& view) {
    const Vec3 d = {cell.centre[0] - half.centre[0], cell.centre[1] - half.centre[1],
                    cell.centre[2] - half.centre[2]};
    const double axial = dot(d, half.axisA);
    const double gap = axial - cell.size - half.neckClip;
    if (gap <= 0) return false;
    // Along the line of sight the distance from the axis changes by tan(theta)
    // for each unit the axial distance falls (theta between v and -a): to
    // reach B, no farther from the axis than the half's extent, the line
    // must cross the gap with a sideways step of at most that extent plus the
    // element's own distance from the axis.
    const double along = -dot(view, half.axisA);
    const Vec3 side = {view[0] + along * half.axisA[0], view[1] + along * half.axisA[1],
                       view[2] + along * half.axisA[2]};
    const Vec3 off = {d[0] - axial * half.axisA[0], d[1] - axial * half.axisA[1], d[2] - axial * half.axisA[2]};
    const double sideways = std::sqrt(dot(side, side)), fromAxis = std::sqrt(dot(off, off)) + cell.size;
    return gap * sideways <= (half.extent + fromAxis) * along;
}

double clippedRadius(double towards, double solidRadius, double clip) {
    return towards * solidRadius > clip ? clip / towards : solidRadius;
}

}  // namespace orv
