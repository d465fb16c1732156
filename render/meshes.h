#pragma once
// The latitude-longitude cell meshes of the stars and the neck.
#include "core/sim_state.h"

namespace orv {

void MakeStar(SimState& s, int StarNum);         // whole surface of a detached star
void MakeStarContact(SimState& s, int StarNum);  // outer half of a contact star
void MakeNeck(SimState& s);                      // inner halves and the bridge of a contact pair

}  // namespace orv
