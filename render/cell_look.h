#pragma once
// What one projected cell puts on the star view, worked out without touching
// the shared record: the facing test, the rounded polygon, linear limb
// darkening I(Mu)/I(1) = 1 - WW (1 - Mu), granulation, the temperature colour
// (with the spot) and, in the neck's temperature blend, the Stefan-Boltzmann
// dimming (T / Thot)^4. The arithmetic is the cell shader's, step for step, so
// the colours and vertices are the same doubles and the same integers.
//
// A cell whose result would depend on what the cell before it left in the
// record (a vertex outside the 32-bit range, a shade or a spot distance that
// is not finite, each of which keeps the earlier value) is marked Irregular:
// it can only be drawn in order by the cell shader itself.
#include <cstdint>

#include "core/sim_state.h"

namespace orv {

struct CellLook {
    enum class Kind : std::uint8_t { Hidden, Visible, Irregular };
    Kind kind = Kind::Hidden;
    Color fill = Black, edge = Black;  // the polygon's fill and outline colours
    std::int32_t points[5][2] = {};    // points 1 to 5, rounded to whole pixels
};

// The cell's five projected points as depth X, horizontal Y and vertical Z
// (pixels), in the order of P1..P5.
struct CellCorners {
    double p[5][3] = {};
};

// One cell, seen in the "Paint" or "Grid" display (not "Dots"). WW is the
// limb-darkening coefficient, T the temperature (K), TB the hemisphere (0
// north, which turns the corners the other way round), granA and granB the
// granulation indexes, starNum, phi and theta the point tested against the
// spot; neckBlend applies the neck's Stefan-Boltzmann dimming of a temperature
// that is neither star's.
CellLook LookOfCell(const SimState& s, const CellCorners& c, double WW, double T, int TB, int granA, int granB,
                    int starNum, double phi, double theta, bool neckBlend);

}  // namespace orv
