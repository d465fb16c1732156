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

// CT and CTN with the trigonometry of the point's angles given (Phi, Theta
// are still passed for the solvers): the same arithmetic, the same results.
void CTDirection(SimState& s, int StarNum, double Phi, double Theta, const SurfaceDirection& d, double Eta,
                 double Iota, double Gamma, double& XP, double& YP, double& ZP, int i, int j, int k);
void CTNDirection(SimState& s, double& Rho, double Phi, double sinPhi, double cosPhi, double ZC, double Eta,
                  double Iota, double Gamma, double& XP, double& YP, double& ZP, int i, int j, int k);

}  // namespace orv
