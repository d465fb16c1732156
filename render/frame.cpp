#include "render/frame.h"
// Placeholder until the renderer lands.
namespace orv {
void DrawStar(SimState& s) { s.StarView.Clear(); }
}  // namespace orv
