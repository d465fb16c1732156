#pragma once
// The shade of a painted cell, a factor on its temperature colour, shared by
// the cell shader and its fast paths so that all give the same doubles:
//
//   linear limb darkening   I(Mu) / I(1) = 1 - WW (1 - Mu),
//     written with absolute values, 1 - WW |1 - |Mu||, which is the linear
//     law for a cell that faces the observer (0 < Mu <= 1); WW is the
//     star's limb-darkening coefficient, Mu the viewing cosine;
//   granulation             shade x (0.95 + 0.05 g),  g = GranTable(a, b) in 0..1,
//     the indexes taken modulo 100, so that cells 100 apart share their factor.

#include <cmath>

#include "core/guard.h"

namespace orv {

// 1 - WW |1 - |Mu||; not finite when WW or Mu is not (the shader then keeps
// the shade of the cell before, a fast path leaves the cell to the shader).
inline double limbDarkenedShade(double WW, double mu) { return 1 - WW * std::fabs(1 - std::fabs(mu)); }

// The shade granulated by the table's element at a, b (each modulo 100);
// unchanged when the table has no such element or the product is not finite.
template <class Table>
void granulateShade(const Table& table, int a, int b, double& shade) {
    a = ((a % 100) + 100) % 100;
    b = ((b % 100) + 100) % 100;
    if (!table.has(a, b)) return;
    assignFinite(shade, shade * (0.95 + 0.05 * table(a, b)));
}

}  // namespace orv
