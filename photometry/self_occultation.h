#pragma once
// A contact half hiding part of its own neck. The envelope of a contact pair
// is not convex: the neck is a saddle, and near the conjunctions the bulge of
// the half nearer the observer stands in front of that half's own neck, so
// grazing neck points (mu of a few hundredths) facing the observer are hidden
// by their own half (the other half is behind them and hides nothing).
//
// For a half (centre c, axis a from the centre towards the cut through L1)
// seen from v with v . a < 0 (the bulge between the neck and the observer),
// the part of the half on the far side of a plane across the axis,
//
//   B = { p in the half : (p - c) . a <= clip },
//
// hides a point p of the half with (p - c) . a > clip exactly where the line
// p + t v meets B: moving along v lowers (p - c) . a, so the line can meet B
// only for t > 0, in front of p. Whether it meets B is whether the sky image of
// p lies inside B's outline, which is found like the limb of an eclipsing star
// (B is star-shaped about c, so its outline is a function of the position angle
// about c's image) and applied with the same footprint fractions.
//
// The plane is put at the inflection of the half's meridians, between the
// saddle of the neck and the convex bulge: B is convex, so its limb search
// has one extreme on each plane, and the hidden neck points lie beyond it.
// Lengths in separations.
#include <span>

#include "photometry/binary_model.h"

namespace orv {

// Whether the half is seen with its bulge in front of its neck.
bool hidesOwnNeck(const PreciseSurface::Lobe& half, const Vec3& view);

// The plane's distance from the half's centre along its axis: the least over
// the grid's meridians of where the distance from the axis grows fastest
// towards the back (the inflection), or -1 for a lobe without a neck.
double ownNeckClip(const PreciseSurface::Lobe& half);

// Whether an element lies wholly beyond the plane (its points tested).
bool beyondClip(const PreciseSurface::Lobe& half, const PreciseSurface::Cell& cell, double clip);

// B's radius in the unit direction d from the centre, given the half's own
// solid radius in that direction.
double clippedRadius(const PreciseSurface::Lobe& half, const Vec3& d, double solidRadius, double clip);

// The rest of the half, between the plane and the cut, is a saddle-sided
// collar: on a plane through the centre and the line of sight its section
// reaches farthest at a corner, where the cut meets the surface. So the
// half's whole outline is the larger of B's and of the farthest crossing of
// the cut's rim image. Raises samples[n], the outline's distance from the
// centre's image at the position angle 2 pi n / N on the sky axes e1, e2, to
// the rim's.
void reachOfNeckRim(const PreciseSurface::Lobe& half, const Vec3& e1, const Vec3& e2, std::span<double> samples);

}  // namespace orv
