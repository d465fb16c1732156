#pragma once
// The grid search's ranges around the loaded system: for a parameter of the
// lists and its value in the panel, a window centred on that value with the
// preset's number of steps, kept inside the values the panel accepts.
//
//   Inclination      v - 2.5 .. v + 2.5 degrees       within 0 .. 90 degrees
//   Mass Ratio       v (1 - 0.2) .. v (1 + 0.2)       within 0.001 and above
//   Pole Radius #1   v - 0.05 .. v + 0.05 separations within 0.01 .. 1
//   Temperature #k   v (1 - 0.05) .. v (1 + 0.05) K   within 1 .. 100000 K
//
// The widths are those of the presets (80..85 degrees, 0.2..0.3, 4500..5000
// K) moved to the system. The mass ratio and the temperatures are scale
// quantities (the atlas runs from q = 0.03 to 30, from 3000 to 40000 K), so
// their windows are relative: the preset's 0.2..0.3 is 0.25 +- 20 %, its
// 4500..5000 K about 4750 K +- 5 %. With the presets' even number of steps the
// system's own value is the middle grid value, unless an end was cut back to
// the accepted range. A value outside that range is first moved into it, as
// the refresh corrects the box.
#include <string>

namespace orv {

struct GridWindow {
    double HalfWidth;  // in the parameter's unit, or a fraction of the value when Relative
    bool Relative;
    double Lowest, Highest;  // the values the panel accepts
};

// In the order of GridPresets.
inline constexpr GridWindow GridWindows[] = {
    {2.5, false, 0, 90},
    {0.2, true, 0.001, 1e300},
    {0.05, false, 0.01, 1},
    {0.05, true, 1, 100000},
    {0.05, true, 1, 100000},
};

struct GridRange {
    double Initial = 0, Final = 0;
    int Steps = 0;
};

// The window about value for parameter k of GridPresets (0..4).
GridRange GridRangeAround(int k, double value);

// The same as the texts of the Initial, Final and Steps boxes (general number
// form; the Steps text as the preset's).
struct GridRangeTexts {
    std::string Initial, Final, Steps;
};
GridRangeTexts GridRangeAroundTexts(int k, double value);

}  // namespace orv
