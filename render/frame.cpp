#include "render/frame.h"

#include <cmath>

#include "photometry/photometry.h"
#include "render/meshes.h"

namespace orv {
namespace {

// Mass ratio that places the stars. A typed ratio of -1 or less has no centre
// of mass between the stars (1 + q is zero or negative, and the offsets would
// be infinite or point the wrong way), so the stars are placed as for a typed
// ratio of 0: star 1 at the centre of mass, star 2 a full separation away.
double placementRatio(const SimState& s) { return s.QCenter > -1 ? s.QCenter : 0; }

// The surface of one star: its outer half in a contact system (the neck
// covers the inner halves), else the whole star.
void drawStarSurface(SimState& s, int StarNum) {
    PlaceStarCentre(s, StarNum);
    if (s.chkNeck)
        MakeStarContact(s, StarNum);
    else
        MakeStar(s, StarNum);
}

}  // namespace

// Star centres about the centre of mass, with A = Eta + Pi/2 and the
// separation drawn as 2 ZoomScale pixels:
//   star 1: ShiftY = -2 ZoomScale q sin A / (1 + q),  ShiftZ = 2 ZoomScale q cos Iota cos A / (1 + q)
//   star 2: ShiftY =  2 ZoomScale sin A / (1 + q),    ShiftZ = -2 ZoomScale cos Iota cos A / (1 + q)
// so star 2 sits at (2 ZoomScale / (1 + q)) (cos Eta, sin Eta cos Iota) on the view.
void PlaceStarCentre(SimState& s, int StarNum) {
    const double q = placementRatio(s);
    const double A = s.Eta + HalfPi;
    if (StarNum == 1) {
        assignFinite(s.ShiftY, -2 * s.ZoomScale * q * std::sin(A) / (1 + q));
        assignFinite(s.ShiftZ, 2 * s.ZoomScale * q * std::cos(s.Iota) * std::cos(A) / (1 + q));
    } else {
        assignFinite(s.ShiftY, 2 * s.ZoomScale * std::sin(A) / (1 + q));
        assignFinite(s.ShiftZ, -2 * s.ZoomScale * std::cos(s.Iota) * std::cos(A) / (1 + q));
    }
}

// The frame, in this order: clear the view; draw the far star, then (for a
// contact pair) the neck, then the near star, each painting over what lies
// behind it; measure the frame when photometry is on. Star 2 is the far one
// when cos(Eta + Pi/2) > 0, i.e. sin Eta < 0 (with the decimal Pi, also at
// Eta = 0). With "Star 2 Active" clear only star 1 is drawn, in the middle.
void DrawStar(SimState& s) {
    s.StarView.Clear();
    s.ShiftY = 0;
    s.ShiftZ = 0;

    if (!s.TwoStarsCheck) {
        MakeStar(s, 1);
    } else {
        const int farStar = std::cos(s.Eta + HalfPi) > 0 ? 2 : 1;
        drawStarSurface(s, farStar);
        if (s.chkNeck) MakeNeck(s);
        drawStarSurface(s, 3 - farStar);
    }

    if (s.chkPhotometry) Photometry_Click(s);
}

}  // namespace orv
