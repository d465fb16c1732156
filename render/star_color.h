#pragma once
// Temperature colours and the star spot.
#include "core/sim_state.h"

namespace orv {

void StarColor(SimState& s, double T, double& RR, double& GG, double& BB, int StarNum, double Phi,
               double Theta);
void StarColorTemp(const SimState& s, double T, double& RR, double& GG, double& BB);

}  // namespace orv
