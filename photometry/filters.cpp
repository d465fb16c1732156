#include "photometry/filters.h"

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
    for (s.LoopK = s.ChanFirst; s.LoopK <= s.ChanLast; ++s.LoopK) {
        for (s.LCIndex = 0; s.LCIndex <= s.LCPoints; ++s.LCIndex) {
            if (!s.LightCurve.has(s.LoopK, s.LCIndex)) continue;
            s.LightCurve(static_cast<int>(s.LoopK), static_cast<int>(s.LCIndex)) = 0;
        }
    }
}

}  // namespace orv
