#pragma once
// The comma-separated light-curve file below the "LightCurves" folder.
#include "core/sim_state.h"

namespace orv {

// Writes the whole store; on completion clears "Save Light Curve" and stops the
// animation; on failure shows the fixed message and leaves the box checked.
void SaveFile(SimState& s);

}  // namespace orv
