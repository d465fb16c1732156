/*
 * Measures the fit between the observed points held in the simulation state and the model computed
 * at them. The magnitudes are first recovered from their mirrored form, then compared with the
 * model values converted to linear light.
 */
#include "photometry/observed_measure.h"

#include <cmath>
#include <vector>

#include "photometry/eclipse_depth.h"

namespace orv {

ObservedLightCurve ObservedCurveOf(const SimState& s) {
    ObservedLightCurve c;
    for (int j = 1; j <= s.ObsCount && decltype(s.ObsValue)::has(j); ++j) {
        c.phase.push_back(s.ObsPhase[j]);
        // Mirroring is its own inverse: with extremes 12.0 and 12.6 a stored 12.5 gives back the
        // magnitude 12.1. The error list stays empty.
        c.magnitude.push_back(s.ObsMax + s.ObsMin - s.ObsValue[j]);
    }
    return c;
}

// The relative error is refused, as it is not computed here. On any false return value is left
// untouched.
bool ObservedCurveMeasure(const SimState& s, FitMeasure measure, double& value) {
    if (measure == FitMeasure::RelativeError || s.ObsCount <= 0) return false;
    const std::vector<double> m = ObservedCurveOf(s).magnitude;
    std::vector<double> light;
    for (int j = 1; j <= s.ObsCount; ++j) light.push_back(LinearLight(s.ObsModel[j], s.chkMag));
    const MeasureResult r = MeasureFit(m, {}, light);
    const double v = MeasureValue(r, measure);
    if (!std::isfinite(v)) return false;
    value = v;
    return true;
}

}  // namespace orv
