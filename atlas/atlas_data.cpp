/*
 * Copies the built-in table into the shared state's 1-based arrays; the other functions keep no
 * state and only look up or convert.
 */
#include "atlas/atlas_data.h"

#include <cmath>

#include "core/number_format.h"
#include "core/sim_state.h"

namespace orv {

void AddStars(SimState& s) {
    for (int i = 1; i <= AtlasTableSize && s.AtlasName.has(i); ++i) {
        const AtlasEntry& e = AtlasTable[i - 1];
        s.AtlasName[i] = e.name;
        s.AtlasQ[i] = e.q;
        s.AtlasIncl[i] = e.incl;
        s.AtlasR1[i] = e.r1;
        s.AtlasR2[i] = e.r2;
        s.AtlasT1[i] = e.t1;
        s.AtlasT2[i] = e.t2;
    }
    assignInt16(s.AtlasCount, AtlasTableSize);
}

std::string AtlasTooltip(int index) {
    // Without this check, index 0 would read before the table's first element.
    if (index < 1 || index > AtlasTableSize) return {};
    return AtlasTable[index - 1].tooltip;
}

// With count 324, r = 0 gives 1 and r = 0.5 gives 162 + 1 = 163.
float RandomAtlasIndex(float r, int count) { return std::floor(r * count) + 1; }

std::string AtlasValueText(double v) {
    return formatGeneral(v);
}

}  // namespace orv
