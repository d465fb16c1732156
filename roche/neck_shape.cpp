#include "roche/neck_shape.h"
// Placeholder until the Roche solvers land.
namespace orv {
bool NeckShape(SimState&, double&, double, double, int, int, int) { return false; }
bool NeckShape2(SimState&, double&, double, double, int, int, int) { return false; }
}  // namespace orv
