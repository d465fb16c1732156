#include "render/cell_shading.h"
// Placeholder until the renderer lands.
namespace orv {
void DrawCell(SimState&, double, double, double, int, int, int, int, double, double) {}
void DrawNeckCell(SimState&, double, double, double, int, int, int) {}
void FillGranTable(SimState&) {}
}  // namespace orv
