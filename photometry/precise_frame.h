#pragma once
// The window's use of the precise photometry: the panel's system as a plain
// model, the light of a frame from the model's geometry, and the notices of a
// system that leaves the view or reaches beyond the outer critical surface.
#include <string>
#include <vector>

#include "core/sim_state.h"
#include "photometry/binary_model.h"

namespace orv {

// The system of the panel: mass ratio as the shape solvers parse it, polar
// radii, temperatures, the shape switches, the spot, the band of the filter,
// and the options of the extras panel's "Precise Photometry" group: per star
// the limb-darkening law (its first coefficient the Limb Darkening box),
// gravity darkening and albedo (automatic from the temperature when unset),
// reflection, third light and the grid's resolution. The single spinning
// star has a polar radius of half a separation, as drawn.
// Bands: a passband entry of the filter list is that band; the pixel filters
// take the nearest real band for the channel measured: red Cousins R, green
// Johnson V, blue Johnson B, luminance bolometric.
BinaryModel modelFromState(const SimState& s);

// The cached surface of the system, its flux at phase 0.25 as the scale, and
// the model it was built for.
struct PreciseCache {
    BinaryModel model;
    PreciseSurface surface;
    double reference = 1;
};

// The light of the frame at the orbital angle Eta (phase Eta/2pi - 0.25) from
// the model, scaled to 1e6 at phase 0.25: always far above 1, as the
// magnitude scale needs, and 0 only when the model cannot be built (a single
// star spinning beyond break-up), which the store reads as "not measured".
// Builds the surface when the system changed since the last frame.
double PreciseFrameLight(SimState& s);

// Does some part of the system leave the star view at some phase, so that the
// pixel sum loses light? From the stars' largest radii and their orbits about
// the centre of mass as frame composition places them.
bool SystemLeavesView(const SimState& s, double largestRadius1, double largestRadius2);

// The notices of stars whose surface reaches beyond the outer critical
// surface (the equipotential through L2): "Star 1 overflows the outer
// critical surface" and likewise for star 2; none for the single star.
std::vector<std::string> OuterOverflowNotices(const SimState& s);

}  // namespace orv
