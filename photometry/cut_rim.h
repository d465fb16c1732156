#pragma once
// The rim of a contact half: the curve where the plane of its cut through L1
// meets the envelope. With the half's centre c, its axis a (towards the cut),
// the cut at distance d along it and the opening's half-angle a0(beta) seen
// from the centre (the half's grid, interpolated the same way),
//
//   P(beta) = c + d (a + tan(a0(beta)) (cos(beta) u + sin(beta) w)).
//
// Seen along v, a half's outline is the largest extent of its solid (surface
// and the cut's disc) on each plane through c spanned by v and a sky direction
// e. That largest extent is either a tangency of the surface or a corner where
// the surface ends at the rim: where the neck's opening is wide and the half is
// seen obliquely, the rim stands out beyond the bulge. A search that follows
// one extreme from plane to plane can stay on the bulge there (+100 ppm at
// q 1, fill-out 0.9, i 75, phase 0.42); the rim's own extent on the plane is
// found directly instead: the plane meets the rim where
//
//   g(beta) = a.m + tan(a0(beta)) (cos(beta) u.m + sin(beta) w.m) = 0,  m = e x v,
//
// solved by Newton's method from the roots for a round rim (a0 constant), and
// the extent is d (a.e + tan(a0) (cos(beta) u.e + sin(beta) w.e)).
// Lengths in separations; angles in radians.
#include "photometry/binary_model.h"

namespace orv {

// What the rim's extent needs of a half, made once per view.
struct CutRim {
    const PreciseSurface::Lobe* half = nullptr;
    double q = 0;       // mass ratio, for the envelope's normal at the rim
    double tanMax = 0;  // bounds tan(a0) over the rim
};

// The rim of a contact half (a lobe with a cut) of the pair with mass ratio q;
// half == nullptr otherwise.
CutRim cutRim(const PreciseSurface::Lobe& half, double q);

// The largest extent along e (unit, on the sky) of the rim's points on the
// plane spanned by e and the line of sight v (unit, e . v = 0, towards the
// observer), measured from the half's centre, when it exceeds atLeast;
// otherwise (or when the plane misses the rim) -1. Only the rim's points on
// the envelope's far side (normal . v < 0) count: where the envelope faces the
// observer at the rim, it continues smoothly across the cut and the other
// half's surface beyond the rim lies beside the half's image, not behind it,
// so the rim there hides nothing. anySide, when given, receives the largest
// extent of the rim's points on the plane on either side (-1 when it misses).
double rimExtent(const CutRim& rim, const Vec3& e, const Vec3& v, double atLeast, double* anySide = nullptr);

}  // namespace orv
