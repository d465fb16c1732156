#include "render/meshes.h"
// Placeholder until the renderer lands.
namespace orv {
void MakeStar(SimState&, int) {}
void MakeStarContact(SimState&, int) {}
void MakeNeck(SimState&) {}
}  // namespace orv
