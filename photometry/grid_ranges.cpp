/*
 * Computes a grid range centred on a parameter's current value, as numbers or as box texts, from
 * two tables that share the index k.
 */
#include "photometry/grid_ranges.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "core/number_format.h"
#include "photometry/grid_search.h"

namespace orv {

static_assert(std::size(GridWindows) == std::size(GridPresets));

GridRange GridRangeAround(int k, double value) {
    const GridWindow& w = GridWindows[k];
    const double v = std::clamp(value, w.Lowest, w.Highest);
    const double half = w.Relative ? w.HalfWidth * v : w.HalfWidth;
    GridRange range;
    range.Initial = std::clamp(v - half, w.Lowest, w.Highest);
    // Inclination 89 gives 86.5 to 90: the upper end is cut from 91.5, so 89 is no longer the
    // middle value.
    range.Final = std::clamp(v + half, w.Lowest, w.Highest);
    range.Steps = static_cast<int>(parseLeading(GridPresets[k].Steps));
    return range;
}

GridRangeTexts GridRangeAroundTexts(int k, double value) {
    const GridRange r = GridRangeAround(k, value);
    return {formatGeneral(r.Initial), formatGeneral(r.Final), GridPresets[k].Steps};
}

}  // namespace orv
