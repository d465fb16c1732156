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
#include "photometry/binary_model.h"

namespace orv {

// Whether the half is seen with its bulge in front of its neck.
bool hidesOwnNeck(const PreciseSurface::Lobe& half, const Vec3& view);

// The plane's distance from the half's centre along its axis: the least over
// the grid's meridians of where the distance from the axis grows fastest
// towards the back (the inflection), or -1 for a lobe without a neck.
double ownNeckClip(const PreciseSurface::Lobe& half);

// Whether an element of a half that hides its own neck is tested against B:
// wholly beyond the plane (half.neckClip), and near enough the axis for its
// line of sight to reach B at all (a bound).
bool mayHideBehindOwnBulge(const PreciseSurface::Lobe& half, const PreciseSurface::Cell& cell, const Vec3& view);

// B's radius in a unit direction from the centre whose cosine with the
// half's axis is `towards`, given the half's own solid radius in that direction.
double clippedRadius(double towards, double solidRadius, double clip);

}  // namespace orv
