#include "render/viewing_transform.h"

#include <cmath>

#include "roche/neck_shape.h"
#include "roche/star_shape.h"

namespace orv {
namespace {

// Sines and cosines of the three view angles. Every point of a frame is seen
// through the same Eta, Iota and Gamma, so they are worked out again only when
// an angle changes; a frame then costs two sine-cosine pairs per point (its
// own latitude and longitude) instead of five.
struct ViewAngles {
    double eta = 0, iota = 0, gamma = 0;
    double sinA = 1, cosA = 0;          // A = Eta + Pi/2, the phase rotation about the axis
    double sinIota = 0, cosIota = 1;
    double sinGamma = 0, cosGamma = 1;
    bool valid = false;
};

const ViewAngles& viewAngles(double Eta, double Iota, double Gamma) {
    static ViewAngles v;
    if (!v.valid || Eta != v.eta || Iota != v.iota || Gamma != v.gamma) {
        const double A = Eta + HalfPi;
        v.sinA = std::sin(A), v.cosA = std::cos(A);
        v.sinIota = std::sin(Iota), v.cosIota = std::cos(Iota);
        v.sinGamma = std::sin(Gamma), v.cosGamma = std::cos(Gamma);
        v.eta = Eta, v.iota = Iota, v.gamma = Gamma;
        v.valid = true;
    }
    return v;
}

// Turns the point (x, y, z) of the star frame, already in pixels, into view
// coordinates about the current star centre (ProjectPoint). The tilt turns
// the orbital axis on the sky, so it turns the whole system about the centre
// of mass (the middle of the view): the star centre's offset turns with the
// point's,
//   ShiftY' = ShiftY cos Gamma + ShiftZ sin Gamma,  ShiftZ' = -ShiftY sin Gamma + ShiftZ cos Gamma,
// and the neck stays joined to both stars at every tilt. With no tilt the
// offsets are added exactly as they stand.
//
// The arithmetic runs in locals and the results are stored once at the end:
// the outputs are members of the same record (the mesh points), so a store
// through them would otherwise force every input to be read again.
void projectRotated(SimState& s, double x, double y, double z, double Eta, double Iota, double Gamma,
                    double& XP, double& YP, double& ZP) {
    const ViewPoint p = ProjectPoint(ViewOfSurface(s, Eta, Iota, Gamma), x, y, z);
    s.RotX = x, s.RotY = y, s.RotZ = z, s.RotU = p.u, s.RotV = p.w;
    XP = p.XP;
    YP = p.YP;
    ZP = p.ZP;
}

}  // namespace

SurfaceView ViewOfSurface(const SimState& s, double Eta, double Iota, double Gamma) {
    const ViewAngles& a = viewAngles(Eta, Iota, Gamma);
    SurfaceView v;
    v.sinA = a.sinA, v.cosA = a.cosA;
    v.sinIota = a.sinIota, v.cosIota = a.cosIota;
    v.sinGamma = a.sinGamma, v.cosGamma = a.cosGamma;
    v.shiftY = s.ShiftY * a.cosGamma + s.ShiftZ * a.sinGamma;
    v.shiftZ = -s.ShiftY * a.sinGamma + s.ShiftZ * a.cosGamma;
    v.halfWidth = s.StarView.ScaleWidth() / 2.0;
    v.halfHeight = s.StarView.ScaleHeight() / 2.0;
    return v;
}

// A point of star StarNum's surface at latitude Phi and longitude Theta (the
// unit direction (cos Phi cos Theta, cos Phi sin Theta, sin Phi) in the star's
// frame, X pointing away from the companion seen from star 1), at the surface
// radius R of the current shape model, drawn at 2 x ZoomScale pixels per
// separation. (i, j, k) is the point's key in the star radius cache.
void CT(SimState& s, int StarNum, double Phi, double Theta, double Eta, double Iota, double Gamma,
        double& XP, double& YP, double& ZP, int i, int j, int k) {
    const SurfaceDirection d{std::cos(Phi), std::sin(Phi), std::cos(Theta), std::sin(Theta)};
    CTDirection(s, StarNum, Phi, Theta, d, Eta, Iota, Gamma, XP, YP, ZP, i, j, k);
}

void CTDirection(SimState& s, int StarNum, double Phi, double Theta, const SurfaceDirection& d, double Eta,
                 double Iota, double Gamma, double& XP, double& YP, double& ZP, int i, int j, int k) {
    if (StarNum == 1) s.CurRadius = s.R1Pole;
    if (StarNum == 2) s.CurRadius = s.R2Pole;

    if (!s.chkSpherical) {
        s.SurfRadius = s.CurRadius;  // a sphere of the polar radius
    } else if (s.TwoStarsCheck) {
        StarShape(s, StarNum, Phi, Theta, s.SurfRadius, i, j, k, false);  // the Roche surface
    } else {
        // A single spinning star, its radius in units of its polar radius,
        // drawn with a polar radius of half a separation.
        StarSpinRadius(s, Phi, s.SurfRadius);
        s.SurfRadius = s.SurfRadius / 2;
    }
    const double R = s.SurfRadius;

    const double scale = 2 * s.ZoomScale;  // pixels per separation
    projectRotated(s, scale * R * d.cosPhi * d.cosTheta, scale * R * d.cosPhi * d.sinTheta, scale * R * d.sinPhi,
                   Eta, Iota, Gamma, XP, YP, ZP);
}

// A point of the contact neck: distance Rho from the line of centres, angle
// Phi about it (from the rotation axis towards +Y), and ZC along it from star
// 1's centre (0) to star 2's (1), which lies along -X. The point takes the
// polar radius, limb darkening, latitude count and temperature of the star on
// its side of L1. Rho enters as the previous neck point's radius, the solver's
// start value; a failed solve leaves it as it was and the point is drawn with it.
void CTN(SimState& s, double& Rho, double Phi, double ZC, double Eta, double Iota, double Gamma,
         double& XP, double& YP, double& ZP, int i, int j, int k) {
    CTNDirection(s, Rho, Phi, std::sin(Phi), std::cos(Phi), ZC, Eta, Iota, Gamma, XP, YP, ZP, i, j, k);
}

void CTNDirection(SimState& s, double& Rho, double Phi, double sinPhi, double cosPhi, double ZC, double Eta,
                  double Iota, double Gamma, double& XP, double& YP, double& ZP, int i, int j, int k) {
    if (ZC <= s.XL1) {
        s.CurRadius = s.R1Pole, s.CurLimb = s.Limb1, s.StarLat = s.LatLines, s.CurTemp = s.Temp1;
    } else {
        s.CurRadius = s.R2Pole, s.CurLimb = s.Limb2, s.StarLat = s.LatLines2, s.CurTemp = s.Temp2;
    }

    NeckShape(s, Rho, Phi, ZC, i, j, k);  // on failure Rho keeps the previous point's radius

    const double scale = 2 * s.ZoomScale;
    projectRotated(s, -scale * ZC, scale * Rho * sinPhi, scale * Rho * cosPhi, Eta, Iota, Gamma, XP, YP, ZP);
}

}  // namespace orv
