#include "photometry/light_curve_file.h"
// Placeholder until the light-curve file lands.
namespace orv {
void SaveFile(SimState&) {}
}  // namespace orv
