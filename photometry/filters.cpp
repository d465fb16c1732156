#include "photometry/filters.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/guard.h"
#include "photometry/passbands.h"

namespace orv {

void ApplyFilter(SimState& s, const std::string& text) {
    s.cmbFilterText = text;
    for (const Filter& f : Filters) {
        if (text != f.Text) continue;
        s.ChanFirst = f.First;
        s.ChanLast = f.Last;
        s.LCChannel = f.Measured;
        return;
    }
    if (passbandFromName(text)) {
        s.ChanFirst = s.ChanLast = 0;
        s.LCChannel = 0;
    }
}

void ResetLightCurve(SimState& s, double plotOuterWidth) {
    s.LCMax = -1e14;
    s.LCMin = 1e14;
    if (std::isfinite(plotOuterWidth) &&
        std::fabs(plotOuterWidth) <= std::numeric_limits<float>::max())
        s.LCPoints = static_cast<float>(plotOuterWidth);
    // Each channel's phase indexes 0, 1, ... up to LCPoints, of those the
    // store holds, cleared as one run (stepping the shared counters through
    // every index was most of a refresh that draws no frame); the counters
    // end as that loop leaves them.
    const double lastIndex = std::floor(static_cast<double>(s.LCPoints));  // below 0: no index
    for (s.LoopK = s.ChanFirst; s.LoopK <= s.ChanLast; ++s.LoopK) {
        if (lastIndex >= 0 && s.LightCurve.has(s.LoopK, 0)) {
            const double last = std::min(lastIndex, static_cast<double>(LightCurveIndexes - 1));
            std::fill_n(&s.LightCurve(static_cast<int>(s.LoopK), 0), static_cast<int>(last) + 1, 0.0);
        }
        s.LCIndex = lastIndex >= 0 ? lastIndex + 1 : 0;
    }
}

}  // namespace orv
