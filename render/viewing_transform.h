#pragma once
// Projection of surface points onto the star view: the star (or neck) frame is
// turned through the orbital phase Eta about the rotation axis, tilted by the
// inclination Iota and the axis tilt Gamma, scaled to 2 x ZoomScale pixels per
// separation and placed at the current star centre (ShiftY, ShiftZ) about the
// middle of the view. XP is depth (larger is nearer), YP horizontal, ZP
// vertical (downwards).
#include "core/sim_state.h"

namespace orv {

void CT(SimState& s, int StarNum, double Phi, double Theta, double Eta, double Iota, double Gamma,
        double& XP, double& YP, double& ZP, int i, int j, int k);

void CTN(SimState& s, double& Rho, double Phi, double ZC, double Eta, double Iota, double Gamma,
         double& XP, double& YP, double& ZP, int i, int j, int k);

// The sines and cosines of a star point's latitude and longitude. A mesh point
// keeps its angles for the whole of a refresh and neighbouring cells share
// them, so the mesh builders work them out once per band and per longitude and
// hand them in instead of having CT recompute them for every corner.
struct SurfaceDirection {
    double cosPhi = 1, sinPhi = 0, cosTheta = 1, sinTheta = 0;
};

// The view of one surface in one frame: the sines and cosines of the view
// angles (A = Eta + Pi/2 the phase rotation, Iota, Gamma), the surface
// centre's offset turned with the axis tilt, and the middle of the view.
struct SurfaceView {
    double sinA = 1, cosA = 0, sinIota = 0, cosIota = 1, sinGamma = 0, cosGamma = 1;
    double shiftY = 0, shiftZ = 0;          // ShiftY', ShiftZ', pixels
    double halfWidth = 0, halfHeight = 0;  // ScaleWidth / 2, ScaleHeight / 2
};

// The view of the surface whose centre ShiftY, ShiftZ hold now.
SurfaceView ViewOfSurface(const SimState& s, double Eta, double Iota, double Gamma);

// A point (x, y, z) of the star (or neck) frame, already in pixels, on the view:
//   phase:        u = -x cos A + y sin A,  w = x sin A + y cos A
//   inclination:  XP = -u sin Iota - z cos Iota,  ZP = -u cos Iota + z sin Iota
//   axis tilt:    YP = -w cos Gamma + ZP sin Gamma,  ZP' = w sin Gamma + ZP cos Gamma
//   placement:    YP += ScaleWidth/2 + ShiftY',  ZP' += ScaleHeight/2 + ShiftZ'
// XP is the depth (larger is nearer the observer), YP runs to the right and
// ZP downwards; u and w are the turned coordinates (RotU, RotV).
//
// V is a double, or Double2 for two points at once: the vector extension
// applies the same IEEE operations lane by lane (SSE2 on x86-64), so each
// lane holds exactly the one-point result.
using Double2 = double __attribute__((vector_size(16)));

template <class V>
struct ViewPointOf {
    V XP{}, YP{}, ZP{}, u{}, w{};
};
using ViewPoint = ViewPointOf<double>;

template <class V>
inline ViewPointOf<V> ProjectPoint(const SurfaceView& v, V x, V y, V z) {
    ViewPointOf<V> p;
    p.u = -x * v.cosA + y * v.sinA;
    p.w = x * v.sinA + y * v.cosA;
    p.XP = -p.u * v.sinIota - z * v.cosIota;
    const V zInclined = -p.u * v.cosIota + z * v.sinIota;
    const V horizontal = -p.w * v.cosGamma + zInclined * v.sinGamma;
    const V vertical = p.w * v.sinGamma + zInclined * v.cosGamma;
    p.YP = horizontal + v.halfWidth + v.shiftY;
    p.ZP = vertical + v.halfHeight + v.shiftZ;
    return p;
}

// CT and CTN with the trigonometry of the point's angles given (Phi, Theta
// are still passed for the solvers): the same arithmetic, the same results.
void CTDirection(SimState& s, int StarNum, double Phi, double Theta, const SurfaceDirection& d, double Eta,
                 double Iota, double Gamma, double& XP, double& YP, double& ZP, int i, int j, int k);
void CTNDirection(SimState& s, double& Rho, double Phi, double sinPhi, double cosPhi, double ZC, double Eta,
                  double Iota, double Gamma, double& XP, double& YP, double& ZP, int i, int j, int k);

}  // namespace orv
