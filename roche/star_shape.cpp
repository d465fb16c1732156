#include "roche/star_shape.h"
// Placeholder until the Roche solvers land.
namespace orv {
void StarShape(SimState&, int, double, double, double&, int, int, int, bool) {}
void StarSpinRadius(SimState&, double, double& QWERTY) { QWERTY = 1; }
}  // namespace orv
