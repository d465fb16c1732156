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

}  // namespace orv
