#include "roche/roche_potential.h"
// Placeholder until the Roche solvers land.
namespace orv {
void RochePot(SimState&) {}
void StarRadius(SimState&, double, double, double, double, double, double&) {}
void EvaluateOmega1(SimState&, double) {}
void EvaluateOmega2(SimState&, double) {}
bool Star1FillsLobe(const SimState& s) { return s.Omega1 < s.Omega; }
bool Star2FillsLobe(const SimState& s) { return s.Omega2 < s.Omega; }
std::string EquatorReport(SimState&) { return {}; }
}  // namespace orv
