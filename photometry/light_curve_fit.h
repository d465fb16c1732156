#pragma once
// Fitting the precise model of a binary to an observed light curve.
//
// The cost is chi-squared of the observed magnitudes against the model, the
// zero point free (photometry/fit_measures.h), weighted by the observed errors
// when the curve has them (the "chi2" measure) or unweighted (the "rms"
// measure, whose minimum is the least RMS). The model is the precise
// photometry (photometry/binary_model.h) in linear band flux; with the phase
// offset free it is evaluated at phase + offset.
//
// The free parameters, their bounds and scales are the one table below. The
// configuration of the pair decides the radii:
//   detached       r1 and r2 free or held;
//   semi-detached  star 2 kept on its Roche lobe: r2 is the polar radius on the
//                  inner critical potential for the current q;
//   contact        one common envelope of fill-out F (0 on the inner, 1 on the
//                  outer critical surface): r1 is the polar radius of star 1 on
//                  potentialOfFillOut(q, F), and r2 follows the envelope.
// The model is computed on a table of `modelPhases` uniform phases (half of
// them when the curve is symmetric about phase 0, as it is without a spot),
// on all cores, and interpolated to the observed phases by periodic cubic
// (Catmull-Rom) interpolation: the precise model costs about a millisecond a
// phase, so an observed curve of hundreds of points would otherwise cost as
// many model phases at every step of the fit.
// Uncertainties: from the curvature of chi-squared at the minimum, scaled by
// the reduced chi-squared, or (FitUncertainty::Profile) profile-likelihood
// intervals, the others re-minimised (photometry/optimiser.h). The curvature
// is cheap but too narrow where chi^2 is not quadratic over a sigma: near a
// bound (an inclination close to 90 degrees, where the light depends on
// cos^2 i), and in the curved incl-q-r1 valley of a semi-detached pair, where
// the model's numerical noise in chi^2 (a few tenths) also spoils the small
// finite differences. The profile costs some hundreds of models more.
#include <atomic>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "photometry/binary_model.h"
#include "photometry/fit_measures.h"
#include "photometry/minimum_depths.h"
#include "photometry/optimiser.h"

namespace orv {

enum class FitParameterId {
    Inclination, MassRatio, PolarRadius1, PolarRadius2, FillOut, Temperature2,
    ThirdLight, PhaseOffset, Albedo1, Albedo2, Beta1, Beta2,
};

struct FitParameterSpec {
    FitParameterId id;
    const char* name;  // as typed after --free and printed in the result
    const char* label;
    const char* unit;
    double lower, upper;
    double scale;   // a typical change, the optimiser's unit
    double spread;  // half width of the coarse grid the extra starts are drawn from
};

inline constexpr FitParameterSpec FitParameterTable[] = {
    {FitParameterId::Inclination, "incl", "Inclination", "deg", 20, 90, 1, 4},
    {FitParameterId::MassRatio, "q", "Mass ratio", "", 0.03, 30, 0.02, 0.1},
    {FitParameterId::PolarRadius1, "r1", "Polar radius 1", "separations", 0.02, 0.8, 0.005, 0.03},
    {FitParameterId::PolarRadius2, "r2", "Polar radius 2", "separations", 0.02, 0.8, 0.005, 0.03},
    {FitParameterId::FillOut, "fillout", "Fill-out factor", "", 0, 1, 0.02, 0.2},
    {FitParameterId::Temperature2, "t2", "Temperature 2", "K", 2500, 60000, 50, 400},
    {FitParameterId::ThirdLight, "l3", "Third light", "fraction", 0, 0.95, 0.01, 0.1},
    {FitParameterId::PhaseOffset, "phase", "Phase offset", "cycles", -0.1, 0.1, 0.001, 0.01},
    {FitParameterId::Albedo1, "albedo1", "Albedo 1", "", 0, 1, 0.05, 0.3},
    {FitParameterId::Albedo2, "albedo2", "Albedo 2", "", 0, 1, 0.05, 0.3},
    {FitParameterId::Beta1, "beta1", "Gravity darkening 1", "", 0, 1.5, 0.05, 0.3},
    {FitParameterId::Beta2, "beta2", "Gravity darkening 2", "", 0, 1.5, 0.05, 0.3},
};

const FitParameterSpec& FitParameterSpecOf(FitParameterId id);
std::optional<FitParameterId> FitParameterFromName(const std::string& name);

enum class PairConfiguration { Detached, SemiDetached, Contact };
const char* PairConfigurationName(PairConfiguration c);
// Contact when the model has a common envelope; semi-detached when star 2's
// polar radius lies within 0.5 % of (or beyond) its lobe's; else detached.
PairConfiguration ConfigurationOf(const BinaryModel& model);

struct ObservedLightCurve {
    std::vector<double> phase;      // cycles, primary minimum at 0
    std::vector<double> magnitude;
    std::vector<double> error;      // empty: none
};

enum class FitUncertainty { Curvature, Profile };
const char* FitUncertaintyName(FitUncertainty u);  // "curvature", "profile"
std::optional<FitUncertainty> FitUncertaintyFromName(const std::string& name);

struct FitRequest {
    BinaryModel start;
    PairConfiguration configuration = PairConfiguration::Detached;
    std::vector<FitParameterId> free;
    FitMeasure measure = FitMeasure::Rms;  // Rms or ChiSquared
    int starts = 1;
    int threads = 0;       // for the model phases; 0: all cores
    int modelPhases = 200; // the model table (above)
    FitUncertainty uncertainty = FitUncertainty::Curvature;
    OptimiserOptions optimiser;
};

// The model a parameter vector (in the order of request.free) stands for, and
// its phase offset; the configuration's radii applied.
BinaryModel ModelAt(const FitRequest& request, std::span<const double> x, double& phaseOffset);

// The parameter table of a request, started from its model (a fill-out factor
// from the model's star 1; values outside the bounds clamped in).
std::vector<BoundedParameter> FitParameters(const FitRequest& request);

// The cost at a vector: chi-squared with the measure's weights (see above);
// +infinity where the model has no light.
double FitCost(const FitRequest& request, const ObservedLightCurve& obs, std::span<const double> x);

struct FitResult {
    std::vector<std::string> names;
    std::vector<double> values, sigmas;
    std::vector<double> sigmasBelow, sigmasAbove;  // half widths below and above (equal to sigmas for the curvature)
    std::vector<bool> belowAtBound, aboveAtBound;  // a profile interval that ends at a bound
    std::vector<std::vector<double>> correlation;
    bool uncertaintiesValid = false;
    std::string uncertaintyMethod = "curvature of chi-squared at the minimum, scaled by the reduced chi-squared";
    FitMeasure measure = FitMeasure::Rms;
    PairConfiguration configuration = PairConfiguration::Detached;
    MeasureResult fit;  // rms, chi2, reduced chi2, zero point, residuals of the best model
    double phaseOffset = 0;
    BinaryModel model;  // the fitted system
    std::vector<double> modelMagnitudes;  // at the observed phases, zero point applied
    MinimumDepths observedDepths, modelDepths;  // photometry/minimum_depths.h, the model at the observed phases
    int evaluations = 0, starts = 0, bestStart = 0;
    std::string stopReason;
    std::string toJson() const;
};

// A refusal before fitting: a free parameter the configuration decides (r1 or
// r2 of a contact pair, r2 of a semi-detached pair; the fill-out of a pair not
// in contact), a measure other than rms or chi2, chi2 without errors, fewer
// observations than free parameters plus two. Empty when the request can run.
std::string FitRequestProblem(const FitRequest& request, const ObservedLightCurve& obs);

// The model's linear flux at the phases (cycles), through the table above.
std::vector<double> ModelFluxAt(const BinaryModel& model, std::span<const double> phases, int modelPhases,
                                int threads);

// One start of the fit (start k of optimiser.h, seeds from request.optimiser).
StartOutcome RunFitStart(const FitRequest& request, const ObservedLightCurve& obs, int k,
                         const std::atomic<bool>* stop = nullptr, const OptimiserProgress& progress = {});

// The whole fit: the starts one after another (each model on all cores), their
// merge by MergeStarts, the uncertainties. `stop` (may be null) ends it at the
// next model with the best point so far, its stop reason "stopped" and no
// uncertainties.
FitResult FitLightCurve(const FitRequest& request, const ObservedLightCurve& obs,
                        const std::atomic<bool>* stop = nullptr, const OptimiserProgress& progress = {});

// The result of a chosen best start (for searches that run the starts
// elsewhere and merge them): the uncertainties (unless the fit was stopped,
// which keeps the best point without them) and the model curve. `stop` (may
// be null) ends profile-likelihood uncertainties early: the result then has
// none and its stop reason is "stopped". `outcomes`, all the starts' ends,
// widen profile intervals to hold other minima within their rise.
FitResult FinishFit(const FitRequest& request, const ObservedLightCurve& obs, const StartOutcome& best,
                    int evaluations, int starts, bool uncertainties = true, const std::atomic<bool>* stop = nullptr,
                    std::span<const StartOutcome> outcomes = {});

// "phase,observed,model,residual" lines with a header, magnitudes.
std::string FitCurveCsv(const ObservedLightCurve& obs, const FitResult& result);

}  // namespace orv
