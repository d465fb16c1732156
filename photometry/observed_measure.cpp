#include "photometry/observed_measure.h"

#include <cmath>
#include <vector>

#include "photometry/eclipse_depth.h"

namespace orv {

bool ObservedCurveMeasure(const SimState& s, FitMeasure measure, double& value) {
    if (measure == FitMeasure::RelativeError || s.ObsCount <= 0) return false;
    std::vector<double> m, light;
    for (int j = 1; j <= s.ObsCount; ++j) {
        m.push_back(s.ObsMax + s.ObsMin - s.ObsValue[j]);
        light.push_back(LinearLight(s.ObsModel[j], s.chkMag));
    }
    const MeasureResult r = MeasureFit(m, {}, light);
    const double v = MeasureValue(r, measure);
    if (!std::isfinite(v)) return false;
    value = v;
    return true;
}

}  // namespace orv
