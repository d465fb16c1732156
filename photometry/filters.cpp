#include "photometry/filters.h"

#include <limits>

#include "core/guard.h"

namespace orv {
namespace {

struct FilterChannels {
    const char* text;
    int first, last;        // ChanFirst, ChanLast
    std::int16_t measured;  // LCChannel
};

constexpr FilterChannels FilterTable[] = {
    {"LRGB", 0, 3, 0}, {"RGB", 1, 3, 3}, {"L", 0, 0, 0},
    {"R", 3, 3, 3},    {"G", 2, 2, 2},   {"B", 1, 1, 1},
};

}  // namespace

void ApplyFilter(SimState& s, const std::string& text) {
    s.cmbFilterText = text;
    for (const FilterChannels& f : FilterTable) {
        if (text != f.text) continue;
        s.ChanFirst = f.first;
        s.ChanLast = f.last;
        s.LCChannel = f.measured;
        return;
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
