#include "render/star_color.h"
// Placeholder until the renderer lands.
namespace orv {
void StarColor(SimState&, double, double&, double&, double&, int, double, double) {}
void StarColorTemp(SimState&, double, double&, double&, double&) {}
}  // namespace orv
