#pragma once
// Culling, limb darkening, granulation and painting of one projected cell.
#include "core/sim_state.h"

namespace orv {

void DrawCell(SimState& s, double R, double WW, double T, int TB, int i, int j, int StarNum, double Phi,
              double Theta);
// DrawCell in its two steps, for a mesh that projects point 5 only for the
// cells it draws: the facing test on corners 1 to 4 (their centre, Mu and the
// dot colour set as DrawCell sets them; false for a cell that is not drawn),
// then the drawing of a cell that passed it.
bool CellFacesObserver(SimState& s, int TB);
void DrawFacingCell(SimState& s, double WW, double T, int TB, int i, int j, int StarNum, double Phi, double Theta);
void DrawNeckCell(SimState& s, double R, double WW, double T, int TB, int i, int j);

// Refills GranTable from the process-wide generator, first index fastest.
void FillGranTable(SimState& s);

}  // namespace orv
