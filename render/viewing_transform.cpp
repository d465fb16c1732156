#include "render/viewing_transform.h"
// Placeholder until the renderer lands.
namespace orv {
void CT(SimState&, int, double, double, double, double, double, double&, double&, double&, int, int, int) {}
void CTN(SimState&, double&, double, double, double, double, double, double&, double&, double&, int, int, int) {}
}  // namespace orv
