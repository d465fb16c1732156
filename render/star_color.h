#pragma once
// Temperature colours and the star spot.
#include <cmath>

#include "core/sim_state.h"

namespace orv {

// Angular distance (radians) of the surface point at latitude Phi and
// longitude Theta from the spot centre (SpotPhi, SpotTheta), measured as
// sqrt(dPhi^2 + (cos Phi dTheta)^2) with the longitude difference brought
// within -Pi .. Pi (the meshes run over different longitude ranges). Not
// finite where an angle is not.
inline double SpotDistance(double Phi, double Theta, double SpotPhi, double SpotTheta) {
    const double dPhi = Phi - SpotPhi;
    double dLongitude = std::remainder(Theta - SpotTheta, TwoPi);
    if (!std::isfinite(dLongitude)) dLongitude = Theta - SpotTheta;
    const double dTheta = std::cos(Phi) * dLongitude;
    return std::sqrt(dPhi * dPhi + dTheta * dTheta);
}

void StarColor(SimState& s, double T, double& RR, double& GG, double& BB, int StarNum, double Phi,
               double Theta);
void StarColorTemp(const SimState& s, double T, double& RR, double& GG, double& BB);

}  // namespace orv
