#pragma once
// The fit measures of photometry/fit_measures.h for the observed curve loaded
// in the shared record and the model frames last rendered at its phases.
//
// The observed magnitudes as read are m = ObsMax + ObsMin - ObsValue (the
// values are stored mirrored); the model light of each point is the linear
// light of its frame, ObsModel, or 2.512^ObsModel when the magnitude scale
// stored its logarithm (photometry/eclipse_depth.h, LinearLight). So the
// measure does not depend on the magnitude box.
#include "core/sim_state.h"
#include "photometry/fit_measures.h"
#include "photometry/light_curve_fit.h"

namespace orv {

// The measure (Rms; ChiSquared without errors is the sum of squared
// residuals) of the points 1..ObsCount; false when no curve is loaded, a
// model frame had no light, or the measure is the relative error.
// The loaded curve as the fit reads it: phases and magnitudes as read, no
// errors (the observed-curve file holds none). Empty when none is loaded.
ObservedLightCurve ObservedCurveOf(const SimState& s);

bool ObservedCurveMeasure(const SimState& s, FitMeasure measure, double& value);

}  // namespace orv
