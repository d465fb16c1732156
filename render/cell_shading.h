#pragma once
// Culling, limb darkening, granulation and painting of one projected cell.
#include "core/sim_state.h"

namespace orv {

void DrawCell(SimState& s, double R, double WW, double T, int TB, int i, int j, int StarNum, double Phi,
              double Theta);
void DrawNeckCell(SimState& s, double R, double WW, double T, int TB, int i, int j);

// Refills GranTable from the process-wide generator, first index fastest.
void FillGranTable(SimState& s);

}  // namespace orv
