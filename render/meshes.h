#pragma once
// The latitude-longitude cell meshes of the stars and the neck.
#include "core/sim_state.h"

namespace orv {

void MakeStar(SimState& s, int StarNum);         // whole surface of a detached star
void MakeStarContact(SimState& s, int StarNum);  // outer half of a contact star
void MakeNeck(SimState& s);                      // inner halves and the bridge of a contact pair

// MakeNeck on `threads` threads from 25 latitude lines up: the radii of a
// first frame are solved ahead (the neck's radii are one chain: each solve
// starts from the radius of the point before it), and the cells' projection
// and shading are worked out ahead of the painting (on one thread below 25
// lines). The pixels, the cache, the working values and the window caption
// end exactly as the one-by-one drawing leaves them, whatever the thread
// count; with 0 threads every cell goes through the cell shader one by one
// (the radii of a first frame are still solved ahead, on the calling thread).
void MakeNeck(SimState& s, int threads);
// MakeStarContact on `threads` threads from 25 latitude lines up (radii
// solved ahead at a first frame, cells worked out ahead of the painting), with
// the same result whatever the thread count; 0 threads draws every cell
// through the cell shader (the radii of a first frame still solved ahead, on
// the calling thread).
void MakeStarContact(SimState& s, int StarNum, int threads);

// Solves on `threads` threads every radius of star StarNum's mesh (the whole
// star, or with contact its outer half) that ShapeCache does not hold yet and
// stores it there, with the shared working values left as the mesh's own
// solves in drawing order would leave them. The cache ends the same whatever
// the thread count. A mesh whose radii cannot be solved out of order (a solve
// that would depend on the working values of the one before it) is left to
// solve as it draws. The meshes call it on their first frame from 25 latitude
// lines up.
void PrefillStarRadii(SimState& s, int StarNum, bool contact, int threads);

// The threads the radius solves of one frame use: those the process may run
// on, at most 8.
int RadiusSolveThreads();

}  // namespace orv
