#include "photometry/photometry.h"
// Placeholder until photometry lands.
namespace orv {
void Photometry_Click(SimState&) {}
bool PlotMapping(const SimState&, double, double&) { return false; }
void Replot(SimState&) {}
void Replot2(SimState&) {}
}  // namespace orv
